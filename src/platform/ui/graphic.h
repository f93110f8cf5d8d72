#pragma once

#include <memory>
#include <string>

#include "platform/component.h"
#include "platform/render/color.h"
#include "platform/render/screen_draw.h"
#include "platform/ui/rect_transform.h"

namespace vantrel {

class Renderer;
struct Sprite;

// Something an interface draws in its element's rectangle: its colour, times `alpha`, times the
// alpha of every canvas group above it. With raycast_target it takes touches (and hides what is
// behind it from them).
class Graphic : public Component {
 public:
  Color color = Color::White();
  float alpha = 1.0f;
  bool raycast_target = true;
  // Set by the control the graphic belongs to (a pressed button darkens), on top of color.
  Color tint = Color::White();

  // Called by the interface layer each frame with the element's rectangle, where it goes on the
  // screen and the alpha of the groups above.
  virtual void DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                           float group_alpha) = 0;

 protected:
  Color DrawColor(float group_alpha) const {
    Color c = color * tint;
    return c.WithAlpha(c.a * alpha * group_alpha);
  }
};

// An interface picture: simple (stretched to the rectangle), sliced (borders kept, middle
// stretched) or filled (a horizontal, vertical or radial part of it, fill_amount from 0 to 1). The
// picture is a resource name; without one (or while it is missing) a plain rectangle in `color` is
// drawn.
class UIImage : public Graphic {
 public:
  using Type = ScreenImage::Type;
  using FillMethod = ScreenImage::FillMethod;

  std::string sprite;
  Type type = Type::Simple;
  FillMethod fill_method = FillMethod::Horizontal;
  int fill_origin = 0;
  float fill_amount = 1.0f;
  bool fill_clockwise = true;
  bool preserve_aspect = false;
  bool cover_aspect = false;  // fill the rectangle at the picture's shape, cropping the rest

  // A picture made in code (a screenshot, a loaded map) in place of the named one.
  void SetSprite(std::shared_ptr<Sprite> picture);
  const Sprite* current_sprite();

  void DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                   float group_alpha) override;

 private:
  std::shared_ptr<Sprite> _sprite;
  std::string _loaded;  // the name _sprite was loaded for
  bool _set_in_code = false;
};

}  // namespace vantrel
