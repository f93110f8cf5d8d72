/*
 * Turns stored paths into collision outlines and a solid that can be queried. The setters replace
 * the raw points and report a change; BuildShape later derives the loops and the interior from
 * them. CreateFixtures hands the loops to Box2D, while the point, circle and bounds queries are
 * answered by the interior, so both must come from the same build.
 */
#include "platform/physics/polygon_collider.h"

#include <algorithm>

#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/box2d_convert.h"
#include "platform/physics/polygon_paths.h"

namespace vantrel {

using namespace physics_detail;

void PolygonCollider::set_path_count(int count) {
  _paths.resize(static_cast<std::size_t>(std::max(count, 0)));
  ShapeChanged();
}

void PolygonCollider::SetPath(int index, std::span<const Vec2> points) {
  if (index < 0 || index >= path_count()) {
    Log::Error("PolygonCollider {}: no path {} of {}", game_object().Path(), index, path_count());
    return;
  }
  _paths[static_cast<std::size_t>(index)].assign(points.begin(), points.end());
  ShapeChanged();
}

const std::vector<Vec2>& PolygonCollider::GetPath(int index) const {
  static const std::vector<Vec2> kNone;
  return index >= 0 && index < path_count() ? _paths[static_cast<std::size_t>(index)] : kNone;
}

void PolygonCollider::SetPaths(std::vector<std::vector<Vec2>> paths) {
  _paths = std::move(paths);
  ShapeChanged();
}

void PolygonCollider::BuildShape(Vec2 scale) {
  _loops.clear();
  std::vector<Vec2> scaled;
  for (const auto& path : _paths) {
    scaled.clear();
    // The offset comes before the scale: point (1, 2) with offset (0.5, 0) and scale (2, -1)
    // becomes (3, -2).
    for (Vec2 p : path)
      scaled.push_back({(p.x + offset().x) * scale.x, (p.y + offset().y) * scale.y});
    std::vector<Vec2> clean = CleanPath(scaled);
    if (!clean.empty()) _loops.push_back(std::move(clean));
  }
  _interior = PolygonInterior(_loops);
  // Box2D's chain edges collide on their right only: turn each loop so the solid is on its
  // left, and bodies meet the outline from the empty side whatever the tracer's winding.
  for (auto& loop : _loops) {
    // Reversing a loop leaves the even-odd solid as it was, so _interior needs no rebuild.
    if (!_interior.SolidOnLeft(loop)) std::reverse(loop.begin(), loop.end());
  }
}

void PolygonCollider::CreateFixtures(b2Body& body, b2FixtureDef& def,
                                     std::vector<b2Fixture*>& fixtures) {
  std::vector<b2Vec2> vertices;
  for (const auto& loop : _loops) {
    vertices.clear();
    for (Vec2 p : loop)
      vertices.push_back(ToB2(p));
    b2ChainShape chain;
    // CreateLoop joins the last vertex to the first itself and asserts on fewer than 3, which
    // CleanPath has ruled out.
    chain.CreateLoop(vertices.data(), static_cast<int32>(vertices.size()));
    def.shape = &chain;
    // CreateFixture clones the shape, so the local chain and the reused vertices need not outlive
    // this call.
    fixtures.push_back(body.CreateFixture(&def));
  }
}

bool PolygonCollider::ContainsLocal(Vec2 p) const {
  return _interior.Contains(p);
}

bool PolygonCollider::OverlapsCircleLocal(Vec2 center, float radius) const {
  return _interior.OverlapsCircle(center, radius);
}

Bounds PolygonCollider::LocalBounds() const {
  return _interior.empty() ? Bounds{} : _interior.bounds();
}

}  // namespace vantrel
