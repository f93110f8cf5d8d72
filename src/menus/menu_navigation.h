#pragma once

#include "platform/component.h"
#include "platform/game_object.h"

namespace vantrel {

// Keyboard and gamepad play of the menus: the arrows (the stick, the d-pad) move a highlight to
// the nearest interactable object in that direction, Return or Space (the pad's A) presses it.
// Only what a tap could reach takes part, so the dialog in front holds the selection while it
// is open. The highlight (`_frame`, an image drawn over the menus) appears with the first
// arrow and hides again when the pointer is used.
class MenuNavigation : public Component {
 public:
  GameObject* _frame = nullptr;

  GameObject* selected() const { return _selected.get(); }
  // A button is picked and shown: Return and Space press it.
  bool highlighting() const { return _shown && _selected.get(); }

 protected:
  void Update() override;
  void LateUpdate() override;

 private:
  void Move(int dx, int dy);
  void Press();
  ObjectRef _selected;
  bool _shown = false;
};

}  // namespace vantrel
