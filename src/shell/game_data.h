#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/component.h"
#include "platform/random.h"
#include "platform/vec2.h"
#include "shell/backend_record_types.h"
#include "shell/skin_type.h"

namespace vantrel {

class AdService;
class BannerView;
class GameAudioScript;
class GameObject;
class InterstitialAd;
class RewardBasedVideoAd;
class GetReplays;
class PreferenceStore;
class ReplayRecorder;
class ServerData;
class Texture;
struct Image;
struct SceneLoad;
class SoundPool;

// The game-wide state: one instance on an object that survives every scene change, reached by
// every part of the game through GameData::game_data. It carries the choices handed from the
// menus into a race and back, the backend client, the scene flow and the small helpers the whole
// game uses. Persisted progress is not here: it lives in the preference store.
class GameData : public Component {
 public:
  enum class GameMode {
    Multiplayer = 0,
    TimeTrial = 1,
    SharedRun = 2,
    InfinityRun = 3,
    Bonus = 4,
    ChallengeFriends = 5,
    TeamBattle = 6
  };
  // The mode's name as logs, analytics and the command line write it ("TimeTrial"), and back.
  static const char* ModeName(GameMode mode);
  static std::optional<GameMode> ParseMode(std::string_view name);
  enum class AdsMode { None = 0, Normal = 1, Aggressive = 2 };
  enum class BackendState { CheckingDependencies = 0, Error = 1, Ready = 2 };
  enum class UploadState { Ready = 0, Uploading = 1 };
  enum class GetFileStatus { Waiting = 0, Received = 1, Error = 2 };
  enum class DB_QUERY_STATUS { Running = 0, Success = 1, Error = 2, Ready = 3 };
  enum class AnalyticsType { Start = 0, Complete = 1, Fail = 2 };
  // The record of a player's feedback (shell/backend_record_types.h).
  using FeedbackDB = vantrel::FeedbackDB;

  // Null until the first instance has run its creation step.
  static GameData* game_data;

  static constexpr float GEMS_COINS_START_VELOCITY_POWER = 400.0f;
  static constexpr int SHOW_HANDS_DEFAULT = 1;
  static constexpr float HANDS_HEIGHT = 0.65f;
  static constexpr float HANDS_WIDTH = 0.54f;
  static constexpr std::string_view PRIVACY_POLICY_AGREED_STRING = "PrivacyPolicyAgreedV4";
  // Half-widths of the rating windows of the opponent search, tried in this order.
  static constexpr std::array<int, 4> RATING_DIFF{50, 200, 500, 9999999};

  GameData();
  ~GameData() override;

  // Store identifiers and the ad test device: settings, read when needed.
  std::string ANDROID_PACKAGE() const;
  std::string IOS_BUNDLE_ID() const;
  std::string TEST_DEVIDE() const;

  // Race selection (menus and links write, the race reads).
  int _level = 2;
  bool _boss_level = false;
  GameMode _game_mode = GameMode::TimeTrial;
  std::string _player_name;
  bool _user_map = false;
  std::string _user_map_path;
  std::shared_ptr<Texture> _user_map_texture;
  // The map picture itself, as the map files read and write it; _user_map_texture is drawn from
  // it.
  std::shared_ptr<const Image> _user_map_image;
  Vec2 _user_map_player_start_position;
  Vec2 _user_map_rope_start_position;
  Vec2 _user_map_podium_position;
  bool _user_map_podium_right = false;
  Vec2 _user_map_level_end_p1;
  Vec2 _user_map_level_end_p2;
  bool _user_map_rope_start = false;
  float _user_pixels_per_unit = 0.0f;

  // Friends challenges and team battles.
  std::string _challenge_name;
  std::vector<std::string> _challenge_replay_ids;
  float _challenge_friend_current_score = 0.0f;
  std::vector<int> _team_battle_levels;
  std::string _team_battle_id;
  std::string _team_battle_my_team_id;
  std::string _team_battle_opponent_team_id;
  int _team_battle_level_index = 0;
  std::vector<std::string> _team_battle_replay_ids;
  bool _team_battle_has_my_record = false;
  float _team_battle_my_record_seconds = 0.0f;
  int _team_battle_my_score_record = 0;
  int _team_battle_total_score = 0;

