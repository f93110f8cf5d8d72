/*
 * Answers wall questions by querying the physics world with the wall mask, so other layers are
 * ignored.
 */
#include "race/physics_walls.h"

#include <array>

#include "platform/physics/physics_world.h"

namespace vantrel {

bool PhysicsWalls::WallAt(Vec2 point) const {
  return _world.OverlapPoint(point, _wall_mask) != nullptr;
}

bool PhysicsWalls::WallOverlapsCircle(Vec2 centre, float radius) const {
  return _world.OverlapCircle(centre, radius, _wall_mask) != nullptr;
}

std::optional<Vec2> PhysicsWalls::FirstWallHit(Vec2 origin, Vec2 direction, float length) const {
  // One slot is enough for one point; a count of zero leaves it unfilled.
  std::array<RaycastHit, 1> hit{};
  if (_world.Raycast(origin, direction, length, _wall_mask, hit) == 0) return std::nullopt;
  return hit[0].point;
}

}  // namespace vantrel
