#pragma once

#include <optional>
#include <vector>

#include "platform/vec2.h"
#include "race/race_clock.h"

namespace vantrel {

// How the character moves on a step: on the ground, hanging from the rope, or through the air.
// The numbers are those the state file and the recorded runs report.
enum class MoveState { Walking = 0, Rope = 1, Flying = 2 };
const char* MoveStateName(MoveState state);

// What the chosen rope can do at its upgrade level: swing and reel speeds (units a second), its
// length, the share of the swing kept off a wall, and how fast a throw flies.
struct RopeStats {
  float _rope_left_right_speed = 5.0f;
  float _rope_up_down_speed = 4.0f;
  float MAX_ROPE_DISTANCE = 16.0f;
  float _rope_wall_kick = 1.0f;
  float _rope_throw_speed = 48.0f;
};

// The rope as the race steps it. Hanging, the body swings about _rope_joint (the last of the
// corners the rope is wrapped round, _rope_points) at angle _rope_rotation and free length
// _rope_distance; the segments between the corners are _rope_threads_distance long. Thrown, the
// rope flies out along _rope_rotation + pi, _rope_distance being how far it has gone.
struct RopeState {
  static constexpr int MAX_ROPE_POINTS = 200;

  Vec2 _rope_joint;
  float _rope_rotation = 0.0f;
  float _rope_distance = 0.0f;
  float _rope_angular_velocity = 0.0f;  // radians a step
  float _rope_threads_distance = 0.0f;
  // Always MAX_ROPE_POINTS long (and one less for the sides); the first _rope_points_count count.
  std::vector<Vec2> _rope_points = std::vector<Vec2>(MAX_ROPE_POINTS);
  int _rope_points_count = 0;
  // For each wrapped corner, the side of the segment before it that the wall lies on.
  std::vector<bool> _rope_points_side = std::vector<bool>(MAX_ROPE_POINTS - 1);
  bool _throwing_rope = false;
  // The rope button was down on the last step: a press throws or lets go once.
  bool _space_pressed = true;
  float _throw_rope_rotation = 0.785398f;  // the aim, radians
  bool _was_prev_state_rope = false;
  int _last_hit_frame = 0;  // the step of the last rebound off a wall
  Vec2 _attach_velocity;    // the body's velocity as the thrown rope stuck
};

// The character's way of moving and the body's last two positions, which the impacts are read
// from.
struct CharacterState {
  MoveState _state = MoveState::Flying;
  MoveState _prev_state = MoveState::Flying;
  MoveState _prev_prev_state = MoveState::Flying;
  Vec2 _position_1;
  Vec2 _position_2;
  float _character_radius = 0.5f;
};

// The race's simulated state: its clock, the character and the rope. The race controller owns one
// and steps it with the functions of rope_core.h and character_core.h; nothing here knows the
// scene, so a test builds and steps a core on its own.
struct RaceCore {
  RaceClock _clock;
  CharacterState _character;
  RopeState _rope;
  RopeStats _rope_stats;
};

// What the rules ask of the level's walls: whether one covers a point or overlaps a circle, and
// where a ray of this length from `origin` along the unit `direction` first meets one.
class WallQuery {
 public:
  virtual ~WallQuery() = default;
  virtual bool WallAt(Vec2 point) const = 0;
  virtual bool WallOverlapsCircle(Vec2 centre, float radius) const = 0;
  virtual std::optional<Vec2> FirstWallHit(Vec2 origin, Vec2 direction, float length) const = 0;
};

}  // namespace vantrel
