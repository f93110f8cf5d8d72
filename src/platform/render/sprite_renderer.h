#pragma once

#include <memory>

#include "platform/render/renderer_component.h"
#include "platform/render/sprite.h"

namespace vantrel {

// Draws a sprite at its object: the sprite's pivot on the object's position, turned and scaled
// with it, tinted by `color` (alpha included). Flipping mirrors the picture about the pivot.
class SpriteRenderer : public RendererComponent {
 public:
  std::shared_ptr<Sprite> sprite;
  bool flip_x = false;
  bool flip_y = false;

  void Draw(DrawContext& context) override;
  // The drawn corners in world space (bottom-left, bottom-right, top-right, top-left before any
  // flip); false without a sprite.
  bool WorldCorners(Vec2 out[4]) const;
};

}  // namespace vantrel
