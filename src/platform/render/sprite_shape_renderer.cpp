/*
 * Turns a spline into a textured edge strip and, when it is closed, a filled polygon.
 * BuildGeometry caches both in the object's space, keyed on the spline's version and the edge
 * sprite's pointer. Draw fetches that cache, then applies the transform and tint anew on each
 * call, so moving or recolouring the object needs no rebuild.
 */
#include "platform/render/sprite_shape_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/game_object.h"
#include "platform/render/draw_context.h"

namespace vantrel {

namespace {

Vec2 LeftNormal(Vec2 d) {
  return {-d.y, d.x};
}

}  // namespace

const SpriteShapeRenderer::Geometry& SpriteShapeRenderer::BuildGeometry() {
  const void* key = edge_sprite.get();
  if (_built_version == spline.version() && _built_for == key) return _local;
  _built_version = spline.version();
  _built_for = key;
  _local = {};
  std::vector<SplineSample> samples = TessellateSpline(spline, steps_per_curve);
  // A closed path's last sample lies on its first, so four samples are the fewest that leave three
  // separate corners.
  bool closed = !spline.is_open_ended && samples.size() >= 4;
  if (samples.size() < 2) return _local;

  float sprite_height = edge_sprite ? edge_sprite->world_size().y : 1.0f;
  // Length of one repeat along the path: a sprite 2 units wide at edge_height 0.5 repeats every 1
  // unit. The floor keeps the division by it finite.
  float tile = std::max(1e-3f, (edge_sprite ? edge_sprite->world_size().x : 1.0f) * edge_height);
  float u0 = 0, v0 = 0, u1 = 1, v1 = 1;
  if (edge_sprite) edge_sprite->UvBounds(u0, v0, u1, v1);
  std::size_t n = samples.size();
  for (std::size_t i = 0; i < n; ++i) {
    // The joint's normal halves the turn; the strip keeps its thickness through the bend (up
    // to a sharp corner, where the mitre is capped).
    Vec2 in, out;
    if (i > 0) in = (samples[i].position - samples[i - 1].position).Normalized();
    if (i + 1 < n) out = (samples[i + 1].position - samples[i].position).Normalized();
    // The two seam samples look across the join to n - 2 and 1, so both get the same normal and
    // the strip's ends meet.
    if (closed && i == 0) in = (samples[0].position - samples[n - 2].position).Normalized();
    if (closed && i + 1 == n) out = (samples[1].position - samples[0].position).Normalized();
    // An open path's end has a direction on one side only and borrows it for the other.
    if (in.SqrLength() == 0) in = out;
    if (out.SqrLength() == 0) out = in;
    Vec2 normal = LeftNormal((in + out).Normalized());
    // A full reversal cancels in + out and leaves no bisector, so the outgoing direction's normal
    // stands in.
    if (normal.SqrLength() == 0) normal = LeftNormal(out);
    // Dividing by this widens the joint: a 90 degree turn gives 0.707, so 1.41 times the half
    // width. The floor of 0.5 limits it to twice, reached at 120 degrees.
    float cos_half = std::max(0.5f, Vec2::Dot(normal, LeftNormal(out)));
    float half = 0.5f * samples[i].height * edge_height * sprite_height / cos_half;
    float u = samples[i].distance / tile;
    Vec2 p = samples[i].position;
    // Texture coordinates run along the path in repeats of the sprite; across it, its region.
    _local.edge.push_back({p + normal * half, {u0 + u * (u1 - u0), v0}, Color::White()});
    _local.edge.push_back({p - normal * half, {u0 + u * (u1 - u0), v1}, Color::White()});
    if (i + 1 < n) {
      // Left vertices are even and right ones odd; sample 1 gives a = 2 and triangles 2,3,4 and
      // 4,3,5.
      int a = static_cast<int>(2 * i);
      _local.edge_indices.insert(_local.edge_indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
  }
  if (closed) {
    std::vector<Vec2> outline;
    for (std::size_t i = 0; i + 1 < n; ++i)
      outline.push_back(samples[i].position);
    // The indices refer to positions in the outline, so the fill vertices must keep its order.
    _local.fill_indices = TriangulatePolygon(outline);
    for (Vec2 p : outline)
      _local.fill.push_back({p, {}, Color::White()});
  }
  return _local;
}

void SpriteShapeRenderer::Draw(DrawContext& context) {
  const Geometry& g = BuildGeometry();
  Affine2 m = transform().LocalToWorld();
  Color tint = TintedColor();
  auto draw = [&](const std::vector<WorldVertex>& local, const std::vector<int>& indices,
                  const Texture* texture, bool fill) {
    if (local.empty() || indices.empty()) return;
    _world.resize(local.size());
    for (std::size_t i = 0; i < local.size(); ++i) {
      Vec2 world = m.Apply(local[i].position);
      Vec2 uv = local[i].uv;
      // v is negated because world y runs up and texture v down. At 100 pixels per unit, x = 2 on
      // a texture 400 wide gives u = 0.5.
      if (fill && texture) {
        // The fill's picture is pinned to the shape's space, not stretched over it.
        uv = {local[i].position.x * fill_pixels_per_unit / texture->width(),
              -local[i].position.y * fill_pixels_per_unit / texture->height()};
      }
      _world[i] = {world, uv, tint};
    }
    context.DrawTriangles(texture, Additive(), _world, indices, true);
  };
  // The fill is submitted before the edge, so the strip lies over the fill's rim.
  if (draw_fill) draw(g.fill, g.fill_indices, fill_texture.get(), true);
  if (draw_edge)
    draw(g.edge, g.edge_indices, edge_sprite ? edge_sprite->texture.get() : nullptr, false);
}

}  // namespace vantrel
