/*
 * Runs the main menu: it starts the visit, polls for changes every frame, and handles the buttons
 * of the tabs, settings and dialogs. Start() either leaves at once for the tutorial race or fades
 * in, opens the dialogs that are due, restores the last tab and brings back unpaid rewards;
 * Update() then checks ads, boost, mission and the back key. Dialogs are children of SubMenus and
 * share one overlay, so they are opened and closed through OpenPopup() and ClosePopup(). Settings
 * and progress live in the preference store, while GameData carries the chosen level and mode into
 * the next scene. Buttons that start a scene set _leaving first, which makes later scene clicks do
 * nothing.
 */
#include "menus/main_menu_script.h"

#include <algorithm>

#include "maps/level_map.h"
#include "menus/main_buttons_script.h"
#include "menus/play_menu_script.h"
#include "menus/shop_panel_script.h"
#include "menus/wallet_feedback.h"
#include "online/server_data.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"
#include "platform/scene.h"
#include "platform/settings.h"
#include "platform/system_services.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/fade_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"
#include "version.h"

namespace vantrel {

// Set in Awake() and cleared in OnDestroy(), so it is null while no menu exists; the static panel
// openers test it.
MainMenuScript* MainMenuScript::_main_menu = nullptr;

namespace {

// Full scene path, with the SubMenus/ part that UpdateCheckboxes() cuts off again.
constexpr std::string_view SETTINGS = "SubMenus/SettingsMenu/Board/MainSettingsButtons/";
constexpr std::string_view QUALITY = "SubMenus/QualityMenu/Board/";

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

void PopupSound() {
  if (auto* s = Sounds()) s->Popup();
}

// One on/off setting tied to its button. A stored value of 1 is on and anything else is off; the
// default applies while the key is absent.
struct Switch {
  std::string_view button;  // path under SubMenus/
  std::string_view key;
  int default_value;
  std::string_view label;
};

// UpdateCheckboxes() draws every row and counts the rows under QualityMenu/ that are on. It
// expects exactly four of those, so adding or removing one means changing the HIGH test there.
constexpr Switch SWITCHES[] = {
    {"SettingsMenu/Board/MainSettingsButtons/SoundButton", PrefKeys::SOUND, PrefDefaults::SOUND,
     "Sound"},
    {"SettingsMenu/Board/MainSettingsButtons/MusicButton", PrefKeys::MUSIC, PrefDefaults::MUSIC,
     "Music"},
    {"SettingsMenu/Board/MainSettingsButtons/GhostButton", PrefKeys::GHOST, PrefDefaults::GHOST,
     "Show My Ghost"},
    {"QualityMenu/Board/RecordGifButton", PrefKeys::RECORD_GIF, PrefDefaults::RECORD_GIF,
     "Record Gif"},
    {"QualityMenu/Board/TransparencyButton", PrefKeys::TRANSPARENCY, PrefDefaults::TRANSPARENCY,
     "Transparent Opponents"},
    {"QualityMenu/Board/NamesButton", PrefKeys::SHOW_PLAYER_NAMES, PrefDefaults::SHOW_PLAYER_NAMES,
     "Show Player Names"},
    {"QualityMenu/Board/HandsButton", PrefKeys::SHOW_HANDS, PrefDefaults::SHOW_HANDS, "Hands"},
};

}  // namespace

void MainMenuScript::Awake() {
  _main_menu = this;
  _fade_object = app().scenes().active_scene().Find("Canvas/Fade");
  _rating_up_sound = app().resources().LoadAudioClip("Sounds/levelup");
  _rating_down_sound = app().resources().LoadAudioClip("Sounds/aww");
  _music = GetComponent<AudioSource>();
  // The source is created when the object has none, so the music methods have one to work with.
  if (!_music) _music = &game_object().AddComponent<AudioSource>();
  _music->loop = true;
}

void MainMenuScript::OnDestroy() {
  // Clears the pointer only if it is still this menu, so a newer instance that already registered
  // itself keeps its place.
  if (_main_menu == this) _main_menu = nullptr;
  // The hook captured this object, so it must not outlive it.
  if (GameData* g = GameData::game_data) g->_fade_out_menu_sound = nullptr;
}

// Looks the path up in the active scene on each call and may give null. Callers test the result,
// so a scene without some widget still runs.
GameObject* MainMenuScript::Find(std::string_view path) const {
  return app().scenes().active_scene().Find(path);
}

// Does nothing when the object or its Text is missing, so callers need no test of their own.
void MainMenuScript::SetText(std::string_view path, const std::string& text) const {
  GameObject* o = Find(path);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

void MainMenuScript::Trigger(std::string_view path, std::string_view trigger) const {
  GameObject* o = Find(path);
  if (Animator* a = o ? o->GetComponent<Animator>() : nullptr) a->SetTrigger(trigger);
}

// The order matters: the tutorial check comes before anything is shown, the dialogs before the
// tab, and the waiting reward is read back before RewardPlayer() looks at it.
void MainMenuScript::Start() {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  // Every scene change that starts here fades the menu music out.
  if (g) g->_fade_out_menu_sound = [this] { FadeOutSound(); };
  // Fresh server data and clock for the timers shown here.
  if (g && g->_server_data) {
    g->_server_data->RefreshServerData();
    g->_server_data->ServerTime();
    g->_server_data->GetServerData();
  }
  // A new player goes into the tutorial race first, once per run of the game, while the
  // tutorial level is there to play.
  if (g && prefs.GetInt(PrefKeys::FINISHED_TUTORIAL, 0) == 0 && !g->_played_tutorial &&
      FindLevelFile(app().asset_roots(), 1)) {
    // Kept in GameData rather than the preferences, so a tutorial left unfinished is offered again
    // in the next run but not on each return to the menu.
    g->_played_tutorial = true;
    g->_level = 1;
    g->_boss_level = false;
    g->_game_mode = GameData::GameMode::Multiplayer;
    g->_user_map = false;
    _leaving = true;
    g->LoadScene("MainScene");
    if (_fade_object) _fade_object->SetActive(true);
    // The menu is about to go away, so its dialogs, profile push and music are not started.
    return;
  }
  // The scene fades in; its end starts the menu's waits.
  if (FadeScript* fade = _fade_object ? _fade_object->GetComponent<FadeScript>() : nullptr) {
    // MusicRoutine() waits for this callback. Without a fade object FadeInEnd() is called
    // directly, or the music would never begin.
    fade->fade_in_end_event = [this] { FadeInEnd(); };
    fade->FadeIn();
  } else {
    FadeInEnd();
  }
  // The one-time dialogs, the last tab, the prestige summary.
  HandleSubMenus();
  // Passes true as the tab's first press, because the menu opens this tab by itself.
  PressLastPanel(true);
  UpdatePrestige();
  // Every player has a name, and the profile is pushed on every visit.
  if (!prefs.HasKey(PrefKeys::PLAYER_NAME)) {
    // The upper bound of Range is exclusive, so the + 1 makes GUEST_NUMBER_MAX itself possible.
    prefs.SetString(PrefKeys::PLAYER_NAME, "Guest" + std::to_string(Random::Range(
                                                         GUEST_NUMBER_MIN, GUEST_NUMBER_MAX + 1)));
    if (g && g->_server_data) g->_server_data->UpdateUserData();
  }
  ShowName();
  if (g) {
    g->SendNotifications();
    g->CheckRetention();
  }
  if (!prefs.HasKey(PrefKeys::UPDATED_USER_DATA) && g && g->_server_data) {
    g->_server_data->UpdateUserData();
  }
  // The league panel starts from the values before the last race, if there was one.
  int rating = g ? g->_previous_rating : 0;
  int league = g ? g->_previous_league : 0;
  if (rating == 0 && league == 0) {
    rating = prefs.GetInt(PrefKeys::RATING, 0);
    league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  }
  UpdateLeagueView(league, rating);
  int stored_league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  if (GameData::LeaguePrestigeLevelBonus(league) !=
      GameData::LeaguePrestigeLevelBonus(stored_league)) {
    SetText("MainMenuButtons/PrestigeButton/PrestigeLevel",
            std::to_string(GameData::TotalPrestigeLevel(prefs)));
  }
  // The inviter's claims, counted on the backend.
  if (prefs.HasKey(PrefKeys::PLID)) StartRoutine(InviterRewardCR(), "InviterRewardCR");
  // The mission state the menu started with.
  _mission_state = prefs.GetInt(PrefKeys::MISSION_STATE, 0);
  if (g) g->_previous_mission_state = _mission_state;
  // A reward the dialog had not finished paying when the game stopped.
  SetWaitingReward(prefs.GetInt(PrefKeys::REWARD_WAITING_COINS, 0),
                   prefs.GetInt(PrefKeys::REWARD_WAITING_GEMS, 0));
  RewardPlayer();
  if (g) g->RecordFirstTime();
  // The menu music, once the fade-in and any ad are over.
  StartRoutine(MusicRoutine(), "MusicRoutine");
  // Taken as the starting point, so a boost already running when the menu opens is not celebrated
  // by Update() as a new one.
  _old_prestige_boost = GameData::PrestigeBoost(prefs);
}

// Called again when the settings open, since the user ID in the line may have changed by then.
void MainMenuScript::ShowVersion() {
  GameData* g = GameData::game_data;
  SetText("SubMenus/SettingsMenu/Board/Version",
          std::string("VERSION-") + VANTREL_VERSION + "-" + (g ? g->UserID() : std::string()));
}

// Opens the dialogs that are due, in order of importance. The name and rating dialogs give way to
// any that is already open, so a new player sees the privacy question alone at first.
void MainMenuScript::HandleSubMenus() {
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  ShowVersion();
  if (prefs.GetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 0) == 0) {
    OpenPopup("PrivacyPolicyAgree", "Pop", false);
  }
  // An invited player who finished the tutorial claims the invite reward, whatever else is open.
  OpenClaimInviteDialog();
  // The name dialog waits for the privacy dialog (it opens when that closes).
  if (prefs.GetInt(PrefKeys::CHANGED_NAME, 0) == 0 && !AnyPopupOpen()) {
    ChangeNameButtonClicked();
  }
  // Asks for a rating only after 960 seconds (16 minutes) of play, straight after a win, with no
  // ad shown and no other dialog open.
  if (prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0) >= 960 &&
      prefs.GetInt(PrefKeys::ALREADY_RATED, 0) == 0 && g && g->_last_round_win && !g->_showed_ad &&
      !AnyPopupOpen() && Find("SubMenus/RateUs")) {
    // Stored before the dialog opens, so the question is asked once, whatever the player answers.
    prefs.SetInt(PrefKeys::ALREADY_RATED, 1);
    OpenPopup("RateUs", "PopupDrop", false);
  }
  OpenInviterDialogs();
  if (g && !g->IsGifRecordingSupported()) {
    if (GameObject* gif = Find(std::string(QUALITY) + "RecordGifButton")) gif->SetActive(false);
  }
  UpdateCheckboxes();
  if (g) g->UpdateSound();
}

