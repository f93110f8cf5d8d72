#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

// The rope upgrade dialog ("SubMenus/RopeUpgrade"): the rope's name, picture, description, level
// and tokens, its five stats now and (with enough tokens) after the next level, and the Upgrade
// button with its coin price, which spends the tokens and coins of the next level.
class UpgradeRopeSubmenuScript : public Component {
 public:
  static UpgradeRopeSubmenuScript* _upgrade_rope_submenu;

  int rope_number = 0;

  void Open(int rope);
  void UpdateMenu(int rope, bool show_at_max_level);
  void UpgradeCurrentRope();
  void CloseClicked();

 protected:
  void Awake() override;
  void OnDestroy() override;
};

// Held on a control of the dialog, shows the rope's stats at its max level.
class SeeStatsAtMaxLevelScript : public Component,
                                 public IPointerDownHandler,
                                 public IPointerUpHandler,
                                 public IPointerEnterHandler,
                                 public IPointerExitHandler {
 public:
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;
  void OnPointerEnter(PointerEventData& e) override;
  void OnPointerExit(PointerEventData& e) override;

 private:
  void Show(bool at_max_level);
};

}  // namespace vantrel
