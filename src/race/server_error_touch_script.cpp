/*
 * Passes a touch on to the current race's ServerErrorClicked, and does nothing when there is no
 * race.
 */
#include "race/server_error_touch_script.h"

#include "platform/reflection/component_registry.h"
#include "race/game_script.h"

namespace vantrel {

void ServerErrorTouchScript::OnPointerDown() {
  if (GameScript* race = GameScript::_game_script) race->ServerErrorClicked();
}

VANTREL_REGISTER_COMPONENT(ServerErrorTouchScript, [](auto& t) {
  // The cast picks the overload without arguments, since the name alone is ambiguous.
  t.Method("OnPointerDown",
           static_cast<void (ServerErrorTouchScript::*)()>(&ServerErrorTouchScript::OnPointerDown));
});

}  // namespace vantrel
