/*
 * Fetches a server's report over HTTP and prints it as indented JSON. AddAnalyticsCommands hangs
 * the command on the parser, and its callback hands the parsed values to AnalyticsReport, whose
 * result becomes the exit code. Messages go to stderr, so stdout carries nothing but the report.
 */
#include "app/tool_analytics.h"

#include <httplib.h>
#include <CLI/CLI.hpp>

#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>

#include <nlohmann/json.hpp>

namespace vantrel {

// Returns 2 when the token or the address is unusable, before any request is made, 1 when the
// request or its answer fails, and 0 once the report is printed.
int AnalyticsReport(const std::string& server, const std::filesystem::path& token_file) {
  std::string token;
  // A token file takes precedence: when one is named, the environment variable is not consulted,
  // even if the file cannot be read.
  if (!token_file.empty()) {
    std::ifstream in(token_file);
    if (!in || !std::getline(in, token)) {
      std::cerr << "vantrel-tool analytics: cannot read the token from " << token_file << "\n";
      return 2;
    }
  } else if (const char* env = std::getenv("VANTREL_OPERATOR_TOKEN")) {
    token = env;
  }
  if (token.empty()) {
    std::cerr << "vantrel-tool analytics: the operators' token is needed: set "
                 "VANTREL_OPERATOR_TOKEN or give --token-file\n";
    return 2;
  }
  std::string base = server;
  while (!base.empty() && base.back() == '/')
    base.pop_back();
  if (base.rfind("http://", 0) != 0 && base.rfind("https://", 0) != 0) {
    std::cerr << "vantrel-tool analytics: the server is an http:// or https:// address\n";
    return 2;
  }
  httplib::Client client(base);
  client.set_connection_timeout(10);
  client.set_read_timeout(30);
  auto answer = client.Get("/admin/report", {{"Authorization", "Bearer " + token}});
  if (!answer) {
    std::cerr << "vantrel-tool analytics: no answer from " << base << ": "
              << httplib::to_string(answer.error()) << "\n";
    return 1;
  }
  if (answer->status != 200) {
    std::cerr << "vantrel-tool analytics: the server answered " << answer->status
              << (answer->status == 401 || answer->status == 403 ? " (not the operators' token)"
                                                                 : "")
              << "\n";
    return 1;
  }
  // The false turns exceptions off: a malformed body comes back as a discarded value, tested next.
  nlohmann::json report = nlohmann::json::parse(answer->body, nullptr, false);
  if (report.is_discarded()) {
    std::cerr << "vantrel-tool analytics: the answer is not JSON\n";
    return 1;
  }
  std::cout << report.dump(2) << "\n";
  return 0;
}

void AddAnalyticsCommands(CLI::App& cli) {
  CLI::App* analytics = cli.add_subcommand("analytics", "The operators' figures of a server");
  analytics->require_subcommand(1);
  // Shared, because the callback runs during the parse, after this function has returned.
  auto server = std::make_shared<std::string>();
  auto token_file = std::make_shared<std::filesystem::path>();
  CLI::App* report = analytics->add_subcommand(
      "report", "Players per day, retention, the tutorial funnel, races and requests, as JSON");
  report->add_option("--server", *server, "The server's address, http://host:port")->required();
  report->add_option("--token-file", *token_file,
                     "File holding the operators' token (else VANTREL_OPERATOR_TOKEN)");
  report->callback(
      [server, token_file] { throw CLI::RuntimeError(AnalyticsReport(*server, *token_file)); });
}

}  // namespace vantrel