  // Backend and upload.
  BackendState _backend_state = BackendState::Error;
  std::string _backend_error_string;
  std::string _backend_user;  // the signed-in user's id; empty when nobody is signed in
  DB_QUERY_STATUS _db_query_status = DB_QUERY_STATUS::Error;
  std::unique_ptr<ServerData> _server_data;
  std::unique_ptr<GetReplays> _get_replays;
  UploadState _uploading_state = UploadState::Ready;
  GetFileStatus _file_status = GetFileStatus::Waiting;
  bool _upload_replay = false;
  bool _share_upload_success = false;
  std::string _share_upload_link;
  // The current race's recorder: every race scene makes its own. A save or an upload of its run
  // holds it from the moment it is asked for until it ends, so a new race never records into,
  // or frees, a buffer that is still being read.
  std::shared_ptr<ReplayRecorder> _replay_recorder;
  bool _is_saving_file = false;
  std::string _saving_file_path;
  bool _saving_file_result = false;
  std::string _add_friends_link;
  bool _waiting_for_add_friends_link = false;
  // What an upload took at its start (UploadReplay), for the record written when the file is in.
  ReplayDB _upload_replay_db;
  std::string _upload_replay_challenge_name;
  ChallengeData _upload_replay_challenge_data;
  TeamBattleReplay _upload_team_battle_replay_db;
  int _upload_team_battle_level = 0;
  std::string _upload_team_battle_battle_id;
  std::string _upload_team_battle_team_id;

  // Scene flow.
  std::string _scene_to_load;
  // The scene that was active when the last load started: the one being left.
  std::string _scene_left;
  std::shared_ptr<SceneLoad> _scene_AO;
  bool _loading_scene = false;
  bool _swipe_scene = false;
  bool _is_fading = true;  // so the first scene change does not wait for a fade-out
  std::shared_ptr<Texture> _screen_shot_texture;

  // Advertising.
  int _last_time_tryed_loading_rewarded_ad = 0;
  bool _interstitial_ad_ready = false;
  bool _interstitial_show_ad_2 = false;
  bool _interstitial_ad_showing = false;
  bool _reward_ad_ready = false;
  bool _received_reward = false;
  bool _running_reward_ad = false;
  bool _showed_ad = false;
  int _reward_ad_coins = 0;
  int _reward_ad_gems = 0;
  GameObject* _interstitial_ad_transform = nullptr;  // the curtain "Canvas/InterstitialAd"
  std::unique_ptr<AdService> _ad_service;
  std::unique_ptr<InterstitialAd> _interstitial_ad;
  RewardBasedVideoAd* _rewardBasedVideo = nullptr;  // the service's, for the whole run
  // How the last rewarded ad ended when it paid nothing, for the menu to say so once.
  enum class RewardAdOutcome { None, Skipped, NotShown };
  RewardAdOutcome _reward_ad_outcome = RewardAdOutcome::None;
  bool _reward_ad_opened = false;  // the current rewarded video reached the screen
  bool _reward_ad_earned = false;  // ... and reported its reward

  // Hand-over between race and menus.
  int _previous_rating = 0;
  int _previous_league = 0;
  int _previous_multiplayer_level = 0;
  int _previous_mission_state = -1;
  bool _new_level_unlocked = false;
  bool _dont_update_elo = false;
  bool _last_round_win = false;
  bool _played_tutorial = false;
  bool _clicked_yes_to_playing_without_chests = false;
  int _new_lootbox_index = -1;
  bool _fake_play = false;

  // Sound.
  GameAudioScript* _audio_script = nullptr;  // on "AudioObject"
  GameObject* _audio_object = nullptr;
  // The low-latency pool: a sound id and a loaded flag for each of its seven sounds.
  static constexpr int SOUND_POOL_STREAMS = 16;
  static constexpr std::string_view SOUND_POOL_FOLDER = "Sounds/Pool";
  enum class PoolSound {
    ThrowRope,
    ReleaseRope,
    RopeHit,
    CharacterHit,
    CharacterRopeHit,
    CoinCollected,
    StartRace,
  };
  static constexpr std::size_t POOL_SOUNDS = 7;
  struct PooledSound {
    int id = 0;  // the pool's id, given at once whether or not the file loads
    bool loaded = false;
  };
  std::unique_ptr<SoundPool> _sound_pool;
  std::array<PooledSound, POOL_SOUNDS> _pool_sounds{};
  const PooledSound& pool_sound(PoolSound sound) const {
    return _pool_sounds[static_cast<std::size_t>(sound)];
  }

