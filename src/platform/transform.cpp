/*
 * Builds 2D affine matrices and uses them to turn an object's local values into world values and
 * back. World() is the centre: it brings the parent up to date, compares stamps and local values,
 * and rebuilds its matrix only on a difference. Positions and directions go through these
 * matrices, while depth, rotation and scale are combined by walking up the parents.
 */
#include "platform/transform.h"

#include <cmath>
#include <numbers>

#include "platform/game_object.h"

namespace vantrel {

namespace {
constexpr float kDegToRad = std::numbers::pi_v<float> / 180.0f;
}

// Scales first, then turns, then moves. Turning 90 degrees with scale (2, 1) and offset (5, 0)
// takes (1, 0) to (2, 0), then (0, 2), then (5, 2).
Affine2 Affine2::TRS(Vec2 t, float rotation_degrees, Vec2 s) {
  // Most objects are not turned: skip the sine and cosine (exactly 1 and 0 there anyway).
  float cs = 1.0f, sn = 0.0f;
  if (rotation_degrees != 0.0f) {
    float r = rotation_degrees * kDegToRad;
    cs = std::cos(r);
    sn = std::sin(r);
  }
  return {cs * s.x, sn * s.x, -sn * s.y, cs * s.y, t.x, t.y};
}

// The right-hand map is applied first, so parent * local takes a local point to the world.
Affine2 Affine2::operator*(const Affine2& o) const {
  return {a * o.a + c * o.b, b * o.a + d * o.b,        a * o.c + c * o.d,
          b * o.c + d * o.d, a * o.tx + c * o.ty + tx, b * o.tx + d * o.ty + ty};
}

Affine2 Affine2::Inverse() const {
  float det = a * d - b * c;
  // A map squashed flat, such as one with a scale of 0 on an axis, has no inverse; the identity is
  // returned instead of dividing by zero.
  if (std::fabs(det) < 1e-12f) return {};
  float id = 1.0f / det;
  Affine2 r{d * id, -b * id, -c * id, a * id, 0, 0};
  // Undoes the offset through the inverted linear part: scale 2 with tx 10 gives scale 0.5 with tx
  // -5, so 14 goes back to 2.
  r.tx = -(r.a * tx + r.c * ty);
  r.ty = -(r.b * tx + r.d * ty);
  return r;
}

const Transform* Transform::parent() const {
  GameObject* p = _owner.parent();
  return p ? &p->transform() : nullptr;
}

const Affine2& Transform::World() const {
  const Transform* p = parent();
  // This call must come before the stamp is read: it refreshes the whole chain above, and only
  // then is the parent's stamp current.
  const Affine2* parent_world = p ? &p->World() : nullptr;
  std::uint64_t parent_stamp = p ? p->_cache.stamp : 0;
  Vec2 position = local_position.xy();
  // Two different parents can carry the same stamp, so a change of parent is caught by the valid
  // flag and not by this comparison.
  if (_cache.valid && _cache.parent_stamp == parent_stamp && _cache.position == position &&
      _cache.rotation == local_rotation && _cache.scale == local_scale) {
    return _cache.world;
  }
  Affine2 local = Affine2::TRS(position, local_rotation, local_scale);
  _cache.world = parent_world ? *parent_world * local : local;
  _cache.position = position;
  _cache.rotation = local_rotation;
  _cache.scale = local_scale;
  _cache.parent_stamp = parent_stamp;
  // Tells the children, and anyone watching world_stamp(), that their copy is out of date.
  ++_cache.stamp;
  _cache.valid = true;
  return _cache.world;
}

Affine2 Transform::LocalToWorld() const {
  return World();
}

float Transform::WorldZ() const {
  float z = local_position.z;
  for (const Transform* p = parent(); p; p = p->parent())
    z += p->local_position.z;
  return z;
}

Vec3 Transform::position() const {
  const Transform* p = parent();
  if (!p) return local_position;
  // The local position is already in the parent's space, so the object's own matrix is not needed.
  return {p->World().Apply(local_position.xy()), WorldZ()};
}

void Transform::set_position(Vec3 world) {
  const Transform* p = parent();
  if (!p) {
    local_position = world;
    return;
  }
  // Takes the world point back into the parent's space; z is handled apart, as a plain difference.
  Vec2 l = p->World().Inverse().Apply(world.xy());
  local_position = {l, world.z - p->WorldZ()};
}

// A plain sum that is not wrapped: 350 under a parent at 30 gives 380.
float Transform::rotation() const {
  const Transform* p = parent();
  return p ? p->rotation() + local_rotation : local_rotation;
}

void Transform::set_rotation(float world_degrees) {
  const Transform* p = parent();
  local_rotation = p ? world_degrees - p->rotation() : world_degrees;
}

// Multiplies axis by axis. A turned child of an unevenly scaled parent is skewed, which two
// numbers cannot express.
Vec2 Transform::lossy_scale() const {
  const Transform* p = parent();
  if (!p) return local_scale;
  Vec2 ps = p->lossy_scale();
  return {ps.x * local_scale.x, ps.y * local_scale.y};
}

Vec2 Transform::right() const {
  // ApplyVector leaves out the offset, and normalizing takes out the scale.
  return World().ApplyVector({1, 0}).Normalized();
}
Vec2 Transform::up() const {
  return World().ApplyVector({0, 1}).Normalized();
}

}  // namespace vantrel
