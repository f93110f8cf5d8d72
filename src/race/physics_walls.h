#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "platform/physics/physics_types.h"
#include "platform/vec2.h"
#include "race/race_core.h"

namespace vantrel {

class PhysicsWorld;

// The level's walls as the race core asks about them: the colliders of the physics world on the
// layers of `wall_mask`. Made for each use: it holds only references and a result buffer.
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
  mutable std::array<RaycastHit, 1> _raycast_hit{};  // the ray cast's one result
};

}  // namespace vantrel
