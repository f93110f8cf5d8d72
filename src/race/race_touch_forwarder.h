#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameScript;

// Hands a touch on its object to one method of the running race: "Ready" to ReadyClicked (the
// countdown starts), "ServerError" to ServerErrorClicked (back to the menu).
class RaceTouchForwarder : public Component, public IPointerDownHandler {
 public:
  using Call = void (GameScript::*)();
  Call call = nullptr;

  void OnPointerDown();
  void OnPointerDown(PointerEventData&) override { OnPointerDown(); }
};

}  // namespace vantrel
