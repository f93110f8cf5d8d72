#pragma once

#include "menus/tab_panel.h"
#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

// The celebration after an upgrade (tab "RopeUpgradeButton", panel "UpgradeRopePanel"): the
// spent tokens run out of the token bar, the card's level goes up with the level-up sound, and
// the five stats grow to their new values one after another. A tap finishes the show at once; a
// tap after it returns to the ropes.
class RopeUpgradePanelScript : public Component, public ITabPanel, public IPointerClickHandler {
 public:
  static RopeUpgradePanelScript* _upgrade_rope_panel;
  static constexpr float TOKEN_SECONDS = 1.2f;

  int rope_number = 0;
  int _rope_level = 1;  // the level before the upgrade
  bool _start_animation = false;
  bool _end_animation = false;
  bool _level_up_sound = false;

  // After a successful upgrade: shows this panel for the rope that left `rope_level`.
  static void UpgradeRope(int rope_number, int rope_level);
  void Run() override;
  void StartAnimation();
  void EndAnimation();
  void OnPointerClick(PointerEventData& e) override;

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Draw();
  float EndTime() const;
  float _elapsed = 0.0f;
  float _mask_max_width = 0.0f;
};

}  // namespace vantrel
