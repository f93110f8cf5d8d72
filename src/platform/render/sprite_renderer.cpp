/*
 * Turns a sprite into one textured quad. Draw takes the corners from WorldCorners, which also
 * rejects a missing sprite, pairs them with the sprite's texture region and submits them tinted.
 */
#include "platform/render/sprite_renderer.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/render/draw_context.h"

namespace vantrel {

bool SpriteRenderer::WorldCorners(Vec2 out[4]) const {
  if (!sprite) return false;
  Vec2 size = sprite->world_size();
  float x0 = -sprite->pivot.x * size.x, y0 = -sprite->pivot.y * size.y;
  float x1 = x0 + size.x, y1 = y0 + size.y;
  Vec2 local[4] = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
  Affine2 m = transform().LocalToWorld();
  for (int i = 0; i < 4; ++i) {
    // Flips happen before the transform, so the mirror axis passes through the pivot: width 4 with
    // pivot x 0.25 spans -1 to 3, flipped 1 to -3.
    Vec2 p = local[i];
    if (flip_x) p.x = -p.x;
    if (flip_y) p.y = -p.y;
    out[i] = m.Apply(p);
  }
  return true;
}

void SpriteRenderer::Draw(DrawContext& context) {
  Vec2 corners[4];
  if (!WorldCorners(corners) || !sprite->texture) return;
  float u0, v0, u1, v1;
  sprite->UvBounds(u0, v0, u1, v1);
  Texture& texture = *sprite->texture;
  if (texture.is_svg()) {
    Vec2 scale = transform().lossy_scale();
    // The larger axis decides the raster: 50 pixels per unit at scale 2, with 100 sprite pixels
    // per unit, asks for 1.
    float s = std::max(std::fabs(scale.x), std::fabs(scale.y));
    texture.EnsureRasterScale(context.pixels_per_unit() * s / sprite->pixels_per_unit,
                              app().time().frame_count);
  }
  Color c = TintedColor();
  WorldVertex v[4] = {{corners[0], {u0, v1}, c},
                      {corners[1], {u1, v1}, c},
                      {corners[2], {u1, v0}, c},
                      {corners[3], {u0, v0}, c}};
  context.DrawQuad(&texture, Additive(), v);
}

}  // namespace vantrel