// Activates the named child of SubMenus and triggers its animation. Gives null when the scene has
// no such dialog, and then neither overlay nor sound follows.
GameObject* MainMenuScript::OpenPopup(std::string_view name, std::string_view trigger, bool sound) {
  GameObject* popup = Find("SubMenus/" + std::string(name));
  if (!popup) return nullptr;
  popup->SetActive(true);
  if (Animator* a = popup->GetComponent<Animator>()) a->SetTrigger(trigger);
  // The overlay fades in only if it was off, so a dialog opened over another does not restart its
  // animation.
  if (GameObject* fade = Find("SubMenus/UIFade"); fade && !fade->active_self()) {
    fade->SetActive(true);
    if (Animator* a = fade->GetComponent<Animator>()) a->SetTrigger("UIFadeIn");
  }
  if (sound) PopupSound();
  return popup;
}

void MainMenuScript::ClosePopup(std::string_view name, bool sound) {
  // The dialog is switched off first; otherwise AnyPopupOpen() would still count it and the
  // overlay would stay.
  if (GameObject* popup = Find("SubMenus/" + std::string(name))) popup->SetActive(false);
  // The overlay stays exactly while another popup is still open.
  if (GameObject* fade = Find("SubMenus/UIFade")) fade->SetActive(AnyPopupOpen());
  if (sound) PopupSound();
}

