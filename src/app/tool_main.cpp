// vantrel-tool: utilities for players, level makers and operators.
#include <CLI/CLI.hpp>

#include "app/tool_analytics.h"
#include "app/tool_gif.h"
#include "app/tool_level.h"
#include "app/tool_map.h"
#include "app/tool_notifications.h"
#include "app/tool_prefs.h"
#include "app/tool_replay.h"
#include "app/tool_seed.h"
#include "platform/files.h"
#include "version.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  // A CLI11 subcommand can be given its own required subcommand, so both this parser and prefs
  // below turn a bare call into a parse error instead of doing nothing.
  CLI::App cli{"vantrel-tool: look into and change Vantrel's files"};
  cli.set_version_flag("--version", std::string("vantrel-tool ") + VANTREL_VERSION);
  cli.require_subcommand(1);

  std::filesystem::path data_dir = Files::DefaultDataPath();
  CLI::App* prefs = cli.add_subcommand("prefs", "The preference store (the player's progress)");
  prefs->require_subcommand(1);
  prefs->add_option("--data-dir", data_dir, "The game's data folder")->capture_default_str();

  std::vector<std::string> assignments;
  std::vector<std::string> keys;
  CLI::App* dump = prefs->add_subcommand("dump", "Print every key and value as one JSON object");
  CLI::App* set = prefs->add_subcommand("set", "Set keys: KEY=VALUE (integer if it reads as one)");
  set->add_option("assignments", assignments, "KEY=VALUE")->required();
  CLI::App* del = prefs->add_subcommand("delete", "Delete keys");
  del->add_option("keys", keys, "KEY")->required();
  // The same variable is bound here and on prefs, so "prefs --data-dir D dump" and "prefs dump
  // --data-dir D" both reach data_dir.
  for (CLI::App* sub : {dump, set, del}) {
    sub->add_option("--data-dir", data_dir, "The game's data folder");
  }

  AddReplayCommands(cli);
  AddMapCommands(cli);
  AddLevelCommands(cli);
  AddSeedCommands(cli);
  AddGifCommands(cli);
  AddAnalyticsCommands(cli);
  AddNotificationCommands(cli);

  // The map, replay, seed and notification commands run in callbacks during this parse and leave
  // by throwing CLI::RuntimeError, whose code the macro returns from main. The prefs commands have
  // no callback, so they are dispatched below, once data_dir and the lists are filled.
  CLI11_PARSE(cli, argc, argv);
  if (dump->parsed()) return PrefsDump(data_dir);
  if (set->parsed()) return PrefsSet(data_dir, assignments);
  if (del->parsed()) return PrefsDelete(data_dir, keys);
  // Reached when the parsed command is not a prefs one and its callback, if it has one, returned
  // normally.
  return 2;
}
