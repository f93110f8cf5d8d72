#pragma once

#include "platform/component.h"
#include "platform/reflection/method_call.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class Animator;

// The game's tap button: a tap calls its bound action; while held it plays "Pressed" and on
// release "Normal" (its animator's triggers). It swallows drags, so a drag that starts on it does
// not scroll a list behind it.
class ButtonScript : public Component,
                     public IPointerDownHandler,
                     public IPointerUpHandler,
                     public IPointerEnterHandler,
                     public IPointerExitHandler,
                     public IPointerClickHandler,
                     public IBeginDragHandler,
                     public IDragHandler,
                     public IEndDragHandler {
 public:
  bool _button_down = false;
  bool _interactable = true;
  bool _use_animation = true;
  MethodCallList _function;

  void SetInteractable(bool interactable);

  void OnPointerClick(PointerEventData& e) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData&) override {}
  void OnDrag(PointerEventData&) override {}
  void OnEndDrag(PointerEventData&) override {}

 private:
  void Show(const char* trigger, const char* reset);
};

}  // namespace vantrel
