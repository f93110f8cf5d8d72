/*
 * Geometry on outlines: cleaning a closed path, its signed area, the distance to a segment and the
 * crossing of two segments. The functions keep no state between calls, and only CleanPath drops
 * non-finite points.
 */
#include "platform/physics/polygon_paths.h"

#include <cmath>

namespace vantrel {

namespace {
bool Finite(Vec2 v) {
  return std::isfinite(v.x) && std::isfinite(v.y);
}
bool TooClose(Vec2 a, Vec2 b) {
  return (a - b).SqrLength() <= MIN_PATH_POINT_DISTANCE * MIN_PATH_POINT_DISTANCE;
}
}  // namespace

std::vector<Vec2> CleanPath(std::span<const Vec2> path) {
  std::vector<Vec2> out;
  out.reserve(path.size());
  for (Vec2 p : path) {
    if (!Finite(p)) continue;
    if (!out.empty() && TooClose(out.back(), p)) continue;
    out.push_back(p);
  }
  // Points go from the back so that the first one stays; several may cluster near it, hence a
  // loop.
  while (out.size() > 1 && TooClose(out.back(), out.front()))
    out.pop_back();
  if (out.size() < 3) out.clear();
  return out;
}

double SignedArea2(std::span<const Vec2> path) {
  double sum = 0.0;
  for (std::size_t i = 0, n = path.size(); i < n; ++i) {
    Vec2 a = path[i], b = path[(i + 1) % n];
    sum += static_cast<double>(a.x) * b.y - static_cast<double>(b.x) * a.y;
  }
  return sum;
}

float SegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b) {
  Vec2 ab = b - a;
  float len2 = ab.SqrLength();
  // An edge of zero length gives t = 0, so the result is the distance to a.
  float t = len2 > 0.0f ? Vec2::Dot(p - a, ab) / len2 : 0.0f;
  t = t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
  return (a + ab * t - p).SqrLength();
}

bool SegmentCrossesEdge(Vec2 p, Vec2 q, Vec2 a, Vec2 b) {
  // Doubles: the products of float differences are then nearly exact, so the signs agree for
  // the two edges that share a vertex.
  double dx = static_cast<double>(q.x) - p.x, dy = static_cast<double>(q.y) - p.y;
  double sa = dx * (static_cast<double>(a.y) - p.y) - dy * (static_cast<double>(a.x) - p.x);
  double sb = dx * (static_cast<double>(b.y) - p.y) - dy * (static_cast<double>(b.x) - p.x);
  // With p (0, 0) and q (2, 0), the edge (1, 0)-(1, 1) gives sa 0 and sb 2 and goes on, whereas
  // (1, 0)-(1, -1) gives 0 and -2 and stops here: the shared vertex counts once.
  if ((sa > 0.0) == (sb > 0.0)) return false;
  double ex = static_cast<double>(b.x) - a.x, ey = static_cast<double>(b.y) - a.y;
  double sp = ex * (static_cast<double>(p.y) - a.y) - ey * (static_cast<double>(p.x) - a.x);
  double sq = ex * (static_cast<double>(q.y) - a.y) - ey * (static_cast<double>(q.x) - a.x);
  return (sp > 0.0) != (sq > 0.0);
}

}  // namespace vantrel
