/*
 * Turns the numbered children of the route object into a line of points and measures how much of
 * it is left from a position. Init reads the points and RemainingLengths sums the lengths back
 * from the end. Distance then moves the caller's index along the line with PointPassed and
 * PointInside, and adds the stored length to the straight way to that point.
 */
#include "race/race_route_script.h"

#include <algorithm>
#include <charconv>
#include <map>

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"

namespace vantrel {

void RaceRouteScript::Start() {
  // Init is public and may have run already; the flag spares a second reading.
  if (!_initialised) Init();
}

void RaceRouteScript::Init() {
  _initialised = true;
  _points.clear();
  std::map<int, Vec2> numbered;
  GameObject& route = game_object();
  for (std::size_t i = 0; i < route.child_count(); ++i) {
    const GameObject& c = route.child(i);
    const std::string& name = c.name();
    if (name.size() < 2) continue;
    int k = 0;
    // All of the name after its first character must be a number from 1 up: "P12" gives 12, while
    // "P1a" and "P0" are skipped.
    auto [ptr, ec] = std::from_chars(name.data() + 1, name.data() + name.size(), k);
    if (ec != std::errc() || ptr != name.data() + name.size() || k < 1) continue;
    numbered[k] = c.transform().position().xy();
  }
  // The highest number sets the size, with one more for point 0. Numbers should run without gaps,
  // as an absent one keeps the default Vec2{}.
  int count = numbered.empty() ? 0 : numbered.rbegin()->first + 1;
  _points.assign(static_cast<std::size_t>(count), Vec2{});
  GameObject* start = route.parent() ? route.parent()->FindChild("Start") : nullptr;
  if (count > 0 && start) _points[0] = start->transform().position().xy();
  for (const auto& [k, p] : numbered) {
    _points[static_cast<std::size_t>(k)] = p;
  }
  _distances = RemainingLengths(_points);
}

std::vector<float> RaceRouteScript::RemainingLengths(std::span<const Vec2> points) {
  std::vector<float> d(points.size(), 0.0f);
  // Runs backwards because each entry builds on the next: stretches of 3 and 4 give 7, 4 and 0.
  for (std::size_t k = points.size(); k-- > 1;) {
    d[k - 1] = d[k] + Vec2::Distance(points[k], points[k - 1]);
  }
  return d;
}

bool RaceRouteScript::PointPassed(std::span<const Vec2> points, Vec2 p, int index) {
  int n = static_cast<int>(points.size());
  if (index < 1) return true;
  if (index >= n - 1) return false;
  Vec2 a = points[static_cast<std::size_t>(index - 1)];
  Vec2 b = points[static_cast<std::size_t>(index)];
  Vec2 c = points[static_cast<std::size_t>(index + 1)];
  float side_a = Vec2::Cross(c - a, b - a);
  float side_p = Vec2::Cross(c - p, b - p);
  // Passed means that p lies across the line through b and c from a. With a (0,0), b (10,0) and c
  // (10,10), p (12,3) has passed and (8,3) has not.
  return (side_a > 0.0f) != (side_p > 0.0f);
}

bool RaceRouteScript::PointInside(std::span<const Vec2> points, Vec2 p, int index) {
  int n = static_cast<int>(points.size());
  if (index <= 0) return true;
  if (index >= n - 1) return false;
  Vec2 a = points[static_cast<std::size_t>(index - 1)];
  Vec2 b = points[static_cast<std::size_t>(index)];
  Vec2 c = points[static_cast<std::size_t>(index + 1)];
  bool s1 = Vec2::Cross(p - a, b - a) > 0.0f;
  bool s2 = Vec2::Cross(p - b, c - b) > 0.0f;
  bool s3 = Vec2::Cross(c - a, b - a) > 0.0f;
  // Inside means that p is on the inner side of both stretches meeting at b, the side the route
  // turns to.
  return s1 == s2 && s2 == s3;
}

float RaceRouteScript::Distance(Vec2 p, int& current_index) const {
  if (_points.empty()) return NO_ROUTE_DISTANCE;
  int n = static_cast<int>(_points.size());
  // Each move goes one way until the tests settle, so this ends within the number of points.
  for (int guard = 0; guard <= 2 * n; ++guard) {
    // Indexes below 1 count as passed and those from n - 1 on do not, so an index outside the
    // route is led back towards it.
    if (PointPassedIndex(p, current_index)) {
      ++current_index;
    } else if (PointPassedIndex(p, current_index - 1) || PointInsideIndex(p, current_index - 1)) {
      break;
    } else {
      --current_index;
    }
  }
  int k = std::clamp(current_index, 0, n - 1);
  return Vec2::Distance(p, _points[static_cast<std::size_t>(k)]) +
         _distances[static_cast<std::size_t>(k)];
}

VANTREL_REGISTER_COMPONENT(RaceRouteScript, [](auto&) {});

}  // namespace vantrel
