#pragma once

#include <string>
#include <vector>

#include "platform/render/color.h"
#include "platform/render/geometry.h"
#include "platform/render/sprite.h"

namespace vantrel {

// A rectangle in interface pixels: (x, y) is its bottom-left corner, y grows upwards.
struct ScreenRect {
  float x = 0, y = 0, w = 0, h = 0;
};

// An interface picture. `rect` is in the image's own space and `transform` takes that space to
// screen pixels (identity: the rectangle is on the screen as given), so canvases can turn and
// scale whole branches.
struct ScreenImage {
  enum class Type { Simple, Sliced, Filled };
  enum class FillMethod { Horizontal, Vertical, Radial360 };
  // Horizontal: 0 left, 1 right. Vertical: 0 bottom, 1 top. Radial360: 0 bottom, 1 right,
  // 2 top, 3 left (where the filled part starts).
  const Sprite* sprite = nullptr;  // null: a plain rectangle in `color`
  ScreenRect rect;
  Affine2 transform;
  Color color = Color::White();
  Type type = Type::Simple;
  FillMethod fill_method = FillMethod::Horizontal;
  int fill_origin = 0;
  float fill_amount = 1.0f;
  bool fill_clockwise = true;
  bool preserve_aspect = false;
  // Fills the whole rectangle at the picture's own shape, cutting what overflows evenly from
  // both sides (a backdrop that must cover any window shape without being squeezed).
  bool cover_aspect = false;
  float border_scale = 1.0f;  // screen pixels per border pixel of a sliced sprite
};

// Interface text: drawn inside `rect`, aligned, optionally wrapped at the rectangle's width,
// with an outline of `outline_width` pixels drawn as copies behind it.
struct ScreenText {
  enum class Align { Left, Center, Right };
  enum class VerticalAlign { Top, Middle, Bottom };
  std::string text;
  float font_size = 24.0f;  // pixels
  Color color = Color::White();
  Color outline_color = Color::Black();
  float outline_width = 0.0f;
  ScreenRect rect;
  Affine2 transform;
  Align align = Align::Center;
  VerticalAlign vertical_align = VerticalAlign::Middle;
  bool wrap = false;
};

// The triangles of an image in its own space (three vertices each), before its transform:
// one quad for simple, nine for sliced, the filled part for filled.
void BuildImageGeometry(const ScreenImage& image, std::vector<WorldVertex>& out);

// Where a text of `size` (pixels) lands inside `rect` with the given alignment.
ScreenRect AlignText(const ScreenRect& rect, float width, float height, ScreenText::Align align,
                     ScreenText::VerticalAlign vertical_align);

}  // namespace vantrel
