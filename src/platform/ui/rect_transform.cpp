/*
 * Works out where interface rectangles sit inside their parents and how large a canvas unit is on
 * the screen. UISystem calls both functions during layout and stores the results in each
 * RectTransform, which ScreenSize then reads.
 */
#include "platform/ui/rect_transform.h"

#include <algorithm>
#include <cmath>

#include "platform/reflection/component_registry.h"

namespace vantrel {

// With a parent of 200 x 100 at the origin, both anchors and the pivot at 0.5, position (10, 0)
// and size_delta (100, 40), the span is 0, the pivot lands at (110, 50) and the rectangle starts
// at (60, 30).
UIRect LayoutRect(const UIRect& parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
                  Vec2 anchored_position, Vec2 size_delta, Vec2* pivot_point) {
  Vec2 a0{parent.min.x + parent.size.x * anchor_min.x, parent.min.y + parent.size.y * anchor_min.y};
  Vec2 a1{parent.min.x + parent.size.x * anchor_max.x, parent.min.y + parent.size.y * anchor_max.y};
  Vec2 span = a1 - a0;
  Vec2 size = span + size_delta;
  Vec2 at{a0.x + span.x * pivot.x + anchored_position.x,
          a0.y + span.y * pivot.y + anchored_position.y};
  if (pivot_point) *pivot_point = at;
  return {{at.x - size.x * pivot.x, at.y - size.y * pivot.y}, size};
}

// A screen twice the reference width and half its height gives logs 1 and -1; match 0.5 blends
// them to 0, a factor of 1. Sizes of zero or less return 1, so the caller can divide by the
// result.
float CanvasScaleFactor(Vec2 screen, Vec2 reference, float match) {
  if (reference.x <= 0 || reference.y <= 0 || screen.x <= 0 || screen.y <= 0) return 1.0f;
  float wide = std::log2(screen.x / reference.x);
  float tall = std::log2(screen.y / reference.y);
  float m = std::clamp(match, 0.0f, 1.0f);
  return std::exp2(wide + (tall - wide) * m);
}

void RectTransform::Stretch() {
  anchor_min = {0, 0};
  anchor_max = {1, 1};
  anchored_position = {0, 0};
  size_delta = {0, 0};
}

Vec2 RectTransform::ScreenSize() const {
  Vec2 x = _to_screen.ApplyVector({_rect.size.x, 0});
  Vec2 y = _to_screen.ApplyVector({0, _rect.size.y});
  return {x.Length(), y.Length()};
}

VANTREL_REGISTER_COMPONENT(RectTransform, [](auto& t) {
  t.Field("anchor_min", &RectTransform::anchor_min)
      .Field("anchor_max", &RectTransform::anchor_max)
      .Field("pivot", &RectTransform::pivot)
      .Field("anchored_position", &RectTransform::anchored_position)
      .Field("size_delta", &RectTransform::size_delta)
      .Method("Stretch", &RectTransform::Stretch);
});

}  // namespace vantrel
