/*
 * Builds sprites from a texture and a pixel rectangle, and turns that rectangle into texture
 * coordinates.
 */
#include "platform/render/sprite.h"

namespace vantrel {

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, float pixels_per_unit,
                                       Vec2 pivot) {
  // The size must be read before the texture is moved into the other Create.
  PixelRect rect;
  if (texture)
    rect = {0, 0, static_cast<float>(texture->width()), static_cast<float>(texture->height())};
  return Create(std::move(texture), rect, pivot, pixels_per_unit);
}

std::shared_ptr<Sprite> Sprite::Create(std::shared_ptr<Texture> texture, PixelRect rect, Vec2 pivot,
                                       float pixels_per_unit) {
  auto s = std::make_shared<Sprite>();
  s->texture = std::move(texture);
  s->rect = rect;
  s->pivot = pivot;
  s->pixels_per_unit = pixels_per_unit > 0.0f ? pixels_per_unit : 100.0f;
  return s;
}

void Sprite::UvBounds(float& u0, float& v0, float& u1, float& v1) const {
  // Without a texture, dividing by 1 leaves the rectangle's pixel numbers as they are. With one
  // 256 wide, x 64 and width 32 give 0.25 to 0.375.
  float tw = texture ? static_cast<float>(texture->width()) : 1.0f;
  float th = texture ? static_cast<float>(texture->height()) : 1.0f;
  u0 = rect.x / tw;
  v0 = rect.y / th;
  u1 = (rect.x + rect.w) / tw;
  v1 = (rect.y + rect.h) / th;
}

}  // namespace vantrel
