/*
 * Steps the player through pages that explain the prestige level. StartExplanation writes the
 * player's own figures into the pages, returns to the first one and opens the popup. NextClicked
 * moves _page forward and closes the popup after the last page, with ShowPage making the board
 * match _page.
 */
#include "menus/explanation_script.h"

#include <string>

#include "menus/main_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

void ExplanationScript::StartExplanation() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  // Without a menu there is nothing to open the popup, so the pages stay as they were.
  if (!menu) return;
  PreferenceStore& prefs = app().prefs();
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  // Each page names the player's own part of the level.
  auto figure = [this](const char* page, const std::string& value) {
    if (GameObject* o = game_object().Find(std::string("Board/") + page + "/Figure")) {
      if (auto* t = o->GetComponent<Text>()) t->text = value;
    }
  };
  // The stored level starts at zero, so a total of 0 is shown as coin level 1.
  figure("PrestigeTotal",
         "Your coin level: " + std::to_string(GameData::TotalPrestigeLevel(prefs) + 1));
  figure("PrestigeBase", "Bought: " + std::to_string(prefs.GetInt(PrefKeys::PRESTIGE, 0)));
  figure("PrestigeLeague", GameData::LeagueName(league) + ": +" +
                               std::to_string(GameData::LeaguePrestigeLevelBonus(league)));
  figure("PrestigeBoost",
         GameData::PrestigeBoost(prefs) == 1 ? "Boost running: +1" : "No boost now");
  // Reset on each start, since a closed explanation leaves _page where the player stopped.
  _page = 0;
  ShowPage();
  menu->OpenPopup(game_object().name(), "Pop", true);
  if (GameObject* fade = game_object().FindChild("UIFade")) {
    if (auto* a = fade->GetComponent<Animator>()) a->SetTrigger("UIFadeIn");
  }
}

void ExplanationScript::ShowPage() {
  for (int i = 0; i < static_cast<int>(std::size(PAGES)); ++i) {
    if (GameObject* page = game_object().Find(std::string("Board/") + PAGES[i])) {
      // Sets every page, not just the new one, so the previous page is switched off in the same
      // pass.
      page->SetActive(i == _page);
    }
  }
}

void ExplanationScript::NextClicked() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  // A tap that arrives when the dialog is inactive must not advance the page or close it again.
  if (!game_object().active_self()) return;
  // With four pages, a tap at _page 3 closes the popup and leaves _page in range.
  if (_page + 1 >= static_cast<int>(std::size(PAGES))) {
    if (menu) menu->ClosePopup(game_object().name(), true);
    return;
  }
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Popup();
  ++_page;
  ShowPage();
}

VANTREL_REGISTER_COMPONENT(ExplanationScript, [](auto& t) {
  t.Method("StartExplanation", &ExplanationScript::StartExplanation)
      .Method("NextClicked", &ExplanationScript::NextClicked);
});

}  // namespace vantrel
