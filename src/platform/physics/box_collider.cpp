/*
 * Gives the collider base an axis-aligned box in the body's frame. BuildShape turns size, offset
 * and scale into a centre and half sides, which the fixture, the queries and the bounds all read,
 * so it must run before them.
 */
#include "platform/physics/box_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box2d_convert.h"

namespace vantrel {

using namespace physics_detail;

namespace {
float Side(float v) {
  return v > 0.0f && std::isfinite(v) ? v : 0.0f;
}
}  // namespace

void BoxCollider::set_size(Vec2 size) {
  _size = {Side(size.x), Side(size.y)};
  ShapeChanged();
}

void BoxCollider::BuildShape(Vec2 scale) {
  // The offset keeps the scale's sign and the sides drop it: offset 1, size 3 and scale -2 give
  // centre -2 and half side 3.
  _center = {offset().x * scale.x, offset().y * scale.y};
  _half = {_size.x * std::fabs(scale.x) * 0.5f, _size.y * std::fabs(scale.y) * 0.5f};
}

void BoxCollider::CreateFixtures(b2Body& body, b2FixtureDef& def,
                                 std::vector<b2Fixture*>& fixtures) {
  b2PolygonShape shape;
  shape.SetAsBox(std::max(_half.x, b2_linearSlop), std::max(_half.y, b2_linearSlop), ToB2(_center),
                 0.0f);
  def.shape = &shape;
  fixtures.push_back(body.CreateFixture(&def));
}

bool BoxCollider::ContainsLocal(Vec2 p) const {
  return std::fabs(p.x - _center.x) <= _half.x && std::fabs(p.y - _center.y) <= _half.y;
}

bool BoxCollider::OverlapsCircleLocal(Vec2 center, float radius) const {
  Vec2 d = center - _center;
  Vec2 outside{std::max(std::fabs(d.x) - _half.x, 0.0f), std::max(std::fabs(d.y) - _half.y, 0.0f)};
  // A centre inside the box counts even with radius 0, which the strict comparison below would
  // miss.
  if (outside.x == 0.0f && outside.y == 0.0f) return true;
  return outside.SqrLength() < radius * radius;
}

Bounds BoxCollider::LocalBounds() const {
  return {_center - _half, _center + _half};
}

}  // namespace vantrel
