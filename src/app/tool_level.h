#pragma once

#include <CLI/CLI.hpp>

namespace vantrel {

// vantrel-tool level: the level makers' tools.
//   level check N|FILE.tmj|MAP.png [--out FILE] [--seconds S]
//     the autopilot looks for a run that finishes the level and prints one JSON object:
//     level, finishable, best_time, input (the input file written), coins, tries (and reason
//     when it is not finishable); exit code 0 finishable, 1 not, 2 a file it cannot read.
// Each command ends the program with its exit code when it has run.
void AddLevelCommands(CLI::App& cli);

}  // namespace vantrel
