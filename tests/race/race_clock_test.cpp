// The race clock on its own, stepped as the race's fixed step steps it: no scene, no physics.
#include "race/race_clock.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel::testing {
namespace {

constexpr float DT = 1.0f / 60.0f;

// One fixed step of a race: begun, then ended with the race's state after its work.
void Step(RaceClock& clock, bool ended_before, bool ended_after) {
  BeginRaceStep(clock, ended_before);
  EndRaceStep(clock, DT, ended_after);
}

TEST(RaceClock, ThePlacingStepCountsButIsNotRacedAndTheFinishStopsBoth) {
  RaceClock clock;
  // The placing step before the start signal.
  Step(clock, false, false);
  RestartRaceTime(clock);
  EXPECT_EQ(clock._frame_count, 1);
  EXPECT_EQ(clock._race_time_frames, 0);
  EXPECT_EQ(clock._race_time, 0.0f);
  // 600 raced steps at 60 a second are 10 s.
  for (int i = 0; i < 600; ++i)
    Step(clock, false, false);
  EXPECT_EQ(clock._frame_count, 601);
  EXPECT_EQ(clock._race_time_frames, 600);
  EXPECT_FLOAT_EQ(clock._race_time, 10.0f);
  // The step that reaches the finish counts, but its time is not raced.
  Step(clock, false, true);
  EXPECT_EQ(clock._frame_count, 602);
  EXPECT_EQ(clock._race_time_frames, 600);
  // After the finish nothing moves.
  for (int i = 0; i < 100; ++i)
    Step(clock, true, true);
  EXPECT_EQ(clock._frame_count, 602);
  EXPECT_FLOAT_EQ(clock._race_time, 10.0f);
}

TEST(RaceClock, TheTimeIsAWholeNumberOfStepsHoweverLongTheRace) {
  // Summing 1/60 a step would drift by a good part of a step over an hour; the clock does not.
  RaceClock clock;
  for (int i = 0; i < 216000; ++i)
    Step(clock, false, false);
  EXPECT_EQ(clock._race_time_frames, 216000);
  EXPECT_FLOAT_EQ(clock._race_time, 3600.0f);
  float summed = 0.0f;
  for (int i = 0; i < 216000; ++i)
    summed += DT;
  EXPECT_GT(std::abs(summed - 3600.0f), DT) << "the drift the clock avoids";
  // A new start: the time again from nothing, the steps go on.
  RestartRaceTime(clock);
  Step(clock, false, false);
  EXPECT_EQ(clock._race_time_frames, 1);
  EXPECT_FLOAT_EQ(clock._race_time, DT);
  EXPECT_EQ(clock._frame_count, 216001);
}

}  // namespace
}  // namespace vantrel::testing