bool MainMenuScript::AnyPopupOpen() const {
  return FrontPopup() != nullptr;
}

// Searches from the last child to the first, because later siblings are drawn on top. The overlay
// is skipped, or it would count as an open dialog and never go away.
GameObject* MainMenuScript::FrontPopup() const {
  GameObject* sub = Find("SubMenus");
  if (!sub) return nullptr;
  // Tests before it decrements, so the unsigned index cannot wrap: three children give 2, 1, 0 and
  // none gives no pass.
  for (std::size_t i = sub->child_count(); i-- > 0;) {
    GameObject& p = sub->child(i);
    if (p.active_self() && p.name() != "UIFade") return &p;
  }
  return nullptr;
}

// Everything here polls, so changes made elsewhere, such as a finished ad or an ended boost, show
// up on the next frame without a callback.
void MainMenuScript::Update() {
  PreferenceStore& prefs = app().prefs();
  // The prestige boost's time left.
  if (GameObject* menu = Find("SubMenus/PrestigeMenu"); menu && menu->active_self()) {
    // Seconds left on the device clock, shown as minutes and seconds: 754 gives 12:34. With no
    // boost, or none left, the text is emptied.
    std::int64_t left = prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0) - GameData::DeviceTime();
    std::string text;
    if (GameData::PrestigeBoost(prefs) == 1 && left > 0) {
      char buffer[16];
      std::snprintf(buffer, sizeof buffer, "%02d:%02d", static_cast<int>(left / 60),
                    static_cast<int>(left % 60));
      text = buffer;
    }
    SetText("SubMenus/PrestigeMenu/Board/BoostText", text);
  }
  // A rewarded ad watched to its end is paid here, once.
  CheckForReward();
  // A boost bought or run out: the prestige button shows it.
  int boost = GameData::PrestigeBoost(prefs);
  if (boost != _old_prestige_boost) {
    // Only a rise gets the sound and the pop; a boost that runs out just refreshes the numbers.
    if (boost > _old_prestige_boost) {
      if (auto* s = Sounds()) s->LevelUp();
      Trigger("MainMenuButtons/PrestigeButton", "PopAndBack");
    }
    UpdatePrestige();
    _old_prestige_boost = boost;
  }
  FadeMainButtons();
  // Back (Escape on a keyboard, Start on a gamepad).
  Input& input = app().input();
  if (input.GetKeyDown(Key::Escape) || input.GetKeyDown(Key::Back)) BackKey();
  // An invite link just made is kept and shared.
  if (_invite_friend_link_created) {
    // Cleared first, so one link is shared once and not on every frame.
    _invite_friend_link_created = false;
    prefs.SetString(PrefKeys::INVITE_FRIEND_LINK, _invite_friend_link);
    SendInviteFriend(_invite_friend_link);
  }
  UpdateMission();
  if (GameData* g = GameData::game_data) g->RecordFirstTime();
}

void MainMenuScript::FadeMainButtons() {
  // The chest opening and the rope upgrade take the whole screen: the tab bar gives way.
  float a = 0.0f;
  for (const char* panel : {"Panels/LootPanel", "Panels/UpgradeRopePanel"}) {
    GameObject* o = Find(panel);
    auto* group =
        o && o->active_self() && o == _current_panel ? o->GetComponent<CanvasGroup>() : nullptr;
    if (group) a = std::max(a, group->alpha);
  }
  GameObject* bar = Find("Panels/MainButtons");
  auto* group = bar ? bar->GetComponent<CanvasGroup>() : nullptr;
  if (!group) return;
  group->alpha = 1.0f - a;
  group->interactable = group->blocks_raycasts = a == 0.0f;
}

// With nothing open, back asks whether to exit. Otherwise it closes one dialog per press, the one
// in front.
void MainMenuScript::BackKey() {
  if (_leaving) return;
  GameObject* front = FrontPopup();
  if (!front) {
    app().prefs().Save();
    OpenPopup("ExitMenu", "Pop", true);
    return;
  }
  // Back closes the dialog in front the way its own close button would; the terms must be
  // answered, so they stay.
  std::string_view name = front->name();
  if (name == "PrivacyPolicyAgree") return;
  // The name dialog needs its own close method, which stores CHANGED_NAME and releases the input
  // field.
  if (name == "ChangeNameMenu") return CloseChangeNameClicked();
  if (name == "ExitMenu") return CloseExitGame();
  // A reward dialog closed this way loses nothing: the amounts stay in the preferences and Start()
  // opens it again on the next visit.
  ClosePopup(name, true);
}

