#pragma once

#include <algorithm>
#include <string>

#include "platform/vec2.h"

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

// Where the camera rests over the podium and how far out it is.
struct PodiumView {
  Vec2 position;
  float zoom = 0.0f;  // half the view's height, in world units
};

// The podium's view: at least min_zoom, and far enough out that `area` (world units, from
// area_min to area_max: the places, the racers on them and their names) fits the part of the
// view left free by the boards, free_min to free_max as fractions of the view from its
// bottom-left corner; the area is centred in that part. `aspect` is the view's width over its
// height.
inline PodiumView FramePodium(Vec2 area_min, Vec2 area_max, Vec2 free_min, Vec2 free_max,
                              float aspect, float min_zoom) {
  Vec2 area = area_max - area_min;
  Vec2 free = free_max - free_min;
  PodiumView view;
  view.zoom = min_zoom;
  if (free.x > 0.0f && aspect > 0.0f)
    view.zoom = std::max(view.zoom, area.x / (2.0f * aspect * free.x));
  if (free.y > 0.0f) view.zoom = std::max(view.zoom, area.y / (2.0f * free.y));
  // The free part's middle, as an offset from the view's middle in world units.
  Vec2 middle = (free_min + free_max) * 0.5f;
  Vec2 offset{(2.0f * middle.x - 1.0f) * view.zoom * aspect, (2.0f * middle.y - 1.0f) * view.zoom};
  view.position = (area_min + area_max) * 0.5f - offset;
  return view;
}

}  // namespace vantrel::finish_math
