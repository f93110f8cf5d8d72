#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

// "Ready": a touch starts the countdown.
class ReadyTouchScript : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown();
  void OnPointerDown(PointerEventData&) override { OnPointerDown(); }
};

}  // namespace vantrel
