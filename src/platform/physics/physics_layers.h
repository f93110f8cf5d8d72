#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>

#include "platform/physics/physics_types.h"

namespace vantrel {

// The world's layers by name (at most 32; layer 0 is "Default") and which pairs of layers
// collide (all of them unless told otherwise). Queries choose layers with a LayerMask.
class PhysicsLayers {
 public:
  PhysicsLayers();

  static constexpr int DEFAULT_LAYER = 0;

  // The number of the named layer; a new name takes the next free number. When all 32 are taken
  // the name is refused with a log line and DEFAULT_LAYER returned.
  int NameToLayer(std::string_view name);
  // The name of a layer, empty for an unused or invalid number.
  const std::string& LayerToName(int layer) const;
  // The mask of the named layers (each named as by NameToLayer).
  LayerMask GetMask(std::initializer_list<std::string_view> names);

  // Whether colliders on the two layers collide with each other (symmetric).
  void SetCollision(int layer_a, int layer_b, bool collide);
  bool Collide(int layer_a, int layer_b) const;
  // The layers that colliders on this layer collide with.
  LayerMask CollisionMask(int layer) const;
  // Bumped by every SetCollision.
  std::uint64_t version() const { return _version; }

 private:
  std::array<std::string, MAX_LAYERS> _names;
  std::array<LayerMask, MAX_LAYERS> _collides;
  std::uint64_t _version = 0;
};

}  // namespace vantrel
