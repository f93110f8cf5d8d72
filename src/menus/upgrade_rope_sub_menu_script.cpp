/*
 * Shows one rope's level, tokens and stats, and carries out its upgrade. Open fills the dialog
 * through UpdateMenu and then raises the popup; UpdateMenu also records rope_number, which the
 * later upgrade and the held max-level view both work on. UpgradeCurrentRope leaves the spending
 * to RopesData, saves, closes the popup and hands the old level to the upgrade panel.
 * SeeStatsAtMaxLevelScript finds the dialog through the static pointer and redraws it with the
 * flag on or off, so it changes only what is shown.
 */
#include "menus/upgrade_rope_sub_menu_script.h"

#include <algorithm>
#include <string>

#include "economy/ropes_data.h"
#include "menus/button_script.h"
#include "menus/main_menu_script.h"
#include "menus/rope_stat_rows.h"
#include "menus/rope_upgrade_panel_script.h"
#include "menus/token_bar_script.h"
#include "menus/ui_helpers.h"
#include "menus/wallet_feedback.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

UpgradeRopeSubmenuScript* UpgradeRopeSubmenuScript::_upgrade_rope_submenu = nullptr;

namespace {

using ui::Lerp;
using ui::SetColor;
using ui::SetText;
using ui::SetWidth;

constexpr Color GREY{0.2f, 0.2f, 0.2f, 1.0f};
constexpr Color YELLOW{1.0f, 1.0f, 0.0f, 1.0f};

}  // namespace

void UpgradeRopeSubmenuScript::Awake() {
  _upgrade_rope_submenu = this;
}

void UpgradeRopeSubmenuScript::OnDestroy() {
  if (_upgrade_rope_submenu == this) _upgrade_rope_submenu = nullptr;
}

void UpgradeRopeSubmenuScript::Open(int rope) {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!menu) return;
  UpdateMenu(rope, false);
  menu->OpenPopup("RopeUpgrade", "PopupDrop", true);
}

void UpgradeRopeSubmenuScript::CloseClicked() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("RopeUpgrade", true);
}

void UpgradeRopeSubmenuScript::UpdateMenu(int rope, bool show_at_max_level) {
  rope_number = rope;
  PreferenceStore& prefs = app().prefs();
  GameObject& board = *game_object().FindChild("Board");
  int tokens = RopesData::RopeTokens(prefs, rope);
  int level = RopesData::RopeLevel(prefs, rope);
  // Taken from the real level, before the max-level view replaces it, so the token bar and the
  // test for enough tokens stay on the next real upgrade.
  int need = RopesData::RopeTokensNextLevel(rope, level);
  int max_level = RopesData::RopeMaxLevel(rope);
  if (show_at_max_level) level = max_level;
  level = std::min(level, max_level);
  bool enough = tokens >= need;
  // No gain is shown in the max-level view, at the top level, or while tokens are short.
  bool preview = show_at_max_level || !enough || level >= max_level;
  if (GameObject* hint = board.FindChild("HandClick")) {
    // Shown for the first upgrade of rope 0 alone, and only when both coins and tokens cover it,
    // so the hand does not point at an upgrade that would be refused.
    hint->SetActive(rope == 0 && level == 1 &&
                    prefs.GetInt(PrefKeys::MONEY, 0) >= RopesData::UpgradeLevelCost(0, 1) &&
                    tokens >= RopesData::RopeTokensNextLevel(0, 1));
  }
  SetText(board.FindChild("RopeDescriptionText"), RopesData::RopeDescription(rope));
  SetText(board.FindChild("RopeNameText"), RopesData::RopeName(rope));
  if (GameObject* picture = board.FindChild("RopeDisplay")) {
    if (auto* image = picture->GetComponent<UIImage>()) {
      image->sprite = RopesData::RopeDisplayAsset(rope);
    }
  }
  SetText(board.Find("BuyToken/LevelText"), "Level " + std::to_string(level));
  if (GameObject* bar = board.Find("BuyToken/TokenBar")) {
    if (auto* t = bar->GetComponent<TokenBarScript>()) t->UpdateTokenBar(tokens, need);
  }
  GameObject* total = board.Find("SwingStat/ValuePanelTotal");
  auto* total_rect = total ? total->GetComponent<RectTransform>() : nullptr;
  float w = total_rect ? total_rect->size_delta.x : 0.0f;
  // Bars run from a tenth of the total panel's width up to all of it, so a low stat still leaves a
  // visible stub: a panel 200 wide gives a minimum of 20. Without that panel both limits are 0.
  float min = 0.1f * w;
  for (const RopeStatRow& row : ROPE_STAT_ROWS) {
    GameObject* o = board.FindChild(row.name);
    if (!o) continue;
    int now = RopesData::MenuValue(rope, level, row.stat);
    int next = RopesData::MenuValue(rope, level + 1, row.stat);
    SetText(o->FindChild("Value"), std::to_string(now));
    // A value of 12 now and 15 at the next level reads as 12 with +3 beside it.
    SetText(o->FindChild("ValuePlus"), preview ? "" : "+" + std::to_string(next - now));
    SetWidth(o->FindChild("ValuePanelCurrent"),
             Lerp(min, w, RopesData::MenuRatio(rope, level, row.stat)));
    SetWidth(o->FindChild("ValuePanelPlus"),
             preview ? min : Lerp(min, w, RopesData::MenuRatio(rope, level + 1, row.stat)));
  }
  GameObject* button = board.FindChild("UpgradeButton");
  if (!button) return;
  // Hidden at the top level, which also hides it while the max-level view is held.
  button->SetActive(level < max_level);
  SetText(button->FindChild("CostText"),
          GameData::IntToString(RopesData::UpgradeLevelCost(rope, level), true));
  // Tokens alone decide this. Too few coins leave the button live, so the press reaches
  // UpgradeCurrentRope and the get-more dialog.
  if (auto* b = button->GetComponent<ButtonScript>()) b->SetInteractable(enough);
  Color look = enough ? Color::White() : GREY;
  SetColor(button, look);
  SetColor(button->FindChild("Button"), look);
  SetColor(button->FindChild("CoinImage"), look);
  SetColor(button->FindChild("UpgradeText"), look);
  SetColor(button->FindChild("CostText"), enough ? YELLOW : GREY);
}

