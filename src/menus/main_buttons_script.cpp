#include "menus/main_buttons_script.h"

#include "menus/endless_script.h"
#include "menus/friends_panel_script.h"
#include "menus/loot_menu_script.h"
#include "menus/main_menu_script.h"
#include "menus/play_menu_script.h"
#include "menus/tab_panel.h"
#include "menus/team_panel_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/canvas.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

void MainButtonsScript::Start() {
  // Tab icons grow on screens wider than 4:3.
  if (GameObject* scale = game_object().FindChild("Scale")) {
    float s = MainMenuScript::TabIconScale(static_cast<float>(app().renderer().screen_width()),
                                           static_cast<float>(app().renderer().screen_height()));
    scale->transform().local_scale = {s, s};
  }
  ShowPressed();
}

void MainButtonsScript::OnPointerClick(PointerEventData&) {
  Pressed(false);
}

void MainButtonsScript::Release() {
  _pressed = false;
  ShowPressed();
}

void MainButtonsScript::ShowPressed() {
  if (GameObject* selected = game_object().FindChild("Selected")) selected->SetActive(_pressed);
}

void MainButtonsScript::Pressed(bool first_press) {
  if (_pressed) return;
  if (GameObject* bar = game_object().parent()) {
    for (std::size_t i = 0; i < bar->child_count(); ++i) {
      auto* other = bar->child(i).GetComponent<MainButtonsScript>();
      if (other && other != this && other->_pressed) other->Release();
    }
  }
  _pressed = true;
  ShowPressed();
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (menu) menu->_current_panel = _panel;
  if (_panel) {
    _panel->SetActive(true);
    auto* animator = _panel->GetComponent<Animator>();
    auto* group = _panel->GetComponent<CanvasGroup>();
    if (first_press) {
      if (animator) animator->set_enabled(false);
      if (group) group->alpha = 1.0f;
      _panel->transform().local_scale = {1, 1};
    } else {
      if (group) group->alpha = 0.0f;
      if (animator) {
        animator->set_enabled(true);
        animator->SetTrigger("In");
      }
      if (GameData::game_data && GameData::game_data->_audio_script) {
        GameData::game_data->_audio_script->Popup();
      }
    }
  }
  const std::string& name = game_object().name();
  // Written only when it changes, so a fresh install stores nothing for the default tab.
  PreferenceStore& prefs = app().prefs();
  // The rope screens are never the tab to come back to: their Back returns to that tab.
  if (name != "RopesButtonO" && name != "RopesButton" && name != "LootButton" &&
      name != "RopeUpgradeButton" &&
      prefs.GetString(PrefKeys::LAST_PANEL_BUTTON, std::string(PrefDefaults::LAST_PANEL_BUTTON)) !=
          name) {
    prefs.SetString(PrefKeys::LAST_PANEL_BUTTON, name);
  }
  if (auto* play = _panel ? _panel->GetComponent<PlayMenuScript>() : nullptr) play->Run();
  if (_panel) {
    for (const auto& component : _panel->components()) {
      if (auto* tab = dynamic_cast<ITabPanel*>(component.get())) tab->Run();
    }
  }
  if (auto* loot = _panel ? _panel->GetComponent<LootMenuScript>() : nullptr) loot->Run();
  // The friends and teams tabs carry their scripts on the panel's board.
  GameObject* board = _panel ? _panel->FindChild("Board") : nullptr;
  if (board && board->GetComponent<FriendsPanelScript>()) FriendsPanelScript::Run();
  if (board && board->GetComponent<TeamPanelScript>()) TeamPanelScript::Run();
  // The endless maps are one board of the trials tab.
  if (auto* endless = _panel ? _panel->GetComponentInChildren<EndlessScript>() : nullptr) {
    endless->Run();
  }
}

// "Pressed" lets another button open this tab, as a tap on it does.
VANTREL_REGISTER_COMPONENT(MainButtonsScript, [](auto& t) {
  t.Field("_panel", &MainButtonsScript::_panel).Method("Pressed", &MainButtonsScript::Pressed);
});

}  // namespace vantrel
