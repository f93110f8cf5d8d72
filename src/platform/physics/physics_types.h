#pragma once

#include <cstdint>

#include "platform/vec2.h"

namespace vantrel {

class Collider;

// A set of layers: bit n stands for layer n (0 to 31).
using LayerMask = std::uint32_t;
inline constexpr LayerMask ALL_LAYERS = 0xFFFFFFFFu;
inline constexpr int MAX_LAYERS = 32;

constexpr LayerMask LayerBit(int layer) {
  return layer >= 0 && layer < MAX_LAYERS ? LayerMask{1} << layer : LayerMask{0};
}

// An axis-aligned box in world units.
struct Bounds {
  Vec2 min;
  Vec2 max;

  constexpr Vec2 center() const { return (min + max) * 0.5f; }
  constexpr Vec2 size() const { return max - min; }
  // Edges included.
  constexpr bool Contains(Vec2 p) const {
    return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y;
  }
  constexpr bool Overlaps(const Bounds& o) const {
    return min.x <= o.max.x && o.min.x <= max.x && min.y <= o.max.y && o.min.y <= max.y;
  }
};

// One collider met by a ray. A ray that starts inside a collider's solid meets it at its start:
// distance and fraction 0, normal against the ray.
struct RaycastHit {
  Collider* collider = nullptr;
  Vec2 point;             // where the ray meets the collider's surface
  Vec2 normal;            // unit surface normal there, pointing out of the collider
  float distance = 0.0f;  // from the ray's origin to point
  float fraction = 0.0f;  // distance / the ray's length; 0 for an unlimited ray
};

// One point where a collider touches another.
struct ContactPoint {
  Vec2 point;                          // world point between the two surfaces
  Vec2 normal;                         // unit normal from the other collider towards this one
  float separation = 0.0f;             // negative while the two overlap
  Collider* collider = nullptr;        // the collider asked
  Collider* other_collider = nullptr;  // the one it touches
};

}  // namespace vantrel
