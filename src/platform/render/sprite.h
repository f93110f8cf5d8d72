#pragma once

#include <memory>

#include "platform/render/texture.h"
#include "platform/vec2.h"

namespace vantrel {

// A region of a texture in pixels, x and y from the picture's top-left corner.
struct PixelRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// Part of a texture drawn as one picture. The pivot is the point the picture turns about and
// is placed at, as a fraction of its size from the bottom-left corner ((0.5, 0.5) is the middle).
// The border (left, bottom, right, top, in pixels) is kept unstretched by sliced images.
struct Sprite {
  std::shared_ptr<Texture> texture;
  PixelRect rect;
  Vec2 pivot{0.5f, 0.5f};
  float pixels_per_unit = 100.0f;
  float border_left = 0, border_bottom = 0, border_right = 0, border_top = 0;

  // The whole texture, pivot in the middle.
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture,
                                        float pixels_per_unit = 100.0f, Vec2 pivot = {0.5f, 0.5f});
  static std::shared_ptr<Sprite> Create(std::shared_ptr<Texture> texture, PixelRect rect,
                                        Vec2 pivot, float pixels_per_unit);

  // Size in world units.
  Vec2 world_size() const { return {rect.w / pixels_per_unit, rect.h / pixels_per_unit}; }
  // Texture coordinates of the region: u0, v0 at the top-left, u1, v1 at the bottom-right.
  void UvBounds(float& u0, float& v0, float& u1, float& v1) const;
};

}  // namespace vantrel
