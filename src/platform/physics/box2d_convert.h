#pragma once

// Internal to the physics layer: conversions between our types and Box2D's.

#include <box2d/box2d.h>

#include <cmath>
#include <numbers>

#include "platform/transform.h"
#include "platform/vec2.h"

namespace vantrel {
class Collider;
}

namespace vantrel::physics_detail {

inline constexpr float DEG_TO_RAD = std::numbers::pi_v<float> / 180.0f;
inline constexpr float RAD_TO_DEG = 180.0f / std::numbers::pi_v<float>;

inline b2Vec2 ToB2(Vec2 v) {
  return {v.x, v.y};
}
inline Vec2 FromB2(const b2Vec2& v) {
  return {v.x, v.y};
}
inline bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}

// An object's world placement as the physics sees it.
struct ObjectPose {
  Vec2 position;
  float rotation = 0.0f;  // degrees
  Vec2 scale{1.0f, 1.0f};

  bool operator==(const ObjectPose&) const = default;
  bool finite() const { return Finite(position) && std::isfinite(rotation) && Finite(scale); }
};

inline ObjectPose ReadPose(const Transform& t) {
  return {t.position().xy(), t.rotation(), t.lossy_scale()};
}

// The collider a fixture belongs to (Box2D 2.4 reads user data through a non-const call only).
inline Collider* ColliderOf(const b2Fixture* fixture) {
  return reinterpret_cast<Collider*>(const_cast<b2Fixture*>(fixture)->GetUserData().pointer);
}

// A world point in the frame of a body.
inline Vec2 ToLocal(const b2Transform& xf, Vec2 world) {
  return FromB2(b2MulT(xf, ToB2(world)));
}

}  // namespace vantrel::physics_detail
