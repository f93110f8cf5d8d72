#pragma once

#include "platform/vec2.h"

namespace vantrel {

// A cubic p(x) = a x^3 + b x^2 + c x + d that starts at start_position with slope velocity1 and
// reaches end_position at x = t with slope velocity2; outside 0..t it extrapolates. Timed moves
// that must leave and arrive at given speeds (a camera glide, an icon's flight) are one of these.
class PolynomialLerp {
 public:
  PolynomialLerp() = default;
  PolynomialLerp(float velocity1, float velocity2, float start_position, float end_position,
                 float t);

  float Position(float x) const { return d + (c * x + (a * x * x * x + b * x * x)); }

  float a = 0.0f;
  float b = 0.0f;
  float c = 0.0f;
  float d = 0.0f;
};

// A 2D path with an angle curve that comes to rest upright: the angle ends on the multiple of
// 360 (from -4 to +8 turns) whose curve has the smallest cubic term, so an object lands upright
// after as many turns as its spin suggests.
class PolynomialLerp3D {
 public:
  PolynomialLerp3D() = default;
  PolynomialLerp3D(Vec2 original, Vec2 destination, Vec2 velocity_start, Vec2 velocity_end,
                   float rotation, float angular_velocity, float total_time);

  Vec2 Position(float x) const { return {_lerp_x.Position(x), _lerp_y.Position(x)}; }
  // Degrees.
  float Rotation(float x) const { return _lerp_r.Position(x); }

  PolynomialLerp _lerp_x;
  PolynomialLerp _lerp_y;
  PolynomialLerp _lerp_r;
};

}  // namespace vantrel
