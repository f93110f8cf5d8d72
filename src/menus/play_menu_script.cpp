/*
 * Runs the menu panel from which races are started, together with the cards that pick a level. Run
 * redraws the panel from GameData and the saved preferences; Update follows what changes while it
 * is open, such as the chest countdowns, the racer's look, the tutorial hands and the offline
 * note. Taps on chests either open them or lead to a popup of the main menu. The ways into a race
 * store its settings in GameData first and then open the ropes panel. A level card also tells a
 * tap from a drag and hands drags on to the list around it.
 */
#include "menus/play_menu_script.h"

#include <algorithm>
#include <cmath>

#include "character/dynamic_hand.h"
#include "economy/gameplay_data.h"
#include "economy/loot_box_data.h"
#include "economy/ropes_data.h"
#include "economy/skin_data.h"
#include "maps/level_map.h"
#include "menus/endless_script.h"
#include "menus/main_menu_script.h"
#include "menus/menu_stage_script.h"
#include "menus/token_bar_script.h"
#include "menus/unlock_chest_sub_menu_script.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/preference_keys.h"

namespace vantrel {

// Set in Awake and cleared in OnDestroy, so it is null while no panel is alive and callers have to
// check it.
PlayMenuScript* PlayMenuScript::_play_panel = nullptr;

namespace {

constexpr const char* LEVEL_CARD_PLACEHOLDER = "UI/Menu/level_card";
constexpr const char* CHEST_PLACEHOLDER = "UI/Menu/chest";

void SetSprite(GameObject* o, const std::string& sprite) {
  if (UIImage* image = o ? o->GetComponent<UIImage>() : nullptr) image->sprite = sprite;
}

void SetLabel(GameObject* o, const std::string& text) {
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

void Sound(void (GameAudioScript::*play)()) {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) (g->_audio_script->*play)();
}

}  // namespace

void PlayMenuScript::Awake() {
  _play_panel = this;
}

void PlayMenuScript::OnDestroy() {
  // Another panel may have woken before this one is destroyed; its entry must not be wiped.
  if (_play_panel == this) _play_panel = nullptr;
}

std::string PlayMenuScript::PreviewSprite(int level) const {
  std::string name = MainMenuScript::LevelPreviewAssetString(level);
  // The name is tested by loading it, so a level without a preview gets the placeholder card
  // instead of an empty image.
  return app().resources().LoadSprite(name) ? name : LEVEL_CARD_PLACEHOLDER;
}

std::string PlayMenuScript::LevelCardName(int level, bool boss_level) {
  if (boss_level) return "Boss Level";
  return std::string(GameplayData::At(GameplayData::LevelName, level, std::string_view("Level")));
}

void PlayMenuScript::Run() {
  GameData* g = GameData::game_data;
  if (!g) return;
  PreferenceStore& prefs = app().prefs();
  // The catalogue's choice, on a level there is a file for.
  g->ChooseNextLevel();
  // The level is settled before anything is drawn, because the choice of card, the preview and the
  // name below depend on it. The boss flag belonged to the level being replaced, so it is dropped
  // too.
  if (!FindLevelFile(app().asset_roots(), g->_level)) {
    g->_level = FIRST_SHIPPED_LEVEL;
    g->_boss_level = false;
  }
  // The first time after the scene loads: the last race's card, the league animation and
  // the opponent search.
  if (_first_run) {
    int previous = g->_previous_multiplayer_level;
    GameObject* next = game_object().Find("NextLevel");
    GameObject* previous_card = game_object().Find("PreviousLevel");
    // Zero means there is no earlier race to show. If the last race and the next one are both on
    // level 7, a change of cards would show the same level twice, so the next card is put up
    // directly.
    if (previous != 0 && previous != g->_level) {
      if (next) next->SetActive(false);
      UpdatePreviousLevel(previous);
    } else {
      if (next) {
        next->SetActive(true);
        // With no previous card to take over from, the card stands still instead of playing its
        // animation.
        if (auto* a = next->GetComponent<Animator>()) a->set_enabled(false);
      }
      if (previous_card) previous_card->SetActive(false);
    }
    if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->LeagueAnimation(false);
    // The opponents of the next rated race are looked for while the player is still here.
    if (g->_get_replays) g->_get_replays->StartGetReplays(GameData::GameMode::Multiplayer);
  } else {
    UpdateAllLootboxStates();
  }
  _first_run = false;
  // The level card.
  SetSprite(game_object().Find("NextLevel/PlayLevel/LevelPreview"), PreviewSprite(g->_level));
  SetLabel(game_object().Find("NextLevel/PlayLevel/LevelName"),
           LevelCardName(g->_level, g->_boss_level));
  // The player's look and rope.
  UpdateRacer();
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  // The rope's card picture; the rope's own texture is a thin strip made for tiling.
  std::string n = std::to_string(rope);
  // Rope 3 looks for "Rope3/rope3display"; a rope without such a picture shows rope 0's.
  std::string rope_sprite = "Rope" + n + "/rope" + n + "display";
  if (!app().resources().LoadSprite(rope_sprite)) rope_sprite = "Rope0/rope0display";
  SetSprite(game_object().Find("Modes/Rope/RopeContainer/RopeDisplay"), rope_sprite);
  // Its tokens towards the next upgrade.
  if (GameObject* bar = game_object().Find("Modes/Rope/TokenBar")) {
    if (auto* tokens = bar->GetComponent<TokenBarScript>()) {
      tokens->UpdateTokenBar(
          RopesData::RopeTokens(prefs, rope),
          RopesData::RopeTokensNextLevel(rope, RopesData::RopeLevel(prefs, rope)));
    }
  }
}

// Only the level's number is passed in, so the card carries the level's ordinary name even when
// the last race there was a boss race.
void PlayMenuScript::UpdatePreviousLevel(int previous_level) {
  GameObject* card = game_object().Find("PreviousLevel");
  if (!card) return;
  card->SetActive(true);
  SetSprite(card->Find("Image"), PreviewSprite(previous_level));
  SetLabel(card->Find("LevelName"), LevelCardName(previous_level, false));
}

// The slot given as `except` is drawn empty whatever is stored in it, which lets a new chest be
// shown arriving there.
void PlayMenuScript::UpdateAllLootboxStates(int except) {
  for (int i = 0; i < LootBoxData::SLOTS_COUNT; ++i) {
    if (i == except) {
      ShowEmptySlot(i);
    } else {
      UpdateLootboxView(i);
    }
  }
}

// Changes the drawing alone; the slot's saved state is not touched.
void PlayMenuScript::ShowEmptySlot(int slot) {
  GameObject* view = game_object().Find("LootBoxes/MenuLootBox" + std::to_string(slot));
  if (!view) return;
  if (GameObject* empty = view->FindChild("Empty")) empty->SetActive(true);
  if (GameObject* locked = view->FindChild("Locked")) locked->SetActive(false);
}

// The "Locked" child stands for a filled slot in general: chests that are locked, unlocking or
// ready all use it and differ in the State label. Objects that are not found are skipped, so a
// slot lacking some part still draws the rest.
void PlayMenuScript::UpdateLootboxView(int slot) {
  using State = LootBoxData::LootBoxState;
  PreferenceStore& prefs = app().prefs();
  State state = LootBoxData::GetLootBoxState(prefs, slot);
  GameObject* view = game_object().Find("LootBoxes/MenuLootBox" + std::to_string(slot));
  if (!view) return;
  if (state == State::Empty) {
    ShowEmptySlot(slot);
    return;
  }
  if (GameObject* empty = view->FindChild("Empty")) empty->SetActive(false);
  GameObject* locked = view->FindChild("Locked");
  if (!locked) return;
  locked->SetActive(true);
  std::string asset(LootBoxData::LootBoxAsset(LootBoxData::GetLootBoxType(prefs, slot)));
  SetSprite(locked->FindChild("Box"),
            app().resources().LoadSprite(asset) ? asset : std::string(CHEST_PLACEHOLDER));
  SetLabel(locked->FindChild("Name"),
           std::string(LootBoxData::ChestName(LootBoxData::GetLootBoxType(prefs, slot))));
  std::string state_text;
  GameData* g = GameData::game_data;
  // Zero stands for a server time that is not known, here because there is no GameData.
  std::int32_t now = g ? g->ServerTime() : 0;
  switch (state) {
    case State::Locked:
      state_text = GameData::TimeLeftString(LootBoxData::TimeLeftToUnlock(prefs, slot, now), true);
      break;
    case State::Unlocking:
      // Without the current time no remaining time can be worked out, so a plain word takes the
      // countdown's place.
      state_text = now == 0 ? "Unlocking"
                            : GameData::TimeLeftString(
                                  LootBoxData::TimeLeftToUnlock(prefs, slot, now), true);
      break;
    // Empty slots returned earlier and both waiting states are handled above, so this chest is
    // ready.
    default:
      state_text = "Open!";
      break;
  }
  SetLabel(locked->FindChild("State"), state_text);
}

// An empty slot ignores the tap and an unlocked chest opens directly. Locked and unlocking chests
// share one dialog, which is told the slot after it opens because it serves all of them.
void PlayMenuScript::ChestClicked(int slot) {
  using State = LootBoxData::LootBoxState;
  State state = LootBoxData::GetLootBoxState(app().prefs(), slot);
  if (state == State::Empty) return;
  if (state == State::Unlocked) {
    UnlockedButtonClicked(slot);
    return;
  }
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!menu) return;
  if (GameObject* popup = menu->OpenPopup("UnlockChest", "Pop", true)) {
    if (auto* dialog = popup->GetComponent<UnlockChestSubMenuScript>()) dialog->UpdateIndex(slot);
  }
}

