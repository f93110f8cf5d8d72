#include "race/joy_button_script.h"

#include "platform/reflection/component_registry.h"
#include "race/game_script.h"
#include "race/race_keys.h"

namespace vantrel {

bool JoyButtonScript::Pressed() const {
  return _pressed || (_keys && _keys->space);
}

void JoyButtonScript::OnPointerDown() {
  _tint_color = 0.5f;
  if (_game_script && _game_script->_race_started) _pressed = true;
  if (_game_script) _game_script->TutorialEvent(false);
}

void JoyButtonScript::OnPointerUp() {
  _tint_color = 1.0f;
  _pressed = false;
  if (_game_script) _game_script->TutorialEvent(false);
}

void JoyButtonScript::SetRopeButton() {
  _state_rope = true;
}

void JoyButtonScript::SetFlyButton() {
  _state_rope = false;
}

VANTREL_REGISTER_COMPONENT(JoyButtonScript, [](auto& t) {
  t.Method("OnPointerDown", &JoyButtonScript::OnPointerDown)
      .Method("OnPointerUp", &JoyButtonScript::OnPointerUp);
});

}  // namespace vantrel
