/*
 * Fills and drives the dialog for one chest slot. UpdateIndex picks the slot and fills in what
 * depends only on the chest and the league. Update lets a finished timer take effect each frame,
 * then either closes the dialog or has ShowTimeAndCost redraw the buttons, price and time left.
 * The slot's state is not kept here: it is read from the preference store through LootBoxData, and
 * _index is all the dialog remembers. StartUnlockClicked ends with the timer running,
 * OpenNowClicked with OpenChest paying out the chest.
 */
#include "menus/unlock_chest_sub_menu_script.h"

#include <cctype>

#include "menus/loot_menu_script.h"
#include "menus/main_menu_script.h"
#include "menus/play_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

UnlockChestSubMenuScript* UnlockChestSubMenuScript::_unlock_chest = nullptr;

namespace {

constexpr const char* POPUP = "UnlockChest";

// Does nothing when the object or its Text is absent, so a scene may leave a label out. The text
// is assigned only when it differs, because Update comes through here each frame, often with an
// unchanged string.
void SetLabel(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) {
    if (t->text != text) t->text = text;
  }
}

// Compares with the object's own active flag first, so the per-frame calls do not switch an object
// that is already in the wanted state.
void Show(GameObject* o, bool show) {
  if (o && o->active_self() != show) o->SetActive(show);
}

// The unlock time as the start button shows it: "3H", "5SEC".
std::string Upper(std::string s) {
  while (!s.empty() && s.back() == ' ')
    s.pop_back();
  // The cast to unsigned char is needed: toupper is undefined for negative values, which a plain
  // char may hold.
  for (char& c : s)
    c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  return s;
}

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

// Server time, or 0 when there is no GameData; ShowTimeAndCost treats 0 as having no clock.
std::int32_t Now() {
  GameData* g = GameData::game_data;
  return g ? g->ServerTime() : 0;
}

void RefreshSlots() {
  if (PlayMenuScript::_play_panel) PlayMenuScript::_play_panel->UpdateAllLootboxStates();
}

}  // namespace

void UnlockChestSubMenuScript::Awake() {
  _unlock_chest = this;
}

void UnlockChestSubMenuScript::OnDestroy() {
  // A newer instance may already have taken the pointer in its Awake, and then it must stay.
  if (_unlock_chest == this) _unlock_chest = nullptr;
}

void UnlockChestSubMenuScript::UpdateIndex(int i) {
  using State = LootBoxData::LootBoxState;
  PreferenceStore& prefs = app().prefs();
  _index = i;
  State state = LootBoxData::GetLootBoxState(prefs, i);
  if (state == State::Empty) {
    CloseClicked();
    return;
  }
  GameObject& board = game_object();
  LootBoxData::LootBoxType type = LootBoxData::GetLootBoxType(prefs, i);
  std::string asset(LootBoxData::LootBoxAsset(type));
  if (GameObject* image = board.Find("Board/ChestImage")) {
    // The chest's own picture is used only if it loads as a sprite; otherwise the generic one is
    // named.
    if (auto* ui = image->GetComponent<UIImage>())
      ui->sprite = app().resources().LoadSprite(asset) ? asset : std::string("UI/Menu/chest");
  }
  SetLabel(board.Find("Board/ChestType"), std::string(LootBoxData::ChestName(type)));
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  SetLabel(board.Find("Board/ChestLeague"), GameData::LeagueName(league));
  // What a chest of this kind holds in the player's league now (it is built when opened).
  LootBoxData preview;
  preview.SetBoxData(type, league);
  // The range runs from the base amount to 1.1 times it, cut to a whole number: 105 coins give an
  // upper end of 115.
  SetLabel(
      board.Find("Board/Content/Contains/CoinsText"),
      GameData::IntToString(preview.coins, true) + "-" +
          GameData::IntToString(static_cast<int>(static_cast<float>(preview.coins) * 1.1f), true));
  SetLabel(board.Find("Board/Content/Contains/CardsText"),
           "x" + std::to_string(preview.TotalCards()));
  GameObject* special = board.Find("Board/Content/ContainsSpecial");
  Show(special, preview._rare_cards > 0 || preview._legendary_cards > 0);
  if (special) {
    Show(special->FindChild("ContainsRare"), preview._rare_cards > 0);
    SetLabel(special->Find("ContainsRare/Text"), "x" + std::to_string(preview._rare_cards));
    Show(special->FindChild("ContainsLegendary"), preview._legendary_cards > 0);
    SetLabel(special->Find("ContainsLegendary/Text"),
             "x" + std::to_string(preview._legendary_cards));
  }
  SetLabel(board.Find("Board/ActionButtons/StartUnlockButton/UnlockTimeText"),
           Upper(GameData::TimeLeftString(LootBoxData::LootBoxOpenTime(type), true)));
  // The part that depends on time is drawn now rather than left to the next Update, so the buttons
  // and price of the previous slot do not linger.
  ShowTimeAndCost(Now());
}

