/*
 * Steps a rope through its life on a shared RopeState: a press throws it, the throw lengthens it
 * until a wall is hit or its reach runs out, and its first point turns it into a swing that can
 * wrap around corners and unwrap again. The wall geometry comes in through WallQuery, and results
 * go back as small structs. _rope_distance covers only the free part from the last point to the
 * body, while _rope_threads_distance holds the length already laid between points. Angular
 * velocity is in radians per step, not per second, so dt must match the step in use.
 */
#include "race/rope_core.h"

#include <cmath>

#include "platform/log.h"
#include "race/rope_math.h"

namespace vantrel::rope_core {

using rope_math::PI;

// Returns true only on the step when the throw runs out of reach; the rope is then already reset,
// so the caller sees this once per throw.
bool ExtendThrownRope(RopeState& rope, const RopeStats& stats, float dt) {
  if (!rope._throwing_rope) return false;
  rope._rope_distance += stats._rope_throw_speed * dt;
  if (!(rope._rope_distance > stats.MAX_ROPE_DISTANCE)) return false;
  rope._rope_distance = 0.0f;
  rope._throwing_rope = false;
  return true;
}

RopeButton PressRopeButton(RopeState& rope, MoveState state, bool pressed, int frame_count) {
  RopeButton action = RopeButton::None;
  // _space_pressed makes a held button act once. A press made during a throw does not set it, so a
  // button still held when the throw ends acts then.
  if (pressed && !rope._space_pressed && !rope._throwing_rope) {
    rope._space_pressed = true;
    if (state == MoveState::Walking || state == MoveState::Flying) {
      rope._throwing_rope = true;
      // The rotation points from the rope's far end towards the body, so it is half a turn from
      // the throw direction.
      rope._rope_rotation = rope._throw_rope_rotation + PI;
      rope._rope_distance = 0.0f;
      action = RopeButton::Throw;
    } else {
      action = RopeButton::Release;
    }
  }
  if (!pressed && frame_count != 1) rope._space_pressed = false;
  return action;
}

std::optional<Vec2> RopeWallHit(const RopeState& rope, Vec2 body, float character_radius,
                                const WallQuery& walls) {
  Vec2 direction{std::cos(rope._rope_rotation), std::sin(rope._rope_rotation)};
  // The ray starts at the character's rim and is shortened by the same radius, so it still ends at
  // the rope's tip. With radius 0.5 and distance 2 it starts 0.5 from the centre and runs 1.5.
  // Until the rope is longer than the radius there is nothing to test.
  Vec2 origin = body - direction * character_radius;
  float length = rope._rope_distance - character_radius;
  if (length <= 0.0f) return std::nullopt;
  return walls.FirstWallHit(origin, -direction, length);
}

float RotationToJoint(Vec2 joint, Vec2 body) {
  return std::atan2(body.y - joint.y, body.x - joint.x);
}

// Makes the last point the joint, so at least one point must exist.
void UpdateRopeJoint(RopeState& rope, float new_distance, Vec2 body) {
  rope._rope_joint = rope._rope_points[static_cast<std::size_t>(rope._rope_points_count - 1)];
  if (new_distance != 0.0f) {
    // Keeps the speed along the arc when the length changes: 0.02 radians at length 4 becomes 0.04
    // at length 2. It needs the old _rope_distance, so it must run before that is overwritten.
    rope._rope_angular_velocity = rope._rope_angular_velocity * rope._rope_distance / new_distance;
  } else {
    Log::Info("ERROR new_distance zero");
  }
  rope._rope_distance = new_distance;
  rope._rope_rotation = RotationToJoint(rope._rope_joint, body);
}

AddedPoint AddRopePoint(RopeState& rope, Vec2 point, Vec2 body, float dt, const WallQuery& walls) {
  AddedPoint added;
  const int n = rope._rope_points_count;
  if (n >= RopeState::MAX_ROPE_POINTS) {
    Log::Info("Reached MAX_ROPE_POINTS");
    return added;
  }
  float new_length = 0.0f;
  if (n > 0) {
    Vec2 q = rope._rope_points[static_cast<std::size_t>(n - 1)];
    // A corner within about 0.1 of the last point is ignored, so one corner is not added again and
    // again.
    if ((q - point).SqrLength() < 0.010000001f) return added;
    if (walls.WallAt(body)) return added;
    added.wrapped = true;
    added.from = q;
    added.threads_distance_before = rope._rope_threads_distance;
    // The side is stored at the index of the older point, where UnwrapRope looks it up as last -
    // 1.
    rope._rope_points_side[static_cast<std::size_t>(n - 1)] =
        rope_math::WrapCornerSide(q, point, [&](Vec2 p) { return walls.WallAt(p); });
    float fixed = Vec2::Distance(point, q);
    // Wrapping moves length from the free part to the laid part and keeps the total: 5 free with a
    // corner 2 away leaves 3 free and 2 laid.
    new_length = rope._rope_distance - fixed;
    rope._rope_threads_distance += fixed;
  } else {
    new_length = Vec2::Distance(point, body);
  }
  added.added = true;
  rope._rope_points[static_cast<std::size_t>(n)] = point;
  rope._rope_points_count = n + 1;
  UpdateRopeJoint(rope, new_length, body);
  if (n == 0) {
    if (rope._rope_distance == 0.0f) {
      Log::Info("ERROR _rope_distance zero");
    } else {
      // On attaching, only the part of the velocity across the rope becomes swing. At 6 units per
      // second across, dt 0.02 and length 3, that is 0.12 / 3 = 0.04 radians per step.
      Vec2 across{-std::sin(rope._rope_rotation), std::cos(rope._rope_rotation)};
      rope._rope_angular_velocity =
          Vec2::Dot(rope._attach_velocity * dt, across) / rope._rope_distance;
    }
  }
  return added;
}

int UnwrapRope(RopeState& rope, Vec2 body) {
  int unwrapped = 0;
  // One step can free several corners, so this repeats until a corner holds. The first point is
  // never removed.
  while (rope._rope_points_count >= 2) {
    auto last = static_cast<std::size_t>(rope._rope_points_count - 1);
    Vec2 a = rope._rope_points[last - 1];
    Vec2 c = rope._rope_points[last];
    if (rope_math::RopeStaysWrapped(a, c, body, rope._rope_points_side[last - 1])) break;
    --rope._rope_points_count;
    ++unwrapped;
    float fixed = Vec2::Distance(a, c);
    rope._rope_threads_distance -= fixed;
    // The count is already lowered, so the joint becomes the point before the freed corner, and
    // the laid stretch returns to the free length.
    UpdateRopeJoint(rope, fixed + Vec2::Distance(c, body), body);
  }
  return unwrapped;
}

namespace {

// The free-place searches of a swing step that ran into a wall: along the rope (undoing a reel)
// and along the arc.
class FreePlaceSearch {
 public:
  FreePlaceSearch(const RopeState& rope, const RopeStats& stats, float radius,
                  const WallQuery& walls)
      : _rope(rope), _stats(stats), _radius(radius), _walls(walls) {}