// Registered as a method of its own, so it does not rely on ChestClicked having looked at the
// state: a result other than Opened ends in the error sound and a message.
void PlayMenuScript::UnlockedButtonClicked(int slot) {
  PreferenceStore& prefs = app().prefs();
  // Read before the chest is opened, since the slot may no longer hold the type afterwards.
  LootBoxData::LootBoxType type = LootBoxData::GetLootBoxType(prefs, slot);
  if (LootBoxData::OpenUnlocked(prefs, slot) != LootBoxData::OpenResult::Opened) {
    Sound(&GameAudioScript::Error);
    if (GameData::game_data) GameData::game_data->OpenDialogBox("Chest not unlocked", false);
    return;
  }
  UnlockChestSubMenuScript::OpenChest(app(), type);
}

// Called every frame, but slots that are not unlocking are passed over, so the usual cost is one
// state lookup for each slot.
void PlayMenuScript::UpdateUnlockingSlots() {
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  std::int32_t now = g ? g->ServerTime() : 0;
  for (int i = 0; i < LootBoxData::SLOTS_COUNT; ++i) {
    if (LootBoxData::GetLootBoxState(prefs, i) != LootBoxData::LootBoxState::Unlocking) continue;
    // A chest still flying into its slot is drawn when it lands.
    if (g && g->_new_lootbox_index == i) continue;
    if (LootBoxData::UpdateUnlocking(prefs, i, now) && g) g->SendNotifications();
    // Redrawn on each pass, which keeps the countdown moving. It comes after UpdateUnlocking so
    // that a chest finishing right now gets its new label; later passes skip that slot.
    UpdateLootboxView(i);
  }
}

