/*
 * Turns the fields of interface pictures and texts into the ScreenImage and ScreenText records the
 * renderer draws, and registers the canvas and graphic components for reflection. UISystem hands
 * DrawGraphic the element's rectangle, its map to screen pixels and the alpha of the groups above;
 * DrawColor folds that alpha into the colour, and a result with no alpha left is not drawn. The
 * EnumNames specialisations stand ahead of the registrations, since C++ wants a specialisation
 * declared before the first use that would instantiate it.
 */
#include "platform/ui/graphic.h"

#include "platform/app.h"
#include "platform/reflection/color_codec.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/resources/resources.h"
#include "platform/ui/canvas.h"
#include "platform/ui/text.h"

namespace vantrel {

// UIImage::Type is an alias of this enum, so these names belong to the image_type field as well. A
// value added to the enum needs a row here to have a name.
template <>
struct EnumNames<ScreenImage::Type> {
  static constexpr bool defined = true;
  static constexpr std::pair<std::string_view, ScreenImage::Type> names[] = {
      {"Simple", ScreenImage::Type::Simple},
      {"Sliced", ScreenImage::Type::Sliced},
      {"Filled", ScreenImage::Type::Filled}};
};

template <>
struct EnumNames<ScreenImage::FillMethod> {
  static constexpr bool defined = true;
  static constexpr std::pair<std::string_view, ScreenImage::FillMethod> names[] = {
      {"Horizontal", ScreenImage::FillMethod::Horizontal},
      {"Vertical", ScreenImage::FillMethod::Vertical},
      {"Radial360", ScreenImage::FillMethod::Radial360}};
};

template <>
struct EnumNames<ScreenText::Align> {
  static constexpr bool defined = true;
  static constexpr std::pair<std::string_view, ScreenText::Align> names[] = {
      {"Left", ScreenText::Align::Left},
      {"Center", ScreenText::Align::Center},
      {"Right", ScreenText::Align::Right}};
};

template <>
struct EnumNames<ScreenText::VerticalAlign> {
  static constexpr bool defined = true;
  static constexpr std::pair<std::string_view, ScreenText::VerticalAlign> names[] = {
      {"Top", ScreenText::VerticalAlign::Top},
      {"Middle", ScreenText::VerticalAlign::Middle},
      {"Bottom", ScreenText::VerticalAlign::Bottom}};
};

// A picture set here wins over the name: while _set_in_code holds, current_sprite does not look at
// sprite. Null ends that and leaves no picture. As _loaded takes the current name, the next load
// from resources comes when sprite changes to a different name.
void UIImage::SetSprite(std::shared_ptr<Sprite> picture) {
  _sprite = std::move(picture);
  _set_in_code = _sprite != nullptr;
  _loaded = sprite;
}

const Sprite* UIImage::current_sprite() {
  // The name is compared on each call, so assigning sprite is enough to change the picture.
  // _loaded is updated whatever the load gives, so a name that yielded no picture is not tried
  // again until the name changes.
  if (!_set_in_code && _loaded != sprite) {
    _loaded = sprite;
    _sprite = sprite.empty() ? nullptr : app().resources().LoadSprite(sprite);
  }
  return _sprite.get();
}

void UIImage::DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                          float group_alpha) {
  ScreenImage image;
  image.sprite = current_sprite();
  image.rect = {rect.min.x, rect.min.y, rect.size.x, rect.size.y};
  image.transform = to_screen;
  image.color = DrawColor(group_alpha);
  image.type = type;
  image.fill_method = fill_method;
  image.fill_origin = fill_origin;
  image.fill_amount = fill_amount;
  image.fill_clockwise = fill_clockwise;
  image.preserve_aspect = preserve_aspect;
  image.cover_aspect = cover_aspect;
  // A sliced picture's border pixel is one interface unit; the transform scales it to the screen.
  image.border_scale = 1.0f;
  // Tested after current_sprite has run, so a fully transparent picture is already loaded when it
  // starts to fade in.
  if (image.color.a <= 0.0f) return;
  renderer.DrawImage(image);
}

void Text::DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                       float group_alpha) {
  if (text.empty()) return;
  ScreenText t;
  t.text = text;
  t.font_size = font_size;
  t.color = DrawColor(group_alpha);
  if (t.color.a <= 0.0f) return;
  // The drawn raster takes the text's alpha as a whole, outline included, so a fading text keeps
  // one raster instead of a new one for each step of its outline's alpha.
  t.outline_color = outline_color;
  t.outline_width = outline_width;
  t.rect = {rect.min.x, rect.min.y, rect.size.x, rect.size.y};
  t.transform = to_screen;
  t.align = align;
  t.vertical_align = vertical_align;
  t.wrap = wrap;
  renderer.DrawText(t);
}

VANTREL_REGISTER_COMPONENT(Canvas, [](auto& t) {
  t.Field("reference_resolution", &Canvas::reference_resolution)
      .Field("match", &Canvas::match)
      .Field("sort_order", &Canvas::sort_order);
});

VANTREL_REGISTER_COMPONENT(CanvasGroup, [](auto& t) {
  t.Field("alpha", &CanvasGroup::alpha)
      .Field("interactable", &CanvasGroup::interactable)
      .Field("blocks_raycasts", &CanvasGroup::blocks_raycasts);
});

VANTREL_REGISTER_COMPONENT(Mask,
                           [](auto& t) { t.Field("show_mask_graphic", &Mask::show_mask_graphic); });

// tint is not a field here: Selectable::LateUpdate writes it from the control's state.
VANTREL_REGISTER_COMPONENT(Graphic, [](auto& t) {
  t.Field("color", &Graphic::color)
      .Field("alpha", &Graphic::alpha)
      .Field("raycast_target", &Graphic::raycast_target);
});

// t has a deduced type in this lambda, so the template keyword is needed for Base<Graphic> to be
// read as a template call.
VANTREL_REGISTER_COMPONENT(UIImage, [](auto& t) {
  t.template Base<Graphic>()
      .Field("sprite", &UIImage::sprite)
      .Field("image_type", &UIImage::type)  // "type" names the component itself
      .Field("fill_method", &UIImage::fill_method)
      .Field("fill_origin", &UIImage::fill_origin)
      .Field("fill_amount", &UIImage::fill_amount)
      .Field("fill_clockwise", &UIImage::fill_clockwise)
      .Field("preserve_aspect", &UIImage::preserve_aspect)
      .Field("cover_aspect", &UIImage::cover_aspect);
});

VANTREL_REGISTER_COMPONENT(Text, [](auto& t) {
  t.template Base<Graphic>()
      .Field("text", &Text::text)
      .Field("font_size", &Text::font_size)
      .Field("align", &Text::align)
      .Field("vertical_align", &Text::vertical_align)
      .Field("wrap", &Text::wrap)
      .Field("outline_width", &Text::outline_width)
      .Field("outline_color", &Text::outline_color);
});

}  // namespace vantrel
