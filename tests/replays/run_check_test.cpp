// What the game and the server believe of a recorded run: the seed ghosts, raced in the game,
// pass on their levels; each way of tampering with one is refused with its reason.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "maps/level_map.h"
#include "replays/run_check.h"
#include "replays/seed_runs.h"

namespace vantrel::testing {
namespace {

// Judges recorded runs against a course and checks the verdict. A RunCheck is built from a
// RunCourse, taken from a level file or from the points and walls of a player's map. Check holds
// the frames, and a claim about them if one is given, against that course; CheckFile does so from
// the bytes of a file. A refusal comes as a text, in which the tests look for the expected reason.
RunCheck LevelCheck(int level) {
  std::string error;
  auto file = FindLevelFile({VANTREL_SOURCE_ASSETS_DIR}, level);
  EXPECT_TRUE(file) << level;
  auto map = LevelMap::Load(*file, &error);
  EXPECT_TRUE(map) << error;
  return RunCheck(RunCourse::FromLevel(*map));
}

// The result is null when the run cannot be loaded, so callers assert on it before using it.
std::unique_ptr<ReplayData> Load(int level, std::size_t index = 0) {
  auto run = LoadSeedRun(level, index);
  EXPECT_TRUE(run) << "seed run " << index << " of level " << level;
  return run;
}

TEST(RunCheck, EveryRunRacedInTheGameIsBelieved) {
  for (int level : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
    RunCheck check = LevelCheck(level);
    for (const std::filesystem::path& path : SeedRunPaths(level)) {
      auto run = ReplayFileReader::ReadAll(path);
      ASSERT_TRUE(run) << path;
      RunClaim claim{run->_number_of_frames, run->_replay_time, run->_player_name};
      EXPECT_EQ(check.Check(*run, claim), "") << level << " " << path;
      // The run has to pass a second time after being turned back into file bytes, the form in
      // which CheckFile takes it.
      EXPECT_EQ(check.CheckFile(EncodeRun(*run), claim), "") << level << " " << path;
    }
  }
}

TEST(RunCheck, ATamperedRunIsRefusedWithItsReason) {
  RunCheck check = LevelCheck(2);
  const auto honest = Load(2);
  ASSERT_TRUE(honest);
  const int n = honest->_number_of_frames;
  auto at = [](ReplayData& r, int i) -> ReplayFrame& {
    return r._replay_frames[static_cast<std::size_t>(i)];
  };
  struct Case {
    const char* what;
    // A case may change the run, the claim or both. Changing one alone tests whether they agree;
    // changing both alike leaves the frames themselves to give the run away.
    std::function<void(ReplayData&, RunClaim&)> tamper;
    const char* reason;
  };
  const Case cases[] = {
      {"a shorter time than raced, the frames as they were",
       [](ReplayData& r, RunClaim& c) { r._replay_time = 1.0f, c.seconds = 1.0f; }, "frames, not"},
      {"a time and frame count cut to match, the end dropped",
       [](ReplayData& r, RunClaim& c) {
         // Run and claim are cut to the same count and time, so comparing them finds nothing. What
         // remains wrong is where the last frame lies.
         r._number_of_frames = 20;
         r._replay_time = 1.0f;
         c = {20, 1.0f, {}};
       },
       "does not end in the finish area"},
      {"the record claims a time the file does not hold",
       [](ReplayData& r, RunClaim& c) { c.seconds = r._replay_time - 2.0f; }, "is not the run's"},
      {"the record claims another frame count",
       [](ReplayData&, RunClaim& c) { c.number_of_frames = *c.number_of_frames - 40; },
       "the file holds"},
      {"the record names another runner",
       [](ReplayData&, RunClaim& c) { c.player_name = "Somebody Else"; }, "player name"},
      {"frames packed tighter than the game records",
       [](ReplayData& r, RunClaim&) { r._frame_rate = 40; }, "frames a second"},
      {"starting somewhere else",
       [&](ReplayData& r, RunClaim&) { at(r, 0)._player_position_x += 5.0f; },
       "does not start at the level's start"},
      {"a teleport half way",
       [&](ReplayData& r, RunClaim&) { at(r, n / 2)._player_position_x += 30.0f; },
       "faster than any rope allows"},
      {"straight from start to finish, slowly, through every wall",
       [&](ReplayData& r, RunClaim&) {
         // The first and last frames stay as they are, so start and finish are right, and the
         // frames between are spread evenly, so no single step is fast. That leaves the walls to
         // refuse the run.
         Vec2 a = at(r, 0).position(), b = at(r, n - 1).position();
         for (int i = 1; i < n - 1; ++i) {
           Vec2 p = Vec2::Lerp(a, b, static_cast<float>(i) / static_cast<float>(n - 1));
           at(r, i)._player_position_x = p.x;
           at(r, i)._player_position_y = p.y;
         }
       },
       "passes through a wall"},
      {"no frames", [](ReplayData& r, RunClaim& c) { r._number_of_frames = 0, c = {}; },
       "no frames"},
  };
  for (const Case& c : cases) {
    ReplayData run = *honest;
    // The claim is taken before the tampering, so it matches the honest run except where the case
    // changes it.
    RunClaim claim{run._number_of_frames, run._replay_time, run._player_name};
    c.tamper(run, claim);
    std::string reason = check.Check(run, claim);
    // Only a part of the text is compared, so the words and numbers around it may change.
    EXPECT_NE(reason.find(c.reason), std::string::npos) << c.what << ": \"" << reason << "\"";
  }
  EXPECT_NE(check.CheckFile("not a replay").find("cannot be read"), std::string::npos);
}

TEST(RunCheck, ARunOfOneLevelIsNotBelievedOnAnother) {
  // A run raced on level 2, so it is the course of level 3 that must make it fail. Which reason is
  // given is left open.
  auto run = Load(2, 1);
  ASSERT_TRUE(run);
  EXPECT_NE(LevelCheck(3).Check(*run), "");
}

// A player-made map: its own start, finish and walls; a run on it is judged by those.
TEST(RunCheck, APlayerMapIsJudgedByItsOwnWalls) {
  // A floor from x 0 to 30, a pillar at x 14..16 up to y 6, the finish past it.
  std::vector<std::vector<Vec2>> walls = {{{0, 0}, {30, 0}, {30, -1}, {0, -1}},
                                          {{14, 0}, {16, 0}, {16, 6}, {14, 6}}};
  // The start is (2, 1) and the finish area spans (26, 0) to (29, 3), so both paths below, which
  // end at (27, 1), end inside it.
  RunCheck check(RunCourse::FromMap({2, 1}, {26, 0}, {29, 3}, walls));
  auto run_along = [](std::function<Vec2(float)> path, float seconds) {
    // One frame more than seconds times the rate, because n frames enclose n - 1 intervals: at 20
    // a second, 3 s would take 61 frames.
    ReplayData r(static_cast<int>(seconds * RunCheck::FRAME_RATE) + 1);
    r._number_of_frames = static_cast<int>(r._replay_frames.size());
    r._frame_rate = RunCheck::FRAME_RATE;
    r._replay_time = seconds;
    for (int i = 0; i < r._number_of_frames; ++i) {
      // Goes from 0 at the first frame to 1 at the last. The run needs at least two frames, or
      // this would divide by zero.
      Vec2 p = path(static_cast<float>(i) / static_cast<float>(r._number_of_frames - 1));
      r._replay_frames[static_cast<std::size_t>(i)]._player_position_x = p.x;
      r._replay_frames[static_cast<std::size_t>(i)]._player_position_y = p.y;
    }
    return r;
  };
  // At x 14 this path is at a height of 1 + 7 * 12 / 13, about 7.5, and at x 16 about 7.4, so it
  // clears the pillar's top at 6.
  auto over = [](float t) {
    // Up and over the pillar: a tent from (2, 1) through (15, 8) down to (27, 1).
    return t < 0.5f ? Vec2::Lerp({2, 1}, {15, 8}, t * 2) : Vec2::Lerp({15, 8}, {27, 1}, t * 2 - 1);
  };
  // Stays at y 1 and so cuts the pillar between x 14 and 16.
  auto through = [](float t) { return Vec2::Lerp({2, 1}, {27, 1}, t); };
  EXPECT_EQ(check.Check(run_along(over, 3.0f)), "");
  EXPECT_NE(check.Check(run_along(through, 3.0f)).find("passes through a wall"), std::string::npos);
  // The same path that passed above, about 28.7 units long: 3 s make it about 9.6 units a second,
  // 0.2 s about 143.
  EXPECT_NE(check.Check(run_along(over, 0.2f)).find("faster than any rope"), std::string::npos);
}

}  // namespace
}  // namespace vantrel::testing
