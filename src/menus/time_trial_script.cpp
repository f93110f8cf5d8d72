/*
 * Fills the cards of the time-trial list according to the player's league. Start runs UpdateLevels
 * once, which reads the league from the preferences and passes each level card to UpdateLevel.
 * That decides between the locked and the open look and sets every part of the card for either
 * case, so UpdateLevels can be run again after the league or a best time has changed.
 */
#include "menus/time_trial_script.h"

#include <algorithm>
#include <string>

#include "menus/main_menu_script.h"
#include "menus/play_menu_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "replays/replay_data.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

TimeTrialScript* TimeTrialScript::_time_trial_script = nullptr;

namespace {

void SetText(GameObject& card, const char* child, const std::string& value) {
  GameObject* o = card.FindChild(child);
  // A card without this child, or a child without a Text, is skipped.
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
}

void Show(GameObject& card, const char* child, bool shown) {
  if (GameObject* o = card.FindChild(child)) o->SetActive(shown);
}

}  // namespace

void TimeTrialScript::Awake() {
  _time_trial_script = this;
}

void TimeTrialScript::OnDestroy() {
  // Clears the pointer only if it is still this object's, so a newer instance that has already run
  // Awake stays registered.
  if (_time_trial_script == this) _time_trial_script = nullptr;
}

void TimeTrialScript::Start() {
  UpdateLevels();
}

std::string TimeTrialScript::LockText(int league) {
  std::string name = GameData::LeagueName(league);
  std::replace(name.begin(), name.end(), ' ', '-');
  return "Reach league " + name + " to unlock";
}

void TimeTrialScript::UpdateLevels() {
  GameObject* content = game_object().Find("ScrollView/Content");
  if (!content) return;
  int league = app().prefs().GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  for (std::size_t i = 0; i < content->child_count(); ++i) {
    GameObject& card = content->child(i);
    const std::string& name = card.name();
    // The match is on "Level" anywhere in the name, so a renamed card would no longer be filled.
    // "LevelInfinity" matches too and has to be left out by name.
    if (name.find("Level") == std::string::npos || name == "LevelInfinity") continue;
    if (auto* button = card.GetComponent<PlayGameButtonScript>()) {
      UpdateLevel(card, button->_level, league);
    }
  }
}

void TimeTrialScript::UpdateLevel(GameObject& card, int level, int league) {
  int required = GameData::LevelLeagueRequired(level);
  // The required league itself is enough: with 3 required, league 2 is locked and league 3 is
  // open.
  bool locked = league < required;
  if (GameObject* image = card.FindChild("Image")) {
    if (auto* picture = image->GetComponent<UIImage>()) {
      picture->sprite = MainMenuScript::LevelPreviewAssetString(level);
      picture->color = locked ? LOCKED_TINT : Color::White();
    }
  }
  Show(card, "Lock", locked);
  Show(card, "LockText", locked);
  // Both texts are written in either state, the unused one as empty, so no old text remains when a
  // card changes state.
  SetText(card, "LockText", locked ? LockText(required) : std::string());
  SetText(card, "LevelName", locked ? std::string() : PlayMenuScript::LevelCardName(level, false));
  // The time to beat: the best of the player's runs on this level, whatever the rope.
  float best = locked ? 0.0f : ReplayData::GetTotalBestTime(level);
  // A best of 0 hides the time. Locked levels get 0 without a look-up, so a stored run on a locked
  // level is not shown.
  Show(card, "BestTime", best > 0.0f);
  SetText(card, "BestTime", best > 0.0f ? "Best " + GameData::TimeToText(best) : std::string());
}

VANTREL_REGISTER_COMPONENT(TimeTrialScript, [](auto& t) {
  t.Method("Run", &TimeTrialScript::Run).Method("UpdateLevels", &TimeTrialScript::UpdateLevels);
});

}  // namespace vantrel