  // The shortest move along the rope that frees the body: outward (undoing a pull-up) or inward.
  float UpDown(bool changed_distance_up, Vec2 rope_direction, float max_size,
               float step_size) const {
    return rope_math::SearchFreeDistance(max_size, step_size, [&](float d) {
      return UpDownBlocked(d, changed_distance_up, rope_direction);
    });
  }
  // The shortest move back along the arc (forward) or on along it that frees the body.
  float LeftRight(bool forward, float max_size, float step_size) const {
    return rope_math::SearchFreeDistance(
        max_size, step_size, [&](float d) { return LeftRightBlocked(forward ? d : -d); });
  }

 private:
  bool UpDownBlocked(float hit_distance, bool changed_distance_up, Vec2 rope_direction) const {
    Vec2 start = _rope._rope_joint + rope_direction * _rope._rope_distance;
    Vec2 moved;
    if (changed_distance_up) {
      // A length outside the rope's limits counts as blocked, so the search cannot pick it.
      if (_rope._rope_distance + hit_distance >
          _stats.MAX_ROPE_DISTANCE - _rope._rope_threads_distance) {
        return true;
      }
      moved = start + rope_direction * hit_distance;
    } else {
      if (_rope._rope_distance - hit_distance < MIN_ROPE_DISTANCE) return true;
      moved = start - rope_direction * hit_distance;
    }
    return _walls.WallOverlapsCircle(moved, _radius);
  }
  bool LeftRightBlocked(float hit_distance) const {
    float r = _rope._rope_distance;
    // A positive distance goes against the current swing and a negative one along it. Dividing by
    // r turns arc length into an angle: 0.2 at r 4 is 0.05 radians.
    float angle = _rope._rope_angular_velocity > 0.0f ? _rope._rope_rotation - hit_distance / r
                                                      : _rope._rope_rotation + hit_distance / r;
    return _walls.WallOverlapsCircle(_rope._rope_joint + Vec2{std::cos(angle), std::sin(angle)} * r,
                                     _radius);
  }

