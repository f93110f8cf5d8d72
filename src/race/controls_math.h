#pragma once

#include <array>
#include <bitset>
#include <cmath>
#include <numbers>

#include "platform/vec2.h"

// The controls' pure rules: joystick snapping, the walking aim, the aim guide's dots and the
// swing arrow.
namespace vantrel::controls_math {

// The eight snap directions, in the order ties are broken: up first, then clockwise.
inline const std::array<Vec2, 8>& SnapDirections() {
  static const std::array<Vec2, 8> directions = [] {
    std::array<Vec2, 8> d{Vec2{0, 1},  Vec2{1, 1},   Vec2{1, 0},  Vec2{1, -1},
                          Vec2{0, -1}, Vec2{-1, -1}, Vec2{-1, 0}, Vec2{-1, 1}};
    for (Vec2& v : d)
      v = v.Normalized();
    return d;
  }();
  return directions;
}

// The snap direction nearest to d; on a tie the earlier one. Distances within rounding of each
// other count as a tie, so a touch exactly between two directions takes the earlier.
inline Vec2 NearestSnapDirection(Vec2 d) {
  const auto& directions = SnapDirections();
  Vec2 best = directions[0];
  float best_distance = (d - best).SqrLength();
  for (const Vec2& v : directions) {
    float distance = (d - v).SqrLength();
    if (distance < best_distance - 1e-6f) {
      best = v;
      best_distance = distance;
    }
  }
  return best;
}

// Up within 45 degrees: while walking this aims a throw instead of walking.
inline bool PointsUp(Vec2 v) {
  return v.y > 0.0f && v.y > std::fabs(v.x);
}

// The joystick's input vector for a touch in direction d (unit length): eight-way, except that
// an upward direction passes unchanged while the character walks, to aim a throw.
inline Vec2 JoystickInput(Vec2 d, bool walking) {
  if (walking && PointsUp(d)) return d;
  return NearestSnapDirection(d);
}

// The aim of a walking character from the joystick vector, its facing and the keys held.
inline float WalkingAim(Vec2 joystick, bool facing_right, bool left, bool right, bool up,
                        bool down) {
  constexpr float PI = std::numbers::pi_v<float>;
  float aim = PointsUp(joystick) ? std::atan2(joystick.y, joystick.x)
                                 : (facing_right ? PI / 4.0f : 3.0f * PI / 4.0f);
  if (!left && !right) {
    if (up) {
      aim = PI / 2.0f;
    } else if (down) {
      aim = -PI / 2.0f;
    }
  }
  return aim;
}

inline constexpr int BROKEN_LINE_DOTS = 7;

// Which of the aim guide's dots show, given how far along the aim the first wall is: dot i
// sits i + 1 along the aim and shows only when a ray that long meets no wall, so the guide stops
// at walls.
inline std::bitset<BROKEN_LINE_DOTS> VisibleGuideDots(float first_wall_distance) {
  std::bitset<BROKEN_LINE_DOTS> shown;
  for (int i = 0; i < BROKEN_LINE_DOTS; ++i) {
    shown[static_cast<std::size_t>(i)] = first_wall_distance > static_cast<float>(i + 1);
  }
  return shown;
}

// The swing arrow's direction: the joystick vector turned with the rope (theta + 90 degrees), and
// how far out it sits in character radii.
struct SwingArrow {
  Vec2 direction;
  float distance_in_radii;
};
inline SwingArrow SwingArrowFor(Vec2 joystick, float theta) {
  float c = std::cos(theta);
  float s = std::sin(theta);
  Vec2 w{-joystick.y * c - joystick.x * s, joystick.x * c - joystick.y * s};
  float k = joystick.y == -1.0f ? 2.55f : (joystick.y < 0.0f ? 2.425f : 2.3f);
  return {w, k};
}

}  // namespace vantrel::controls_math
