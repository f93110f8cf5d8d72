#include "race/polygon_triangulation.h"

#include <algorithm>
#include <limits>
#include <numeric>

namespace vantrel::polygon_triangulation {

float SignedArea(const std::vector<Vec2>& outline) {
  float area = 0.0f;
  for (std::size_t i = 0; i < outline.size(); ++i)
    area += Vec2::Cross(outline[i], outline[(i + 1) % outline.size()]);
  return area / 2.0f;
}

bool Contains(const std::vector<Vec2>& outline, Vec2 point) {
  bool inside = false;
  for (std::size_t i = 0, j = outline.size() - 1; i < outline.size(); j = i++) {
    Vec2 a = outline[i], b = outline[j];
    if ((a.y > point.y) != (b.y > point.y) &&
        point.x < (b.x - a.x) * (point.y - a.y) / (b.y - a.y) + a.x) {
      inside = !inside;
    }
  }
  return inside;
}

std::vector<Shape> GroupOutlines(const std::vector<std::vector<Vec2>>& outlines) {
  const int n = static_cast<int>(outlines.size());
  // For each outline: how deep it is nested and the smallest outline around it.
  std::vector<int> depth(static_cast<std::size_t>(n), 0);
  std::vector<int> parent(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    if (outlines[static_cast<std::size_t>(i)].empty()) continue;
    Vec2 probe = outlines[static_cast<std::size_t>(i)][0];
    float smallest = std::numeric_limits<float>::infinity();
    for (int j = 0; j < n; ++j) {
      const auto& other = outlines[static_cast<std::size_t>(j)];
      if (i == j || other.size() < 3 || !Contains(other, probe)) continue;
      ++depth[static_cast<std::size_t>(i)];
      float area = std::fabs(SignedArea(other));
      if (area < smallest) {
        smallest = area;
        parent[static_cast<std::size_t>(i)] = j;
      }
    }
  }
  std::vector<Shape> shapes;
  std::vector<int> shape_of(static_cast<std::size_t>(n), -1);
  for (int i = 0; i < n; ++i) {
    if (outlines[static_cast<std::size_t>(i)].size() < 3 || depth[static_cast<std::size_t>(i)] % 2)
      continue;
    shape_of[static_cast<std::size_t>(i)] = static_cast<int>(shapes.size());
    shapes.push_back(Shape{i, {}});
  }
  for (int i = 0; i < n; ++i) {
    int p = parent[static_cast<std::size_t>(i)];
    if (outlines[static_cast<std::size_t>(i)].size() < 3 ||
        depth[static_cast<std::size_t>(i)] % 2 == 0 || p < 0 ||
        shape_of[static_cast<std::size_t>(p)] < 0) {
      continue;
    }
    shapes[static_cast<std::size_t>(shape_of[static_cast<std::size_t>(p)])].holes.push_back(i);
  }
  return shapes;
}

namespace {

// Strictly inside, or on an edge of, triangle abc (counter-clockwise).
bool InTriangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
  return Vec2::Cross(b - a, p - a) >= 0.0f && Vec2::Cross(c - b, p - b) >= 0.0f &&
         Vec2::Cross(a - c, p - c) >= 0.0f;
}

// Joins a clockwise hole into the counter-clockwise polygon (indices into points) with a cut
// from the hole's rightmost point to a point of the polygon it can see.
void Bridge(std::vector<int>& polygon, const std::vector<int>& hole,
            const std::vector<Vec2>& points) {
  auto P = [&](int i) { return points[static_cast<std::size_t>(i)]; };
  std::size_t hm = 0;
  for (std::size_t i = 1; i < hole.size(); ++i) {
    if (P(hole[i]).x > P(hole[hm]).x) hm = i;
  }
  Vec2 m = P(hole[hm]);
  // The nearest edge crossed by a ray from m to the right.
  float best_x = std::numeric_limits<float>::infinity();
  std::size_t best = polygon.size();
  std::size_t n = polygon.size();
  for (std::size_t i = 0; i < n; ++i) {
    Vec2 a = P(polygon[i]), b = P(polygon[(i + 1) % n]);
    if ((a.y > m.y) == (b.y > m.y) && a.y != m.y && b.y != m.y) continue;
    if (a.y == b.y) continue;
    if (!((a.y <= m.y && m.y <= b.y) || (b.y <= m.y && m.y <= a.y))) continue;
    float x = a.x + (m.y - a.y) * (b.x - a.x) / (b.y - a.y);
    if (x < m.x || x >= best_x) continue;
    best_x = x;
    // Of the edge's ends, the one further right is a first guess at a visible point.
    best = a.x > b.x ? i : (i + 1) % n;
  }
  if (best == polygon.size()) return;  // not inside: nothing to join
  Vec2 i_point{best_x, m.y};
  Vec2 p = P(polygon[best]);
  // A reflex point of the polygon inside the triangle (m, i, p) would block the view: take the
  // one at the smallest angle from the ray instead.
  float best_angle = std::numeric_limits<float>::infinity();
  for (std::size_t k = 0; k < n; ++k) {
    Vec2 q = P(polygon[k]);
    Vec2 prev = P(polygon[(k + n - 1) % n]), next = P(polygon[(k + 1) % n]);
    bool reflex = Vec2::Cross(q - prev, next - q) <= 0.0f;
    if (!reflex || q == p) continue;
    Vec2 a = m, b = i_point, c = p;
    if (Vec2::Cross(b - a, c - a) < 0.0f) std::swap(b, c);
    if (!InTriangle(q, a, b, c)) continue;
    Vec2 d = q - m;
    float angle = std::atan2(std::fabs(d.y), d.x);
    if (angle < best_angle) {
      best_angle = angle;
      best = k;
    }
  }
  std::vector<int> joined;
  joined.reserve(n + hole.size() + 2);
  for (std::size_t k = 0; k <= best; ++k)
    joined.push_back(polygon[k]);
  for (std::size_t k = 0; k <= hole.size(); ++k)
    joined.push_back(hole[(hm + k) % hole.size()]);
  joined.push_back(polygon[best]);
  for (std::size_t k = best + 1; k < n; ++k)
    joined.push_back(polygon[k]);
  polygon = std::move(joined);
}

}  // namespace

