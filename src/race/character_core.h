#pragma once

#include <optional>

#include "platform/vec2.h"
#include "race/race_core.h"

// The character's steps on the race core that need no scene: the impacts read from the body's
// own positions.
namespace vantrel::character_core {

// A change of velocity between two steps of a flight.
struct Impact {
  float delta = 0.0f;     // the change of velocity, units a second
  float strength = 0.0f;  // 0 to 1: below the lightest hit 0, from the hardest 1
  Vec2 before;            // the velocity of the step before, units a second
  Vec2 at;                // the edge of the body where it hit
};

// Each step: the body's new centre p goes into its history. After three steps of flight (and
// while the race runs) the change of velocity between the last two steps is the impact.
std::optional<Impact> StepImpacts(CharacterState& character, Vec2 p, float dt, bool game_ended);

}  // namespace vantrel::character_core