  // The pool's load completion: status 0 marks the sound with this id loaded.
  void AndroidThrowRopeAudioReady(int fd, int status);
  // Each plays its pool sound once at `volume` on both sides, when "Sound" is 1 and it loaded.
  static void ThrowRopeSound(float volume);
  static void ReleaseRopeSound(float volume);
  static void RopeHitSound(float volume);
  static void CharacterHitSound(float volume);
  static void CharacterRopeHitSound(float volume);
  static void CoinCollectedSound(float volume);
  static void StartRaceSound(float volume);

  // Scene flow.
  // The main menu's music fade-out, set by the menu while it exists; every load starts it.
  std::function<void()> _fade_out_menu_sound;
  void LoadScene(const std::string& scene_name);
  Routine ActivateScene();
  Routine WaitForSceneLoaded();
  Routine FadeOutSound();

  // The one game-wide dialog, available in every scene.
  void OpenDialogBox(std::string_view dialog_text, bool error_sound);
  void DialogBoxButton();

  // Start-up pieces.
  void HanldeOldRopeSystem();
  void StartBackend();
  void InitAds();
  // Ads (economy/game_data_ads.cpp). The mode the operators' settings give this player.
  AdsMode GetAdsMode();
  void LoadInterstitialAd();
  Routine ShowInterstitialAd();
  // True when an interstitial is due as the scene `leaving` is left (the scene-change fade
  // asks); it then notes the play time of this ad.
  bool InterstitialDue(const std::string& leaving);
  void LoadRewardAd();
  void ShowRewardAd();
  Routine ShowRewardAdRoutine();
  bool RewardAdLoaded() const;
  // The race's banner, in the aggressive mode once the tutorial is done; null otherwise.
  std::unique_ptr<BannerView> RequestBanner(int width);
  // Writes "FirstTimeRecorded" once the server clock is known.
  void RecordFirstTime();
  // A reward earned but not yet paid when the game last stopped is paid on this run.
  void RestorePendingReward();
  static constexpr double INTERSTITIAL_WAIT_SECONDS = 10.0;
  static constexpr double INTERSTITIAL_FIRST_SHOW_SECONDS = 3.0;
  static constexpr double SECOND_AD_WAIT_SECONDS = 40.0;
  static constexpr double SECOND_AD_SHOW_SECONDS = 0.5;
  static constexpr double REWARD_AD_WAIT_SECONDS = 20.0;
  static constexpr double REWARD_AD_SHOW_SECONDS = 2.0;
  static constexpr int REWARD_AD_RETRY_SECONDS = 3;
  static constexpr float CURTAIN_ALPHA_STEP = 0.1f;
  // Replaces the device's scheduled reminders (economy/game_data_notifications.cpp).
  void SendNotifications();
  // Stamps the first play and reports the day 1, 7 and 30 returns (shell/game_data_retention.cpp).
  void CheckRetention();
  // The retention event due for a player `seconds` after the first play, or null.
  static const char* RetentionEvent(std::int64_t seconds);
  void InitAudio();
  // Races a map picture another program handed over (the command line, a file dropped on the
  // window), after copying it into the data folder as RECEIVED_PICTURE_NAME.
  void InitImageIntent(bool first_try);
  static constexpr const char* RECEIVED_PICTURE_NAME = "received_picture.png";
  // Shows the whole map picture on the object's sprite renderer (added when missing), pivot at
  // its centre, at pixels_per_unit; the texture is made from _user_map_image when needed. False
  // when there is no picture or the renderer cannot take it.
  bool LoadImageToObject(GameObject& game_object, float pixels_per_unit);

  std::string UserID() const;

