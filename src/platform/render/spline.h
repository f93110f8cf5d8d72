#pragma once

#include <cstdint>
#include <vector>

#include "platform/vec2.h"

namespace vantrel {

enum class ShapeTangentMode { Linear = 0, Continuous = 1, Broken = 2 };

// One control point: position, tangents (offsets from the position to the Bézier handles) and a
// height that scales the edge's thickness there.
struct SplineControlPoint {
  Vec2 position;
  Vec2 left_tangent;
  Vec2 right_tangent;
  float height = 1.0f;
  ShapeTangentMode mode = ShapeTangentMode::Linear;
};

// The path of a sprite shape, in its object's space. Between two points the path is the cubic
// Bézier through the first point's right handle and the second's left handle; linear points
// ignore their handles. A closed spline also joins the last point to the first.
class Spline {
 public:
  bool is_open_ended = true;

  int GetPointCount() const { return static_cast<int>(_points.size()); }
  void Clear();
  void InsertPointAt(int index, Vec2 position);
  void RemovePointAt(int index);
  Vec2 GetPosition(int index) const { return At(index).position; }
  void SetPosition(int index, Vec2 position);
  Vec2 GetLeftTangent(int index) const { return At(index).left_tangent; }
  void SetLeftTangent(int index, Vec2 tangent);
  Vec2 GetRightTangent(int index) const { return At(index).right_tangent; }
  void SetRightTangent(int index, Vec2 tangent);
  float GetHeight(int index) const { return At(index).height; }
  void SetHeight(int index, float height);
  ShapeTangentMode GetTangentMode(int index) const { return At(index).mode; }
  void SetTangentMode(int index, ShapeTangentMode mode);

  const std::vector<SplineControlPoint>& points() const { return _points; }
  // Changes with every edit, so drawers can keep their tessellation.
  std::uint64_t version() const { return _version; }

 private:
  const SplineControlPoint& At(int index) const;
  SplineControlPoint* Mutable(int index);
  std::vector<SplineControlPoint> _points;
  std::uint64_t _version = 0;
};

// A point along a tessellated spline: position, height and length of path before it.
struct SplineSample {
  Vec2 position;
  float height = 1.0f;
  float distance = 0.0f;
};

// Samples the path with `steps` pieces per curve (straight pieces: one). A closed spline ends
// with its first point again.
std::vector<SplineSample> TessellateSpline(const Spline& spline, int steps);

// A point of a cubic Bézier (de Casteljau).
Vec2 CubicBezier(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t);

// Triangles (indices, counter-clockwise) filling a simple polygon, by ear clipping.
std::vector<int> TriangulatePolygon(const std::vector<Vec2>& polygon);

}  // namespace vantrel
