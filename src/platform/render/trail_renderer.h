#pragma once

#include <cstdint>
#include <deque>
#include <memory>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/renderer_component.h"

namespace vantrel {

// A strip left behind by a moving object: a point is dropped each frame the object has
// moved `min_vertex_distance`, and each point lives `time` seconds of game time. The strip runs
// from the object (start width and colour) to the oldest point (end width and colour).
class TrailRenderer : public RendererComponent {
 public:
  float time = 0.5f;
  float start_width = 0.5f;
  float end_width = 0.0f;
  Color start_color = Color::White();
  Color end_color = Color::White().WithAlpha(0.0f);
  float min_vertex_distance = 0.1f;
  bool emitting = true;
  std::shared_ptr<Texture> texture;

  static constexpr std::size_t MAX_POINTS = 512;

  // Forgets every point (after a teleport, so no strip joins the old and new places).
  void Clear() { _points.clear(); }
  int position_count() const { return static_cast<int>(_points.size()); }

  void Draw(DrawContext& context) override;
  void FrameNotDrawn() override;
  // Drops and ages points as of game time `now` with the object at `head`; Draw calls it once
  // per frame.
  void Advance(double now, Vec2 head);
  // The strip in world space (two vertices a point, head first); for tests and Draw.
  void BuildStrip(double now, Vec2 head, std::vector<WorldVertex>& vertices,
                  std::vector<int>& indices) const;

 private:
  struct Point {
    Vec2 position;
    double born;
  };
  void AdvanceOncePerFrame();

  std::deque<Point> _points;
  std::int64_t _advanced_frame = -1;
  std::vector<WorldVertex> _vertices;
  std::vector<int> _indices;
};

}  // namespace vantrel
