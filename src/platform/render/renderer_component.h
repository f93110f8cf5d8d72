#pragma once

#include <cstdint>
#include <memory>

#include "platform/component.h"
#include "platform/render/color.h"
#include "platform/render/material.h"

namespace vantrel {

class DrawContext;

// Base of everything drawn in the world. While enabled on an active object it is drawn by every
// camera, after everything with a lower sorting layer, or the same layer and a lower order;
// equal places keep the order in which they were enabled.
class RendererComponent : public Component {
 public:
  int sorting_layer = 0;
  int sorting_order = 0;
  Color color = Color::White();
  std::shared_ptr<Material> material;

  // Called by the renderer once per camera with the object's current transform.
  virtual void Draw(DrawContext& context) = 0;
  // Called instead of Draw on a frame the renderer skips (headless runs that draw only what is
  // read), for renderers whose picture builds up over frames, so a later drawn frame looks the
  // same as if every frame had been drawn.
  virtual void FrameNotDrawn() {}

  std::uint64_t registration() const { return _registration; }

  // The material's picture, tint and blending, for renderers that take them from it.
  Texture* MaterialTexture() const;
  Color TintedColor() const;
  bool Additive() const { return material && material->additive(); }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class Renderer;
  std::uint64_t _registration = 0;
};

}  // namespace vantrel
