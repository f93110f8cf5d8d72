#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/component.h"
#include "platform/game_object.h"
#include "platform/vec2.h"

namespace vantrel {

class AudioClip;
class AudioSource;
class GameData;
class GameObject;
class PreferenceStore;
class Text;
class UIImage;

// The main menu scene's hub: the player returns here after every race. It restores the last
// tab, shows wallet, league, rating, level and chest slots, opens the one-time dialogs, hosts
// the settings, credits, feedback, name, prestige and exit dialogs, animates the league bar
// after a race and routes the player into every mode. One per scene (_main_menu); the scene
// file names its objects:
//
//   Panels/            the tab panels ("PlayPanel", ...) and the tab bar "MainButtons"
//   MainMenuButtons/   wallet, prestige and settings buttons, flying icons
//   SubMenus/          the popups, with the dimming "UIFade" shown exactly while one is open
//   Canvas/Fade        the scene change's fade (tagged "MainCanvas")
class MainMenuScript : public Component {
 public:
  static MainMenuScript* _main_menu;

  static constexpr float MUSIC_VOLUME = 0.22f;
  static constexpr double AD_WAIT_SECONDS = 40.0;
  static constexpr float RATING_UP_SECONDS = 2.5f;
  static constexpr float RATING_DOWN_SECONDS = 2.0f;
  static constexpr int TROPHIES_FLOWN = 8;
  static constexpr int GUEST_NUMBER_MIN = 10000;
  static constexpr int GUEST_NUMBER_MAX = 99999;

  GameObject* _fade_object = nullptr;
  GameObject* _current_panel = nullptr;
  std::shared_ptr<AudioClip> _rating_up_sound;
  std::shared_ptr<AudioClip> _rating_down_sound;
  std::string _on_button_image = "UI/Menu/switch_on";
  std::string _off_button_image = "UI/Menu/switch_off";
  int _old_prestige_boost = 0;
  bool _flying_trophy_arrived = false;
  int _bonus_level = 2;
  bool _fade_in_ended = false;
  int _world_sorting_order = 100;
  int _mission_state = 0;
  // The reward dialog's waiting amounts (kept in the preference store too until collected).
  int _reward_player_coins = 0;
  int _reward_player_gems = 0;
  // A short invite link that has just arrived, taken on the next frame.
  bool _invite_friend_link_created = false;
  std::string _invite_friend_link;

  // The menu music, on this object.
  AudioSource* _music = nullptr;

  static void OpenArenaPanel();
  static void OpenRopesPanel();
  void PressLastPanel(bool first_time);
  void SelectTab(std::string_view button_name, bool first_press);

  void UpdatePrestige();
  void UpdateLeagueView(int league, int rating);
  void LeagueAnimation(bool disable_animation);
  void UpdatePlayerName();
  void FadeInEnd();
  void NextLevelAnimationEnd();
  void RopesRaceButton();
  void FadeOutSound();
  // Reward bursts from a screen point (pixels) to the wallet's coin or gem picture. The amounts
  // are already stored; the wallet display catches up as the icons land.
  void FlyCoins(Vec2 screen_from, int total_coins);
  void FlyGems(Vec2 screen_from, int total_gems);
  // The same from the centre of the menu's object at `path` (a dialog's picture of the reward).
  void FlyFrom(std::string_view path, int total_coins, int total_gems);

  static std::string LevelPreviewAssetString(int level);
  static std::string EndlessLevelPreviewAssetString(int level);
  // The rating shown under the badge: "rating/target", or the rating alone in the last league.
  static std::string RatingLeagueText(int league, int rating);
  // How far the rating has come from the league's floor towards its target (not capped at 1).
  static float LeagueProgress(int league, int rating);
  // The fill of the league bar for a progress.
  static float BarFill(float progress) { return progress * 0.79999995f + 0.1f; }
  // The tab icons' scale for a screen shape: 1 at 4:3, growing to 1.3 on wide screens.
  static float TabIconScale(float width, float height);

  // A component of the menu scene's object at `path`, also while the object is inactive (and so
  // before its Awake has run).
  template <class T>
  static T* MenuComponent(std::string_view path) {
    GameObject* o = _main_menu ? _main_menu->Find(path) : nullptr;
    return o ? o->template GetComponent<T>() : nullptr;
  }

  // Popups under "SubMenus/": open with the trigger ("Pop" or "PopupDrop") and UIFade.
  GameObject* OpenPopup(std::string_view name, std::string_view trigger, bool sound);
  void ClosePopup(std::string_view name, bool sound);
  bool AnyPopupOpen() const;
  // The open popup drawn in front, or null.
  GameObject* FrontPopup() const;

