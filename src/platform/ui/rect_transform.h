#pragma once

#include "platform/component.h"
#include "platform/transform.h"
#include "platform/vec2.h"

namespace vantrel {

// An axis-aligned rectangle in interface units, y up.
struct UIRect {
  Vec2 min;
  Vec2 size;

  Vec2 max() const { return min + size; }
  Vec2 center() const { return min + size * 0.5f; }
  bool Contains(Vec2 p) const {
    return p.x >= min.x && p.y >= min.y && p.x <= min.x + size.x && p.y <= min.y + size.y;
  }
};

// Where a rectangle sits inside its parent's: its anchors are fractions of the parent's
// rectangle; equal anchors pin a point, different ones stretch. The pivot (a fraction of the
// rectangle itself) lands at the anchors' point + anchored_position, and the size is the anchors'
// span + size_delta. `pivot_point` receives where the pivot is.
UIRect LayoutRect(const UIRect& parent, Vec2 anchor_min, Vec2 anchor_max, Vec2 pivot,
                  Vec2 anchored_position, Vec2 size_delta, Vec2* pivot_point = nullptr);

// How many screen pixels one interface unit takes, so a canvas designed at `reference` fits any
// screen: a blend (in log space) of the width ratio (match 0) and the height ratio (match 1).
float CanvasScaleFactor(Vec2 screen, Vec2 reference, float match);

// An interface element's rectangle. The object's Transform still gives it a rotation and a scale
// (about the pivot), which animations use; its position comes from here.
class RectTransform : public Component {
 public:
  Vec2 anchor_min{0.5f, 0.5f};
  Vec2 anchor_max{0.5f, 0.5f};
  Vec2 pivot{0.5f, 0.5f};
  Vec2 anchored_position;
  Vec2 size_delta{100.0f, 100.0f};

  // Fills the parent: anchors at its corners, no margins.
  void Stretch();

  // From the last layout of its canvas: the rectangle in its own space, and the map from that
  // space to screen pixels (y up). Zero before the first layout.
  const UIRect& rect() const { return _rect; }
  const Affine2& to_screen() const { return _to_screen; }
  Vec2 ScreenToLocal(Vec2 screen) const { return _to_screen.Inverse().Apply(screen); }
  // Screen pixels of the rectangle's centre.
  Vec2 ScreenCenter() const { return _to_screen.Apply(_rect.center()); }
  // The whole size in screen pixels (width, height), ignoring any turn.
  Vec2 ScreenSize() const;

 private:
  friend class UISystem;
  UIRect _rect;
  Affine2 _to_screen;
};

}  // namespace vantrel
