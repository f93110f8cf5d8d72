#pragma once

#include <memory>
#include <vector>

#include "platform/render/geometry.h"
#include "platform/render/renderer_component.h"
#include "platform/render/spline.h"
#include "platform/render/sprite.h"

namespace vantrel {

// A shape drawn along a spline: the edge is a textured strip following the path, as thick as
// the point's height times `edge_height` times the edge sprite's height in world units (1 without
// a sprite), its picture repeating along the path (the sprite's top on the left of the path's
// direction); a closed spline is also filled with `fill_texture`, repeating every
// texture-size / fill_pixels_per_unit world units.
class SpriteShapeRenderer : public RendererComponent {
 public:
  Spline spline;
  std::shared_ptr<Sprite> edge_sprite;
  std::shared_ptr<Texture> fill_texture;
  float fill_pixels_per_unit = 100.0f;
  float edge_height = 1.0f;
  int steps_per_curve = 16;
  bool draw_edge = true;
  bool draw_fill = true;

  void Draw(DrawContext& context) override;

  // The tessellation in the object's space: the strip (two vertices a sample, the left one
  // first) and the fill.
  struct Geometry {
    std::vector<WorldVertex> edge;
    std::vector<int> edge_indices;
    std::vector<WorldVertex> fill;
    std::vector<int> fill_indices;
  };
  const Geometry& BuildGeometry();

 private:
  Geometry _local;
  std::uint64_t _built_version = ~0ull;
  const void* _built_for = nullptr;
  std::vector<WorldVertex> _world;
};

}  // namespace vantrel
