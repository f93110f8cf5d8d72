/*
 * Detects hits without any contact data, by comparing the two velocities that three successive
 * body centres give.
 */
#include "race/character_core.h"

#include "race/character_math.h"

namespace vantrel::character_core {

std::optional<Impact> StepImpacts(CharacterState& character, Vec2 p, float dt, bool game_ended) {
  std::optional<Impact> impact;
  if (character._state == MoveState::Flying && character._prev_state == MoveState::Flying &&
      character._prev_prev_state == MoveState::Flying && !game_ended) {
    Vec2 v_now = (p - character._position_1) / dt;
    Vec2 v_prev = (character._position_1 - character._position_2) / dt;
    Impact hit;
    hit.delta = (v_now - v_prev).Length();
    hit.strength = character_math::ImpactStrength(hit.delta);
    hit.before = v_prev;
    // The move since the last step leads away from the surface, so the hit lies the other way:
    // from (0, 0) to (1, 0) with radius 0.5 gives (-0.5, 0).
    hit.at = character._position_1 +
             (character._position_1 - p).Normalized() * character._character_radius;
    impact = hit;
  }
  // Shifted oldest first, so no value is overwritten before it is copied.
  character._prev_prev_state = character._prev_state;
  character._prev_state = character._state;
  character._position_2 = character._position_1;
  character._position_1 = p;
  return impact;
}

}  // namespace vantrel::character_core
