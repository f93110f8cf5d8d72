/*
 * Passes a touch on its object to ReadyClicked of the race controller present at that moment, or
 * drops it without one.
 */
#include "race/ready_touch_script.h"

#include "platform/reflection/component_registry.h"
#include "race/game_script.h"

namespace vantrel {

void ReadyTouchScript::OnPointerDown() {
  if (GameScript* race = GameScript::_game_script) race->ReadyClicked();
}

VANTREL_REGISTER_COMPONENT(ReadyTouchScript, [](auto& t) {
  t.Method("OnPointerDown",
           static_cast<void (ReadyTouchScript::*)()>(&ReadyTouchScript::OnPointerDown));
});

}  // namespace vantrel
