#pragma once

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

// The root of an interface drawn over the world. Its rectangle is the whole screen, measured in
// units of a reference resolution (see CanvasScaleFactor); canvases draw and take touches in
// order of sort_order, higher on top.
class Canvas : public Component {
 public:
  Vec2 reference_resolution{1920.0f, 1080.0f};
  float match = 0.5f;  // 0 fits the width, 1 the height
  int sort_order = 0;

  // Screen pixels per interface unit at the last layout.
  float scale_factor() const { return _scale_factor; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  friend class UISystem;
  float _scale_factor = 1.0f;
};

// Fades and switches a whole branch of an interface: its alpha multiplies everything below it;
// a group that is not interactable makes its buttons and fields ignore touches; one that does
// not block touches lets them through to what lies behind.
class CanvasGroup : public Component {
 public:
  float alpha = 1.0f;
  bool interactable = true;
  bool blocks_raycasts = true;
};

// Clips what lies below it to its own rectangle (scroll lists).
class Mask : public Component {
 public:
  bool show_mask_graphic = true;
};

}  // namespace vantrel
