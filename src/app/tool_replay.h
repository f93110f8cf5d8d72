#pragma once

#include <filesystem>

namespace CLI {
class App;
}

namespace vantrel {

// vantrel-tool replay ...: registers the subcommands; each ends the program with its exit code.
void AddReplayCommands(CLI::App& cli);

// vantrel-tool replay info FILE: the run as JSON on standard output; {"error": ...} and 1 when
// the game would refuse the file.
int ReplayInfo(const std::filesystem::path& file, bool with_frames);

}  // namespace vantrel
