#pragma once

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/physics/physics_types.h"
#include "platform/vec2.h"

// The character's pure rules off the rope: ground choice, walking forces, surface alignment,
// impact strength, squash and stretch.
namespace vantrel::character_math {

inline constexpr float MIN_CHARACTER_HIT_MAGNITUDE = 7.0f;
inline constexpr float MAX_CHARACTER_HIT_MAGNITUDE = 20.0f;
inline constexpr float SQUASH_MIN_POWER = 8.0f;
inline constexpr float SQUASH_MAX_POWER = 30.0f;
inline constexpr float SQUASH_MAX_X_SCALE = 1.1f;
inline constexpr float SQUASH_MAX_Y_SCALE = 0.9f;

// The ground hit of a walking step from the ray along the body's down axis (r1) and the one
// straight down (r2): r1 when r2 is longer by more than 0.1, else r2; the one that hit otherwise.
inline std::optional<RaycastHit> ChooseGroundHit(const std::optional<RaycastHit>& r1,
                                                 const std::optional<RaycastHit>& r2) {
  if (r1 && r2) return r2->distance > r1->distance + 0.1f ? r1 : r2;
  return r1 ? r1 : r2;
}

// The character walks off: no ground, too far below, or ground that faces downwards.
inline bool FallsOff(const std::optional<RaycastHit>& hit, float character_radius) {
  return !hit || hit->distance > character_radius + 0.5f || hit->normal.y < 0.0f;
}

// The walking force for a wish w (each of x in -1..1) on ground with this normal at velocity v:
// the shortfall below a target that shrinks on slopes, times 20, along w.
inline Vec2 WalkingForce(Vec2 wish, Vec2 normal, Vec2 velocity, float walk_speed) {
  float s = std::max(0.0f, walk_speed * std::fabs(normal.y) - Vec2::Dot(wish, velocity));
  return wish * s * 20.0f;
}

// The braking force: along the surface, against the motion, 2 x the speed.
inline Vec2 BrakingForce(Vec2 normal, Vec2 velocity) {
  Vec2 t{normal.y, -normal.x};
  if (Vec2::Dot(velocity, t) > 0.0f) t = -t;
  return t * velocity.Length() * 2.0f;
}

// One step of surface alignment: the body's angle (degrees) turned towards the ground normal's
// upright angle by at most min(5 D dt, 500 dt) degrees, D the angle between them.
inline float AlignToSurface(float angle, Vec2 normal, float dt) {
  float target = std::atan2(-normal.x, normal.y) * 180.0f / 3.14159265358979f;
  float diff = std::fmod(target - angle + 1440.0f, 360.0f);
  if (diff < 0.0f) diff += 360.0f;
  float sign = 1.0f;
  if (diff > 180.0f) {
    diff = 360.0f - diff;
    sign = -1.0f;
  }
  float turn = std::min({5.0f * diff * dt, 500.0f * dt, diff});
  return angle + sign * turn;
}

// A contact that lands the character: below the centre within 45 degrees.
inline bool ContactBelow(Vec2 centre, Vec2 contact) {
  Vec2 d = centre - contact;
  return d.y > std::fabs(d.x);
}

// Strength 0..1 of an impact from the change of velocity between two steps.
inline float ImpactStrength(float delta_magnitude) {
  return std::clamp((delta_magnitude - MIN_CHARACTER_HIT_MAGNITUDE) /
                        (MAX_CHARACTER_HIT_MAGNITUDE - MIN_CHARACTER_HIT_MAGNITUDE),
                    0.0f, 1.0f);
}

// The stretch of the drawn character at speed m: x along the velocity, y across it.
inline Vec2 SquashScale(float m) {
  float u = (m - SQUASH_MIN_POWER) / (SQUASH_MAX_POWER - SQUASH_MIN_POWER);
  return {std::clamp(u * (SQUASH_MAX_X_SCALE - 1.0f) + 1.0f, 1.0f, SQUASH_MAX_X_SCALE),
          std::clamp(u * (SQUASH_MAX_Y_SCALE - 1.0f) + 1.0f, SQUASH_MAX_Y_SCALE, 1.0f)};
}

}  // namespace vantrel::character_math
