#pragma once

#include <cstdint>

#include "platform/vec2.h"

namespace vantrel {

class GameObject;

// 2D affine map: x' = a*x + c*y + tx, y' = b*x + d*y + ty.
struct Affine2 {
  float a = 1, b = 0, c = 0, d = 1, tx = 0, ty = 0;

  static Affine2 TRS(Vec2 t, float rotation_degrees, Vec2 s);
  Vec2 Apply(Vec2 p) const { return {a * p.x + c * p.y + tx, b * p.x + d * p.y + ty}; }
  Vec2 ApplyVector(Vec2 v) const { return {a * v.x + c * v.y, b * v.x + d * v.y}; }
  Affine2 operator*(const Affine2& o) const;
  Affine2 Inverse() const;
};

// An object's place: local values relative to the parent; world values derived on demand. The
// world matrix is kept between calls and made again only when the local values, or the parent's
// matrix, have changed since.
// Rotation is in degrees, counter-clockwise about the screen axis (y points up).
class Transform {
 public:
  explicit Transform(GameObject& owner) : _owner(owner) {}

  Vec3 local_position;
  float local_rotation = 0.0f;
  Vec2 local_scale{1.0f, 1.0f};

  Vec3 position() const;
  void set_position(Vec3 world);
  void set_position(Vec2 world) { set_position(Vec3(world, position().z)); }
  float rotation() const;
  void set_rotation(float world_degrees);
  Vec2 lossy_scale() const;

  Affine2 LocalToWorld() const;
  Vec2 TransformPoint(Vec2 local) const { return LocalToWorld().Apply(local); }
  Vec2 InverseTransformPoint(Vec2 world) const { return LocalToWorld().Inverse().Apply(world); }
  Vec2 right() const;  // the local x axis in world space, unit length
  Vec2 up() const;     // the local y axis in world space, unit length

  // Changes whenever the world matrix is made again: this object or a parent moved, turned, was
  // scaled or changed parents (z aside). Whoever mirrors the world pose (the physics) compares
  // it with the one it last saw and skips the work while it holds.
  std::uint64_t world_stamp() const {
    World();
    return _cache.stamp;
  }

 private:
  friend class GameObject;
  struct WorldCache {
    Affine2 world;
    Vec2 position, scale;
    float rotation = 0.0f;
    std::uint64_t parent_stamp = 0;  // the parent's stamp the matrix was made with
    std::uint64_t stamp = 0;         // counts the matrices made, for the children to compare
    bool valid = false;
  };
  const Affine2& World() const;
  // The object moved to another parent (or none): the kept matrix no longer holds.
  void ParentChanged() { _cache.valid = false; }
  const Transform* parent() const;
  // The sum of z down the chain, without the matrices.
  float WorldZ() const;
  GameObject& _owner;
  mutable WorldCache _cache;
};

}  // namespace vantrel
