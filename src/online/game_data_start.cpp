// The game-wide state's start-up. GameData owns the backend client and the opponent fetcher,
// so it is made and started here, above both; the shell below knows them only by name.
#include "economy/economy_prefs.h"
#include "economy/ropes_data.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/ads/ad_service.h"
#include "platform/app.h"
#include "platform/audio/sound_pool.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/random.h"
#include "platform/scene_manager.h"
#include "replays/replay_recorder.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/nickname_list.h"
#include "shell/preference_keys.h"

namespace vantrel {

GameData::GameData() = default;

GameData::~GameData() {
  if (game_data == this) game_data = nullptr;
}

void GameData::Awake() {
  // One instance: a later copy (a scene that carries one too) removes itself.
  if (game_data) {
    if (&game_data->game_object() != &game_object()) app().scenes().Destroy(game_object());
    return;
  }

  // Start values are the member initialisers; find the children and set the pace.
  _get_replays = std::make_unique<GetReplays>(*this);
  _audio_object = game_object().FindChild("AudioObject");
  _audio_script = _audio_object ? _audio_object->GetComponent<GameAudioScript>() : nullptr;
  _interstitial_ad_transform = game_object().Find("Canvas/InterstitialAd");
  app().SetTargetFrameRate(60);
  LogDeviceFacts();

  // Level 6 is retired.
  RemoveOldLevels(app().prefs());

  Log::Line("Release mode");
  app().scenes().DontDestroyOnLoad(game_object());
  game_data = this;
  _is_fading = true;
  _server_data = std::make_unique<ServerData>(*this);
  Log::SwitchOffForRelease();

  // The first scene's defaults: a time trial of level 2.
  _game_mode = GameMode::TimeTrial;
  _level = 2;

  HanldeOldRopeSystem();
  FirstRunDefaults();
  EconomyPrefs::Clamp(app().prefs());

  StartBackend();
  InitAds();
  SendNotifications();
  InitAudio();
}

void GameData::HanldeOldRopeSystem() {
  struct Legacy {
    int key_number;
    int tokens;
    int coins;
  };
  static constexpr Legacy kLegacy[] = {
      {1, 100, 10000}, {2, 300, 100000}, {3, 1000, 2000000}, {4, 3000, 30000000}};
  PreferenceStore& prefs = app().prefs();
  int coins = 0;
  for (const Legacy& l : kLegacy) {
    std::string key = PrefKeys::LegacyRope(l.key_number);
    if (prefs.GetInt(key, 0) == 0) continue;
    for (int rope = 0; rope <= 5; ++rope) {
      RopesData::SetRopeTokens(prefs, rope, RopesData::RopeTokens(prefs, rope) + l.tokens);
    }
    prefs.DeleteKey(key);
    coins += l.coins;
  }
  prefs.SetInt(PrefKeys::MONEY, prefs.GetInt(PrefKeys::MONEY, 0) + coins);
}

void GameData::FirstRunDefaults() {
  PreferenceStore& prefs = app().prefs();
  if (!prefs.HasKey(PrefKeys::MONEY)) prefs.SetInt(PrefKeys::MONEY, 0);
  if (prefs.HasKey(PrefKeys::DIAMONDS)) {
    prefs.SetInt(PrefKeys::GEMS,
                 prefs.GetInt(PrefKeys::GEMS, 0) + 10 * prefs.GetInt(PrefKeys::DIAMONDS, 0));
    prefs.DeleteKey(PrefKeys::DIAMONDS);
  }
  if (!prefs.HasKey(PrefKeys::GEMS)) prefs.SetInt(PrefKeys::GEMS, 500);
  if (!prefs.HasKey(PrefKeys::PLAYER_NAME)) {
    auto pick = static_cast<std::size_t>(
        Random::Range(0, static_cast<int>(NicknameList::Nicknames.size())));
    prefs.SetString(PrefKeys::PLAYER_NAME, std::string(NicknameList::Nicknames[pick]));
    _server_data->UpdateUserData();
  }
  _player_name = prefs.GetString(PrefKeys::PLAYER_NAME);
  if (!prefs.HasKey(PrefKeys::CURRENT_SKIN)) prefs.SetInt(PrefKeys::CURRENT_SKIN, 10);
  prefs.SetInt(PrefKeys::Skin(10), 1);
  prefs.SetInt(PrefKeys::Skin(1), 1);
}

}  // namespace vantrel
