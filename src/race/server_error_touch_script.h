#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

// "ServerError": the field could not be fetched; a touch goes back to the menu.
class ServerErrorTouchScript : public Component, public IPointerDownHandler {
 public:
  void OnPointerDown();
  void OnPointerDown(PointerEventData&) override { OnPointerDown(); }
};

}  // namespace vantrel
