// The autopilot: it finds runs the game repeats, and refuses levels that cannot be raced.
#include "app/autopilot.h"

#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>

#include "app/autopilot_checks.h"
#include "maps/level_map.h"
#include "race/race_fixture.h"
#include "support/command.h"

namespace vantrel::testing {
namespace {

TEST(Autopilot, FindsAFinishingRunThatTheRaceRepeats) {
  AutopilotOptions o;
  o.level_file = TestLevelPath(902);
  o.seconds = 120;
  AutopilotResult found = SolveLevel(o);
  ASSERT_TRUE(found.finishable) << found.reason;
  EXPECT_GT(found.tries, 0);
  EXPECT_GT(found.best_time, 1.0f);
  EXPECT_FALSE(found.input.lines().empty());

  // Played from the text it writes, in a race of its own, the run ends at the same time.
  std::string error;
  auto parsed = InputScript::Parse(found.input.Text(), "found", &error);
  ASSERT_TRUE(parsed) << error;
  ScriptReplay again = ReplayScript(o, *parsed);
  ASSERT_TRUE(again.raced) << again.error;
  EXPECT_TRUE(again.finished);
  EXPECT_FLOAT_EQ(again.race_time, found.best_time);
  EXPECT_EQ(again.coins, found.coins);

  // A run that never throws stays hanging at the start.
  ScriptReplay idle = ReplayScript(o, InputScript{});
  EXPECT_TRUE(idle.raced);
  EXPECT_FALSE(idle.finished);
}

// What ghosts are recorded from: several finishing runs of one search, each at a time of its
// own and each repeated by the race; and runs that take another run's first part, then a line
// of their own.
TEST(Autopilot, GivesGhostsRunsOfTheirOwnThatTheRaceRepeats) {
  AutopilotOptions o;
  o.level_file = TestLevelPath(902);
  o.seconds = 120;
  o.runs = 3;
  o.clumsiness = 0.5;
  AutopilotResult found = SolveLevel(o);
  ASSERT_TRUE(found.finishable) << found.reason;
  ASSERT_GE(found.runs.size(), 2u);
  EXPECT_FLOAT_EQ(found.runs.front().race_time, found.best_time);
  for (std::size_t i = 0; i < found.runs.size(); ++i) {
    SCOPED_TRACE(i);
    const FinishingRun& run = found.runs[i];
    if (i > 0) {
      EXPECT_GE(run.race_time - found.runs[i - 1].race_time, MIN_RUN_GAP);
    }
    ScriptReplay again = ReplayScript(o, run.input);
    EXPECT_TRUE(again.finished);
    EXPECT_FLOAT_EQ(again.race_time, run.race_time);
  }

  AutopilotOptions from = o;
  from.runs = 1;
  from.seed = 9;
  for (std::size_t i = 0; i < found.input.lines().size() / 2; ++i)
    from.start.Append(found.input.lines()[i].count, found.input.lines()[i].keys);
  AutopilotResult second = SolveLevel(from);
  ASSERT_TRUE(second.finishable) << second.reason;
  EXPECT_EQ(second.input.Text().rfind(from.start.Text(), 0), 0u) << second.input.Text();
  EXPECT_TRUE(ReplayScript(o, second.input).finished);
}

// A small closed level: floor, roof, end walls, start and finish; each case breaks it one way.
LevelMap Room() {
  LevelMap map;
  map.walls = {{{-5, -2}, {60, -2}, {60, 0}, {-5, 0}},
               {{-5, 12}, {60, 12}, {60, 14}, {-5, 14}},
               {{-5, 0}, {-3, 0}, {-3, 12}, {-5, 12}},
               {{58, 0}, {60, 0}, {60, 12}, {58, 12}}};
  LevelMap::Object start;
  start.name = "Start";
  start.position = {0, 1};
  LevelMap::Object finish;
  finish.name = "EndLevel";
  finish.position = {50, 6};
  finish.size = {4, 12};
  map.markers = {start, finish};
  return map;
}

TEST(Autopilot, LevelsThatCannotBeRacedAreRefusedWithTheReason) {
  struct Case {
    const char* what;
    void (*make)(LevelMap&);
    const char* reason;
  };
  const Case cases[] = {
      {"sound", [](LevelMap&) {}, ""},
      {"no finish", [](LevelMap& m) { m.markers.pop_back(); }, "no finish"},
      {"no start", [](LevelMap& m) { m.markers.erase(m.markers.begin()); }, "no start"},
      {"walled off",
       [](LevelMap& m) {
         m.walls.push_back({{30, -2}, {32, -2}, {32, 14}, {30, 14}});
       },
       "cannot be reached"},
      {"start in a wall",
       [](LevelMap& m) {
         m.walls.push_back({{-1, 0}, {1, 0}, {1, 2}, {-1, 2}});
       },
       "start is inside a wall"},
      {"crossing wall",
       [](LevelMap& m) {
         m.walls.push_back({{20, 4}, {26, 8}, {26, 4}, {20, 9}});
       },
       "wall 5 crosses itself"},
      {"flat wall",
       [](LevelMap& m) {
         m.walls.push_back({{20, 4}, {22, 5}, {24, 6}});
       },
       "wall 5 has no area"},
  };
  for (const Case& c : cases) {
    LevelMap map = Room();
    c.make(map);
    std::string reason = CheckLevelMap(map);
    if (*c.reason == '\0') {
      EXPECT_EQ(reason, "") << c.what;
    } else {
      EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": " << reason;
    }
  }
}

TEST(Autopilot, FilesItCannotReadAreToldApartFromLevelsItCannotFinish) {
  TempDir dir;
  std::ofstream(dir / "junk.tmj") << "not json";
  AutopilotOptions junk;
  junk.level_file = dir / "junk.tmj";
  AutopilotOptions missing;
  missing.level = 77;
  AutopilotOptions no_finish;
  no_finish.level_file = dir / "nofinish.tmj";
  std::ofstream(no_finish.level_file) << R"({"type": "map", "height": 10, "tilewidth": 32,
      "tileheight": 32, "layers": [{"type": "objectgroup", "name": "Markers",
      "objects": [{"id": 1, "name": "Start", "x": 32, "y": 288, "point": true}]}]})";
  for (const auto& [options, unreadable, reason] :
       {std::tuple{junk, true, "not a JSON file"}, std::tuple{missing, true, "no level 77"},
        std::tuple{no_finish, false, "no \"EndLevel\""}}) {
    AutopilotResult r = SolveLevel(options);
    EXPECT_FALSE(r.finishable);
    EXPECT_EQ(r.unreadable, unreadable) << r.reason;
    EXPECT_NE(r.reason.find(reason), std::string::npos) << r.reason;
  }
}