void TriangulateWithHoles(const std::vector<Vec2>& outer,
                          const std::vector<std::vector<Vec2>>& holes, std::vector<Vec2>& points,
                          std::vector<int>& triangles) {
  points.clear();
  triangles.clear();
  if (outer.size() < 3) return;
  std::vector<int> polygon;
  points.insert(points.end(), outer.begin(), outer.end());
  polygon.resize(outer.size());
  std::iota(polygon.begin(), polygon.end(), 0);
  if (SignedArea(outer) < 0.0f) std::reverse(polygon.begin(), polygon.end());
  // Holes from the rightmost in, each cut towards the boundary on its right.
  std::vector<std::vector<int>> hole_indices;
  for (const auto& hole : holes) {
    if (hole.size() < 3) continue;
    std::vector<int> h(hole.size());
    std::iota(h.begin(), h.end(), static_cast<int>(points.size()));
    points.insert(points.end(), hole.begin(), hole.end());
    if (SignedArea(hole) > 0.0f) std::reverse(h.begin(), h.end());
    hole_indices.push_back(std::move(h));
  }
  auto max_x = [&](const std::vector<int>& h) {
    float x = -std::numeric_limits<float>::infinity();
    for (int i : h)
      x = std::max(x, points[static_cast<std::size_t>(i)].x);
    return x;
  };
  std::sort(hole_indices.begin(), hole_indices.end(),
            [&](const auto& a, const auto& b) { return max_x(a) > max_x(b); });
  for (const auto& h : hole_indices)
    Bridge(polygon, h, points);

  auto P = [&](int i) { return points[static_cast<std::size_t>(i)]; };
  // Ear cutting; a point that merely repeats a corner (the two sides of a cut) does not block.
  std::vector<int> v = polygon;
  int guard = static_cast<int>(2 * v.size() * v.size()) + 8;
  while (v.size() > 3 && guard-- > 0) {
    bool cut = false;
    std::size_t m = v.size();
    for (std::size_t i = 0; i < m && !cut; ++i) {
      int a = v[(i + m - 1) % m], b = v[i], c = v[(i + 1) % m];
      Vec2 pa = P(a), pb = P(b), pc = P(c);
      float turn = Vec2::Cross(pb - pa, pc - pb);
      if (turn < 0.0f) continue;
      bool empty = true;
      for (std::size_t k = 0; k < m && empty; ++k) {
        Vec2 q = P(v[k]);
        if (q == pa || q == pb || q == pc) continue;
        if (InTriangle(q, pa, pb, pc)) empty = false;
      }
      if (!empty) continue;
      if (turn > 0.0f) triangles.insert(triangles.end(), {a, b, c});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      cut = true;
    }
    if (!cut) break;  // a crossing outline: what is left stays unfilled
  }
  if (v.size() == 3 && Vec2::Cross(P(v[1]) - P(v[0]), P(v[2]) - P(v[1])) > 0.0f) {
    triangles.insert(triangles.end(), {v[0], v[1], v[2]});
  }
}

}  // namespace vantrel::polygon_triangulation