void PlayMenuScript::PlayOnlineButtonClicked() {
  GameData* g = GameData::game_data;
  if (!g) return;
  g->_game_mode = GameData::GameMode::Multiplayer;
  g->_user_map = false;
  // Slot 0 is a valid answer, so a negative result is what means that no slot is free. With the
  // slots full the player is asked first, unless the question was already answered with yes.
  if (LootBoxData::GetEmptyLootBox(app().prefs()) >= 0 ||
      g->_clicked_yes_to_playing_without_chests) {
    MainMenuScript::OpenRopesPanel();
    return;
  }
  if (MainMenuScript::_main_menu)
    MainMenuScript::_main_menu->OpenPopup("ChestSlotsFull", "PopupDrop", true);
}

void PlayMenuScript::ChestSlotsFullYesClicked() {
  GameData* g = GameData::game_data;
  Sound(&GameAudioScript::Popup);
  if (g) {
    g->_game_mode = GameData::GameMode::Multiplayer;
    // Remembered in GameData, so the online button goes straight to the ropes panel for as long as
    // the flag stays set.
    g->_clicked_yes_to_playing_without_chests = true;
  }
  MainMenuScript::OpenRopesPanel();
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup("ChestSlotsFull", false);
}

void PlayMenuScript::ChestSlotsFullClose() {
  if (MainMenuScript::_main_menu) MainMenuScript::_main_menu->ClosePopup("ChestSlotsFull", true);
}

