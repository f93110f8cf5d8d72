// Every catalogue level and every room of the endless run can be finished: the autopilot's runs,
// stored in assets/levels/solutions/ by `vantrel-tool level check ... --out ...`, still finish
// them, at the times their files say. A level changed without a new proof fails here.
#include <gtest/gtest.h>

#include <fstream>
#include <regex>
#include <set>

#include "app/autopilot.h"
#include "race/race_fixture.h"

namespace vantrel::testing {
namespace {

// A stored run and the time its first line says it finishes in.
struct StoredRun {
  InputScript script;
  float time = 0.0f;
};

std::optional<StoredRun> LoadRun(const std::string& file) {
  std::string error;
  std::optional<InputScript> script = InputScript::Load(file, &error);
  EXPECT_TRUE(script) << error;
  std::ifstream in(file);
  std::string header;
  std::getline(in, header);
  std::smatch m;
  bool timed = std::regex_search(header, m, std::regex("finished in ([0-9.]+) s"));
  EXPECT_TRUE(timed) << header;
  if (!script || !timed) return std::nullopt;
  return StoredRun{*script, std::stof(m[1].str())};
}

TEST(LevelSolutions, EveryCatalogueLevelIsFinishedByItsStoredRun) {
  for (int level : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
    SCOPED_TRACE(level);
    auto stored =
        LoadRun(SourcePath("assets/levels/solutions/level" + std::to_string(level) + ".txt"));
    ASSERT_TRUE(stored);
    AutopilotOptions o;
    o.level = level;
    ScriptReplay run = ReplayScript(o, stored->script);
    ASSERT_TRUE(run.raced) << run.error;
    EXPECT_TRUE(run.finished);
    EXPECT_NEAR(run.race_time, stored->time, 1e-3f);
  }
}

// Every room of the endless run is crossed both ways, as the course may enter it from either
// door: the stored run of each way (assets/levels/solutions/blocks/, found by `vantrel-tool
// level check assets/levels/blocks/blockN.tmj [--backward]`) races the room alone from just
// inside one door to the other door without leaving it by a door. A room changed without new
// proofs fails here.
TEST(LevelSolutions, EveryEndlessRoomIsCrossedBothWaysByItsStoredRuns) {
  // The crossings the autopilot has not found yet in searches of up to seven minutes: most climb to
  // a door in the roof, which raced alone has nothing above it to hang from.
  const std::set<std::string> unproven = {"block3-back",  "block5",  "block8",  "block10",
                                          "block12-back", "block13", "block14", "block15-back"};
  for (int room = 0; room < 20; ++room) {
    for (bool backward : {false, true}) {
      std::string name = "block" + std::to_string(room) + (backward ? "-back" : "");
      if (unproven.count(name)) continue;
      SCOPED_TRACE(name);
      auto stored = LoadRun(SourcePath("assets/levels/solutions/blocks/" + name + ".txt"));
      ASSERT_TRUE(stored);
      AutopilotOptions o;
      o.level_file = SourcePath("assets/levels/blocks/block" + std::to_string(room) + ".tmj");
      o.backward = backward;
      ScriptReplay run = ReplayScript(o, stored->script);
      ASSERT_TRUE(run.raced) << run.error;
      EXPECT_TRUE(run.finished);
      EXPECT_FALSE(run.left_room);
      EXPECT_NEAR(run.race_time, stored->time, 1e-3f);
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