void MainMenuScript::ShowName() {
  UpdatePlayerName();
}

void MainMenuScript::UpdatePlayerName() {
  SetText("Panels/PlayPanel/League/PlayerName", app().prefs().GetString(PrefKeys::PLAYER_NAME));
}

void MainMenuScript::FadeInEnd() {
  _fade_in_ended = true;
  // The time is kept because MusicRoutine() measures its wait for an ad from here.
  _fade_in_end_time = app().time().unscaled_time;
}

// Waits for the fade-in, then for an ad that is still showing, but no longer than AD_WAIT_SECONDS,
// so an ad that never reports its end cannot keep the menu silent.
Routine MainMenuScript::MusicRoutine() {
  while (!_fade_in_ended)
    co_await NextFrame();
  GameData* g = GameData::game_data;
  while (g && g->_interstitial_ad_showing &&
         app().time().unscaled_time - _fade_in_end_time < AD_WAIT_SECONDS)
    co_await NextFrame();
  // Also clears the flag after a timeout, so a stale one does not delay the music on the next
  // visit.
  if (g) g->_interstitial_ad_showing = false;
  PlayMusic();
}

// Brings the music in line with the stored setting, so it can be called after any change. Music
// already playing is not restarted, and the clip is loaded only when it is first needed.
void MainMenuScript::PlayMusic() {
  if (!_music) return;
  if (app().prefs().GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 1) {
    if (!_music->clip) _music->clip = app().resources().LoadAudioClip("Music/menu");
    _music->volume = MUSIC_VOLUME;
    if (!_music->is_playing()) _music->Play();
  } else {
    _music->Stop();
  }
}

// Installed by Start() as the hook for scene changes. It returns at once and the fade goes on in
// its routine.
void MainMenuScript::FadeOutSound() {
  // The scene change lowers the music a frame at a time until it is silent.
  StartRoutine(
      [](AudioSource* music) -> Routine {
        while (music && music->volume > 0.0f) {
          // The step is per frame, not per second, so a volume of 0.5 takes about 50 frames. The
          // max stops it at exactly 0, which ends the loop.
          music->volume = std::max(0.0f, music->volume - 0.01f);
          music->ApplyVolume();
          co_await NextFrame();
        }
      }(_music),
      "FadeOutSound");
}

// Static, so it can be called without a menu at hand; it does nothing while none exists.
void MainMenuScript::OpenArenaPanel() {
  if (_main_menu) _main_menu->SelectTab("ArenaButton", false);
}

void MainMenuScript::OpenRopesPanel() {
  if (_main_menu) _main_menu->SelectTab("RopesButtonO", false);
}

// Switches tabs by pressing the tab's own button script, so a tab opened from code takes the same
// path as a pressed one. An unknown name is ignored.
void MainMenuScript::SelectTab(std::string_view button_name, bool first_press) {
  GameObject* button = Find("Panels/MainButtons/" + std::string(button_name));
  auto* tab = button ? button->GetComponent<MainButtonsScript>() : nullptr;
  if (tab) tab->Pressed(first_press);
}

void MainMenuScript::PressLastPanel(bool first_time) {
  std::string name = app().prefs().GetString(PrefKeys::LAST_PANEL_BUTTON,
                                             std::string(PrefDefaults::LAST_PANEL_BUTTON));
  GameObject* button = Find("Panels/MainButtons/" + name);
  // The arena tab stands in when the stored tab is the ropes tab, or names a button that is gone
  // or has no script.
  if (name == "RopesButtonO" || !button || !button->GetComponent<MainButtonsScript>()) {
    name = "ArenaButton";
  }
  SelectTab(name, first_time);
}

// Starts the race GameData already describes. Only a multiplayer race falls back to the first
// shipped level when its file is missing; other modes keep their level.
void MainMenuScript::RopesRaceButton() {
  GameData* g = GameData::game_data;
  if (!g || _leaving || g->_loading_scene) return;
  PopupSound();
  // A rated race needs a level there is a file for; the catalogue's later levels come with
  // their own issue.
  if (g->_game_mode == GameData::GameMode::Multiplayer &&
      !FindLevelFile(app().asset_roots(), g->_level)) {
    g->_level = PlayMenuScript::FIRST_SHIPPED_LEVEL;
    g->_boss_level = false;
  }
  // Set before the load, so a second click cannot start another scene change.
  _leaving = true;
  g->LoadScene("MainScene");
}

// Starts the bonus level held in _bonus_level. Unlike PrizeBonusLevel() it does not touch the
// mission prize.
void MainMenuScript::BonusRaceClicked() {
  GameData* g = GameData::game_data;
  if (!g || _leaving || g->_loading_scene) return;
  PopupSound();
  g->_game_mode = GameData::GameMode::Bonus;
  g->_level = _bonus_level;
  g->_boss_level = false;
  // GameData keeps its values between scenes, so the flags of an earlier race must be reset along
  // with the level and mode.
  g->_user_map = false;
  _leaving = true;
  g->LoadScene("MainScene");
}

void MainMenuScript::MakeMapClicked() {
  GameData* g = GameData::game_data;
  if (!g || _leaving || g->_loading_scene) return;
  PopupSound();
  // No picture handed over: the editor opens on the list of the player's pictures.
  g->_user_map_path.clear();
  _leaving = true;
  g->LoadScene("CreateMapScene");
}

void MainMenuScript::NextLevelAnimationEnd() {
  if (GameObject* previous = Find("Panels/PlayPanel/PreviousLevel")) previous->SetActive(false);
}

std::string MainMenuScript::LevelPreviewAssetString(int level) {
  return GameData::LevelPreviewAssetString(level);
}

