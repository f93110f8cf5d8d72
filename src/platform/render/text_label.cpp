#include "platform/render/text_label.h"

#include <SDL_ttf.h>

#include <cmath>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/draw_context.h"
#include "platform/render/font_library.h"
#include "platform/render/renderer.h"

namespace vantrel {

void TextLabel::Draw(DrawContext& context) {
  if (text.empty() || !(size > 0.0f)) return;
  Renderer& renderer = app().renderer();
  Affine2 m = transform().LocalToWorld();
  Vec2 right = m.ApplyVector({1, 0}), up = m.ApplyVector({0, 1});
  float scale = up.Length();
  if (!(scale > 0.0f)) return;
  // One line of the font at this pixel size is `size` world units on screen.
  float pixels_per_unit = scale * context.pixels_per_unit();
  FontLibrary::Style style;
  style.pixel_size = static_cast<int>(std::lround(size * pixels_per_unit));
  style.align = align;
  Color tint = TintedColor();
  style.color = FontLibrary::Pack(tint.WithAlpha(1.0f));
  style.outline_color = FontLibrary::Pack(outline_color);
  style.outline = static_cast<int>(std::lround(outline_width * pixels_per_unit));
  FontLibrary::TextRaster raster = renderer.fonts().Raster(renderer.device(), text, style);
  if (!raster.texture) return;
  TTF_Font* font = renderer.fonts().Font(raster.pixel_size);
  if (!font) return;
  // One line of the raster is `size` world units (before the object's scale).
  float k = size / static_cast<float>(std::max(1, TTF_FontLineSkip(font)));
  Vec2 box{raster.texture->width() * k, raster.texture->height() * k};
  Vec2 origin = m.Apply({-anchor.x * box.x, -anchor.y * box.y});
  DrawTextQuad(context, *raster.texture, origin, right, up, box, tint.a);
}

}  // namespace vantrel