// Called by Run and by every Update. Until the view with its stage is found, each call looks for
// it again; after that the racer is added once and later calls just compare the preferences with
// what is shown.
void PlayMenuScript::UpdateRacer() {
  if (!_stage) {
    GameObject* view = game_object().Find("NextLevel/PlayLevel/Racer");
    _stage = view ? view->GetComponent<MenuStageScript>() : nullptr;
    if (!_stage) return;
    // Standing a little below the view's middle, so the arms have room to reach up and the feet
    // stay clear of the card's frame.
    MenuStageScript::Racer& racer = _stage->AddRacer("character_sprite", {0.0f, -0.22f});
    _world_panel = _stage->world();
    _character_sprite = racer.sprite;
    _character_animation = racer.animation;
    _hand1 = racer.hands[0];
    _hand2 = racer.hands[1];
  }
  if (_stage->racer_count() == 0) return;
  PreferenceStore& prefs = app().prefs();
  SkinData look = SkinData::GetSkinData(prefs);
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  MenuStageScript::Racer& racer = _stage->racer(0);
  // Dressing loads pictures and animations, so it happens on a change alone. A skin or hand picked
  // elsewhere in the menu appears on the next frame without this panel being told.
  if (look.skin != _shown_skin || look.hand != _shown_hand) {
    _stage->Dress(racer, look.skin, look.hand);
    _shown_skin = look.skin;
    _shown_hand = look.hand;
  }
  // Kept apart from the look, so a new skin does not load the rope again and a new rope does not
  // dress the racer again.
  if (rope != _shown_rope) {
    _stage->HangOnRope(racer, rope, RACER_ROPE_LENGTH);
    _shown_rope = rope;
  }
}

void PlayMenuScript::Update() {
  HandleMenuTutorial();
  UpdateRacer();
  if (_stage) {
    MainMenuScript* menu = MainMenuScript::_main_menu;
    // Written every frame, so the arms let go of the pointer as soon as a popup opens or another
    // panel becomes current.
    _stage->_follow_pointer =
        menu && menu->_current_panel == &game_object() && !menu->AnyPopupOpen();
  }
  UpdateUnlockingSlots();
  // The backend's start may end at any moment after the menu opened.
  GameData* g = GameData::game_data;
  bool offline = g && g->_server_data && g->_server_data->_offline;
  if (GameObject* note = game_object().Find("NextLevel/PlayLevel/Offline")) {
    if (note->active_self() != offline) note->SetActive(offline);
  }
}

void PlayMenuScript::ShowHand(const char* path, bool show) {
  if (GameObject* hand = game_object().Find(path)) hand->SetActive(show);
}