  // Online (online/game_data_online.cpp). The file store folder of a mode's runs.
  static std::string StorageFolder(GameMode game_mode);
  // Sends the player's text to the operators; nothing for an empty text. The send runs on this
  // object, so leaving the menu does not stop it.
  void SendFeedback(std::string feedback_text);
  Routine SendFeedbackRoutine(std::string feedback_text);
  // Uploads and links (online/game_data_upload.cpp, online/game_data_links.cpp); the routines
  // run on this object. UploadReplay publishes the race's recorded run for the mode (nothing
  // while one runs, on level 1 or without a backend); FinishedUploadingFile writes its record
  // once the file store answered; ShareUpload makes the shared-run link.
  Routine UploadReplay(GameMode game_mode) { return UploadReplay(game_mode, _replay_recorder); }
  Routine UploadReplay(GameMode game_mode, std::shared_ptr<ReplayRecorder> recorder);
  Routine FinishedUploadingFile(GameMode game_mode);
  Routine ShareUpload();
  // A link that opened the game: a shared run, an invitation or a friendship request.
  void OnDynamicLink(const std::string& link);
  Routine WaitForSharedRun(int level, std::string replay_name);
  Routine MakeFriends(std::string friend1, std::string friend2);
  Routine AddFriendFromLink(std::string user_id);
  // After the last level of a team battle: the battle score, when it beats the stored one
  // (online/game_data_team_battle.cpp).
  void UploadTeamBattleScore();
  // The friendship link: built, then handed to the share sheet (online/game_data_links.cpp).
  void SendFriendLink();
  Routine WaitForFriendLink();
  bool _building_friend_link = false;
  static constexpr double FRIEND_LINK_WAIT_SECONDS = 30.0;
  // The landing page's address with this query ("?replay=R_x&level=7"), as links are built.
  std::string DeepLink(const std::string& query) const;
  // Maps made in the editor, shared through the backend (online/game_data_maps.cpp). ShareMap
  // stores the map file in the "maps" folder under a name made of the player and the file's
  // contents (a retry stores the same file again) and makes a short link to it; the result is
  // set once, on the main thread. WaitForSharedMap fetches the map a link names, checks it is a
  // map and races it in the time trial.
  struct MapShare {
    bool ok = false;
    std::string link;
    std::string error;
  };
  Routine ShareMap(std::string map_bytes, std::shared_ptr<std::optional<MapShare>> result);
  Routine WaitForSharedMap(std::string map_name);
  static std::string SharedMapName(std::string_view uid, std::string_view map_bytes);
  static constexpr const char* SHARED_MAP_NAME = "shared_map.png";
  static constexpr std::size_t MAX_SHARED_MAP_BYTES = 10 * 1024 * 1024;
  void Vibrate(std::int64_t vibrate_ms);
  bool IsGifRecordingSupported() const;
  bool IsRecordingGif() const;
  static bool RecordGifDefault() { return true; }
  void UpdateSound();

  void AnalyticsEvent(AnalyticsType analytics_type, std::string_view event1,
                      std::string_view event2, int score);
  void AnalyticsEvent(AnalyticsType analytics_type, std::string_view event1,
                      std::string_view event2, std::string_view event3);

  // Clocks outside races. Server time: Unix seconds of the backend clock, 0 while unknown; every
  // chest, free-chest and mission timer reads it here. Device time: the device's UTC clock, which
  // the prestige boost runs on.
  std::int32_t ServerTime() const;
  static std::int64_t DeviceTime();

  // Leagues and ratings (game_data_progress.cpp). A league is 1 to 19; the stored "League" is the
  // highest reached and never goes down.
  static int LeagueRating(int league);
  static int GetLeague(int rating);
  static std::string LeagueName(int league);
  static std::string LeagueAsset(int league);
  // Raises "League" to the league of "Rating" when that is higher; true when it did.
  static bool UpdateLeague(PreferenceStore& prefs);
  // The same, then the profile push and the "NewLeague" event.
  void UpdateLeague();
  // The hidden rating's rule: a difference of ELO_SCALE points makes the stronger side ten times
  // as likely to win, and a race moves the rating by at most ELO_K_FACTOR.
  static constexpr float ELO_SCALE = 400.0f;
  static constexpr int ELO_K_FACTOR = 256;
  static int GetEloRatingUpdate(const PreferenceStore& prefs, float win_rate, int opponents_rating,
                                int number_of_opponents);
  static int EloRatingUpdate(float win_rate, int my_rating, int opponent_rating, int K);

