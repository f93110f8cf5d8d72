/*
 * Turns pointer events into animator triggers and a call of the bound list. _button_down remembers
 * a press while the pointer leaves and returns, so sliding back on shows the pressed look again.
 * The click, down and enter handlers check _interactable, while exit and release go back to
 * "Normal" regardless.
 */
#include "menus/button_script.h"

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"

namespace vantrel {

// Clears the opposite trigger first, so one left over from a quick press and release cannot play
// after this one.
void ButtonScript::Show(const char* trigger, const char* reset) {
  auto* animator = GetComponent<Animator>();
  if (!_use_animation || !animator) return;
  animator->ResetTrigger(reset);
  animator->SetTrigger(trigger);
}

void ButtonScript::OnPointerClick(PointerEventData&) {
  if (_interactable) InvokeAll(_function);
}

void ButtonScript::OnPointerDown(PointerEventData&) {
  _button_down = true;
  if (_interactable) Show("Pressed", "Normal");
}

void ButtonScript::OnPointerEnter(PointerEventData&) {
  if (_button_down && _interactable) Show("Pressed", "Normal");
}

void ButtonScript::OnPointerExit(PointerEventData&) {
  Show("Normal", "Pressed");
}

void ButtonScript::OnPointerUp(PointerEventData&) {
  _button_down = false;
  Show("Normal", "Pressed");
}

void ButtonScript::SetInteractable(bool interactable) {
  _interactable = interactable;
  if (!interactable) Show("Normal", "Pressed");
}

VANTREL_REGISTER_COMPONENT(ButtonScript, [](auto& t) {
  t.Field("_interactable", &ButtonScript::_interactable)
      .Field("_use_animation", &ButtonScript::_use_animation)
      .Field("_function", &ButtonScript::_function)
      .Method("SetInteractable", &ButtonScript::SetInteractable);
});

}  // namespace vantrel
