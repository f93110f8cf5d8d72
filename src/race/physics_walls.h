#pragma once

#include <cstdint>
#include <optional>

#include "platform/vec2.h"
#include "race/race_core.h"

namespace vantrel {

class PhysicsWorld;

// The level's walls as the race core asks about them: the colliders of the physics world on the
// layers of `wall_mask`.
class PhysicsWalls final : public WallQuery {
 public:
  PhysicsWalls(PhysicsWorld& world, std::uint32_t wall_mask)
      : _world(world), _wall_mask(wall_mask) {}

  bool WallAt(Vec2 point) const override;
  bool WallOverlapsCircle(Vec2 centre, float radius) const override;
  std::optional<Vec2> FirstWallHit(Vec2 origin, Vec2 direction, float length) const override;

 private:
  PhysicsWorld& _world;
  std::uint32_t _wall_mask;
};

}  // namespace vantrel
