#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "race/input_script.h"

namespace vantrel {

// The autopilot: finds an input script (the --input format) that finishes a level, by playing
// the real race headless, the same fixed step, rope and character code as a player's race, from
// the start signal on. The search is a beam over moves (hang on the rope holding some keys for a
// while and let go; fly for a while and throw; walk and throw), each try going on from an exact
// copy of the race where its move starts (ForkSnapshots), so no try replays what came before it.
// Tries are ranked by the time used plus the route still to go at a brisk pace.
//
// What it finds is what the game does with the file: a race started with `vantrel --headless
// --mode TimeTrial --level N --input FILE` finishes at the time the autopilot reports.
struct AutopilotOptions {
  int level = 2;                     // the catalogue level raced (its look and its file)
  std::filesystem::path level_file;  // races this Tiled file as the level instead
  std::filesystem::path map_file;    // races this player-made map (time trial) instead
  double seconds = 60.0;             // the search's budget of real time
  int beam = 6;                      // tries kept at each move
  // The player's preferences before the race (the rope and its upgrades, for example).
  std::map<std::string, int> prefs;
  // Variety for recorded ghosts: a try's rank gets up to `clumsiness` seconds of noise from a
  // generator seeded with `seed`, and its moves' lengths a random offset, so each seed takes its
  // own line and a larger clumsiness a slower, less tidy one. 0: the plain search.
  double clumsiness = 0.0;
  std::uint32_t seed = 1;
  // Stops at the first move that finishes (with the best finish of that move) instead of
  // searching on for a faster one: a recorded ghost's run, not a record.
  bool first_finish = false;
  // Finishing runs wanted: more than one also keeps the slower finishes the search comes
  // across on other lines (for a field of ghosts), each at least MIN_RUN_GAP from the others.
  int runs = 1;
  // Moves played from the start signal before the search begins (the first part of another
  // run, with the same player): every run found goes on from where they end, a new line for
  // the rest of the level. Empty: the search starts at the start signal.
  InputScript start;
  std::function<void(const std::string&)> progress;  // a line now and then; may be empty
  // An endless run instead (`level` is then the endless map): the course of `course_seed`,
  // finished once `endless_rooms` rooms are passed.
  int endless_rooms = 0;
  std::uint32_t course_seed = 1;
  // A room of the endless run raced alone (`level_file` names it) the other way round: from
  // just inside its exit ("StartBack") to its entrance ("EndLevelBack").
  bool backward = false;
};

// Race seconds between the times of any two runs one search gives (`runs` above one).
constexpr float MIN_RUN_GAP = 0.25f;

struct FinishingRun {
  InputScript input;
  float race_time = 0.0f;
  int coins = 0;
};

struct AutopilotResult {
  bool finishable = false;
  float best_time = 0.0f;   // race seconds of the finishing script
  InputScript input;        // the finishing script (empty when none was found)
  int coins = 0;            // coins the finishing run collects
  int tries = 0;            // moves tried
  std::string reason;       // why the level is not finishable, or could not be raced
  bool unreadable = false;  // the level file could not be read or raced at all
  // The finishing runs found, fastest first (the one above, then slower ones), up to `runs`.
  std::vector<FinishingRun> runs;
};

AutopilotResult SolveLevel(const AutopilotOptions& options);

// Plays a script from the start signal in a fresh race; finished, the time and the coins.
struct ScriptReplay {
  bool raced = false;  // false: the level could not be raced (error says why)
  bool finished = false;
  float race_time = 0.0f;
  int coins = 0;
  // A room raced alone (a level file with a "BackgroundMask") was left by a door: in the course
  // that door leads into another room, so such a run proves nothing.
  bool left_room = false;
  std::string error;
};
ScriptReplay ReplayScript(const AutopilotOptions& level, const InputScript& script);

}  // namespace vantrel
