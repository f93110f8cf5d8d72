#pragma once

#include "character/rope_surroundings.h"

namespace vantrel {

// The race scene as its soft ropes, arms and rope segments see it: the controller of the moment
// (GameScript::_game_script), asked afresh each time, so a rope made before the controller, or
// one left over after it, sees exactly what is there.
class RaceRopeSurroundings final : public RopeSurroundings {
 public:
  static const RaceRopeSurroundings& Instance();

  bool RopeBody(Vec2& centre, float& radius) const override;
  bool RopeWalls(std::uint32_t& mask, Vec2& from) const override;
  bool RopesRaceEnded() const override;
  Background RopesBackground() const override;
};

}  // namespace vantrel
