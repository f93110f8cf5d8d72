#pragma once

#include <span>
#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

// The race route on the level's "Route1": point 0 is the level's "Start", point k the child
// named with k after its first character ("P1", "P2", ...). Measures how far a racer still has
// to go, so places can be told apart anywhere along a winding level.
class RaceRouteScript : public Component {
 public:
  static constexpr float NO_ROUTE_DISTANCE = 9999999.0f;

  std::vector<Vec2> _points;
  std::vector<float> _distances;  // entry k: the route's length from point k to the last

  // Reads the points and lengths (done before the first frame).
  void Init();
  // The remaining route length from p; current_index is the caller's segment, kept between calls.
  float Distance(Vec2 p, int& current_index) const;
  bool PointPassedIndex(Vec2 p, int index) const { return PointPassed(_points, p, index); }
  bool PointInsideIndex(Vec2 p, int index) const { return PointInside(_points, p, index); }

  // The route tests on a list of points.
  static bool PointPassed(std::span<const Vec2> points, Vec2 p, int index);
  static bool PointInside(std::span<const Vec2> points, Vec2 p, int index);
  static std::vector<float> RemainingLengths(std::span<const Vec2> points);

 protected:
  void Awake() override { _points.clear(); }
  void Start() override;

 private:
  bool _initialised = false;
};

}  // namespace vantrel