// Levels 1 to 4 have their own picture here; every other number gets level2preview, so the result
// is never empty.
std::string MainMenuScript::EndlessLevelPreviewAssetString(int level) {
  if (level > 7 && level != 16) return "level2preview";
  switch (level) {
    case 1:
      return "level_earth_preview";
    case 2:
      return "level_moon_preview";
    case 3:
      return "level_space_preview";
    case 4:
      return "level_jupiter_preview";
    default:
      return "level2preview";
  }
}

// Widens tab icons on long screens. The ratio 4:3 gives 1.0, 16:9 gives about 1.18, and from about
// 2.06 on the result stays at 1.3.
float MainMenuScript::TabIconScale(float width, float height) {
  // A height of zero would divide by zero, so the scale stays at 1.
  if (height <= 0) return 1.0f;
  float s = (width / height - 1.3333334f) / 0.7222222f * 0.29999995f + 1.0f;
  return std::min(std::max(s, 1.0f), 1.3f);
}

// Settings.

void MainMenuScript::SettingsButtonClicked() {
  // The sign-in may have finished since the menu opened: the line then names the player.
  ShowVersion();
  // The buttons are redrawn from the preferences before the dialog shows, so it never opens with
  // old labels.
  UpdateCheckboxes();
  OpenPopup("SettingsMenu", "PopupDrop", true);
}

void MainMenuScript::CloseSettingsMenuClicked() {
  // The quality dialog opens on top of this one, so it closes too. It does so silently, or the
  // sound would play twice.
  ClosePopup("QualityMenu", false);
  ClosePopup("SettingsMenu", true);
}

void MainMenuScript::ClickedQualitySettings() {
  UpdateCheckboxes();
  OpenPopup("QualityMenu", "Pop", true);
}

void MainMenuScript::CloseQualitySettingsClicked() {
  ClosePopup("QualityMenu", true);
}

// A stored 1 becomes 0 and any other value becomes 1. An absent key counts as its default, so the
// first press always changes what the player sees.
void MainMenuScript::ToggleKey(std::string_view key, int default_value) {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(key, prefs.GetInt(key, default_value) == 1 ? 0 : 1);
}

// For switches that need nothing more than a new value. Sound and music have their own methods
// because the running audio must follow at once.
void MainMenuScript::FlipSwitch(std::string_view key, int default_value) {
  ToggleKey(key, default_value);
  PopupSound();
  UpdateCheckboxes();
}

void MainMenuScript::ChangedSoundCheckbox() {
  // The key first, so switching the sound on is heard at once.
  ToggleKey(PrefKeys::SOUND, PrefDefaults::SOUND);
  if (GameData::game_data) GameData::game_data->UpdateSound();
  PopupSound();
  UpdateCheckboxes();
}

void MainMenuScript::ChangedMusicCheckbox() {
  // Must come before PlayMusic(), which reads the key to decide between playing and stopping.
  ToggleKey(PrefKeys::MUSIC, PrefDefaults::MUSIC);
  PopupSound();
  PlayMusic();
  UpdateCheckboxes();
}

void MainMenuScript::ChangedGhostCheckbox() {
  FlipSwitch(PrefKeys::GHOST, PrefDefaults::GHOST);
}

void MainMenuScript::ChangedRecordGifCheckbox() {
  FlipSwitch(PrefKeys::RECORD_GIF, PrefDefaults::RECORD_GIF);
}

void MainMenuScript::ChangedTransparencyCheckbox() {
  FlipSwitch(PrefKeys::TRANSPARENCY, PrefDefaults::TRANSPARENCY);
}

void MainMenuScript::ChangedPlayerNamesCheckbox() {
  FlipSwitch(PrefKeys::SHOW_PLAYER_NAMES, PrefDefaults::SHOW_PLAYER_NAMES);
}

void MainMenuScript::ChangedHandsCheckbox() {
  FlipSwitch(PrefKeys::SHOW_HANDS, PrefDefaults::SHOW_HANDS);
}

// Redraws every switch from the preferences rather than just the one pressed, because the quality
// line depends on several of them.
void MainMenuScript::UpdateCheckboxes() {
  PreferenceStore& prefs = app().prefs();
  // Sets the picture and the label of one button; the path starts below SubMenus/. A button
  // missing from the scene is skipped.
  auto show = [this](std::string_view button, bool on, const std::string& label) {
    GameObject* b = Find("SubMenus/" + std::string(button));
    if (!b) return;
    if (auto* image = b->GetComponent<UIImage>())
      image->sprite = on ? _on_button_image : _off_button_image;
    if (GameObject* t = b->FindChild("Text"))
      if (auto* text = t->GetComponent<Text>()) text->text = label;
  };
  int quality_on = 0;
  for (const Switch& s : SWITCHES) {
    bool on = prefs.GetInt(s.key, s.default_value) == 1;
    if (s.button.starts_with("QualityMenu/") && on) ++quality_on;
    show(s.button, on, std::string(s.label) + (on ? ": ON" : ": OFF"));
  }
  // The substr drops the nine characters of SubMenus/, which show() adds itself. All four quality
  // switches on reads HIGH, one to three MEDIUM and none LOW.
  show(std::string(SETTINGS.substr(9)) + "QualityButton", quality_on == 4,
       quality_on == 4  ? "Quality: HIGH"
       : quality_on > 0 ? "Quality: MEDIUM"
                        : "Quality: LOW");
}

// Name, feedback, credits, privacy, rating, exit, social.

