/*
 * Keeps the pressed and hovered state of a control and turns it into a tint on its graphic.
 * Pointer events set the two flags, and LateUpdate picks the colour from them each frame.
 */
#include "platform/ui/selectable.h"

#include "platform/game_object.h"
#include "platform/reflection/color_codec.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace vantrel {

void Selectable::Awake() {
  if (!target_graphic) target_graphic = GetComponent<Graphic>();
}

bool Selectable::IsInteractable() const {
  if (!interactable) return false;
  // The walk starts at the control's own object, so a group beside it counts too. A disabled group
  // is passed over.
  for (const GameObject* o = &game_object(); o; o = o->parent()) {
    auto* group = o->GetComponent<CanvasGroup>();
    if (group && group->IsActiveAndEnabled() && !group->interactable) return false;
  }
  return true;
}

void Selectable::OnPointerDown(PointerEventData&) {
  _pressed = true;
}
void Selectable::OnPointerUp(PointerEventData&) {
  _pressed = false;
}
void Selectable::OnPointerEnter(PointerEventData&) {
  _hovered = true;
}
void Selectable::OnPointerExit(PointerEventData&) {
  _hovered = false;
}

void Selectable::LateUpdate() {
  if (!target_graphic) return;
  if (!IsInteractable()) {
    // Pressed needs both flags, so a finger that slides off a held control shows the normal
    // colour, and sliding back darkens it again.
    target_graphic->tint = disabled_color;
  } else if (_pressed && _hovered) {
    target_graphic->tint = pressed_color;
  } else {
    target_graphic->tint = normal_color;
  }
}

void Selectable::OnDisable() {
  // A disabled component gets no up or exit event, so flags left set would still show a press once
  // it is enabled again.
  _pressed = _hovered = false;
  if (target_graphic) target_graphic->tint = normal_color;
}

VANTREL_REGISTER_COMPONENT(Selectable, [](auto& t) {
  t.Field("interactable", &Selectable::interactable)
      .Field("target_graphic", &Selectable::target_graphic)
      .Field("normal_color", &Selectable::normal_color)
      .Field("pressed_color", &Selectable::pressed_color)
      .Field("disabled_color", &Selectable::disabled_color);
});

}  // namespace vantrel