void UpgradeRopeSubmenuScript::UpgradeCurrentRope() {
  // Only from the open dialog: a tap that arrives after it closed upgrades nothing.
  if (!game_object().active_self()) return;
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  // Must be read before the upgrade raises it; the upgrade panel and the analytics event need the
  // old value.
  int level_before = RopesData::RopeLevel(prefs, rope_number);
  switch (RopesData::UpgradeCurrentRope(prefs, rope_number)) {
    case RopesData::UpgradeResult::Upgraded:
      break;
    case RopesData::UpgradeResult::NotEnoughCoins:
      NotEnoughFunds(app(), Currency::Coins);
      return;
    case RopesData::UpgradeResult::NotEnoughTokens:
    case RopesData::UpgradeResult::MaxLevel:
    case RopesData::UpgradeResult::NotOwned:
      if (g && g->_audio_script) g->_audio_script->Error();
      return;
  }
  // Coins, tokens and level on disk together, at once.
  prefs.Save();
  if (g) {
    if (g->_update_money) g->_update_money();
    // With level 3 before the upgrade, rope 2 is reported as Rope2_4, the level reached.
    g->AnalyticsEvent(GameData::AnalyticsType::Complete, "UpgradeRope",
                      "Rope" + std::to_string(rope_number) + "_" + std::to_string(level_before + 1),
                      prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0));
  }
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("RopeUpgrade", true);
  RopeUpgradePanelScript::UpgradeRope(rope_number, level_before);
}

// Does nothing unless the dialog is active, so a late pointer event does not redraw a closed one.
void SeeStatsAtMaxLevelScript::Show(bool at_max_level) {
  UpgradeRopeSubmenuScript* dialog = UpgradeRopeSubmenuScript::_upgrade_rope_submenu;
  if (dialog && dialog->game_object().active_self()) {
    dialog->UpdateMenu(dialog->rope_number, at_max_level);
  }
}

void SeeStatsAtMaxLevelScript::OnPointerDown(PointerEventData&) {
  Show(true);
}

void SeeStatsAtMaxLevelScript::OnPointerUp(PointerEventData&) {
  Show(false);
}

// Entering counts like pressing, and either a release or an exit goes back to the real level.
void SeeStatsAtMaxLevelScript::OnPointerEnter(PointerEventData&) {
  Show(true);
}

void SeeStatsAtMaxLevelScript::OnPointerExit(PointerEventData&) {
  Show(false);
}

VANTREL_REGISTER_COMPONENT(UpgradeRopeSubmenuScript, [](auto& t) {
  t.Method("UpgradeCurrentRope", &UpgradeRopeSubmenuScript::UpgradeCurrentRope)
      .Method("CloseClicked", &UpgradeRopeSubmenuScript::CloseClicked);
});

VANTREL_REGISTER_COMPONENT(SeeStatsAtMaxLevelScript, [](auto&) {});

}  // namespace vantrel
