/*
 * Redraws the free chest button every frame from the preferences and the server time, and opens a
 * chest when it is pressed. Update only asks FreeChests how many are ready; OpenFreeChests lets
 * FreeChests decide whether one may be taken, then has the wooden chest paid through the loot
 * panel, or directly when there is no panel. Both take the time from Now, which gives 0 without
 * game data.
 */
#include "menus/free_chests_script.h"

#include <string>

#include "economy/free_chests.h"
#include "economy/loot_box_data.h"
#include "menus/loot_menu_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

std::int32_t Now() {
  GameData* g = GameData::game_data;
  return g ? g->ServerTime() : 0;
}

void Show(GameObject* o, bool show) {
  // Comparing first means the calls made every frame touch the object only when its state really
  // changes.
  if (o && o->active_self() != show) o->SetActive(show);
}

}  // namespace

void FreeChestsScript::SetAlpha(const char* child, float alpha) {
  GameObject* o = game_object().FindChild(child);
  if (auto* image = o ? o->GetComponent<UIImage>() : nullptr) image->alpha = alpha;
}

void FreeChestsScript::Update() {
  PreferenceStore& prefs = app().prefs();
  std::int32_t now = Now();
  int available = FreeChests::Available(prefs, now);
  GameObject* next_in = game_object().FindChild("NextInText");
  Show(game_object().FindChild("OpenNowText"), available > 0);
  Show(next_in, available == 0);
  SetAlpha("Panel", available > 0 ? 1.0f : DIMMED);
  // With one chest ready Chest1 is at full alpha and Chest2 at 0.5; with two both are full; with
  // none both are dimmed along with the panel.
  SetAlpha("Chest1", available > 0 ? 1.0f : DIMMED);
  SetAlpha("Chest2", available > 1 ? 1.0f : DIMMED);
  if (available > 0 || !next_in) return;
  // At time 0 there is nothing to count down from, so the label is left blank.
  std::string text =
      now == 0 ? std::string()
               : "Next In:\n" + GameData::TimeLeftString(FreeChests::TimeToNext(prefs, now), false);
  if (auto* label = next_in->GetComponent<Text>(); label && label->text != text) label->text = text;
}

void FreeChestsScript::OpenFreeChests() {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Popup();
  PreferenceStore& prefs = app().prefs();
  // Only Opened goes on to the payout; the other two results return before any loot is drawn.
  switch (FreeChests::OpenFreeChests(prefs, Now())) {
    case FreeChests::OpenResult::NoServerTime:
      if (g) g->OpenDialogBox("Network connection error", false);
      return;
    case FreeChests::OpenResult::TooEarly:
      if (g) g->OpenDialogBox("Free chests can be collected every 4 hours", false);
      return;
    case FreeChests::OpenResult::Opened:
      break;
  }
  // The clock moved on and the chest is paid in the same save.
  if (LootMenuScript::_loot_panel) {
    LootMenuScript::_loot_panel->OpenLootBox(LootBoxData::LootBoxType::Wood, true);
    return;
  }
  // With no panel this path saves and refreshes the notifications itself, as
  // LootMenuScript::OpenLootBox does on the other path.
  LootBoxData::OpenLootBox(prefs, LootBoxData::LootBoxType::Wood);
  prefs.Save();
  if (g) g->SendNotifications();
}

VANTREL_REGISTER_COMPONENT(FreeChestsScript, [](auto& t) {
  t.Method("OpenFreeChests", &FreeChestsScript::OpenFreeChests);
});

}  // namespace vantrel
