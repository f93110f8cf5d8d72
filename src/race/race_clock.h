#pragma once

namespace vantrel {

// The race clock: the fixed steps of a race and the race time they make, as plain state that
// the race's fixed step advances through the functions below. Nothing here knows the scene, so
// a test steps a clock on its own, and the time of a scripted run is the same on every machine.
struct RaceClock {
  int _frame_count = 0;       // the steps of this race scene so far, up to the finish
  int _race_time_frames = 0;  // the raced ones: from the start signal to the finish
  float _race_time = 0.0f;    // the raced steps in seconds, always a whole number of steps
};

// A step begins; once the race has ended, steps no longer count.
void BeginRaceStep(RaceClock& clock, bool game_ended);
// A step ends; if the race is still running it was raced, and adds one step of dt seconds.
void EndRaceStep(RaceClock& clock, float dt, bool game_ended);
// The race time starts again from nothing (a new start, or after the placing step, which is not
// raced); the counted steps go on.
void RestartRaceTime(RaceClock& clock);

}  // namespace vantrel
