/*
 * Shows each endless map as open, locked or for sale, and sells the ones for sale. Run reads
 * ownership, prestige, prices and best scores from the preferences and rebuilds every entry from
 * them, keeping no list state of its own. BuyMapClicked acts on _level, which must be set before
 * the dialog is used, and tests ownership and lock again before taking coins. After a purchase it
 * calls Run, so the entry changes from a price to an open map.
 */
#include "menus/endless_script.h"

#include <string>

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

EndlessScript* EndlessScript::_endless_script = nullptr;

namespace {

// The size of the name table, not the highest map: valid maps run from 1 to MAPS - 1, and slot 0
// is not accepted as a map.
constexpr int MAPS = static_cast<int>(GameplayData::EndlessLevelName.size());

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

void SetText(GameObject* parent, const char* path, const std::string& text) {
  GameObject* o = parent ? parent->Find(path) : nullptr;
  if (auto* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

void Show(GameObject* parent, const char* path, bool shown) {
  if (GameObject* o = parent ? parent->Find(path) : nullptr) o->SetActive(shown);
}

// The map number a list entry carries: "EndlessLevel" + map.
int EntryLevel(const GameObject& entry) {
  const std::string& name = entry.name();
  std::size_t at = name.find("EndlessLevel");
  if (at == std::string::npos) return -1;
  // "EndlessLevel" has 12 letters, so "EndlessLevel3" leaves "3" and gives map 3.
  std::string digits = name.substr(at + 12);
  // Allowing only one or two digits keeps std::stoi from throwing on an empty, non-numeric or
  // oversized suffix.
  if (digits.empty() || digits.size() > 2 ||
      digits.find_first_not_of("0123456789") != std::string::npos) {
    return -1;
  }
  int level = std::stoi(digits);
  // The range check lets Run index the tables with the result without testing it again.
  return level >= 1 && level < MAPS ? level : -1;
}

}  // namespace

void EndlessScript::Awake() {
  _endless_script = this;
}

void EndlessScript::OnDestroy() {
  if (_endless_script == this) _endless_script = nullptr;
}

GameObject* EndlessScript::SceneFind(const char* path) const {
  return app().scenes().active_scene().Find(path);
}

bool EndlessScript::Owned(const PreferenceStore& prefs, int level) {
  // Map 1 needs no stored purchase, so a new player has a map to race.
  return level == 1 || prefs.GetInt(PrefKeys::HasEndlessLevel(level), 0) == 1;
}

bool EndlessScript::Locked(const PreferenceStore& prefs, int level) {
  // A number outside the tables counts as locked, which also guards the index below.
  if (level < 1 || level >= MAPS) return true;
  return GameData::TotalPrestigeLevel(prefs) <
         GameplayData::EndlessLevelPrestigeRequired[static_cast<std::size_t>(level)];
}

// *Endless map list.*
void EndlessScript::Run() {
  GameObject* content = game_object().Find("ScrollView/Content");
  if (!content) return;
  const PreferenceStore& prefs = app().prefs();
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  for (std::size_t i = 0; i < content->child_count(); ++i) {
    GameObject& entry = content->child(i);
    int level = EntryLevel(entry);
    // Children that are not map entries are left untouched.
    if (level < 0) continue;
    auto k = static_cast<std::size_t>(level);
    GameObject* image = entry.Find("Image");
    auto* picture = image ? image->GetComponent<UIImage>() : nullptr;
    if (picture) {
      picture->sprite = MainMenuScript::EndlessLevelPreviewAssetString(level);
    }
    bool owned = Owned(prefs, level);
    // Ownership wins over the lock, so a bought map stays open even if the prestige level later
    // drops below its requirement.
    bool locked = !owned && Locked(prefs, level);
    if (picture) {
      picture->color =
          locked ? Color{LOCKED_TINT[0], LOCKED_TINT[1], LOCKED_TINT[2], 1.0f} : Color::White();
    }
    Show(&entry, "Lock", locked);
    Show(&entry, "LockText", locked);
    if (locked) {
      // Prestige counts from zero but is shown from one: a requirement of 4 reads "Reach Prestige
      // Level 5" and is met when TotalPrestigeLevel returns 4.
      SetText(&entry, "LockText",
              "Reach Prestige Level " +
                  std::to_string(GameplayData::EndlessLevelPrestigeRequired[k] + 1) + " to unlock");
    }
    Show(&entry, "LevelName", !locked);
    // A map for sale shows its price where the others say how they pull.
    Show(&entry, "Info", owned);
    SetText(&entry, "LevelName", std::string(GameplayData::EndlessLevelName[k]));
    bool for_sale = !owned && !locked;
    Show(&entry, "BuyLevel", for_sale);
    if (for_sale) {
      SetText(&entry, "BuyLevel/MoneyText",
              GameData::IntToString(GameplayData::EndlessLevelPrice[k], true));
    }
    // The best run with the rope the player holds now: best scores are kept per rope.
    int best = prefs.GetInt(PrefKeys::Endless(rope, level), 0);
    // A stored 0 means no result yet, so the line is hidden rather than showing "0 rooms".
    Show(&entry, "Best", owned && best > 0);
    SetText(&entry, "Best", "Best: " + std::to_string(best) + " rooms");
  }
}

// *Buying a map.*
void EndlessScript::BuyMapClicked() {
  // Map 1 is never sold, and the upper bound protects the price lookup that follows.
  if (_level < 2 || _level >= MAPS) return;
  PreferenceStore& prefs = app().prefs();
  int price = GameplayData::EndlessLevelPrice[static_cast<std::size_t>(_level)];
  // The dialog stays open over a map that has since become locked again (a boost ran out).
  if (Owned(prefs, _level) || Locked(prefs, _level)) {
    BuyMapBackClicked();
    return;
  }
  // BuyWithCoins is reached only when the money covers the price, and if it still returns false
  // the purchase ends the same way, with the map not granted.
  if (prefs.GetInt(PrefKeys::MONEY, 0) < price || !GameData::BuyWithCoins(prefs, price)) {
    if (GameAudioScript* s = Sounds()) s->Error();
    if (GameObject* hint = SceneFind("MainMenuButtons/Money/buy_more_image1")) {
      if (GameObject* wallet = hint->parent()) {
        // Moves the wallet to the last place among its siblings; with 5 children that is index 4.
        wallet->SetSiblingIndex(wallet->parent() ? wallet->parent()->child_count() - 1 : 0);
      }
      if (auto* a = hint->GetComponent<Animator>()) a->SetTrigger("PopAndBack");
    }
    return;
  }
  // Written only after the coins were taken, then saved at once, so the bought map does not wait
  // for a later save.
  prefs.SetInt(PrefKeys::HasEndlessLevel(_level), 1);
  prefs.Save();
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("BuyEndlessMap", false);
  if (GameAudioScript* s = Sounds()) s->Purchase();
  GameData* g = GameData::game_data;
  if (g && g->_update_money) g->_update_money();
  if (g) {
    g->AnalyticsEvent(GameData::AnalyticsType::Complete, "BuyEndlessMap", std::to_string(_level),
                      "");
  }
  Run();
}

void EndlessScript::BuyMapBackClicked() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("BuyEndlessMap", true);
}

VANTREL_REGISTER_COMPONENT(EndlessScript, [](auto& t) {
  t.Method("Run", &EndlessScript::Run)
      .Method("BuyMapClicked", &EndlessScript::BuyMapClicked)
      .Method("BuyMapBackClicked", &EndlessScript::BuyMapBackClicked);
});

}  // namespace vantrel