// Walks the player through four saved steps: 0 waits for the chest in slot 0 to start unlocking, 1
// for it to be opened, 2 for the first online race, and 3 is the end. The steps are separate ifs
// and not a chain, so one call can pass several: in step 1, with slot 0 empty and a race already
// played, it goes to 2 and then to 3 at once.
void PlayMenuScript::HandleMenuTutorial() {
  using State = LootBoxData::LootBoxState;
  PreferenceStore& prefs = app().prefs();
  MainMenuScript* menu = MainMenuScript::_main_menu;
  bool popup = menu && menu->AnyPopupOpen();
  int state = prefs.GetInt(PrefKeys::MENU_TUTORIAL_STATE, 0);
  State slot0 = LootBoxData::GetLootBoxState(prefs, 0);
  // The hand on the chest dialog's start button, while the first chest waits for its unlock.
  GameObject* dialog_hand = app().scenes().active_scene().Find("SubMenus/UnlockChest/HandClick");
  if (dialog_hand && dialog_hand->active_self() != (state == 0)) dialog_hand->SetActive(state == 0);
  if (state == 0) {
    ShowHand("LootBoxes/MenuLootBox0/HandClick", slot0 == State::Locked && !popup);
    if (slot0 == State::Unlocking || slot0 == State::Unlocked) {
      state = 1;
      prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, state);
    }
  }
  if (state == 1) {
    // Step 0 may have ended just above, after the dialog's hand was switched on for it, so it is
    // hidden within the same call.
    if (dialog_hand) dialog_hand->SetActive(false);
    ShowHand("LootBoxes/MenuLootBox0/HandClick", slot0 == State::Unlocked && !popup);
    // In this step a chest that is neither unlocking nor unlocked is taken as opened.
    if (slot0 != State::Unlocking && slot0 != State::Unlocked) {
      state = 2;
      prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, state);
    }
  }
  if (state >= 2) ShowHand("LootBoxes/MenuLootBox0/HandClick", false);
  bool played = prefs.GetInt(PrefKeys::PLAYED_MULTIPLAYER, 0) == 1;
  if (state == 2 && played) {
    state = 3;
    prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, state);
  }
  // Runs in every step, so the hand also goes away once the race is played or while a popup is
  // open.
  ShowHand("NextLevel/PlayLevel/HandClick", state == 2 && !played && !popup);
}

// Level buttons.

GameObject* PlayGameButtonScript::List() const {
  // The card sits in a container inside the list, so the list is two levels up. The result is null
  // for a card without a parent.
  GameObject* parent = game_object().parent();
  return parent ? parent->parent() : nullptr;
}

void PlayGameButtonScript::OnPointerDown(PointerEventData&) {
  // A drag that ended without a click leaves the flag set, and it would swallow the next real tap.
  _disable_click = false;
}

// Just notes where the finger started. The list is told nothing yet, because a small movement may
// still turn out to be a tap.
void PlayGameButtonScript::OnBeginDrag(PointerEventData& e) {
  _start_drag = false;
  _start_drag_position = e.position;
}

void PlayGameButtonScript::OnDrag(PointerEventData& e) {
  // A finger may wander 5 percent of the screen's height before it counts as dragging: 54 pixels
  // on a screen 1080 high.
  float limit = static_cast<float>(app().renderer().screen_height()) * 0.05f;
  if (!_start_drag) {
    if ((e.position - _start_drag_position).Length() <= limit) return;
    _start_drag = true;
    _disable_click = true;
    if (auto* a = GetComponent<Animator>()) a->SetTrigger("Highlighted");
    // The list missed the original begin event, so it gets one now, ahead of its first OnDrag.
    ui_events::Execute<IBeginDragHandler>(List(), e, &IBeginDragHandler::OnBeginDrag);
  }
  ui_events::Execute<IDragHandler>(List(), e, &IDragHandler::OnDrag);
}

void PlayGameButtonScript::OnEndDrag(PointerEventData& e) {
  // Movements below the limit were never announced to the list, so no end is sent for them.
  if (_start_drag) ui_events::Execute<IEndDragHandler>(List(), e, &IEndDragHandler::OnEndDrag);
  _start_drag = false;
}

