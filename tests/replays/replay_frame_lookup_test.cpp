// The state of a run at a race time (what a ghost shows), and doubling a run's sample rate.
#include <gtest/gtest.h>

#include <vector>

#include "replays/replay_data.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Builds short runs from small tables and checks what ReplayData gives for a race time and what it
// does when its rate is doubled. GetFrame either blends two stored frames into a frame lent by the
// caller or returns a stored frame itself, so the tests compare addresses as well as values. The
// midpoints that ChangeFrameRate inserts follow the same rules: rotation takes the short way
// round, and flying is not blended with rope.
struct Sample {
  float x, rotation;
  bool on_rope;  // else flying
  std::vector<Vec2> rope;
};

ReplayData RunOf(int rate, const std::vector<Sample>& samples) {
  ReplayData d(static_cast<int>(samples.size()));
  d._number_of_frames = static_cast<int>(samples.size());
  d._frame_rate = rate;
  d._replay_time = 9.0f;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    ReplayFrame& f = d._replay_frames[i];
    f._player_position_x = samples[i].x;
    f._player_position_y = -samples[i].x;
    f._player_rotation = samples[i].rotation;
    f._animator_rope = samples[i].on_rope;
    f._animator_flying = !samples[i].on_rope;
    f.SetRopePoints(samples[i].rope.data(), static_cast<int>(samples[i].rope.size()));
  }
  return d;
}

// Four samples a second, so the race times below are exact in binary.
ReplayData Swing() {
  // A frame every 0.25 s puts the samples at 0, 0.25, 0.5 and 0.75. The state changes between the
  // second and the third.
  return RunOf(4, {{0, 350, false, {{0, 0}, {10, 10}}},
                   {1, 10, false, {{2, 2}}},
                   {3, 30, true, {{2, 2}}},
                   {4, 40, true, {{4, 4}}}});
}

TEST(ReplayFrameLookup, InterpolatesBetweenSamplesAndExtrapolatesOneIntervalPastTheLast) {
  struct Case {
    const char* label;
    float race_time;
    float x, rotation;
    bool flying;
    int rope_count;
    Vec2 rope0;
  };
  // A blend has only as many rope points as both frames have: at 0.125 the counts 2 and 1 give 1,
  // and (0, 0) with (2, 2) gives (1, 1). At 0.875, half an interval past the end, x 3 and 4 carry
  // on to 4.5.
  const std::vector<Case> cases{
      {"halfway between the first two", 0.125f, 0.5f, 0.0f, true, 1, {1, 1}},
      {"a rotation from 350 to 10 passes through 0", 0.0625f, 0.25f, 355.0f, true, 1, {0.5f, 0.5f}},
      {"flying to rope keeps the earlier rotation", 0.375f, 2.0f, 10.0f, true, 1, {2, 2}},
      {"past the last sample: from the last two", 0.875f, 4.5f, 45.0f, false, 1, {5, 5}},
      {"before the start: as at the start", -1.0f, 0.0f, 350.0f, true, 1, {0, 0}},
  };
  ReplayData run = Swing();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.label);
    ReplayFrame mid;
    const ReplayFrame& f = run.GetFrame(mid, c.race_time);
    EXPECT_EQ(&f, &mid);
    EXPECT_FLOAT_EQ(f._player_position_x, c.x);
    EXPECT_FLOAT_EQ(f._player_position_y, -c.x);
    // An absolute tolerance, because a relative one allows next to nothing around 0. A result of
    // 359.9999 in place of 0 would still fail.
    EXPECT_NEAR(f._player_rotation, c.rotation, 1e-4f);
    EXPECT_EQ(f._animator_flying, c.flying);
    EXPECT_EQ(f._animator_rope, !c.flying);
    ASSERT_EQ(f._rope_points_count, c.rope_count);
    EXPECT_FLOAT_EQ(f.RopePoint(0).x, c.rope0.x);
    EXPECT_FLOAT_EQ(f.RopePoint(0).y, c.rope0.y);
  }
  EXPECT_EQ(run._replay_frames[0].RopePoint(0), Vec2(0, 0)) << "the run itself is untouched";
}

TEST(ReplayFrameLookup, LaterTimesAndOneFrameRunsGiveTheStoredFrameItself) {
  ReplayData run = Swing();
  ReplayFrame mid;
  mid._player_position_x = 99.0f;
  // 1.0 is the last sample's 0.75 plus one whole interval, where extrapolation ends. At 1e30 the
  // frame number would be 4e30, which no int can hold.
  EXPECT_EQ(&run.GetFrame(mid, 1.0f), &run._replay_frames.back());
  EXPECT_EQ(&run.GetFrame(mid, 1e30f), &run._replay_frames.back());
  EXPECT_EQ(mid._player_position_x, 99.0f) << "the caller's frame is left alone";

  ReplayData one = RunOf(20, {{7, 0, false, {}}});
  for (float t : {0.0f, 0.02f, 5.0f})
    EXPECT_EQ(&one.GetFrame(mid, t), &one._replay_frames[0]);
}

TEST(ReplayFrameRate, DoublingPutsAMidpointBetweenFramesOfTheSameState) {
  ReplayData run = RunOf(
      20, {{0, 350, false, {{0, 0}, {10, 10}}}, {2, 10, false, {{2, 4}}}, {4, 30, true, {{2, 2}}}});
  LogCapture log;
  ASSERT_TRUE(run.ChangeFrameRate(40));
  EXPECT_TRUE(log.Contains("Changing frame rate 20 to 40"));
  EXPECT_EQ(run._frame_rate, 40);
  // Each of the two gaps gets one new frame: 3 + 2 = 5.
  EXPECT_EQ(run._number_of_frames, 5);
  ASSERT_EQ(run._replay_frames.size(), 5u);
  EXPECT_EQ(run._replay_time, 9.0f);

  const ReplayFrame& mid = run._replay_frames[1];
  EXPECT_FLOAT_EQ(mid._player_position_x, 1.0f);
  EXPECT_NEAR(mid._player_rotation, 0.0f, 1e-4f) << "the circular mean of 350 and 10";
  EXPECT_TRUE(mid._animator_flying);
  ASSERT_EQ(mid._rope_points_count, 1);
  EXPECT_EQ(mid.RopePoint(0), Vec2(1, 2));
  // Frames 1 and 2 differ in state: the earlier one is repeated instead.
  EXPECT_FLOAT_EQ(run._replay_frames[3]._player_position_x, 2.0f);
  // A blend would have given x 3 and rotation 20 here.
  EXPECT_FLOAT_EQ(run._replay_frames[3]._player_rotation, 10.0f);
  EXPECT_FLOAT_EQ(run._replay_frames[4]._player_position_x, 4.0f);
}

TEST(ReplayFrameRate, AnyOtherRateIsRefusedAndChangesNothing) {
  for (int rate : {30, 20, 0, -40}) {
    ReplayData run = Swing();
    // From 20 the doubled rate is 40, so the list tries a rate in between, the same rate, zero and
    // the double with its sign turned.
    run._frame_rate = 20;
    LogCapture log;
    EXPECT_FALSE(run.ChangeFrameRate(rate));
    EXPECT_TRUE(log.Contains("Not supported"));
    EXPECT_EQ(run._frame_rate, 20);
    EXPECT_EQ(run._replay_frames.size(), 4u);
  }
}

}  // namespace
}  // namespace vantrel::testing