  // Buttons bound in the scene.
  void SettingsButtonClicked();
  void CloseSettingsMenuClicked();
  void ClickedQualitySettings();
  void CloseQualitySettingsClicked();
  void ChangedSoundCheckbox();
  void ChangedMusicCheckbox();
  void ChangedGhostCheckbox();
  void ChangedRecordGifCheckbox();
  void ChangedTransparencyCheckbox();
  void ChangedPlayerNamesCheckbox();
  void ChangedHandsCheckbox();
  void ChangeNameButtonClicked();
  void ChangeNameOKButtonClicked();
  void CloseChangeNameClicked();
  void SendFeedbackButtonClicked();
  void SendFeedbackOKButtonClicked();
  void CloseSendFeedbackClicked();
  void CreditsButtonClicked();
  void CreditsBackButtonClicked();
  void PrivacyPolicyButtonClicked();
  void PrivacyPolicyBackButtonClicked();
  void PrivacyPolicyAgreeButtonClicked();
  void TermsOfServiceButtonClicked();
  void PrivacyPolicyPrivacyPolicyButtonClicked();
  void CloseRateUs();
  void RateUsLink();
  void CloseExitGame();
  void ExitGameConfirm();
  void FacebookButtonClicked();
  void DiscordButtonClicked();
  void PrestigeButtonClicked();
  void ClosePrestigeMenuClicked();
  void BuyPrestigeCoinsClicked();
  void BuyPrestigeAdClicked();
  void FriendsClicked();
  // The create-team dialog, with its price.
  void ClickedCreateTeamMenu();
  void RopesDoneClicked();
  void DoneClicked();  // the Done buttons of the skins, shop, friends and time-trial tabs
  void BonusRaceClicked();
  // The map editor, offering the player's pictures.
  void MakeMapClicked();

  // Missions, rewards and invites (main_menu_missions.cpp, main_menu_invites.cpp).
  static constexpr int MISSION_PRIZE_GEMS = 10;
  static constexpr int DAILY_AD_GEMS = 10;
  static constexpr double INVITE_CLAIM_TIMEOUT = 10.0;
  static constexpr double INVITER_QUERY_TIMEOUT = 15.0;
  void UpdateMission();
  void MissionClicked();
  static int RandomBonusLevel();
  void PrizeBonusLevel();
  void PrizeReward();
  void CloseChooseRewardClicked();
  void RewardPlayer();
  void CollectRewardClicked();
  void CheckForReward();
  // An earned rewarded ad's payout of boost and, first thing on a server day, gems: the gems
  // it pays. `server_time` 0 means unknown; `now` is device time.
  static int PrestigeReward(PreferenceStore& prefs, std::int32_t server_time, std::int64_t now);
  void PrestigeReward();
  void InviteFriend();
  void InviteFriendClosed();
  void InviteFriendClicked();
  void SendInviteFriend(const std::string& link);
  void ClaimRewaredButtonClicked();
  void InviterRewardClaimButtonClicked();
  // The number of claim records in the backend's answer, or -1 when it cannot be counted.
  static int ParseRewardDB(const std::string& response);

  // Redraws every settings switch and the quality summary.
  void UpdateCheckboxes();

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void HandleSubMenus();
  // The settings dialog's version line, with the backend's user id once signed in.
  void ShowVersion();
  void ShowName();
  void ToggleKey(std::string_view key, int default_value);
  // A settings switch without side effects: flip it, click, redraw the switches.
  void FlipSwitch(std::string_view key, int default_value);
  void PlayMusic();
  void BackKey();
  void FadeMainButtons();
  Routine MusicRoutine();
  void NewMission(int today);
  void SetWaitingReward(int coins, int gems);
  void OpenClaimInviteDialog();
  void OpenInviterDialogs();
  Routine ClaimRewardCR();
  Routine InviterRewardCR();
  Routine RegisterInviteId(std::string id);
  Routine LeagueAnimationRoutine(bool disable_animation);
  Routine FlyLootbox(int slot);
  void FlyTrophies();
  void FlyBurst(std::string_view pool, std::string_view target, Vec2 screen_from, int coins,
                int gems);
  void ShowNextLevelCard(bool shine);
  GameObject* Find(std::string_view path) const;
  void SetText(std::string_view path, const std::string& text) const;
  void Trigger(std::string_view path, std::string_view trigger) const;

  bool _next_level_shown = false;
  std::uint64_t _league_routine = 0;
  double _fade_in_end_time = 0.0;
  bool _leaving = false;  // a race or the exit is on its way: the menu takes no more starts
};

}  // namespace vantrel
