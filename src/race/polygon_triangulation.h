#pragma once

#include <vector>

#include "platform/vec2.h"

// Filling the walls' outlines with triangles: outlines are grouped into outer boundaries with
// the holes inside them (by nesting, as the walls' even-odd rule reads them), each hole is joined
// to its boundary by a cut, and the joined polygon is cut into ears.
namespace vantrel::polygon_triangulation {

// Positive for a counter-clockwise outline (y up).
float SignedArea(const std::vector<Vec2>& outline);

// Whether a point lies inside an outline (even-odd).
bool Contains(const std::vector<Vec2>& outline, Vec2 point);

// An outer boundary and the holes directly inside it, as indices into the outlines given.
struct Shape {
  int outer = 0;
  std::vector<int> holes;
};
// Outlines nested an even number of times are boundaries, an odd number of times holes of the
// innermost boundary around them.
std::vector<Shape> GroupOutlines(const std::vector<std::vector<Vec2>>& outlines);

// Triangles (counter-clockwise) filling `outer` minus `holes`. `points` receives every point
// used (the outline's and the holes' own), `triangles` three indices into it per triangle.
void TriangulateWithHoles(const std::vector<Vec2>& outer,
                          const std::vector<std::vector<Vec2>>& holes, std::vector<Vec2>& points,
                          std::vector<int>& triangles);

}  // namespace vantrel::polygon_triangulation
