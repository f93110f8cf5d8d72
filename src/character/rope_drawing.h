#pragma once

#include <array>
#include <vector>

#include "platform/vec2.h"

// The pure geometry of the drawn ropes and arms: a straight segment's quad, the soft chain's
// curves and its strip of triangles. The drawing components call these; tests reach them.
namespace vantrel::rope_drawing {

// How many world units of rope one texture repeat spans: texture coordinates run 3.2 per 100.
inline constexpr float TEXTURE_UNITS_PER_REPEAT = 100.0f / 3.2f;

// One straight segment: vertices 0 and 1 at `from`, 2 and 3 at `to`, texture u across the rope
// and v along it, v starting at threads_distance / 31.25 so that a caller passing each segment
// the summed length of those before it gets a seamless rope.
struct SegmentQuad {
  std::array<Vec2, 4> vertices;
  std::array<Vec2, 4> uvs;
  static constexpr std::array<int, 6> TRIANGLES{0, 2, 1, 1, 2, 3};
};

// The quad of a segment drawn with a rope picture `texture_width` pixels wide: 1.5 world units
// per 100 pixels.
SegmentQuad RopeSegmentQuad(Vec2 from_point, Vec2 to_point, float threads_distance,
                            float texture_width);

// De Casteljau's curves.
Vec2 QuadradicCurve(Vec2 a, Vec2 b, Vec2 c, float t);
Vec2 CubicCurve(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t);

// Complex product and quotient of 2D vectors (a x b, and a times b's conjugate).
inline Vec2 CMul(Vec2 a, Vec2 b) {
  return {a.x * b.x - a.y * b.y, a.x * b.y + a.y * b.x};
}
inline Vec2 CDiv(Vec2 a, Vec2 b) {
  return {a.x * b.x + a.y * b.y, a.y * b.x - a.x * b.y};
}

// The points along a soft chain that its strip goes through: the first point pushed back by
// added_head, then `mesh_points` - 2 samples of the curve through the key points (every
// `points_per_key`-th point, the points between them as Bézier handles), then the last point
// pushed on by added_tail.
void StripMeshPoints(const std::vector<Vec2>& points, int points_per_key, float added_head,
                     float added_tail, int mesh_points, std::vector<Vec2>& out);

// A strip of `width` through mesh points: two vertices a point (left, right of the summed
// directions of its two segments), texture u the length so far over the whole length, v 1 and 0;
// two triangles a segment.
void StripMesh(const std::vector<Vec2>& mesh_points, float width, std::vector<Vec2>& vertices,
               std::vector<Vec2>& uvs, std::vector<int>& triangles);

}  // namespace vantrel::rope_drawing
