// Recording the player's run: which steps are sampled, what a sample holds, and when a race is
// recorded at all.
#include "replays/replay_recorder.h"

#include <gtest/gtest.h>

#include <vector>

#include "replays/replay_game.h"
#include "shell/game_data.h"

namespace vantrel::testing {
namespace {

// Feeds samples to a ReplayRecorder step by step and compares the frames it keeps with what went
// in. SaveFrame is called for each step, at 60 a second, and decides itself whether the step
// becomes a frame; Init starts the count again for a retry. One test takes a recorded run on
// through Save and LoadNow, and the last two cover the static rules on when to record and when to
// replace the best run.
ReplaySample At(float x) {
  ReplaySample s;
  s.position = {x, 0.0f};
  return s;
}

TEST(ReplayRecorder, SamplesEveryThirdStepAtSixtyStepsUntilTheBufferIsFull) {
  ReplayRecorder recorder;
  recorder._replay_data._frame_rate = 20;
  // The last sample that fits falls on step 3 * (MAX_NUMBER_OF_FRAMES - 1), so the 30 steps at the
  // end would add ten more frames if a full buffer did not stop the recording.
  const int steps = 3 * ReplayRecorder::MAX_NUMBER_OF_FRAMES + 30;
  for (int step = 0; step < steps; ++step)
    recorder.SaveFrame(At(static_cast<float>(step)));

  const ReplayData& d = recorder._replay_data;
  ASSERT_EQ(d._number_of_frames, ReplayRecorder::MAX_NUMBER_OF_FRAMES);
  int off_pattern = 0;
  for (int k = 0; k < d._number_of_frames; ++k) {
    if (d._replay_frames[static_cast<std::size_t>(k)]._player_position_x != 3.0f * k) ++off_pattern;
  }
  EXPECT_EQ(off_pattern, 0) << "frame k is step 3k, for the whole 25 minutes";
  // The clock stopped with the buffer: it holds the start of the step after the last sample.
  EXPECT_DOUBLE_EQ(recorder._time, (3.0 * (ReplayRecorder::MAX_NUMBER_OF_FRAMES - 1) + 1) / 60.0);

  // A retry starts again at frame 0 on its first step.
  recorder.Init();
  recorder.SaveFrame(At(-5.0f));
  EXPECT_EQ(d._number_of_frames, 1);
  EXPECT_EQ(d._replay_frames[0]._player_position_x, -5.0f);
  // The second step after Init falls between samples and adds no frame.
  recorder.SaveFrame(At(-6.0f));
  EXPECT_EQ(d._number_of_frames, 1);
}

TEST(ReplayRecorder, ASampleHoldsTheBodyTheFlagsAndTheRopeOrItsThrownTip) {
  const std::vector<Vec2> fixed{{1, 2}, {3, 4}, {5, 6}};
  struct Case {
    const char* label;
    float rotation, scale;
    bool throwing, hanging;
    float stored_rotation, stored_scale;
    std::vector<Vec2> rope;
  };
  const Vec2 tip{9, 9};
  // Rotation is brought into the range from 0 up to but not including 360: -90 + 360 = 270, 725 -
  // 720 = 5, and 360 becomes 0. Of the scale only the sign is kept. The tip replaces the points
  // only for a throw without hanging.
  const std::vector<Case> cases{
      {"a rope in flight is its tip", -90, 1, true, false, 270, 1, {tip}},
      {"hanging: the fixed points", 725, -0.5f, false, true, 5, -1, fixed},
      {"a throw while hanging keeps the points", 360, 2, true, true, 0, 1, fixed},
      {"no throw: the race's points as they are", 10, -1, false, false, 10, -1, fixed},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ReplayRecorder recorder;
    recorder._replay_data._frame_rate = 20;
    ReplaySample s = At(1.5f);
    s.position.y = -2.5f;
    s.rotation = c.rotation;
    s.scale = c.scale;
    s.walking = true;
    s.rope = c.hanging;
    s.throwing_rope = c.throwing;
    s.hanging = c.hanging;
    s.rope_joint = tip;
    // rope_points is a view, so the points it refers to must outlive the sample.
    s.rope_points = fixed;
    recorder.SaveFrame(s);
    const ReplayFrame& f = recorder._replay_data._replay_frames[0];
    EXPECT_EQ(f.position(), Vec2(1.5f, -2.5f));
    EXPECT_FLOAT_EQ(f._player_rotation, c.stored_rotation);
    EXPECT_EQ(f._player_scale, c.stored_scale);
    EXPECT_TRUE(f._animator_walking);
    EXPECT_EQ(f._animator_rope, c.hanging);
    EXPECT_FALSE(f._animator_flying);
    ASSERT_EQ(f._rope_points_count, static_cast<int>(c.rope.size()));
    for (std::size_t i = 0; i < c.rope.size(); ++i)
      EXPECT_EQ(f.RopePoint(static_cast<int>(i)), c.rope[i]);
  }
}

TEST(ReplayRecorder, ARecordedRunSavesAndLoadsBackAsRecorded) {
  ReplayGame game;
  ReplayRecorder recorder;
  recorder._replay_data._frame_rate = 20;
  std::vector<Vec2> rope{{0, 10}};
  // The 120 steps give 40 frames, one at each multiple of 3. Frames 0 to 6 have no rope, 7 to 9
  // (steps 21, 24 and 27) hold the thrown tip, 10 to 29 one fixed point and 30 to 39 two.
  for (int step = 0; step < 120; ++step) {
    ReplaySample s = At(static_cast<float>(step) * 0.1f);
    s.hanging = s.rope = step >= 30;
    s.flying = !s.rope;
    s.throwing_rope = step >= 20 && step < 30;
    s.rope_joint = {static_cast<float>(step), 10};
    if (step == 90) rope.push_back({5, 5});  // the rope wraps round a corner
    // push_back may move the points in memory, so the view is made anew in each step, after the
    // push.
    s.rope_points = s.hanging ? std::span<const Vec2>(rope) : std::span<const Vec2>();
    recorder.SaveFrame(s);
  }
  ReplayData& d = recorder._replay_data;
  d._replay_time = 2.0f;
  auto path = game.dir() / "replays" / "recorded.dat";
  game.Save(d, path);
  ASSERT_TRUE(game.g()._saving_file_result);

  auto loaded = ReplayData::LoadNow(path);
  ASSERT_TRUE(loaded);
  ASSERT_EQ(loaded->_number_of_frames, 40);
  for (int k = 0; k < 40; ++k) {
    SCOPED_TRACE(k);
    const ReplayFrame& a = d._replay_frames[static_cast<std::size_t>(k)];
    const ReplayFrame& b = loaded->_replay_frames[static_cast<std::size_t>(k)];
    EXPECT_EQ(b.position(), a.position());
    EXPECT_EQ(b._animator_flying, a._animator_flying);
    ASSERT_EQ(b._rope_points_count, a._rope_points_count);
    for (int i = 0; i < a._rope_points_count; ++i)
      EXPECT_EQ(b.RopePoint(i), a.RopePoint(i));
  }
}

TEST(ReplayRecorder, RecordingAppliesByModeLevelAndMap) {
  using Mode = GameData::GameMode;
  // Each flag is the expected answer to one call: level 2, level 1, and level 2 as a user map.
  struct Case {
    Mode mode;
    bool level_2, level_1, user_map;
  };
  const std::vector<Case> cases{
      {Mode::Multiplayer, true, false, false},    {Mode::TimeTrial, true, false, false},
      {Mode::ChallengeFriends, true, true, true}, {Mode::TeamBattle, true, true, true},
      {Mode::SharedRun, false, false, false},     {Mode::InfinityRun, false, false, false},
      {Mode::Bonus, false, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(static_cast<int>(c.mode));
    EXPECT_EQ(ReplayRecorder::RecordingApplies(c.mode, 2, false), c.level_2);
    EXPECT_EQ(ReplayRecorder::RecordingApplies(c.mode, 1, false), c.level_1);
    EXPECT_EQ(ReplayRecorder::RecordingApplies(c.mode, 2, true), c.user_map);
  }
}

// A best time of 0 stands for no stored run, as ReplayData::GetRopeBestTime gives it when there is
// no file. Compared as a real time, it could not be beaten.
TEST(ReplayRecorder, OnlyAFasterRunOrAFirstOneReplacesTheBest) {
  EXPECT_TRUE(ReplayRecorder::BeatsBestTime(30.0f, 0.0f)) << "nothing stored";
  EXPECT_TRUE(ReplayRecorder::BeatsBestTime(29.99f, 30.0f));
  EXPECT_FALSE(ReplayRecorder::BeatsBestTime(30.0f, 30.0f)) << "the same time";
  EXPECT_FALSE(ReplayRecorder::BeatsBestTime(31.0f, 30.0f));
}

}  // namespace
}  // namespace vantrel::testing
