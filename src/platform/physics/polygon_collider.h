#pragma once

#include <span>
#include <vector>

#include "platform/physics/collider.h"
#include "platform/physics/polygon_interior.h"

namespace vantrel {

// One or more closed paths (outer boundaries and holes, concave, of any winding), such as the
// outline traced from a picture. Bodies collide with the outline from the empty side; for
// queries the enclosed solid counts (even-odd rule: holes are empty). A ray from inside the
// solid meets it at its start.
//
// Paths are taken as given and made fit for collision when the shape is built: points that are
// not finite or that nearly repeat their neighbour are dropped and paths left with fewer than 3
// points are ignored, so any file's outline is safe. The shape is built once before the next
// step or query after a change, however many paths were set.
//
// Meant for static colliders: on a dynamic body the outline adds no mass.
class PolygonCollider : public Collider {
 public:
  PolygonCollider() = default;

  int path_count() const { return static_cast<int>(_paths.size()); }
  // Keeps the first paths, adds empty ones (negative: 0).
  void set_path_count(int count);
  // The points of path `index`, as set. An index out of range is logged and ignored.
  void SetPath(int index, std::span<const Vec2> points);
  const std::vector<Vec2>& GetPath(int index) const;
  void SetPaths(std::vector<std::vector<Vec2>> paths);

  // The built solid in the frame of the collider's body, scale applied (tools, measurements).
  const PolygonInterior& interior() {
    EnsureShape();
    return _interior;
  }

 protected:
  void BuildShape(Vec2 scale) override;
  void CreateFixtures(b2Body& body, b2FixtureDef& def, std::vector<b2Fixture*>& fixtures) override;
  bool ContainsLocal(Vec2 p) const override;
  bool OverlapsCircleLocal(Vec2 center, float radius) const override;
  Bounds LocalBounds() const override;

 private:
  std::vector<std::vector<Vec2>> _paths;  // as set
  std::vector<std::vector<Vec2>> _loops;  // built: cleaned, scaled, solid on the left
  PolygonInterior _interior;              // built
};

}  // namespace vantrel
