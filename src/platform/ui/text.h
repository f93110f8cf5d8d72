#pragma once

#include <string>

#include "platform/ui/graphic.h"

namespace vantrel {

// A line (or, with wrap, lines) of interface text, DejaVu Sans, with an optional outline.
class Text : public Graphic {
 public:
  using Align = ScreenText::Align;
  using VerticalAlign = ScreenText::VerticalAlign;

  std::string text;
  float font_size = 36.0f;  // interface units
  Align align = Align::Center;
  VerticalAlign vertical_align = VerticalAlign::Middle;
  bool wrap = false;
  float outline_width = 0.0f;  // interface units
  Color outline_color = Color::Black();

  Text() { raycast_target = false; }

  void DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                   float group_alpha) override;
};

}  // namespace vantrel
