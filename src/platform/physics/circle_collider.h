#pragma once

#include "platform/physics/collider.h"

namespace vantrel {

// A disc. Under a scale that differs between x and y it takes the larger one.
class CircleCollider : public Collider {
 public:
  CircleCollider() = default;
  explicit CircleCollider(float radius) { set_radius(radius); }

  float radius() const { return _radius; }
  // Negative or non-finite: 0.
  void set_radius(float radius);

 protected:
  void BuildShape(Vec2 scale) override;
  void CreateFixtures(b2Body& body, b2FixtureDef& def, std::vector<b2Fixture*>& fixtures) override;
  bool ContainsLocal(Vec2 p) const override;
  bool OverlapsCircleLocal(Vec2 center, float radius) const override;
  Bounds LocalBounds() const override;

 private:
  float _radius = 0.5f;
  Vec2 _center;             // built
  float _built_radius = 0;  // built
};

}  // namespace vantrel
