/*
 * Works out vertices, texture coordinates and triangles for ropes from plain points, without
 * keeping any state. A straight segment needs only RopeSegmentQuad. A soft chain takes two steps:
 * StripMeshPoints samples a smooth curve through the chain, and StripMesh gives those samples a
 * width.
 */
#include "character/rope_drawing.h"

#include <algorithm>
#include <cmath>

namespace vantrel::rope_drawing {

SegmentQuad RopeSegmentQuad(Vec2 from_point, Vec2 to_point, float threads_distance,
                            float texture_width) {
  Vec2 d = (from_point - to_point).Normalized();
  Vec2 n{-d.y, d.x};
  // A picture 20 pixels wide gives 20 / 100 * 1.5 / 2 = 0.15 to either side of the line.
  float half = texture_width / 100.0f * 1.5f / 2.0f;
  float s = threads_distance / TEXTURE_UNITS_PER_REPEAT;
  float e = (threads_distance + (to_point - from_point).Length()) / TEXTURE_UNITS_PER_REPEAT;
  SegmentQuad q;
  q.vertices = {from_point + n * half, from_point - n * half, to_point + n * half,
                to_point - n * half};
  q.uvs = {Vec2{1.0f, s}, Vec2{0.0f, s}, Vec2{1.0f, e}, Vec2{0.0f, e}};
  return q;
}

Vec2 QuadradicCurve(Vec2 a, Vec2 b, Vec2 c, float t) {
  return Vec2::Lerp(Vec2::Lerp(a, b, t), Vec2::Lerp(b, c, t), t);
}

Vec2 CubicCurve(Vec2 a, Vec2 b, Vec2 c, Vec2 d, float t) {
  return Vec2::Lerp(QuadradicCurve(a, b, c, t), QuadradicCurve(b, c, d, t), t);
}

void StripMeshPoints(const std::vector<Vec2>& points, int points_per_key, float added_head,
                     float added_tail, int mesh_points, std::vector<Vec2>& out) {
  out.clear();
  int n = static_cast<int>(points.size());
  // Too few points or samples leave the output empty, and StripMesh then produces an empty mesh
  // from it.
  if (n < 2 || mesh_points < 3 || points_per_key < 1) return;
  int keys = (n - 1) / points_per_key + 1;
  auto key = [&](int k) { return points[static_cast<std::size_t>(k * points_per_key)]; };
  // The curve from key k to key k + 1, with the simulated points between as its handles.
  auto curve = [&](int k, float t) {
    int i = k * points_per_key;
    auto at = [&](int j) { return points[static_cast<std::size_t>(std::min(j, n - 1))]; };
    // Three points per key leave two handles for a cubic curve, two leave one for a quadratic; any
    // other spacing is drawn as a straight line between keys.
    if (points_per_key == 3) return CubicCurve(at(i), at(i + 1), at(i + 2), at(i + 3), t);
    if (points_per_key == 2) return QuadradicCurve(at(i), at(i + 1), at(i + 2), t);
    return Vec2::Lerp(at(i), at(i + points_per_key), t);
  };
  out.push_back(points[0] + (points[0] - points[1]).Normalized() * added_head);
  for (int j = 1; j <= mesh_points - 2; ++j) {
    // Spreads the samples evenly over the keys. With 5 keys and 10 mesh points, j = 3 gives 2 * 4
    // / 7 = 1.14, a little way into segment 1, and j = 8 gives 4, the last key. Three mesh points
    // would divide by zero, so their single sample sits on the first key.
    float d = mesh_points > 3 ? static_cast<float>(j - 1) * static_cast<float>(keys - 1) /
                                    static_cast<float>(mesh_points - 3)
                              : 0.0f;
    int segment = static_cast<int>(std::floor(d));
    // The last key starts no segment, so its point is used directly.
    if (segment >= keys - 1) {
      out.push_back(key(keys - 1));
    } else {
      out.push_back(curve(segment, d - static_cast<float>(segment)));
    }
  }
  Vec2 last = points[static_cast<std::size_t>(n - 1)];
  Vec2 before = points[static_cast<std::size_t>(n - 2)];
  out.push_back(last + (last - before).Normalized() * added_tail);
}

void StripMesh(const std::vector<Vec2>& mesh_points, float width, std::vector<Vec2>& vertices,
               std::vector<Vec2>& uvs, std::vector<int>& triangles) {
  vertices.clear();
  uvs.clear();
  triangles.clear();
  std::size_t m = mesh_points.size();
  if (m < 2) return;
  float total = 0.0f;
  for (std::size_t i = 1; i < m; ++i)
    total += Vec2::Distance(mesh_points[i], mesh_points[i - 1]);
  float so_far = 0.0f;
  for (std::size_t i = 0; i < m; ++i) {
    if (i > 0) so_far += Vec2::Distance(mesh_points[i], mesh_points[i - 1]);
    // Adding the directions of both adjoining segments turns the edge halfway between them at a
    // bend, so neighbouring quads share their corners. An end point has one segment to go by.
    Vec2 dir;
    if (i > 0) dir += (mesh_points[i] - mesh_points[i - 1]).Normalized();
    if (i + 1 < m) dir += (mesh_points[i + 1] - mesh_points[i]).Normalized();
    dir = dir.Normalized();
    Vec2 normal{-dir.y, dir.x};
    // A chain whose points all coincide has no length to divide by.
    float u = total > 0.0f ? so_far / total : 0.0f;
    vertices.push_back(mesh_points[i] + normal * (width / 2.0f));
    vertices.push_back(mesh_points[i] - normal * (width / 2.0f));
    uvs.push_back({u, 1.0f});
    uvs.push_back({u, 0.0f});
  }
  for (int i = 0; i + 1 < static_cast<int>(m); ++i) {
    int a = 2 * i;
    // Each segment shares two vertices with the next: segment 0 uses vertices 0 to 3, segment 1
    // uses 2 to 5.
    triangles.insert(triangles.end(), {a, a + 2, a + 1, a + 1, a + 2, a + 3});
  }
}

}  // namespace vantrel::rope_drawing
