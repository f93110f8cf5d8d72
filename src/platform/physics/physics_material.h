#pragma once

#include <cstdint>

namespace vantrel {

// Surface properties shared by the colliders that hold it (std::shared_ptr). A change reaches
// every such collider, including contacts that already touch, before the next world step.
// Two touching surfaces bounce with the larger bounciness and rub with the geometric mean of the
// frictions.
class PhysicsMaterial {
 public:
  PhysicsMaterial() = default;
  PhysicsMaterial(float friction, float bounciness) { Set(friction, bounciness); }

  float friction() const { return _friction; }
  float bounciness() const { return _bounciness; }
  // Negative or non-finite values count as 0.
  void set_friction(float friction) { Set(friction, _bounciness); }
  void set_bounciness(float bounciness) { Set(_friction, bounciness); }

  // Bumped by every change; colliders compare it with what they applied.
  std::uint64_t version() const { return _version; }

  static constexpr float DEFAULT_FRICTION = 0.4f;

 private:
  static float Clean(float v) { return v > 0.0f && v < 1e30f ? v : 0.0f; }
  void Set(float friction, float bounciness) {
    _friction = Clean(friction);
    _bounciness = Clean(bounciness);
    ++_version;
  }

  float _friction = DEFAULT_FRICTION;
  float _bounciness = 0.0f;
  std::uint64_t _version = 0;
};

}  // namespace vantrel
