#pragma once

#include <string>

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameObject;

// A tab button of the main menu (under "Panels/MainButtons/"): a tap selects its panel, releases
// the other tabs, fades the panel in and runs the panel's refresh. The name of the last tab is
// kept under "LastPanelButton" so the menu opens on it again (the rope screens excepted).
class MainButtonsScript : public Component, public IPointerClickHandler {
 public:
  GameObject* _panel = nullptr;  // the tab's panel under "Panels/"
  bool _pressed = false;

  // Selects the tab; with first_press at once, without the entry animation and its sound.
  void Pressed(bool first_press);
  void Release();
  void OnPointerClick(PointerEventData& e) override;

 protected:
  void Start() override;

 private:
  void ShowPressed();
};

}  // namespace vantrel
