#pragma once

#include <string>

#include "platform/render/renderer_component.h"
#include "platform/vec2.h"

namespace vantrel {

// Text in the world (names over characters): `size` world units tall per line, with its
// `anchor` (0-1 of its box from the bottom-left) on the object, turned and scaled with it.
// Rasterised at the size it is drawn on screen, so it stays sharp at any zoom; the outline is
// copies of the text `outline_width` world units around it.
class TextLabel : public RendererComponent {
 public:
  std::string text;
  float size = 0.5f;
  Vec2 anchor{0.5f, 0.5f};
  Color outline_color = Color::Black();
  float outline_width = 0.0f;
  int align = 1;  // lines of several-line texts: 0 left, 1 centre, 2 right

  void Draw(DrawContext& context) override;
};

}  // namespace vantrel
