// The race as tools run it: the game's program straight into a race with a scripted input.
#include <gtest/gtest.h>

#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/files.h"
#include "platform/image/png_codec.h"
#include "race/race_fixture.h"
#include "replays/replay_data.h"
#include "support/command.h"
#include "support/test_backend.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

struct RaceResult {
  CommandResult result;
  nlohmann::json state;
};

RaceResult Race(const TempDir& dir, const std::string& args) {
  std::string state = (dir.path() / "state.json").string();
  std::filesystem::remove(state);
  RaceResult run;
  // These runs read no pixels: a small screen keeps the software drawing cheap.
  run.result = RunCommand(ProgramPath("vantrel") + " --headless --size 320x180 --data-dir " +
                          (dir.path() / "data").string() + " --state-out " + state + " " + args);
  std::ifstream in(state);
  if (in) run.state = nlohmann::json::parse(in, nullptr, false);
  return run;
}

std::string Input(int level) {
  return SourcePath("tests/race/inputs/level" + std::to_string(level) + ".txt");
}

TEST(RaceCommand, LevelsTwoAndThreeAreFinishedByTheirScripts) {
  for (int level : {2, 3}) {
    TempDir dir;
    RaceResult run =
        Race(dir, "--mode TimeTrial --level " + std::to_string(level) + " --input " + Input(level));
    ASSERT_EQ(run.result.code, 0) << run.result.output;
    EXPECT_EQ(run.state["game_ended"], true) << run.state.dump(1);
    float time = run.state["race_time"].get<float>();
    EXPECT_GT(time, 15.0f);
    EXPECT_LT(time, 40.0f);
    EXPECT_FLOAT_EQ(time, run.state["race_time_frames"].get<int>() / 60.0f);
    EXPECT_EQ(run.state["level"], level);
    EXPECT_GT(run.state["coins_collected"].get<int>(), 0);
  }
}

TEST(RaceCommand, AScriptedRunRepeatsExactly) {
  TempDir dir;
  std::string args = "--mode TimeTrial --level 2 --race-steps 900 --input " + Input(2);
  RaceResult first = Race(dir, args);
  RaceResult second = Race(dir, args);
  ASSERT_EQ(first.result.code, 0) << first.result.output;
  ASSERT_FALSE(first.state.is_discarded());
  EXPECT_EQ(first.state, second.state);
  EXPECT_EQ(first.state["racing_steps"], 900);
  EXPECT_EQ(first.state["race_time_frames"], 900);
  RaceResult at_start = Race(dir, "--mode TimeTrial --level 2 --race-steps 0 --input " + Input(2));
  EXPECT_EQ(at_start.state["racing_steps"], 0);
  EXPECT_EQ(at_start.state["race_started"], true);
  EXPECT_EQ(at_start.state["race_time_frames"], 0);
  EXPECT_EQ(at_start.state["frame_count"], 1) << "only the placing step";
  for (const char* key : {"race_time", "frame_count", "state", "position", "rope_points_count",
                          "rope_distance", "game_ended", "coins_collected", "gems_collected"}) {
    EXPECT_TRUE(first.state.contains(key)) << key;
  }
}

// Automation that reads no screen skips the drawing: the same race, and a screenshot that still
// shows the frame it names, drawn alone.
TEST(RaceCommand, NoDrawRunsTheSameRaceAndStillWritesTheScreenshot) {
  TempDir drawn_dir, undrawn_dir;  // each a fresh profile
  std::string args = "--mode TimeTrial --level 2 --race-steps 240 --input " + Input(2);
  std::string drawn_shot = (drawn_dir.path() / "shot.png").string();
  std::string undrawn_shot = (undrawn_dir.path() / "shot.png").string();
  RaceResult drawn = Race(drawn_dir, args + " --screenshot " + drawn_shot);
  RaceResult undrawn = Race(undrawn_dir, args + " --no-draw --screenshot " + undrawn_shot);
  ASSERT_EQ(drawn.result.code, 0) << drawn.result.output;
  ASSERT_EQ(undrawn.result.code, 0) << undrawn.result.output;
  EXPECT_EQ(drawn.state, undrawn.state);
  auto drawn_image = PngCodec::Decode(Files::ReadAllBytes(drawn_shot).value_or(""));
  auto undrawn_image = PngCodec::Decode(Files::ReadAllBytes(undrawn_shot).value_or(""));
  ASSERT_TRUE(drawn_image && undrawn_image);
  EXPECT_EQ(undrawn_image->width, 320);
  EXPECT_TRUE(drawn_image->rgba == undrawn_image->rgba)
      << "the frame a screenshot takes looks the same drawn alone";

  CommandResult windowed = RunCommand(ProgramPath("vantrel") + " --no-draw --frames 1");
  EXPECT_NE(windowed.code, 0) << windowed.output;
  EXPECT_NE(windowed.output.find("--no-draw requires --headless"), std::string::npos)
      << windowed.output;
}

