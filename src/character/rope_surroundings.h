#pragma once

#include <cstdint>
#include <memory>

#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class Material;

// What the world around a soft rope or arm tells it: the racer's body that pushes the points
// away, the walls they cannot go through, whether the race has ended (ropes that simulate on
// fixed steps only at full speed go to drawn frames then), and the level background that see-
// through ropes blend over. The race answers for its scene; a rope with no surroundings (the
// menus' racers) hangs free: nothing pushes it and nothing blends.
class RopeSurroundings {
 public:
  // The body the points are pushed out of; false while there is none.
  virtual bool RopeBody(Vec2& centre, float& radius) const = 0;
  // The wall layers and where the ray that finds a point's way out starts (the drawn body);
  // false while there are none.
  virtual bool RopeWalls(std::uint32_t& mask, Vec2& from) const = 0;
  virtual bool RopesRaceEnded() const = 0;
  // The background-blending material to copy (null: none), and the level background whose
  // scale it takes. `level_has_background` is false when the level draws none, `background`
  // null while it is not ready yet.
  struct Background {
    std::shared_ptr<Material> material;
    bool level_has_background = false;
    const GameObject* background = nullptr;
  };
  virtual Background RopesBackground() const = 0;

 protected:
  ~RopeSurroundings() = default;
};

}  // namespace vantrel
