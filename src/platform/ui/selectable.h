#pragma once

#include "platform/component.h"
#include "platform/render/color.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class Graphic;

// Base of the controls: whether it reacts, and its look while pressed or switched off (a tint on
// its graphic, the first one on its object unless another is named).
class Selectable : public Component,
                   public IPointerDownHandler,
                   public IPointerUpHandler,
                   public IPointerEnterHandler,
                   public IPointerExitHandler {
 public:
  bool interactable = true;
  Graphic* target_graphic = nullptr;
  Color normal_color = Color::White();
  Color pressed_color{0.78f, 0.78f, 0.78f, 1.0f};
  Color disabled_color{0.6f, 0.6f, 0.6f, 0.5f};

  // Its own switch and that of every canvas group above it.
  bool IsInteractable() const;
  bool is_pressed() const { return _pressed; }
  bool is_hovered() const { return _hovered; }

  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDisable() override;

 private:
  bool _pressed = false;
  bool _hovered = false;
};

}  // namespace vantrel
