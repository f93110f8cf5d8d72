/*
 * Plays the celebration after a rope upgrade: the token bar drains, the level steps up by one, and
 * the stat rows fade in one after another with growing bars. UpgradeRope stores the rope and the
 * level it is leaving, then selects the tab; Run fills in the fixed parts and starts the clock.
 * Update only advances _elapsed, and Draw works out the moving parts from that time, so jumping to
 * the end is a matter of setting the clock and drawing once.
 */
#include "menus/rope_upgrade_panel_script.h"

#include <algorithm>
#include <string>

#include "economy/ropes_data.h"
#include "menus/main_menu_script.h"
#include "menus/rope_stat_rows.h"
#include "menus/ropes_display_script.h"
#include "menus/ui_helpers.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

RopeUpgradePanelScript* RopeUpgradePanelScript::_upgrade_rope_panel = nullptr;

namespace {

using ui::Lerp;
using ui::SetText;
using ui::SetWidth;
using ui::Width;

// Each stat row appears this long after the one before, then waits before its bars grow.
constexpr float ROW_STEP = 0.25f;
// With ROW_STEP this starts the five rows at 0.2, 0.45, 0.7, 0.95 and 1.2 seconds.
constexpr float FIRST_ROW = 0.2f;
constexpr float BAR_DELAY = 0.5f;
constexpr float BAR_SECONDS = 0.3f;  // a bar grows its full width in this time

}  // namespace

void RopeUpgradePanelScript::Awake() {
  _upgrade_rope_panel = this;
  // Draw shrinks this mask, so its full width has to be measured before the first animation.
  _mask_max_width = Width(game_object().Find("Canvas/TokenBar/TokenRegularButton/Mask"));
}

void RopeUpgradePanelScript::OnDestroy() {
  // Clears the pointer only if it still names this panel, so a newer instance that has taken over
  // stays registered.
  if (_upgrade_rope_panel == this) _upgrade_rope_panel = nullptr;
}

// `rope_level` is the level before the upgrade; the panel shows one more as the new level. Both
// values are stored before the tab is selected so that Run finds them. Without the panel or the
// menu nothing happens, not even the sound.
void RopeUpgradePanelScript::UpgradeRope(int rope, int rope_level) {
  auto* panel = MainMenuScript::MenuComponent<RopeUpgradePanelScript>("Panels/UpgradeRopePanel");
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!panel || !menu) return;
  panel->rope_number = rope;
  panel->_rope_level = rope_level;
  menu->SelectTab("RopeUpgradeButton", false);
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Purchase();
}

void RopeUpgradePanelScript::Run() {
  int rope = rope_number;
  int spent = RopesData::RopeTokensNextLevel(rope, _rope_level);
  SetText(game_object().Find("Canvas/TokenBar/TokensText"),
          std::to_string(spent) + "/" + std::to_string(spent));
  SetText(game_object().Find("Canvas/RopeName"), RopesData::RopeName(rope));
  SetText(game_object().Find("TokenCard/LevelCanvas/Text"), "Level " + std::to_string(_rope_level));
  if (GameObject* card = game_object().FindChild("TokenCard")) {
    static constexpr const char* FRAMES[] = {"UI/Menu/card_common", "UI/Menu/card_rare",
                                             "UI/Menu/card_legendary"};
    if (auto* image = card->GetComponent<UIImage>()) {
      // The class's numeric value picks the frame, so the table needs an entry for each class, in
      // the order of the enum.
      image->sprite = FRAMES[static_cast<int>(RopesData::GetRopeClass(rope))];
    }
  }
  if (GameObject* picture = game_object().Find("TokenCard/Rope")) {
    if (auto* image = picture->GetComponent<UIImage>()) {
      image->sprite = RopesData::RopeDisplayAsset(rope);
    }
  }
  StartAnimation();
}

// Resets the clock and flags so that the panel can be shown again for another upgrade. The stat
// numbers don't move and are written once here: a stat going from 30 to 34 reads "34" and "+4".
// The closing Draw puts the first frame in place at once.
void RopeUpgradePanelScript::StartAnimation() {
  _start_animation = true;
  _end_animation = false;
  _level_up_sound = false;
  _elapsed = 0.0f;
  int level = _rope_level + 1;
  for (const RopeStatRow& row : ROPE_STAT_ROWS) {
    GameObject* o = game_object().Find(std::string("Stats/") + row.name);
    if (!o) continue;
    int now = RopesData::MenuValue(rope_number, level, row.stat);
    int before = RopesData::MenuValue(rope_number, _rope_level, row.stat);
    SetText(o->FindChild("Value"), std::to_string(now));
    SetText(o->FindChild("ValuePlus"), "+" + std::to_string(now - before));
  }
  Draw();
}

