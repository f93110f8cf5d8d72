#pragma once

#include <algorithm>
#include <cmath>

#include "platform/vec2.h"

// The race camera's pure rules: the follow window with its look-ahead, the speed zoom and the
// parallax of the background.
namespace vantrel::camera_math {

inline constexpr float CAMERA_MIN_ZOON = 8.25f;
inline constexpr float CAMERA_MAX_ZOON = 10.25f;
inline constexpr float DISTANCE_MULTIPLIER = 0.15f;
// The depth scale of the parallax: at zoom 8.25 a background sits exactly as placed.
inline constexpr float PARALLAX_BASE = 16.5f;

// One axis of the follow. The camera may sit between min_offset and max_offset from the
// character (x: 7 either side; y: 2 below to 5 above it, so the character stays in the lower
// part of the view, with the ceiling and the rope's anchor above it in sight, and never nears
// the top edge when reeled up); the window first holds the look-ahead point (the character
// leaned ahead by 0.15 of its move over the last 3 seconds), then the character.
inline float FollowAxis(float camera, float now, float three_seconds_ago, float min_offset,
                        float max_offset) {
  float q = now + (now - three_seconds_ago) * DISTANCE_MULTIPLIER;
  camera = std::clamp(camera, q + min_offset, q + max_offset);
  return std::clamp(camera, now + min_offset, now + max_offset);
}

// While the character hangs, the camera also rises (by at most max_step a step, and only as far
// as the follow window lets it sit above the character) until the point the rope hangs from is
// in sight, `margin` below the view's top edge, so the player sees where the rope caught.
inline float ShowRopeAnchor(float camera, float now, float anchor, float zoom, float margin,
                            float max_step, float max_offset) {
  float wanted = std::min(anchor - zoom + margin, now + max_offset);
  if (camera >= wanted) return camera;
  return std::min(camera + max_step, wanted);
}

// The zoom the camera moves towards at an average speed avg: in below 3, fully out from 7.
inline float ZoomTarget(float avg) {
  float u = std::clamp((avg - 3.0f) * 0.25f, 0.0f, 1.0f);
  return CAMERA_MIN_ZOON + (CAMERA_MAX_ZOON - CAMERA_MIN_ZOON) * u;
}

inline float MoveTowards(float current, float target, float max_delta) {
  if (std::fabs(target - current) <= max_delta) return target;
  return current + (target > current ? max_delta : -max_delta);
}

// The speed at the bottom of the swing of a character hanging at angle theta on length r.
inline float BottomOfSwingSpeed(float omega, float r, float theta, float dt, float gravity_y) {
  float v = omega * r / dt;
  return std::sqrt(std::max(0.0f, v * v + r * (std::sin(theta) + 1.0f) * (-2.0f * gravity_y)));
}

// Parallax of a background at depth `dis` seen at zoom z with the camera at c.
struct Parallax {
  Vec2 position;
  Vec2 scale;
};
inline Parallax BackgroundParallax(Vec2 camera, float zoom, float dis, Vec2 start_position,
                                   Vec2 start_scale) {
  float k = 2.0f * zoom / (2.0f * zoom + dis);
  float f = PARALLAX_BASE / (dis + PARALLAX_BASE);
  return {camera + (start_position - camera) * k, start_scale / f * k};
}

// Where the background's start position is stored so that at the start zoom it sits as placed.
inline Vec2 BackgroundStartPosition(Vec2 background, Vec2 camera, float dis) {
  float f = PARALLAX_BASE / (dis + PARALLAX_BASE);
  return (background - camera) / f + camera;
}

// Where on a background, as placed in the level, the middle of the view is along one axis with
// the camera at `camera` after it started at `start`: the same at every zoom.
inline float BackgroundSpot(float camera, float start, float dis) {
  return start + (camera - start) * PARALLAX_BASE / (dis + PARALLAX_BASE);
}

// How far from the middle of the view the view reaches over a background as placed, for a view
// reaching `half` world units from its middle at zoom `zoom`.
inline float BackgroundReach(float half, float zoom, float dis) {
  float k = 2.0f * zoom / (2.0f * zoom + dis);
  return half * PARALLAX_BASE / (dis + PARALLAX_BASE) / k;
}

// Fixed steps of a shake of strength 0..1: up to 0.2 seconds.
inline int ShakeFrames(float strength, float dt) {
  return static_cast<int>(strength * 0.2f / dt);
}

}  // namespace vantrel::camera_math
