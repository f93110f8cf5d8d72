#include "race/race_clock.h"

namespace vantrel {

void BeginRaceStep(RaceClock& clock, bool game_ended) {
  if (!game_ended) ++clock._frame_count;
}

void EndRaceStep(RaceClock& clock, float dt, bool game_ended) {
  if (game_ended) return;
  ++clock._race_time_frames;
  // From the count, not summed step by step, so the time never drifts from the steps.
  clock._race_time = dt * static_cast<float>(clock._race_time_frames);
}

void RestartRaceTime(RaceClock& clock) {
  clock._race_time_frames = 0;
  clock._race_time = 0.0f;
}

}  // namespace vantrel
