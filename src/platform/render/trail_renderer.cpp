/*
 * Keeps a queue of dated positions and turns it into a tapering, fading strip. Advance changes the
 * queue, oldest point at the front, and BuildStrip only reads it. Draw and FrameNotDrawn share one
 * guarded advance, so the queue moves on at most once per frame number however often they run.
 */
#include "platform/render/trail_renderer.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/draw_context.h"

namespace vantrel {

void TrailRenderer::Advance(double now, Vec2 head) {
  // Expiry comes before the emitting test, so a trail that has stopped emitting still dies away.
  while (!_points.empty() && now - _points.front().born > time)
    _points.pop_front();
  if (!emitting) return;
  // The 1e-4 floor stops a motionless object from adding points when min_vertex_distance is zero.
  if (_points.empty() ||
      Vec2::Distance(_points.back().position, head) >= std::max(min_vertex_distance, 1e-4f)) {
    _points.push_back({head, now});
    if (_points.size() > MAX_POINTS) _points.pop_front();
  }
}

void TrailRenderer::BuildStrip(double now, Vec2 head, std::vector<WorldVertex>& vertices,
                               std::vector<int>& indices) const {
  vertices.clear();
  indices.clear();
  // The head is the object itself; then the points from the newest to the oldest.
  std::vector<std::pair<Vec2, float>> path;  // position, age as a fraction of `time`
  path.emplace_back(head, 0.0f);
  float life = std::max(time, 1e-4f);
  for (auto it = _points.rbegin(); it != _points.rend(); ++it) {
    // A point just dropped sits exactly on the head; keeping both would give a segment without
    // direction.
    if (Vec2::Distance(it->position, path.back().first) < 1e-5f) continue;
    path.emplace_back(it->position,
                      std::clamp(static_cast<float>((now - it->born) / life), 0.0f, 1.0f));
  }
  if (path.size() < 2) return;
  Color tint = TintedColor();
  for (std::size_t i = 0; i < path.size(); ++i) {
    // Inner points take their direction from both neighbours; each end uses itself in place of the
    // missing one.
    Vec2 prev = path[i > 0 ? i - 1 : i].first, next = path[i + 1 < path.size() ? i + 1 : i].first;
    Vec2 d = (next - prev).Normalized();
    Vec2 n{-d.y, d.x};
    float age = path[i].second;
    // With time 0.5, a point 0.2 seconds old has age 0.4; widths 0.5 to 0 then give 0.3, or 0.15
    // each side.
    float half = 0.5f * (start_width + (end_width - start_width) * age);
    Color c = Color::Lerp(start_color, end_color, age) * tint;
    float u = static_cast<float>(i) / static_cast<float>(path.size() - 1);
    vertices.push_back({path[i].first + n * half, {u, 0}, c});
    vertices.push_back({path[i].first - n * half, {u, 1}, c});
    if (i + 1 < path.size()) {
      int a = static_cast<int>(2 * i);
      indices.insert(indices.end(), {a, a + 1, a + 2, a + 2, a + 1, a + 3});
    }
  }
}

void TrailRenderer::AdvanceOncePerFrame() {
  std::int64_t frame = app().time().frame_count;
  if (frame == _advanced_frame) return;
  Advance(app().time().time, transform().position().xy());
  _advanced_frame = frame;
}

// Without this, an undrawn trail would hold expired points and miss the positions passed
// meanwhile.
void TrailRenderer::FrameNotDrawn() {
  AdvanceOncePerFrame();
}

void TrailRenderer::Draw(DrawContext& context) {
  AdvanceOncePerFrame();
  BuildStrip(app().time().time, transform().position().xy(), _vertices, _indices);
  Texture* t = texture ? texture.get() : MaterialTexture();
  context.DrawTriangles(t, Additive(), _vertices, _indices);
}

}  // namespace vantrel