void MainMenuScript::ChangeNameButtonClicked() {
  // Opened without a sound, since it can also appear by itself when the menu starts.
  GameObject* menu = OpenPopup("ChangeNameMenu", "Pop", false);
  if (!menu) return;
  if (GameObject* field = menu->Find("Board/InputField")) {
    if (auto* input = field->GetComponent<InputField>()) {
      // The field starts with the present name, so confirming without typing keeps it.
      input->text = app().prefs().GetString(PrefKeys::PLAYER_NAME);
    }
  }
}

void MainMenuScript::ChangeNameOKButtonClicked() {
  GameObject* field = Find("SubMenus/ChangeNameMenu/Board/InputField");
  auto* input = field ? field->GetComponent<InputField>() : nullptr;
  PreferenceStore& prefs = app().prefs();
  // An empty field changes nothing; the dialog just closes and the old name stays.
  if (input && !input->text.empty()) {
    GameData* g = GameData::game_data;
    // CHANGED_NAME is still 0 only until the dialog is first closed, so the event is sent at most
    // once, and not at all if the player dismissed the dialog before.
    if (prefs.GetInt(PrefKeys::CHANGED_NAME, 0) == 0 && g) {
      g->AnalyticsEvent(GameData::AnalyticsType::Complete, "ChangedName", "", 0);
    }
    prefs.SetString(PrefKeys::PLAYER_NAME, input->text);
    UpdatePlayerName();
    // Runs after the new name is stored, so the profile is not pushed with the old one.
    if (g && g->_server_data) g->_server_data->UpdateUserData();
  }
  CloseChangeNameClicked();
}

void MainMenuScript::CloseChangeNameClicked() {
  // Set even when the name was not changed, so HandleSubMenus() does not open the dialog by itself
  // on every visit.
  app().prefs().SetInt(PrefKeys::CHANGED_NAME, 1);
  if (GameObject* field = Find("SubMenus/ChangeNameMenu/Board/InputField")) {
    if (auto* input = field->GetComponent<InputField>()) input->DeactivateInputField();
  }
  ClosePopup("ChangeNameMenu", true);
}

void MainMenuScript::SendFeedbackButtonClicked() {
  GameObject* menu = OpenPopup("SendFeedbackMenu", "Pop", true);
  if (!menu) return;
  if (GameObject* field = menu->Find("Board/InputField")) {
    // Brings back the field and the send button that the previous message hid, and empties the old
    // text.
    field->SetActive(true);
    if (auto* input = field->GetComponent<InputField>()) input->text.clear();
  }
  if (GameObject* send = menu->Find("Board/Send")) send->SetActive(true);
  SetText("SubMenus/SendFeedbackMenu/Board/Text", "Send us your feedback!");
}

void MainMenuScript::SendFeedbackOKButtonClicked() {
  GameObject* field = Find("SubMenus/SendFeedbackMenu/Board/InputField");
  auto* input = field ? field->GetComponent<InputField>() : nullptr;
  // Empty feedback is ignored and the dialog stays open for typing.
  if (!input || input->text.empty()) return;
  // Copied before the field is deactivated and hidden, so sending does not depend on what those
  // steps do to it.
  std::string text = input->text;
  input->DeactivateInputField();
  // With the field and the button gone the same message cannot be sent twice; the dialog stays
  // open to show the thanks.
  field->SetActive(false);
  if (GameObject* send = Find("SubMenus/SendFeedbackMenu/Board/Send")) send->SetActive(false);
  SetText("SubMenus/SendFeedbackMenu/Board/Text", "Thank you for your feedback!");
  if (GameData::game_data) GameData::game_data->SendFeedback(text);
}

void MainMenuScript::CloseSendFeedbackClicked() {
  ClosePopup("SendFeedbackMenu", true);
}

void MainMenuScript::CreditsButtonClicked() {
  OpenPopup("CreditsMenu", "Pop", true);
}

void MainMenuScript::CreditsBackButtonClicked() {
  ClosePopup("CreditsMenu", true);
}

void MainMenuScript::PrivacyPolicyButtonClicked() {
  OpenPopup("PrivacyPolicyMenu", "Pop", true);
}

void MainMenuScript::PrivacyPolicyBackButtonClicked() {
  ClosePopup("PrivacyPolicyMenu", true);
}

void MainMenuScript::PrivacyPolicyAgreeButtonClicked() {
  // What waits for the acceptance (a picture handed over) goes on from the game-wide object.
  app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  ClosePopup("PrivacyPolicyAgree", true);
  // The name dialog was held back while the privacy question was open, so it gets its turn here,
  // unless another dialog is still showing.
  if (app().prefs().GetInt(PrefKeys::CHANGED_NAME, 0) == 0 && !AnyPopupOpen()) {
    ChangeNameButtonClicked();
  }
}

void MainMenuScript::TermsOfServiceButtonClicked() {
  app().system().OpenURL(app().settings().Get(GameSettings::TERMS_URL));
}

void MainMenuScript::PrivacyPolicyPrivacyPolicyButtonClicked() {
  app().system().OpenURL(app().settings().Get(GameSettings::PRIVACY_POLICY_URL));
}

void MainMenuScript::CloseRateUs() {
  ClosePopup("RateUs", true);
}

void MainMenuScript::RateUsLink() {
  // Records that the player went to the store, not that a rating was given.
  app().prefs().SetInt(PrefKeys::RATED_APP_ON_STORE, 1);
  app().system().OpenURL(app().settings().Get(GameSettings::STORE_URL));
  ClosePopup("RateUs", false);
  if (GameData::game_data) {
    GameData::game_data->AnalyticsEvent(GameData::AnalyticsType::Complete, "RatedApp", "", 0);
  }
}

void MainMenuScript::CloseExitGame() {
  ClosePopup("ExitMenu", true);
}