// Maps the slot's state to the controls: locked offers the timer and the gem price, unlocking
// shows the countdown and the gem price, and other states hide all three.
void UnlockChestSubMenuScript::ShowTimeAndCost(std::int32_t now) {
  using State = LootBoxData::LootBoxState;
  PreferenceStore& prefs = app().prefs();
  State state = LootBoxData::GetLootBoxState(prefs, _index);
  GameObject& board = game_object();
  bool unlocking = state == State::Unlocking;
  Show(board.Find("Board/ActionButtons/UnlockTime"), unlocking);
  Show(board.Find("Board/ActionButtons/StartUnlockButton"), state == State::Locked);
  Show(board.Find("Board/ActionButtons/UnlockNow"),
       state == State::Locked || state == State::Unlocking);
  int left = LootBoxData::TimeLeftToUnlock(prefs, _index, now);
  SetLabel(board.Find("Board/ActionButtons/UnlockNow/CostText"),
           std::to_string(LootBoxData::OpenNowCost(left)));
  // Without the server's clock a running timer cannot be read, only trusted.
  SetLabel(board.Find("Board/ActionButtons/UnlockTime/TimeLeftText"),
           now == 0 ? std::string("Unlocking") : GameData::TimeLeftString(left, true));
}

void UnlockChestSubMenuScript::Update() {
  std::int32_t now = Now();
  PreferenceStore& prefs = app().prefs();
  // The timer ran out while the dialog was open: the chest is ready, the slot opens it.
  if (LootBoxData::UpdateUnlocking(prefs, _index, now)) RefreshSlots();
  // The state is read after UpdateUnlocking, so a timer that ends in this frame also closes the
  // dialog in this frame.
  if (LootBoxData::GetLootBoxState(prefs, _index) == LootBoxData::LootBoxState::Unlocked ||
      LootBoxData::GetLootBoxState(prefs, _index) == LootBoxData::LootBoxState::Empty) {
    CloseClicked();
    return;
  }
  ShowTimeAndCost(now);
}

// Only Started goes on past the switch. The other results leave without saving, and a chest that
// is not locked is ignored without a sound.
void UnlockChestSubMenuScript::StartUnlockClicked() {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  switch (LootBoxData::StartUnlock(prefs, _index, Now())) {
    case LootBoxData::StartUnlockResult::AlreadyUnlocking:
      if (auto* s = Sounds()) s->Error();
      if (g) g->OpenDialogBox("Already unlocking another chest", false);
      return;
    case LootBoxData::StartUnlockResult::NotLocked:
      return;
    case LootBoxData::StartUnlockResult::NoServerTime:
      if (auto* s = Sounds()) s->Error();
      if (g) g->OpenDialogBox("Network connection problem", false);
      return;
    case LootBoxData::StartUnlockResult::Started:
      break;
  }
  prefs.Save();
  // The "chest ready" reminder follows the new timer.
  if (g) g->SendNotifications();
  RefreshSlots();
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup(POPUP, true);
}

void UnlockChestSubMenuScript::OpenNowClicked() {
  PreferenceStore& prefs = app().prefs();
  // Read before OpenNow, since an opened chest leaves its slot and its type could no longer be
  // looked up there.
  LootBoxData::LootBoxType type = LootBoxData::GetLootBoxType(prefs, _index);
  switch (LootBoxData::OpenNow(prefs, _index, Now())) {
    case LootBoxData::OpenResult::NotEnoughGems:
      if (auto* s = Sounds()) s->Error();
      if (MainMenuScript::_main_menu) {
        if (GameObject* gems =
                app().scenes().active_scene().Find("MainMenuButtons/Money/buy_more_image2")) {
          if (auto* a = gems->GetComponent<Animator>()) a->SetTrigger("PopAndBack");
        }
      }
      return;
    case LootBoxData::OpenResult::NotOpenable:
      return;
    case LootBoxData::OpenResult::Opened:
      break;
  }
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup(POPUP, false);
  OpenChest(app(), type);
}

void UnlockChestSubMenuScript::CloseClicked() {
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup(POPUP, true);
}

// Needs no dialog instance. It works from the type alone and does not empty a slot, so the caller
// must have done that first.
void UnlockChestSubMenuScript::OpenChest(App& app, LootBoxData::LootBoxType type) {
  // The slot has changed: the reminders follow it.
  if (GameData* g = GameData::game_data) g->SendNotifications();
  RefreshSlots();
  if (LootMenuScript::_loot_panel) {
    LootMenuScript::_loot_panel->OpenLootBox(type, true);
    return;
  }
  // A menu without the opening screen still pays the chest.
  LootBoxData::OpenLootBox(app.prefs(), type);
  app.prefs().Save();
  if (GameData* g = GameData::game_data; g && g->_update_money) g->_update_money();
}

VANTREL_REGISTER_COMPONENT(UnlockChestSubMenuScript, [](auto& t) {
  t.Method("StartUnlockClicked", &UnlockChestSubMenuScript::StartUnlockClicked)
      .Method("OpenNowClicked", &UnlockChestSubMenuScript::OpenNowClicked)
      .Method("CloseClicked", &UnlockChestSubMenuScript::CloseClicked);
});

}  // namespace vantrel