// The tool as level makers run it: one JSON object, the input file, and the exit code; the
// game plays the file to the same finish.
TEST(Autopilot, LevelCheckWritesAnInputFileThatTheGameFinishesWith) {
  TempDir dir;
  std::string input = (dir / "run.txt").string();
  CommandResult check =
      RunCommand("{ " + ProgramPath("vantrel-tool") + " level check " + TestLevelPath(902) +
                 " --seconds 120 --out " + input + " 2>/dev/null; }");
  ASSERT_EQ(check.code, 0) << check.output;
  nlohmann::json out = nlohmann::json::parse(check.output, nullptr, false);
  ASSERT_TRUE(out.is_object()) << check.output;
  EXPECT_EQ(out["finishable"], true);
  EXPECT_EQ(out["input"], input);
  for (const char* key : {"level", "best_time", "coins", "tries"})
    EXPECT_TRUE(out.contains(key)) << key;

  std::string state = (dir / "state.json").string();
  CommandResult race = RunCommand(
      ProgramPath("vantrel") + " --headless --size 320x180 --backend offline --data-dir " +
      (dir / "data").string() + " --mode TimeTrial --level-file " + TestLevelPath(902) +
      " --input " + input + " --state-out " + state);
  ASSERT_EQ(race.code, 0) << race.output;
  std::ifstream in(state);
  nlohmann::json end = nlohmann::json::parse(in, nullptr, false);
  EXPECT_EQ(end["game_ended"], true) << end.dump();
  EXPECT_FLOAT_EQ(end["race_time"].get<float>(), out["best_time"].get<float>());

  // A file that is not a level is told apart (2) from a level that cannot be finished (1).
  std::ofstream(dir / "junk.tmj") << "{";
  CommandResult junk = RunCommand("{ " + ProgramPath("vantrel-tool") + " level check " +
                                  (dir / "junk.tmj").string() + " 2>/dev/null; }");
  EXPECT_EQ(junk.code, 2) << junk.output;
  EXPECT_NE(junk.output.find("\"finishable\":false"), std::string::npos) << junk.output;
}

}  // namespace
}  // namespace vantrel::testing