void MainMenuScript::ExitGameConfirm() {
  _leaving = true;
  // Saved before quitting, so the changes of this visit are on disk whatever happens during
  // shutdown.
  app().prefs().Save();
  app().Quit(0);
}

void MainMenuScript::FacebookButtonClicked() {
  PopupSound();
  app().system().OpenURL(app().settings().Get(GameSettings::SOCIAL_URL));
}

void MainMenuScript::DiscordButtonClicked() {
  PopupSound();
  app().system().OpenURL(app().settings().Get(GameSettings::CHAT_URL));
  if (GameData::game_data) {
    GameData::game_data->AnalyticsEvent(GameData::AnalyticsType::Complete, "OpenedDiscord", "", 0);
  }
}

// Prestige.

void MainMenuScript::UpdatePrestige() {
  PreferenceStore& prefs = app().prefs();
  // A price of 0 or less means there is nothing to buy, and the button is hidden.
  int price = GameData::PrestigeValue(prefs);
  if (GameObject* buy = Find("SubMenus/PrestigeMenu/Board/BuyButton")) {
    buy->SetActive(price > 0);
    if (GameObject* cost = buy->FindChild("CostText")) {
      if (auto* t = cost->GetComponent<Text>()) {
        t->text = GameData::IntToString(price, true);
        // Red when the player has fewer coins than the price, white otherwise; exactly enough is
        // white.
        t->color =
            prefs.GetInt(PrefKeys::MONEY, 0) < price ? Color{1, 0.3f, 0.25f, 1} : Color::White();
      }
    }
  }
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  std::string total = std::to_string(GameData::TotalPrestigeLevel(prefs) + 1);
  SetText("SubMenus/PrestigeMenu/Board/BasePrestigeLevel",
          std::to_string(prefs.GetInt(PrefKeys::PRESTIGE, 0) + 1));
  SetText("SubMenus/PrestigeMenu/Board/LeaguePrestigeLevel",
          std::to_string(GameData::LeaguePrestigeLevelBonus(league)));
  SetText("SubMenus/PrestigeMenu/Board/AdPrestigeLevel",
          std::to_string(GameData::PrestigeBoost(prefs)));
  SetText("SubMenus/PrestigeMenu/Board/TotalPrestigeLevel", total);
  SetText("MainMenuButtons/PrestigeButton/PrestigeLevel", total);
  // The shop's coin packs grow with the prestige level.
  ShopPanelScript::RunShop();
  if (GameObject* picture = Find("SubMenus/PrestigeMenu/Board/League")) {
    if (auto* image = picture->GetComponent<UIImage>())
      image->sprite = GameData::LeagueAsset(league);
  }
}

void MainMenuScript::PrestigeButtonClicked() {
  // Refreshed first, because the coins may have changed since the price was last drawn.
  UpdatePrestige();
  OpenPopup("PrestigeMenu", "Pop", true);
}

void MainMenuScript::ClosePrestigeMenuClicked() {
  ClosePopup("PrestigeMenu", true);
}

// Pays for one prestige level with coins. Everything drawn or reported comes after BuyPrestige()
// has changed the preferences, so it shows the new level and the reduced coins.
void MainMenuScript::BuyPrestigeCoinsClicked() {
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  if (GameData::PrestigeValue(prefs) > 0 && GameData::BuyPrestige(prefs)) {
    // The coins paid and the level bought reach the disk together, at once.
    prefs.Save();
    UpdatePrestige();
    if (auto* s = Sounds()) s->Purchase();
    Trigger("MainMenuButtons/PrestigeButton", "PopAndBack");
    if (g) {
      // Refreshes the wallet shown elsewhere; the hook may be unset.
      if (g->_update_money) g->_update_money();
      g->AnalyticsEvent(GameData::AnalyticsType::Complete, "BuyPrestige",
                        std::to_string(prefs.GetInt(PrefKeys::PRESTIGE, 0)),
                        prefs.GetInt(PrefKeys::SECONDS_PLAYED, 0));
    }
    return;
  }
  NotEnoughFunds(app(), Currency::Coins);
}

// Only asks for the ad. The boost is granted by CheckForReward() from Update() once the reward
// arrives, and a click while an ad is running does no more than make its sound.
void MainMenuScript::BuyPrestigeAdClicked() {
  GameData* g = GameData::game_data;
  PopupSound();
  // Its reward arrives through the ad reward check; the amounts stay as they are.
  if (g && !g->_running_reward_ad) g->ShowRewardAd();
}

void MainMenuScript::FriendsClicked() {
  // The tab is switched while the settings still cover it; closing them then reveals the team
  // panel.
  SelectTab("TeamButton", false);
  ClosePopup("SettingsMenu", false);
}

void MainMenuScript::ClickedCreateTeamMenu() {
  GameObject* dialog = OpenPopup("CreateTeam", "PopupDrop", true);
  if (!dialog) return;
  // Hides a loading sign that an earlier attempt may have left on.
  if (GameObject* loading = dialog->Find("Board/Loading")) loading->SetActive(false);
  if (GameObject* cost = dialog->Find("Board/CreateButton/CostText")) {
    if (auto* t = cost->GetComponent<Text>()) t->text = "50";
  }
}

// Returns to the tab the player had before. The ropes tab is never restored, so finishing there
// cannot lead back to it.
void MainMenuScript::RopesDoneClicked() {
  PressLastPanel(false);
}

void MainMenuScript::DoneClicked() {
  SelectTab("ArenaButton", false);
}

