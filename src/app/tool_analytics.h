#pragma once

#include <filesystem>
#include <string>

namespace CLI {
class App;
}

namespace vantrel {

// vantrel-tool analytics report --server URL: the figures of the operators' page (GET
// /admin/report) as JSON. The operators' token comes from VANTREL_OPERATOR_TOKEN or the first
// line of --token-file, never from the command line, where other users could read it.
void AddAnalyticsCommands(CLI::App& cli);
int AnalyticsReport(const std::string& server, const std::filesystem::path& token_file);

}  // namespace vantrel
