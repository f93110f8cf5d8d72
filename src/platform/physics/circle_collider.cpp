/*
 * Gives the collider base a disc in the body's frame. BuildShape stores the scaled centre and
 * radius that the fixture, the queries and the bounds read, so it must run first.
 */
#include "platform/physics/circle_collider.h"

#include <algorithm>
#include <cmath>

#include "platform/physics/box2d_convert.h"

namespace vantrel {

using namespace physics_detail;

void CircleCollider::set_radius(float radius) {
  _radius = radius > 0.0f && std::isfinite(radius) ? radius : 0.0f;
  ShapeChanged();
}

void CircleCollider::BuildShape(Vec2 scale) {
  _center = {offset().x * scale.x, offset().y * scale.y};
  // Radius 0.5 under scale (2, -3) becomes 1.5, since signs are dropped before the larger is
  // taken.
  _built_radius = _radius * std::max(std::fabs(scale.x), std::fabs(scale.y));
}

void CircleCollider::CreateFixtures(b2Body& body, b2FixtureDef& def,
                                    std::vector<b2Fixture*>& fixtures) {
  b2CircleShape shape;
  shape.m_p = ToB2(_center);
  shape.m_radius = _built_radius;
  def.shape = &shape;
  fixtures.push_back(body.CreateFixture(&def));
}

bool CircleCollider::ContainsLocal(Vec2 p) const {
  return (p - _center).SqrLength() <= _built_radius * _built_radius;
}

bool CircleCollider::OverlapsCircleLocal(Vec2 center, float radius) const {
  float reach = _built_radius + radius;
  // Strict, so discs that only touch do not overlap; squared lengths avoid a square root.
  return (center - _center).SqrLength() < reach * reach;
}

Bounds CircleCollider::LocalBounds() const {
  Vec2 r{_built_radius, _built_radius};
  return {_center - r, _center + r};
}

}  // namespace vantrel
