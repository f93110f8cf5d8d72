#pragma once

#include "platform/physics/collider.h"

namespace vantrel {

// An upright rectangle in its object's frame (it turns with the object).
class BoxCollider : public Collider {
 public:
  BoxCollider() = default;
  explicit BoxCollider(Vec2 size) { set_size(size); }

  Vec2 size() const { return _size; }
  // Negative or non-finite sides: 0. Queries use the exact size; the simulation keeps a
  // degenerate box a sliver thick, since Box2D cannot collide a flat one.
  void set_size(Vec2 size);

 protected:
  void BuildShape(Vec2 scale) override;
  void CreateFixtures(b2Body& body, b2FixtureDef& def, std::vector<b2Fixture*>& fixtures) override;
  bool ContainsLocal(Vec2 p) const override;
  bool OverlapsCircleLocal(Vec2 center, float radius) const override;
  Bounds LocalBounds() const override;

 private:
  Vec2 _size{1.0f, 1.0f};
  Vec2 _center;  // built
  Vec2 _half;    // built
};

}  // namespace vantrel