TEST(RaceCommand, BadRequestsEndWithAClearMessage) {
  TempDir dir;
  std::string level_file = (dir.path() / "broken.tmj").string();
  std::ofstream(level_file) << R"({"type": "map", "layers": [{"type": "objectgroup",
      "name": "Markers", "objects": [{"id": 4, "name": "Start", "x": "here", "y": 0}]}]})";
  std::string bad_input = (dir.path() / "bad.txt").string();
  std::ofstream(bad_input) << "10 R\n5 Z\n";
  struct Case {
    std::string args;
    int code;
    std::string message;
  };
  for (const Case& c :
       {Case{"--mode TimeTrial --level 77 --race-steps 10", 3, "There is no level 77"},
        Case{"--mode Sprint --level 2", 2, "unknown mode 'Sprint'"},
        Case{"--level 2 --level-file " + level_file, 3,
             "broken.tmj: object 4 \"Start\" in layer \"Markers\": \"x\" is not a number"},
        Case{"--level 2 --input " + bad_input, 2, "bad.txt:2: unknown key 'Z'"}}) {
    RaceResult run = Race(dir, c.args);
    EXPECT_EQ(run.result.code, c.code) << c.args << "\n" << run.result.output;
    EXPECT_NE(run.result.output.find(c.message), std::string::npos) << run.result.output;
  }
}

// The whole time trial without a person: race, podium, board, touch, menu; the next race has
// the first one's best run as its ghost.
TEST(RaceCommand, ATimeTrialPlaysThroughToTheMenuAndLeavesItsBestRunAsTheNextGhost) {
  TempDir dir;
  std::string args = "--mode TimeTrial --level 2 --touch-to-continue --input " + Input(2);
  RaceResult first = Race(dir, args);
  ASSERT_EQ(first.result.code, 0) << first.result.output;
  EXPECT_EQ(first.state["scene"], "MainMenuScene");
  EXPECT_EQ(first.state["place"], 1);
  EXPECT_EQ(first.state["opponents"], 0);
  EXPECT_EQ(first.state["finished_race_state"], 1002);
  EXPECT_EQ(first.state["reached_podium"], true);
  EXPECT_EQ(first.state["rating_change"], 0) << "a time trial moves no rating";
  EXPECT_GT(first.state["prefs"]["SecondsPlayed"].get<int>(), 15);
  auto best = ReplayData::LoadNow(dir.path() / "data" / "replays" / "BestV22_0.dat");
  ASSERT_TRUE(best);
  EXPECT_FLOAT_EQ(best->_replay_time, first.state["race_time"].get<float>());
  RaceResult second = Race(dir, args);
  ASSERT_EQ(second.result.code, 0) << second.result.output;
  EXPECT_EQ(second.state["opponents"], 1);
  EXPECT_EQ(second.state["place"], 1) << "level with its own best run, the player is ahead";
  EXPECT_EQ(second.state["scene"], "MainMenuScene");
}

// Online by the game's program: one profile's rated run goes up to a shared server at the end of
// its race, and a second profile's rated race has it as its ghost.
TEST(RaceCommand, ARatedRunUploadedByOneProfileIsRacedByAnother) {
  TestBackend backend;
  std::string args = "--backend " + backend.url() +
                     " --mode Multiplayer --level 2 --touch-to-continue --input " + Input(2);
  TempDir first_dir, second_dir;
  // A fresh profile draws its name from a list, and a race never takes a run under the player's
  // own name: two profiles that drew the same one would race nobody.
  for (auto [dir, name] : {std::pair{&first_dir, "Kestrel"}, std::pair{&second_dir, "Marlin"}}) {
    ASSERT_EQ(RunCommand(ProgramPath("vantrel-tool") + " prefs set --data-dir " +
                         (dir->path() / "data").string() + " PlayerName=" + name)
                  .code,
              0);
  }
  RaceResult first = Race(first_dir, args);
  ASSERT_EQ(first.result.code, 0) << first.result.output;
  EXPECT_EQ(first.state["opponents"], 0) << "an empty server";
  // The win filled the first chest slot; the slot keys are texts.
  EXPECT_EQ(first.state["prefs"]["LootBox0State"], "Locked") << first.state.dump(1);
  EXPECT_EQ(first.state["prefs"]["LootBox0Type"], "Wood");
  nlohmann::json runs = backend.Get("replays/level2");
  ASSERT_TRUE(runs.is_object() && runs.size() == 1u) << runs.dump();
  RaceResult second = Race(second_dir, args);
  ASSERT_EQ(second.result.code, 0) << second.result.output;
  EXPECT_EQ(second.state["opponents"], 1) << second.state.dump(1);
}

// A map picture named on the command line is raced to its podium, and nothing is left behind as a
// best run of a catalogue level.
TEST(RaceCommand, AMapPictureIsRacedToItsPodium) {
  TempDir dir;
  std::filesystem::path map = dir.path() / "my map.png";
  ASSERT_TRUE(WriteTestMap(map));
  std::filesystem::path input = dir.path() / "walk.txt";
  ASSERT_TRUE(Files::WriteAllBytes(input, "900 R\n"));
  RaceResult run =
      Race(dir, "--touch-to-continue --input " + input.string() + " '" + map.string() + "'");
  ASSERT_EQ(run.result.code, 0) << run.result.output;
  EXPECT_EQ(run.state["reached_podium"], true) << run.state.dump(1);
  EXPECT_EQ(run.state["place"], 1);
  EXPECT_EQ(run.state["scene"], "MainMenuScene");
  EXPECT_FALSE(std::filesystem::exists(dir.path() / "data" / "replays" / "BestV22_0.dat"));
}

}  // namespace
}  // namespace vantrel::testing
