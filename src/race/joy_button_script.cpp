/*
 * Turns touches and the space key into one held-or-not answer for the rope button, and draws its
 * look. Picture and tint are separate state, both applied by ApplyLook, so a change of one keeps
 * the other.
 */
#include "race/joy_button_script.h"

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/graphic.h"
#include "race/game_script.h"
#include "race/race_keys.h"

namespace vantrel {

void JoyButtonScript::Awake() {
  // It starts with the let-go picture.
  _state_rope = false;
  ApplyLook();
}

bool JoyButtonScript::Pressed() const {
  return _pressed || _pressed_for_step || (_keys && _keys->space);
}

void JoyButtonScript::OnPointerDown() {
  _tint_color = 0.5f;
  ApplyLook();
  // The button darkens before the start too, but a press counts only once the race has started.
  if (_game_script && _game_script->_race_started) _pressed = _pressed_for_step = true;
  if (_game_script) _game_script->TutorialEvent(false);
}

void JoyButtonScript::OnPointerUp() {
  _tint_color = 1.0f;
  ApplyLook();
  // _pressed_for_step stays set, so a tap that begins and ends between two fixed steps is still
  // seen; StepSeen clears it.
  _pressed = false;
  if (_game_script) _game_script->TutorialEvent(false);
}

void JoyButtonScript::SetRopeButton() {
  _state_rope = true;
  ApplyLook();
}

void JoyButtonScript::SetFlyButton() {
  _state_rope = false;
  ApplyLook();
}

void JoyButtonScript::ApplyLook() {
  auto* image = GetComponent<UIImage>();
  if (!image) return;
  image->sprite = _state_rope ? _rope_button : _fly_button;
  image->color = Color{_tint_color, _tint_color, _tint_color, image->color.a};
}

// The casts pick the overloads without an argument.
VANTREL_REGISTER_COMPONENT(JoyButtonScript, [](auto& t) {
  t.Method("OnPointerDown",
           static_cast<void (JoyButtonScript::*)()>(&JoyButtonScript::OnPointerDown))
      .Method("OnPointerUp",
              static_cast<void (JoyButtonScript::*)()>(&JoyButtonScript::OnPointerUp));
});

}  // namespace vantrel