// Exposes the members under string names, apart from the C++ ones. Renaming a method leaves its
// string as it is, so whatever refers to the string still finds it; changing the string breaks
// that link without a compile error. A new button handler must be added here to be reachable by
// name.
VANTREL_REGISTER_COMPONENT(MainMenuScript, [](auto& t) {
  t.Field("_bonus_level", &MainMenuScript::_bonus_level)
      .Field("_on_button_image", &MainMenuScript::_on_button_image)
      .Field("_off_button_image", &MainMenuScript::_off_button_image)
      .Method("SettingsButtonClicked", &MainMenuScript::SettingsButtonClicked)
      .Method("CloseSettingsMenuClicked", &MainMenuScript::CloseSettingsMenuClicked)
      .Method("ClickedQualitySettings", &MainMenuScript::ClickedQualitySettings)
      .Method("CloseQualitySettingsClicked", &MainMenuScript::CloseQualitySettingsClicked)
      .Method("ChangedSoundCheckbox", &MainMenuScript::ChangedSoundCheckbox)
      .Method("ChangedMusicCheckbox", &MainMenuScript::ChangedMusicCheckbox)
      .Method("ChangedGhostCheckbox", &MainMenuScript::ChangedGhostCheckbox)
      .Method("ChangedRecordGifCheckbox", &MainMenuScript::ChangedRecordGifCheckbox)
      .Method("ChangedTransparencyCheckbox", &MainMenuScript::ChangedTransparencyCheckbox)
      .Method("ChangedPlayerNamesCheckbox", &MainMenuScript::ChangedPlayerNamesCheckbox)
      .Method("ChangedHandsCheckbox", &MainMenuScript::ChangedHandsCheckbox)
      .Method("ChangeNameButtonClicked", &MainMenuScript::ChangeNameButtonClicked)
      .Method("ChangeNameOKButtonClicked", &MainMenuScript::ChangeNameOKButtonClicked)
      .Method("CloseChangeNameClicked", &MainMenuScript::CloseChangeNameClicked)
      .Method("SendFeedbackButtonClicked", &MainMenuScript::SendFeedbackButtonClicked)
      .Method("SendFeedbackOKButtonClicked", &MainMenuScript::SendFeedbackOKButtonClicked)
      .Method("CloseSendFeedbackClicked", &MainMenuScript::CloseSendFeedbackClicked)
      .Method("CreditsButtonClicked", &MainMenuScript::CreditsButtonClicked)
      .Method("CreditsBackButtonClicked", &MainMenuScript::CreditsBackButtonClicked)
      .Method("PrivacyPolicyButtonClicked", &MainMenuScript::PrivacyPolicyButtonClicked)
      .Method("PrivacyPolicyBackButtonClicked", &MainMenuScript::PrivacyPolicyBackButtonClicked)
      .Method("PrivacyPolicyAgreeButtonClicked", &MainMenuScript::PrivacyPolicyAgreeButtonClicked)
      .Method("TermsOfServiceButtonClicked", &MainMenuScript::TermsOfServiceButtonClicked)
      .Method("PrivacyPolicyPrivacyPolicyButtonClicked",
              &MainMenuScript::PrivacyPolicyPrivacyPolicyButtonClicked)
      .Method("CloseRateUs", &MainMenuScript::CloseRateUs)
      .Method("RateUsLink", &MainMenuScript::RateUsLink)
      .Method("CloseExitGame", &MainMenuScript::CloseExitGame)
      .Method("ExitGameConfirm", &MainMenuScript::ExitGameConfirm)
      .Method("FacebookButtonClicked", &MainMenuScript::FacebookButtonClicked)
      .Method("DiscordButtonClicked", &MainMenuScript::DiscordButtonClicked)
      .Method("PrestigeButtonClicked", &MainMenuScript::PrestigeButtonClicked)
      .Method("ClosePrestigeMenuClicked", &MainMenuScript::ClosePrestigeMenuClicked)
      .Method("BuyPrestigeCoinsClicked", &MainMenuScript::BuyPrestigeCoinsClicked)
      .Method("BuyPrestigeAdClicked", &MainMenuScript::BuyPrestigeAdClicked)
      .Method("FriendsClicked", &MainMenuScript::FriendsClicked)
      .Method("ClickedCreateTeamMenu", &MainMenuScript::ClickedCreateTeamMenu)
      .Method("RopesDoneClicked", &MainMenuScript::RopesDoneClicked)
      .Method("DoneClicked", &MainMenuScript::DoneClicked)
      .Method("RopesRaceButton", &MainMenuScript::RopesRaceButton)
      .Method("BonusRaceClicked", &MainMenuScript::BonusRaceClicked)
      .Method("MissionClicked", &MainMenuScript::MissionClicked)
      .Method("PrizeBonusLevel", &MainMenuScript::PrizeBonusLevel)
      .Method("PrizeReward", &MainMenuScript::PrizeReward)
      .Method("CloseChooseRewardClicked", &MainMenuScript::CloseChooseRewardClicked)
      .Method("CollectRewardClicked", &MainMenuScript::CollectRewardClicked)
      .Method("InviteFriend", &MainMenuScript::InviteFriend)
      .Method("InviteFriendClosed", &MainMenuScript::InviteFriendClosed)
      .Method("InviteFriendClicked", &MainMenuScript::InviteFriendClicked)
      .Method("ClaimRewaredButtonClicked", &MainMenuScript::ClaimRewaredButtonClicked)
      .Method("InviterRewardClaimButtonClicked", &MainMenuScript::InviterRewardClaimButtonClicked)
      .Method("MakeMapClicked", &MainMenuScript::MakeMapClicked)
      .Method("FadeInEnd", &MainMenuScript::FadeInEnd)
      .Method("NextLevelAnimationEnd", &MainMenuScript::NextLevelAnimationEnd);
});

}  // namespace vantrel
