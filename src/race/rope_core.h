#pragma once

#include <optional>

#include "platform/vec2.h"
#include "race/race_core.h"

// The rope's steps on the race core: the throw, sticking to a wall, wrapping round corners and
// unwrapping, the swing against the walls and the velocity it leaves the body with. They change
// only the rope's state and report what the scene should show (sounds, segments, effects); the
// race controller does the showing.
namespace vantrel::rope_core {

inline constexpr float MIN_ROPE_DISTANCE = 0.7f;
inline constexpr float ROTATIONAL_SPEED = 0.05f;
// Arc speeds (units a second) of a rebound that wobbles the character, and wobbles it hard.
inline constexpr float MIN_CHARACTER_ROPE_HIT_MAGNITUDE = 2.5f;
inline constexpr float MAX_CHARACTER_ROPE_HIT_MAGNITUDE = 5.0f;

// A thrown rope flies on by a step; true when it went past its length and is gone.
bool ExtendThrownRope(RopeState& rope, const RopeStats& stats, float dt);

// What a press of the rope button does.
enum class RopeButton { None, Throw, Release };
// One press, one action: walking or flying it throws along the aim, hanging it lets go (the
// caller releases). The button must be let go before the next; on the race's first step a held
// button stays held, so the press that started the race throws nothing.
RopeButton PressRopeButton(RopeState& rope, MoveState state, bool pressed, int frame_count);

// The wall the thrown (or hanging) rope meets between the body's edge and its far end, if any.
std::optional<Vec2> RopeWallHit(const RopeState& rope, Vec2 body, float character_radius,
                                const WallQuery& walls);

// The angle from the joint to the body.
float RotationToJoint(Vec2 joint, Vec2 body);
// The joint becomes the last rope point with the free length `new_distance`; the swing keeps its
// speed along the arc.
void UpdateRopeJoint(RopeState& rope, float new_distance, Vec2 body);

// What adding a rope point did: nothing (too close to the last one, the body in a wall, or the
// rope full), the first point (the rope took hold), or a wrap round a corner, whose new segment
// runs from `from` to the point, `threads_distance_before` along the rope from its anchor.
struct AddedPoint {
  bool added = false;
  bool wrapped = false;
  Vec2 from;
  float threads_distance_before = 0.0f;
};
// The rope takes hold at `point`, or wraps round it. Taking hold, the swing carries on the
// flight's motion across the rope (_attach_velocity) over a step of dt.
AddedPoint AddRopePoint(RopeState& rope, Vec2 point, Vec2 body, float dt, const WallQuery& walls);

// Lets go of the corners the body has swung back past; the number of segments let go.
int UnwrapRope(RopeState& rope, Vec2 body);

// The keys that move the swing.
struct SwingKeys {
  bool left = false;
  bool right = false;
  bool up = false;
  bool down = false;
};

// Where a swing step left the body, and whether it rebounded off a wall on the way.
struct SwingOutcome {
  Vec2 body;       // the body's new centre
  Vec2 candidate;  // where the free swing would have put it
  bool rebounded = false;
  float hit_speed = 0.0f;   // the arc speed at the rebound, units a second
  float hit_volume = 0.0f;  // the rebound's sound, 0 to 1
  bool still_in_wall = false;
};
// One step of the hanging body: the free swing (gravity, keys, reel), then, if that ran the body
// into a wall, the nearest free place along the rope or the arc, and the rebound off the wall
// (the rope's wall kick, quieter for a second hit within 0.04 s).
SwingOutcome SwingAgainstWalls(RopeState& rope, const RopeStats& stats, const SwingKeys& keys,
                               Vec2 gravity, float dt, float character_radius, int frame_count,
                               const WallQuery& walls);

// The velocity and spin the body leaves the rope with.
struct ReleaseMotion {
  float torque = 0.0f;
  Vec2 velocity;
};
ReleaseMotion ReleaseVelocity(const RopeState& rope, Vec2 body, float dt);

}  // namespace vantrel::rope_core
