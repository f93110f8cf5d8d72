/*
 * Keeps the control points of a path, samples the path into short pieces and fills polygons with
 * triangles. Each edit that takes effect raises the version, by which a drawer can tell that its
 * stored samples are stale. TessellateSpline reads the points and gets each sample from
 * CubicBezier, while TriangulatePolygon works on bare positions and needs no spline.
 */
#include "platform/render/spline.h"

#include <algorithm>

namespace vantrel {

namespace {
// At returns a reference, so the defaults it gives for an index out of range must outlive the
// call.
const SplineControlPoint kNoPoint{};
}

const SplineControlPoint& Spline::At(int index) const {
  return index >= 0 && index < GetPointCount() ? _points[static_cast<std::size_t>(index)]
                                               : kNoPoint;
}

// Raises the version before the setter writes, so setting an equal value counts as an edit too. An
// index out of range gives null, and the setters then do nothing.
SplineControlPoint* Spline::Mutable(int index) {
  if (index < 0 || index >= GetPointCount()) return nullptr;
  ++_version;
  return &_points[static_cast<std::size_t>(index)];
}

void Spline::Clear() {
  _points.clear();
  ++_version;
}

void Spline::InsertPointAt(int index, Vec2 position) {
  // Unlike the setters, an index out of range still takes effect: a negative one inserts at the
  // front, one past the end appends.
  index = std::clamp(index, 0, GetPointCount());
  SplineControlPoint p;
  p.position = position;
  _points.insert(_points.begin() + index, p);
  ++_version;
}

void Spline::RemovePointAt(int index) {
  if (index < 0 || index >= GetPointCount()) return;
  _points.erase(_points.begin() + index);
  ++_version;
}

void Spline::SetPosition(int index, Vec2 position) {
  if (auto* p = Mutable(index)) p->position = position;
}
void Spline::SetLeftTangent(int index, Vec2 tangent) {
  if (auto* p = Mutable(index)) p->left_tangent = tangent;
}
void Spline::SetRightTangent(int index, Vec2 tangent) {
  if (auto* p = Mutable(index)) p->right_tangent = tangent;
}
void Spline::SetHeight(int index, float height) {
  if (auto* p = Mutable(index)) p->height = height;
}
void Spline::SetTangentMode(int index, ShapeTangentMode mode) {
  if (auto* p = Mutable(index)) p->mode = mode;
}

Vec2 CubicBezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
  Vec2 ab = Vec2::Lerp(a, b, t), bc = Vec2::Lerp(b, c, t), cd = Vec2::Lerp(c, d, t);
  Vec2 abc = Vec2::Lerp(ab, bc, t), bcd = Vec2::Lerp(bc, cd, t);
  return Vec2::Lerp(abc, bcd, t);
}

std::vector<SplineSample> TessellateSpline(const Spline& spline, int steps) {
  const auto& pts = spline.points();
  std::vector<SplineSample> out;
  if (pts.empty()) return out;
  steps = std::clamp(steps, 1, 256);
  // Four points make three curves when open and four when closed, the last wrapping to point 0 by
  // the modulo below. A lone point gives just its own sample.
  std::size_t curves = spline.is_open_ended ? pts.size() - 1 : pts.size();
  if (pts.size() < 2) curves = 0;
  out.push_back({pts[0].position, pts[0].height, 0.0f});
  for (std::size_t i = 0; i < curves; ++i) {
    const SplineControlPoint& a = pts[i];
    const SplineControlPoint& b = pts[(i + 1) % pts.size()];
    bool straight = a.mode == ShapeTangentMode::Linear && b.mode == ShapeTangentMode::Linear;
    // A linear end uses its own position as its handle, so a curve between a linear and a curved
    // point still bends at the curved end.
    Vec2 h1 = a.mode == ShapeTangentMode::Linear ? a.position : a.position + a.right_tangent;
    Vec2 h2 = b.mode == ShapeTangentMode::Linear ? b.position : b.position + b.left_tangent;
    int n = straight ? 1 : steps;
    for (int s = 1; s <= n; ++s) {
      float t = static_cast<float>(s) / static_cast<float>(n);
      Vec2 p = CubicBezier(a.position, h1, h2, b.position, t);
      // Adds up straight chords, so the distance falls slightly short of the true length on a
      // bend, less so with more steps.
      float d = out.back().distance + Vec2::Distance(out.back().position, p);
      out.push_back({p, a.height + (b.height - a.height) * t, d});
    }
  }
  return out;
}

std::vector<int> TriangulatePolygon(const std::vector<Vec2>& polygon) {
  std::vector<int> tris;
  int n = static_cast<int>(polygon.size());
  if (n < 3) return tris;
  float area = 0.0f;
  for (int i = 0; i < n; ++i)
    area += Vec2::Cross(polygon[static_cast<std::size_t>(i)],
                        polygon[static_cast<std::size_t>((i + 1) % n)]);
  std::vector<int> v(static_cast<std::size_t>(n));
  // A positive sum means counter-clockwise; otherwise the order is reversed, as the corner and
  // inside tests below hold for counter-clockwise only.
  for (int i = 0; i < n; ++i)
    v[static_cast<std::size_t>(i)] = area > 0 ? i : n - 1 - i;
  auto P = [&](int i) { return polygon[static_cast<std::size_t>(i)]; };
  auto inside = [](Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    return Vec2::Cross(b - a, p - a) >= 0 && Vec2::Cross(c - b, p - b) >= 0 &&
           Vec2::Cross(a - c, p - c) >= 0;
  };
  // Each pass clips one ear; a polygon that has none left (self-crossing) stops there.
  int guard = 2 * n * n;
  while (v.size() > 3 && guard-- > 0) {
    bool clipped = false;
    std::size_t m = v.size();
    for (std::size_t i = 0; i < m; ++i) {
      int a = v[(i + m - 1) % m], b = v[i], c = v[(i + 1) % m];
      // A corner in line with its neighbours is passed over too, as it would give an empty
      // triangle.
      if (Vec2::Cross(P(b) - P(a), P(c) - P(b)) <= 0) continue;  // reflex
      bool empty = true;
      for (std::size_t k = 0; k < m && empty; ++k) {
        int q = v[k];
        if (q == a || q == b || q == c) continue;
        if (inside(P(q), P(a), P(b), P(c))) empty = false;
      }
      if (!empty) continue;
      tris.insert(tris.end(), {a, b, c});
      v.erase(v.begin() + static_cast<std::ptrdiff_t>(i));
      clipped = true;
      break;
    }
    if (!clipped) break;
  }
  // A full run gives n - 2 triangles; one that stopped early returns just the ears clipped so far.
  if (v.size() == 3) tris.insert(tris.end(), {v[0], v[1], v[2]});
  return tris;
}

}  // namespace vantrel
