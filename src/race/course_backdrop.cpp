#include "race/course_backdrop.h"

#include <algorithm>
#include <cmath>

#include "platform/reflection/component_registry.h"
#include "platform/render/draw_context.h"
#include "platform/render/texture.h"
#include "race/camera_math.h"

namespace vantrel {

BackdropWindow CourseBackdropWindow(Vec2 camera, float half_height, Vec2 start, float dis,
                                    float tile) {
  // The widest part of the picture's height a view may take; the rest is room to move.
  constexpr float MOST_OF_HEIGHT = 0.98f;
  float zoom = std::max(half_height, 1e-3f);
  BackdropWindow w;
  w.scale = camera_math::BackgroundReach(zoom, zoom, dis) / zoom;
  float reach = zoom * w.scale;
  float most = tile * 0.5f * MOST_OF_HEIGHT;
  if (reach > most) {
    w.scale *= most / reach;
    reach = most;
  }
  w.centre.x = camera_math::BackgroundSpot(camera.x, start.x, dis) - start.x;
  // Free to move this far from the middle before the view's edge meets the picture's; tanh
  // keeps the parallax near the start and eases it to nothing far away.
  float room = tile * 0.5f - reach;
  float spot = camera_math::BackgroundSpot(camera.y, start.y, dis) - start.y;
  w.centre.y = room * std::tanh(spot / room);
  return w;
}

void CourseBackdrop::Draw(DrawContext& context) {
  if (!texture || _tile <= 0.0f) return;
  // The target's corners in the world, and its middle and half height.
  Affine2 to_world = context.to_pixels().Inverse();
  const Vec2 pixels[4] = {{-1.0f, -1.0f},
                          {context.width() + 1.0f, -1.0f},
                          {context.width() + 1.0f, context.height() + 1.0f},
                          {-1.0f, context.height() + 1.0f}};
  Vec2 middle = to_world.Apply({context.width() * 0.5f, context.height() * 0.5f});
  float half_height =
      Vec2::Distance(to_world.Apply({0.0f, 0.0f}), to_world.Apply({0.0f, context.height()})) * 0.5f;
  BackdropWindow w = CourseBackdropWindow(middle, half_height, _start, _DIS, _tile);
  // Texture u from a whole number of repeats near the view, so it stays small however far the
  // course has gone; v from 0 at the picture's top.
  float u_middle = w.centre.x / _tile + 0.5f;
  u_middle -= std::floor(u_middle);
  float v_middle = 0.5f - w.centre.y / _tile;
  Color tint = TintedColor();
  _corners.resize(4);
  for (int i = 0; i < 4; ++i) {
    Vec2 p = to_world.Apply(pixels[i]);
    Vec2 d = (p - middle) * (w.scale / _tile);
    _corners[static_cast<std::size_t>(i)] = {p, {u_middle + d.x, v_middle - d.y}, tint};
  }
  static const int QUAD[] = {0, 1, 2, 0, 2, 3};
  context.DrawTriangles(texture.get(), false, _corners, QUAD, true);
}

VANTREL_REGISTER_COMPONENT(CourseBackdrop, [](auto& t) {
  t.Field("_tile", &CourseBackdrop::_tile)
      .Field("_DIS", &CourseBackdrop::_DIS)
      .Field("_start", &CourseBackdrop::_start);
});

}  // namespace vantrel
