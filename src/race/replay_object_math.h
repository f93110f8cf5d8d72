#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vec2.h"
#include "replays/replay_frame.h"

namespace vantrel::replay_object_math {

// How visible a ghost is with the player's body `distance` away: the ghost itself (at least
// min_alpha) and its name (gone within min_distance, whole from max_distance on).
struct GhostFade {
  float alpha = 1.0f;
  float name_alpha = 1.0f;
};
inline GhostFade FadeByDistance(float distance, float min_distance, float max_distance,
                                float min_alpha) {
  float f = std::clamp((distance - min_distance) / (max_distance - min_distance), 0.0f, 1.0f);
  return {min_alpha + (1.0f - min_alpha) * f, f};
}

// A ghost's sounds by its distance from the camera: 0.4 within 15 units, silent beyond 40.
inline float SoundDistanceFactor(Vec2 camera, Vec2 p) {
  return std::clamp((Vec2::Distance(camera, p) - 40.0f) / -25.0f, 0.0f, 1.0f) * 0.4f;
}

// A rotation change brought into -180..180 degrees.
inline float WrapDegrees(float change) {
  float r = std::fmod(change + 1440.0f, 360.0f);
  return r > 180.0f ? r - 360.0f : r;
}

// How a ghost leaves its last frame `last` (the one before it: `before`) for the podium: its
// velocity in units per second and its spin in degrees per second. A hanging ghost keeps
// turning the way it swung.
struct PodiumStart {
  Vec2 velocity;
  float spin = 0.0f;
};
inline PodiumStart PodiumStartMotion(const ReplayFrame& before, const ReplayFrame& last,
                                     float frame_rate, float fixed_step) {
  PodiumStart s;
  s.velocity = (last.position() - before.position()) * frame_rate;
  if (last._rope_points_count <= 0) {
    s.spin = WrapDegrees(last._player_rotation - before._player_rotation) * frame_rate;
    return s;
  }
  Vec2 w = s.velocity * fixed_step;
  Vec2 r = last.RopePoint(0) - last.position();
  float side = w.x * r.y - r.x * w.y > 0.0f ? 1.0f : -1.0f;
  s.spin = w.Length() * 0.05f * side * 10.0f / fixed_step;
  return s;
}

// The tutorial mentor's time warps: where the looped run's clock goes at race time t in loop
// state loop_state (state 0 parks the mentor at 0; other states outside 1-3 leave it alone).
inline float LoopedReplayTime(int loop_state, float t) {
  switch (loop_state) {
    case 0:
      return 0.0f;
    case 1:
      if (t < 5.0f) return 5.0f;
      return t >= 36.45f ? 12.22f : t;
    case 2:
      return t >= 60.22f ? 47.6f : t;
    case 3:
      return t >= 95.43f ? 75.44f : t;
    default:
      return t;
  }
}

}  // namespace vantrel::replay_object_math
