/*
 * Solves for the cubic that meets given end positions and speeds, and combines three of them into
 * a path with rotation. The duration must not be zero, as it is a divisor.
 */
#include "platform/polynomial_lerp.h"

#include <cmath>

namespace vantrel {

PolynomialLerp::PolynomialLerp(float velocity1, float velocity2, float start_position,
                               float end_position, float t) {
  float span = end_position - start_position;
  c = velocity1;
  d = start_position;
  // From 0 to 1 with both speeds 0 and t = 1, a is -2 and b is 3.
  a = (velocity2 * t + velocity1 * t - 2.0f * span) / (t * t * t);
  b = (span / t - velocity1 - a * t * t) / t;
}

PolynomialLerp3D::PolynomialLerp3D(Vec2 original, Vec2 destination, Vec2 velocity_start,
                                   Vec2 velocity_end, float rotation, float angular_velocity,
                                   float total_time)
    : _lerp_x(velocity_start.x, velocity_end.x, original.x, destination.x, total_time),
      _lerp_y(velocity_start.y, velocity_end.y, original.y, destination.y, total_time) {
  float r0 = std::fmod(rotation + 360.0f, 360.0f);
  bool first = true;
  for (int turns = -4; turns <= 8; ++turns) {
    PolynomialLerp candidate(angular_velocity, 0.0f, r0, 360.0f * static_cast<float>(turns),
                             total_time);
    // The cubic term is smallest for the target nearest r0 + angular_velocity * total_time / 2:
    // from 90 at 720 per second over 1 second that is 450, so 360 wins over 720.
    if (first || std::fabs(candidate.a) < std::fabs(_lerp_r.a)) _lerp_r = candidate;
    first = false;
  }
}

}  // namespace vantrel