void PlayGameButtonScript::OnPointerClick(PointerEventData&) {
  // OnEndDrag clears `_start_drag`, so `_disable_click` is what stops a click arriving after the
  // drag has ended.
  if (_disable_click || _start_drag) {
    _disable_click = false;
    return;
  }
  GameData* g = GameData::game_data;
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!g || !menu) return;
  PreferenceStore& prefs = app().prefs();
  // An endless map not bought yet: locked below its prestige level, else offered for coins.
  if (_game_mode == GameData::GameMode::InfinityRun && !EndlessScript::Owned(prefs, _level)) {
    if (EndlessScript::Locked(prefs, _level)) {
      Sound(&GameAudioScript::Error);
      if (GameObject* prestige =
              app().scenes().active_scene().Find("MainMenuButtons/PrestigeButton")) {
        // Moves the button to the last place among its siblings: with five children, index 4.
        if (GameObject* bar = prestige->parent()) prestige->SetSiblingIndex(bar->child_count() - 1);
        if (auto* a = prestige->GetComponent<Animator>()) a->SetTrigger("PopAndBack");
      }
      return;
    }
    // One dialog serves the different maps, so the chosen level is noted on the endless panel and
    // the picture, price and name are filled in here each time.
    if (EndlessScript* endless = EndlessScript::_endless_script) endless->_level = _level;
    GameObject* dialog = menu->OpenPopup("BuyEndlessMap", "PopupDrop", true);
    if (!dialog) return;
    if (GameObject* image = dialog->Find("Board/Map/Image")) {
      if (auto* picture = image->GetComponent<UIImage>()) {
        picture->sprite = MainMenuScript::EndlessLevelPreviewAssetString(_level);
      }
    }
    if (GameObject* price = dialog->Find("Board/Price/MoneyText")) {
      if (auto* t = price->GetComponent<Text>()) {
        // The index is held within the table: with five prices, level 7 would show the last one
        // and level -1 the first. The name below is looked up the same way.
        t->text = GameData::IntToString(
            GameplayData::EndlessLevelPrice[static_cast<std::size_t>(std::clamp(
                _level, 0, static_cast<int>(GameplayData::EndlessLevelPrice.size()) - 1))],
            true);
      }
    }
    if (GameObject* name = dialog->Find("Board/Map/LevelName")) {
      if (auto* t = name->GetComponent<Text>()) {
        t->text = std::string(GameplayData::EndlessLevelName[static_cast<std::size_t>(
            std::clamp(_level, 0, static_cast<int>(GameplayData::EndlessLevelName.size()) - 1))]);
      }
    }
    return;
  }
  // Endless maps were decided by ownership above, so the league counts for the other modes alone.
  // Being exactly in the required league is enough.
  if (_game_mode != GameData::GameMode::InfinityRun &&
      prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE) <
          GameData::LevelLeagueRequired(_level)) {
    Sound(&GameAudioScript::Error);
    if (GameObject* league = app().scenes().active_scene().Find("Panels/PlayPanel/League")) {
      if (auto* a = league->GetComponent<Animator>()) a->SetTrigger("PopAndBackWeak");
    }
    // A card on another tab than the league's shakes its own lock, which the player sees.
    if (GameObject* lock = game_object().FindChild("Lock"); lock && lock->active_self()) {
      if (auto* a = lock->GetComponent<Animator>()) a->SetTrigger("PopAndBackWeak");
    }
    return;
  }
  Sound(&GameAudioScript::Popup);
  g->_level = _level;
  // The boss and user map flags may be left from an earlier choice, so they are cleared together
  // with setting the level and mode.
  g->_boss_level = false;
  g->_game_mode = _game_mode;
  g->_user_map = false;
  MainMenuScript::OpenRopesPanel();
}

VANTREL_REGISTER_COMPONENT(PlayMenuScript, [](auto& t) {
  t.Method("PlayOnlineButtonClicked", &PlayMenuScript::PlayOnlineButtonClicked)
      .Method("ChestSlotsFullYesClicked", &PlayMenuScript::ChestSlotsFullYesClicked)
      .Method("ChestSlotsFullClose", &PlayMenuScript::ChestSlotsFullClose)
      .Method("ChestClicked", &PlayMenuScript::ChestClicked)
      .Method("UnlockedButtonClicked", &PlayMenuScript::UnlockedButtonClicked)
      .Method("Run", &PlayMenuScript::Run);
});

// These two values are what the click handler reads to tell one card from another.
VANTREL_REGISTER_COMPONENT(PlayGameButtonScript, [](auto& t) {
  t.Field("_game_mode", &PlayGameButtonScript::_game_mode)
      .Field("_level", &PlayGameButtonScript::_level);
});

}  // namespace vantrel