  const RopeState& _rope;
  const RopeStats& _stats;
  float _radius;
  const WallQuery& _walls;
};

}  // namespace

SwingOutcome SwingAgainstWalls(RopeState& rope, const RopeStats& stats, const SwingKeys& keys,
                               Vec2 gravity, float dt, float character_radius, int frame_count,
                               const WallQuery& walls) {
  // These are references into the rope, so the search below sees the state after the free swing;
  // theta0 and r0 keep the way back.
  float& theta = rope._rope_rotation;
  float& r = rope._rope_distance;
  float& omega = rope._rope_angular_velocity;
  const float theta0 = theta;
  const float r0 = r;
  // The free swing; then the walls have their say.
  rope_math::Swing swing{theta, r, omega};
  rope_math::SwingControls controls;
  controls.left = keys.left;
  controls.right = keys.right;
  controls.up = keys.up;
  controls.down = keys.down;
  controls.left_right_speed = stats._rope_left_right_speed;
  controls.up_down_speed = stats._rope_up_down_speed;
  controls.min_distance = MIN_ROPE_DISTANCE;
  controls.max_distance = stats.MAX_ROPE_DISTANCE - rope._rope_threads_distance;
  bool changed_distance_up = rope_math::SwingStep(swing, gravity, dt, controls);
  theta = swing.rotation;
  r = swing.distance;
  omega = swing.angular_velocity;
  const float L = r;
  SwingOutcome outcome;
  outcome.candidate = rope._rope_joint + Vec2{std::cos(theta), std::sin(theta)} * r;
  if (walls.WallOverlapsCircle(outcome.candidate, character_radius)) {
    FreePlaceSearch search(rope, stats, character_radius, walls);
    const float range = 10.0f * character_radius;
    const float step = character_radius / 100.0f;
    Vec2 direction{std::cos(theta), std::sin(theta)};
    float h = 0.0f;
    if (rope._was_prev_state_rope) {
      // Without a reel this step the length did not cause the overlap, so only the arc is
      // searched. Zero means no free place throughout this block.
      if (L != r0) h = search.UpDown(changed_distance_up, direction, range, step);
    } else {
      // With no earlier swing step to undo, both ways along the rope are tried and the shorter
      // non-zero one wins: hu 0.3 and hd 0.1 give an inward move of 0.1.
      float hu = search.UpDown(true, direction, range, step);
      float hd = search.UpDown(false, direction, range, step);
      if (hd == 0.0f) {
        changed_distance_up = true;
        h = hu;
      } else {
        changed_distance_up = hu != 0.0f && hu < hd;
        h = changed_distance_up ? hu : hd;
      }
    }
    float back = search.LeftRight(true, range, step);
    float on = search.LeftRight(false, range, step);
    bool s = omega > 0.0f;
    if (!rope._was_prev_state_rope) {
      // Just attached: only one way along the arc counts.
      if (!(on == 0.0f || (back != 0.0f && back < on))) {
        s = !s;
        back = on;
      }
      // Clearing this makes a freshly attached rope always take the rebound below.
      on = 0.0f;
    }
    if (h == 0.0f && back == 0.0f) {
      Log::Info("ERROR NO HAPPY PLACE joint=({}, {}) r={} throwing={}", rope._rope_joint.x,
                rope._rope_joint.y, r, rope._throwing_rope);
      theta = theta0;
      // Angle and length return to their values before the step, but the angular velocity is left
      // as the swing made it.
      r = r0;
    } else if (back != 0.0f && (back < h || h == 0.0f)) {
      theta = s ? theta - back / r : theta + back / r;
    } else {
      r = changed_distance_up ? r + h : r - h;
    }
    // The swing rebounds off the wall it met.
    if (on == 0.0f || (back != 0.0f && back < on)) {
      outcome.rebounded = true;
      // Measured before the velocity is reversed: 0.05 radians at r 4 and dt 0.02 is a speed of
      // 10.
      outcome.hit_speed = std::fabs(omega * r) / dt;
      outcome.hit_volume = rope_math::RopeHitVolume(outcome.hit_speed);
      omega = -stats._rope_wall_kick * omega;
      omega = rope_math::LimitRopeAngularVelocity(omega, r, dt);
      // Hits less than 0.04 seconds apart lose a further fifth of their speed; at dt 0.02 a hit
      // one frame after the last does. The last frame must be compared before it is updated.
      if (static_cast<float>(frame_count - rope._last_hit_frame) < 0.04f / dt) omega *= 0.8f;
      rope._last_hit_frame = frame_count;
    }
  }
  outcome.body = rope._rope_joint + Vec2{std::cos(theta), std::sin(theta)} * r;
  outcome.still_in_wall = walls.WallOverlapsCircle(outcome.body, character_radius);
  return outcome;
}

ReleaseMotion ReleaseVelocity(const RopeState& rope, Vec2 body, float dt) {
  ReleaseMotion motion;
  Vec2 v = rope_math::RopeSwingVelocity(rope._rope_angular_velocity, rope._rope_distance,
                                        rope._rope_rotation, dt);
  motion.velocity = v;
  Vec2 q = rope._rope_joint - body;
  float torque = v.Length() * ROTATIONAL_SPEED / dt;
  // The sign follows the side of the motion on which the joint lies: moving right with the joint
  // straight above gives a positive torque.
  if (!(v.x * q.y - q.x * v.y > 0.0f)) torque = -torque;
  motion.torque = torque;
  return motion;
}

}  // namespace vantrel::rope_core
