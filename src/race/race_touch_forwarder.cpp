/*
 * Passes a press on its object to the GameScript method held in call, and ignores it without a
 * race or a method.
 */
#include "race/race_touch_forwarder.h"

#include "platform/reflection/component_registry.h"
#include "race/game_script.h"

namespace vantrel {

void RaceTouchForwarder::OnPointerDown() {
  GameScript* race = GameScript::_game_script;
  if (race && call) (race->*call)();
}

// The cast picks the overload without arguments.
VANTREL_REGISTER_COMPONENT(RaceTouchForwarder, [](auto& t) {
  t.Method("OnPointerDown",
           static_cast<void (RaceTouchForwarder::*)()>(&RaceTouchForwarder::OnPointerDown));
});

}  // namespace vantrel
