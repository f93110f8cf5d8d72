#pragma once

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/vec2.h"

// The rope's pure rules: what the swing, the wrapping and the collision search compute, apart
// from the scene. The race controller calls these; tests reach them directly.
namespace vantrel::rope_math {

inline constexpr float PI = std::numbers::pi_v<float>;

// Which side of the new segment q -> p the wall at corner p lies on: true for the side
// m = (d.y, -d.x), d = normalised(p - q) (d turned clockwise). Samples the edges of the square
// with corners p + m, p + d, p - m, p - d at tenths and counts the samples inside a wall on each
// side; stops from the fourth sample on as soon as the counts differ.
template <class InsideWall>
bool WrapCornerSide(Vec2 q, Vec2 p, InsideWall&& inside_wall) {
  Vec2 d = (p - q).Normalized();
  Vec2 m{d.y, -d.x};
  int m_side = 0;
  int other_side = 0;
  for (int i = 0; i <= 9; ++i) {
    float u = static_cast<float>(i) / 10.0f;
    // At u = 0 both points of a pair are the same corner: count it once.
    if (i > 0 && inside_wall(Vec2::Lerp(p + m, p + d, u))) ++m_side;
    if (inside_wall(Vec2::Lerp(p + m, p - d, u))) ++m_side;
    if (i > 0 && inside_wall(Vec2::Lerp(p - m, p + d, u))) ++other_side;
    if (inside_wall(Vec2::Lerp(p - m, p - d, u))) ++other_side;
    if (i >= 3 && m_side != other_side) break;
  }
  return other_side < m_side;
}

// Whether the rope stays wrapped round corner c (reached from a) with the body at `body`: the
// body is still on the side of line a -> c that the wall was found on.
inline bool RopeStaysWrapped(Vec2 a, Vec2 c, Vec2 body, bool wall_on_m_side) {
  float s = (c.y - a.y) * (body.x - a.x) - (c.x - a.x) * (body.y - a.y);
  return (s > 0.0f) == wall_on_m_side;
}

// The smallest displacement (a whole number of steps) that frees the body, or 0 when none
// within max_size: grows by a factor of 1.2 until free, then bisects.
template <class Blocked>
float SearchFreeDistance(float max_size, float step_size, Blocked&& blocked) {
  int n = static_cast<int>(max_size / step_size);
  int b = 1;
  while (b < n && blocked(static_cast<float>(b) * step_size)) {
    b = static_cast<int>(static_cast<float>(b) * 1.2f) + 1;
  }
  int hi = std::min(b, n);
  int lo = 0;
  while (lo < hi - 1) {
    int mid = (lo + hi) / 2;
    if (blocked(static_cast<float>(mid) * step_size)) {
      lo = mid;
    } else {
      hi = mid;
    }
  }
  return hi == n ? 0.0f : static_cast<float>(hi) * step_size;
}

inline constexpr float MAX_ROPE_VELOCITY = 40.0f;
inline constexpr float MAX_ANGULAR_VELOCITY = 20.0f;

// The speed limit of the swing: omega (radians per step) after the arc speed is held at 40
// units per second and rates above 20 radians per second are pulled 80 % of the way back.
inline float LimitRopeAngularVelocity(float omega, float r, float dt) {
  if (r == 0.0f) return 0.0f;
  float sign = omega < 0.0f ? -1.0f : 1.0f;
  float v = std::min(MAX_ROPE_VELOCITY, std::fabs(r * omega) / dt);
  omega = sign * v * dt / r;
  float rate = std::fabs(omega) / dt;
  if (rate > MAX_ANGULAR_VELOCITY) {
    omega = sign * (MAX_ANGULAR_VELOCITY + (rate - MAX_ANGULAR_VELOCITY) * 0.2f) * dt;
  }
  return omega;
}

// The swing as the race steps it: the angle from the rope's joint to the body, the free length
// from the joint, and the angle turned in a step.
struct Swing {
  float rotation = 0.0f;
  float distance = 0.0f;
  float angular_velocity = 0.0f;  // radians a step
};

// What moves the swing in a step besides gravity: the held keys, the rope's swing and reel
// speeds (units a second), and the free length it may take.
struct SwingControls {
  bool left = false;
  bool right = false;
  bool up = false;  // reel in
  bool down = false;
  float left_right_speed = 0.0f;
  float up_down_speed = 0.0f;
  float min_distance = 0.0f;
  float max_distance = 0.0f;
};

// One free step of `dt` seconds, before any wall is looked at: gravity along the arc (held to
// the speed limit), the left and right drive, a tenth a second of damping, then the reel within
// the lengths keeping the speed along the arc, and the turn. True when the step reeled in.
inline bool SwingStep(Swing& swing, Vec2 gravity, float dt, const SwingControls& c) {
  float& theta = swing.rotation;
  float& r = swing.distance;
  float& omega = swing.angular_velocity;
  Vec2 g = gravity * (-dt * dt);
  Vec2 t{std::sin(theta), -std::cos(theta)};
  if (r != 0.0f) {
    omega += Vec2::Dot(g, t) / r;
    omega = LimitRopeAngularVelocity(omega, r, dt);
  }
  if (r != 0.0f) {
    if (c.left) omega -= c.left_right_speed * dt * dt / r;
    if (c.right) omega += c.left_right_speed * dt * dt / r;
  }
  omega *= 1.0f - 0.1f * dt;
  float length = r;
  bool reeled_in = false;
  if (c.up) {
    length = r - c.up_down_speed * dt;
    reeled_in = true;
  }
  if (c.down) length += c.up_down_speed * dt;
  float L = std::max(c.min_distance, std::min(length, c.max_distance));
  omega = omega * r / L;
  theta += omega;
  r = L;
  return reeled_in;
}

// The aim while hanging, from the rope angle theta (anchor to body).
inline float RopeThrowRotation(float theta, bool pro_roper) {
  if (pro_roper) return std::fabs(theta);
  if (theta >= -3.0f * PI / 4.0f && theta < -PI / 4.0f) return -theta;
  if (theta >= -PI / 4.0f && theta < PI / 4.0f) return PI / 4.0f;
  if (theta >= PI / 4.0f && theta < 3.0f * PI / 4.0f) return theta;
  return 3.0f * PI / 4.0f;
}

// The body's velocity on the swing, units per second.
inline Vec2 RopeSwingVelocity(float omega, float r, float theta, float dt) {
  return Vec2{-omega * r * std::sin(theta), omega * r * std::cos(theta)} / dt;
}

// Sound volume of a swing that hits a wall at arc speed v: 0 at 2.5, 1 from 5.
inline float RopeHitVolume(float v) {
  return std::clamp((v - 2.5f) / 2.5f, 0.0f, 1.0f);
}

// The rope end sprite's rotation in degrees: 0 when the rope leaves a straight downwards to b.
inline float RopeEndRotation(Vec2 a, Vec2 b) {
  return std::atan2(b.x - a.x, a.y - b.y) * 180.0f / PI;
}

}  // namespace vantrel::rope_math