// The last row is done at 0.2 + 4 * 0.25 + 0.5 + 2 * 0.3 = 2.3 seconds; the bar time counts twice
// because its two bars grow one after the other. A longer token drain extends the end.
float RopeUpgradePanelScript::EndTime() const {
  float last_row =
      FIRST_ROW + ROW_STEP * (std::size(ROPE_STAT_ROWS) - 1) + BAR_DELAY + 2 * BAR_SECONDS;
  return std::max(TOKEN_SECONDS, last_row);
}

// Serves both the natural end and a skip. Drawing at the end time sets the final widths and texts,
// and plays the level-up sound if the skip came before it.
void RopeUpgradePanelScript::EndAnimation() {
  _elapsed = EndTime();
  Draw();
  _start_animation = false;
  _end_animation = true;
}

void RopeUpgradePanelScript::Draw() {
  int spent = RopesData::RopeTokensNextLevel(rope_number, _rope_level);
  float share = std::clamp(1.0f - _elapsed / TOKEN_SECONDS, 0.0f, 1.0f);
  SetWidth(game_object().Find("Canvas/TokenBar/TokenRegularButton/Mask"), share * _mask_max_width);
  GameObject* tokens = game_object().Find("Canvas/TokenBar/TokensText");
  GameObject* level_text = game_object().Find("TokenCard/LevelCanvas/Text");
  if (_elapsed >= TOKEN_SECONDS) {
    int next = RopesData::RopeTokensNextLevel(rope_number, _rope_level + 1);
    SetText(tokens, "0/" + std::to_string(next));
    SetText(level_text, "Level " + std::to_string(_rope_level + 1));
    // Draw keeps passing this point on each later frame, so the flag limits the sound to once per
    // animation.
    if (!_level_up_sound) {
      _level_up_sound = true;
      GameData* g = GameData::game_data;
      if (g && g->_audio_script) g->_audio_script->LevelUp();
    }
  } else {
    // The cast drops the fraction: with 50 tokens spent and a share of 0.55, the text reads
    // "27/50".
    SetText(tokens, std::to_string(static_cast<int>(share * static_cast<float>(spent))) + "/" +
                        std::to_string(spent));
  }
  int level = _rope_level + 1;
  for (std::size_t i = 0; i < std::size(ROPE_STAT_ROWS); ++i) {
    GameObject* o = game_object().Find(std::string("Stats/") + ROPE_STAT_ROWS[i].name);
    if (!o) continue;
    float start = FIRST_ROW + ROW_STEP * static_cast<float>(i);
    if (auto* group = o->GetComponent<CanvasGroup>()) {
      group->alpha = std::clamp((_elapsed - start) / 0.2f, 0.0f, 1.0f);
    }
    float w = Width(o->FindChild("ValuePanelTotal"));
    // The bar's goal lies between 10% and the full width of the total panel, so even the lowest
    // ratio stays visible: a width of 200 and a ratio of 0.5 give 110.
    float target =
        Lerp(0.1f * w, w, RopesData::MenuRatio(rope_number, level, ROPE_STAT_ROWS[i].stat));
    // Growth has a fixed speed of one full width per BAR_SECONDS, so shorter bars finish sooner;
    // 110 of 200 takes 0.165 seconds.
    float grow = std::max(0.0f, _elapsed - start - BAR_DELAY) / BAR_SECONDS * w;
    SetWidth(o->FindChild("ValuePanelPlus"), std::min(target, grow));
    // The second bar sets off when the first reaches the goal, and stops at the same width. The
    // lower limit of 1 avoids dividing by zero when the panel has no width.
    float current_start = target / std::max(w, 1.0f) * BAR_SECONDS;
    float grow_current =
        std::max(0.0f, _elapsed - start - BAR_DELAY - current_start) / BAR_SECONDS * w;
    SetWidth(o->FindChild("ValuePanelCurrent"), std::min(target, grow_current));
  }
}

void RopeUpgradePanelScript::Update() {
  if (!_start_animation) return;
  // Unscaled time keeps the animation at its normal pace whatever the game's time scale is.
  _elapsed += static_cast<float>(app().time().unscaled_delta_time);
  if (_elapsed >= EndTime()) {
    EndAnimation();
    return;
  }
  Draw();
}

// The first click during the animation only completes it, so the result can be read; a click after
// that returns to the ropes tab.
void RopeUpgradePanelScript::OnPointerClick(PointerEventData&) {
  if (_start_animation) {
    EndAnimation();
    return;
  }
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (menu) menu->SelectTab(RopesMenuScript::_ropes_tab, false);
}

VANTREL_REGISTER_COMPONENT(RopeUpgradePanelScript, [](auto&) {});

}  // namespace vantrel
