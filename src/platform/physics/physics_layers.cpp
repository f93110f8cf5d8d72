/*
 * Keeps a fixed table of layer names and, for each layer, a bit mask of the layers it collides
 * with. Names are matched or added on demand, so asking for a number or a mask can claim a slot.
 * SetCollision writes both masks of a pair, which keeps them symmetric for the readers.
 */
#include "platform/physics/physics_layers.h"

#include "platform/log.h"

namespace vantrel {

namespace {
bool Valid(int layer) {
  return layer >= 0 && layer < MAX_LAYERS;
}
}  // namespace

PhysicsLayers::PhysicsLayers() {
  _names[DEFAULT_LAYER] = "Default";
  _collides.fill(ALL_LAYERS);
}

int PhysicsLayers::NameToLayer(std::string_view name) {
  int free = -1;
  for (int i = 0; i < MAX_LAYERS; ++i) {
    if (_names[i] == name) return i;
    // Only remembered for now, since a later slot may still hold the name.
    if (free < 0 && _names[i].empty()) free = i;
  }
  if (name.empty() || free < 0) {
    Log::Error("Physics layer \"{}\" refused: no free layer or an empty name", name);
    return DEFAULT_LAYER;
  }
  _names[free] = std::string(name);
  return free;
}

const std::string& PhysicsLayers::LayerToName(int layer) const {
  static const std::string kNone;
  return Valid(layer) ? _names[layer] : kNone;
}

LayerMask PhysicsLayers::GetMask(std::initializer_list<std::string_view> names) {
  LayerMask mask = 0;
  for (std::string_view n : names)
    mask |= LayerBit(NameToLayer(n));
  return mask;
}

void PhysicsLayers::SetCollision(int layer_a, int layer_b, bool collide) {
  if (!Valid(layer_a) || !Valid(layer_b)) return;
  // Counts even a call that changes no bit; PhysicsWorld::SyncTransforms compares the count and
  // refilters the fixtures.
  ++_version;
  if (collide) {
    _collides[layer_a] |= LayerBit(layer_b);
    _collides[layer_b] |= LayerBit(layer_a);
  } else {
    _collides[layer_a] &= ~LayerBit(layer_b);
    _collides[layer_b] &= ~LayerBit(layer_a);
  }
}

bool PhysicsLayers::Collide(int layer_a, int layer_b) const {
  // An invalid layer_b needs no check: LayerBit gives 0 for it, so the result is false.
  return Valid(layer_a) && (_collides[layer_a] & LayerBit(layer_b)) != 0;
}

LayerMask PhysicsLayers::CollisionMask(int layer) const {
  return Valid(layer) ? _collides[layer] : 0;
}

}  // namespace vantrel