  // Prestige and the coin series. `now` is device time.
  static int LeaguePrestigeLevelBonus(int league);
  static int PrestigeValue(const PreferenceStore& prefs);
  static int PrestigeBoost(const PreferenceStore& prefs, std::int64_t now = DeviceTime());
  // A rewarded ad's payout: 30 more minutes of boost, never more than 3 hours ahead.
  static void ExtendPrestigeBoost(PreferenceStore& prefs, std::int64_t now = DeviceTime());
  static int TotalPrestigeLevelWithoutBoost(const PreferenceStore& prefs);
  static int TotalPrestigeLevel(const PreferenceStore& prefs, std::int64_t now = DeviceTime());
  static int CoinNumberValue(int coin_number);
  static int GetCoinMultiplier(const PreferenceStore& prefs, std::int64_t now = DeviceTime());
  // Buys the next prestige level for PrestigeValue coins; false (nothing changed) when all are
  // bought or the coins are short.
  static bool BuyPrestige(PreferenceStore& prefs);
  static int SkinLeagueRequired(SkinType skin_type, int skin_number);

  // The wallet (game_data_wallet.cpp): true and paid, or false and nothing changed. A price below
  // 0 is refused. Gem purchases reach the disk at once.
  static bool BuyWithCoins(PreferenceStore& prefs, int price);
  static bool BuyWithDiamonds(PreferenceStore& prefs, int price);
  // The same on the game's store, then the wallet display catches up.
  bool BuyWithCoins(int price);
  bool BuyWithDiamonds(int price);
  // The wallet display's refresh: set by the display while it exists, cleared when it goes.
  std::function<void()> _update_money;

  // The level catalogue (game_data_levels.cpp).
  struct LevelChoice {
    int level = 2;
    bool boss_level = false;
    bool new_level_unlocked = false;
  };
  static int LevelLeagueRequired(int level);
  // Opens every level the league allows; the lowest level it opened, or -1.
  static int CheckOpenLevels(PreferenceStore& prefs);
  // The next rated race's level; the choice keeps its level when no open level is found.
  static void ChooseNextLevel(PreferenceStore& prefs, LevelChoice& choice);
  // The same on _level, _boss_level and _new_level_unlocked.
  void ChooseNextLevel();
  // What a rated race's start moves on: the boss count, or the rotation's last level and jump.
  static void RatedRaceStarted(PreferenceStore& prefs, int level, bool boss_level);
  static int BossLevel(int league);
  static std::string BossName(int league);
  static int BossSkin(int league);
  static int BossHand(int league);
  static int BossRope(int league);
  static std::string LevelTextureAssetString(int level);
  static std::string LevelPreviewAssetString(int level);
  // Closes the retired level 6 (an older version could open it).
  static void RemoveOldLevels(PreferenceStore& prefs);

  // Text and number helpers.
  static std::string TimeToText(float seconds_time);
  static std::string TimeLeftString(int seconds_left, bool minimize);
  static std::string IntToString(int x, bool round_up);
  static std::string RandomString(int num_characters);
  static int pow(int a, int b);
  static std::string GetURLParameter(std::string_view url, std::string_view param);
  // Every element leaves its place: draws j from 0 to i - 1, never i itself.
  template <class T>
  static void ShuffleArray(T& arr, int size) {
    for (int i = size - 1; i > 0; --i) {
      int j = Random::Range(0, i);
      using std::swap;
      swap(arr[i], arr[j]);
    }
  }

 protected:
  void Awake() override;
  void Start() override;
  void Update() override;
  void OnAppPause(bool paused) override;
  void OnDestroy() override;

 private:
  void LogDeviceFacts() const;
  static void PlayPoolSound(PoolSound sound, float volume);
  void FirstRunDefaults();
};

}  // namespace vantrel
