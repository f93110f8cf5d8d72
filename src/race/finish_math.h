#pragma once

#include <algorithm>
#include <string>

namespace vantrel::finish_math {

// The share of the field the player beat: 1 for a win, 0 for last place, 0 without opponents.
inline float WinRate(int opponents, int place) {
  if (opponents <= 0) return 0.0f;
  return static_cast<float>(opponents - place + 1) / static_cast<float>(opponents);
}

// A finish the crowd cheers: alone, in the better half, or any time trial.
inline bool GoodFinish(int opponents, int place, bool time_trial) {
  return opponents == 0 || time_trial || WinRate(opponents, place) >= 0.5f;
}

// A board number counting up to value over `seconds` of the board's clock a.
inline int CountUp(float a, float seconds, int value) {
  return static_cast<int>(std::min(a / seconds, 1.0f) * static_cast<float>(value));
}

// "+20", "+0", "-10".
inline std::string SignedText(int value) {
  return (value >= 0 ? "+" : "") + std::to_string(value);
}

// The time scale of the close-up flight to the podium at a seconds into it: slow motion while
// the camera zooms in and holds still, then back to normal speed by the landing.
inline float FlightTimeScale(float a, float zoom_seconds, float still_seconds, float flight_seconds,
                             float zoom_time_scale, float after_still_time_scale) {
  float held = zoom_seconds + still_seconds;
  if (a <= held) return zoom_time_scale;
  float d = a - held;
  return after_still_time_scale + (1.0f - after_still_time_scale) * d / (flight_seconds - held);
}

}  // namespace vantrel::finish_math
