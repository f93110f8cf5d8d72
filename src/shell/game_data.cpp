#include "shell/game_data.h"

#include <SDL.h>

#include "economy/ropes_data.h"
#include "maps/quarlet_file.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/audio/sound_pool.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/scene_manager.h"
#include "platform/ui/text.h"
#include "replays/get_replays.h"
#include "replays/replay_recorder.h"
#include "shell/game_audio_script.h"
#include "shell/game_settings.h"
#include "shell/nickname_list.h"
#include "shell/preference_keys.h"
#include "version.h"

namespace vantrel {

GameData* GameData::game_data = nullptr;

GameData::GameData() = default;

GameData::~GameData() {
  if (game_data == this) game_data = nullptr;
}

std::string GameData::ANDROID_PACKAGE() const {
  return app().settings().Get(GameSettings::ANDROID_PACKAGE);
}
std::string GameData::IOS_BUNDLE_ID() const {
  return app().settings().Get(GameSettings::IOS_BUNDLE_ID);
}
std::string GameData::TEST_DEVIDE() const {
  return app().settings().Get(GameSettings::TEST_DEVICE_ID);
}

void GameData::Awake() {
  // 1. One instance: a later copy (a scene that carries one too) removes itself.
  if (game_data) {
    if (&game_data->game_object() != &game_object()) app().scenes().Destroy(game_object());
    return;
  }

  // 2. Start values are the member initialisers; find the children and set the pace.
  _get_replays = std::make_unique<GetReplays>(*this);
  _audio_object = game_object().FindChild("AudioObject");
  _audio_script = _audio_object ? _audio_object->GetComponent<GameAudioScript>() : nullptr;
  _interstitial_ad_transform = game_object().Find("Canvas/InterstitialAd");
  app().SetTargetFrameRate(60);
  LogDeviceFacts();

  // 3. Level 6 is retired.
  RemoveOldLevels(app().prefs());

  // 4.
  Log::Line("Release mode");
  app().scenes().DontDestroyOnLoad(game_object());
  game_data = this;
  _is_fading = true;
  _server_data = std::make_unique<ServerData>(*this);
  Log::SwitchOffForRelease();

  // 5.
  _game_mode = GameMode::TimeTrial;
  _level = 2;

  // 6, 7.
  HanldeOldRopeSystem();
  FirstRunDefaults();

  // 8.
  StartBackend();
  InitAds();
  SendNotifications();
  InitAudio();
}

void GameData::Start() {
  if (game_data != this) return;
  InitImageIntent(true);
}

void GameData::OnAppPause(bool paused) {
  if (game_data != this) return;
  Log::Line(paused ? "Application paused" : "Application resumed");
  if (!paused) {
    SendNotifications();
    InitImageIntent(true);
  }
}

void GameData::OnDestroy() {
  if (game_data == this) game_data = nullptr;
}

void GameData::LogDeviceFacts() const {
  Log::Info("Vantrel {} on {}, {} processors, {} MB memory", VANTREL_VERSION, SDL_GetPlatform(),
            SDL_GetCPUCount(), SDL_GetSystemRAM());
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

void GameData::InitAds() {
  Log::Line("InitAds: no advertising service on this platform yet");
}

void GameData::SendNotifications() {
  Log::Line("SendNotifications");
}

void GameData::InitImageIntent(bool /*first_try*/) {
  // On desktop there is no storage permission to ask for, so a first try is the only try.
  Log::Line("InitImageIntent start");
  if (app().prefs().GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 0) {
    Log::Line("InitImageIntent failed because TOS");
    return;  // the picture waits until the player has accepted
  }
  std::optional<std::filesystem::path> handed = app().system().TakeHandedOverFile();
  if (!handed) return;
  // Our own copy, so the race and the editor never depend on where the picture came from.
  std::filesystem::path copy = app().files().persistent_data_path() / RECEIVED_PICTURE_NAME;
  std::string error;
  if (!Files::Copy(*handed, copy, &error)) {
    Log::Info("InitImageIntent exception={}", error);
    OpenDialogBox("Error opening map image, error=" + error, true);
    return;
  }
  _user_map_path = copy.string();
  if (QuarletFile::IsQuarletPNGFile(copy)) {
    Log::Line("Received QuarletFile");
    _user_map = true;
    _game_mode = GameMode::TimeTrial;
    LoadScene("MainScene");
  } else {
    Log::Line("InitImageIntent end");
    // The map editor that turns a picture into a map is not in the game yet.
    OpenDialogBox("This picture is not a map yet: making maps from pictures comes in an update.",
                  false);
  }
}

bool GameData::LoadImageToObject(GameObject& game_object, float pixels_per_unit) {
  if (!_user_map_texture && _user_map_image) {
    std::string error;
    _user_map_texture =
        Texture::FromImage(app().renderer().device(), *_user_map_image, false, &error);
    if (!_user_map_texture) {
      Log::Error("The map picture cannot be drawn: {}", error);
      return false;
    }
    _user_map_texture->name = "user map";
  }
  if (!_user_map_texture || !(pixels_per_unit > 0.0f)) return false;
  auto* renderer = game_object.GetComponent<SpriteRenderer>();
  if (!renderer) renderer = &game_object.AddComponent<SpriteRenderer>();
  renderer->sprite = Sprite::Create(_user_map_texture, pixels_per_unit, {0.5f, 0.5f});
  return true;
}

void GameData::Update() {
  // A file dropped on the window while the game runs, or one that waited for the player to
  // accept the privacy policy.
  if (game_data == this && app().system().has_handed_over_file() && !_loading_scene &&
      app().prefs().GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 1) {
    InitImageIntent(true);
  }
}

std::string GameData::UserID() const {
  return _backend_state == BackendState::Ready ? _backend_user : std::string();
}

void GameData::Vibrate(std::int64_t vibrate_ms) {
  if (app().prefs().GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) != 1) return;
  if (app().system().MusicStreamVolume() == 0.0f) return;
  if (!app().system().Vibrate(vibrate_ms)) Log::Line("vibrator is null ");
}

bool GameData::IsGifRecordingSupported() const {
  // Every renderer the platform creates copies textures to and from render targets.
  return true;
}

bool GameData::IsRecordingGif() const {
  return IsGifRecordingSupported() &&
         app().prefs().GetInt(PrefKeys::RECORD_GIF, PrefDefaults::RECORD_GIF) == 1;
}

void GameData::UpdateSound() {
  app().audio_listener().volume =
      static_cast<float>(app().prefs().GetInt(PrefKeys::SOUND, PrefDefaults::SOUND));
}

void GameData::OpenDialogBox(std::string_view dialog_text, bool error_sound) {
  GameObject* dialog = game_object().Find("Canvas/DialogBox");
  if (!dialog) {
    Log::Error("Dialog box missing; message was: {}", dialog_text);
    return;
  }
  if (error_sound && !dialog->ActiveInHierarchy() && _audio_script) _audio_script->Error();
  dialog->SetActive(true);
  if (GameObject* text_object = game_object().Find("Canvas/DialogBox/Box/Text")) {
    if (auto* text = text_object->GetComponent<Text>()) text->text = std::string(dialog_text);
  }
}

void GameData::DialogBoxButton() {
  if (GameObject* dialog = game_object().Find("Canvas/DialogBox")) dialog->SetActive(false);
}

void GameData::AnalyticsEvent(AnalyticsType analytics_type, std::string_view event1,
                              std::string_view event2, int score) {
  if (_fake_play || analytics_type == AnalyticsType::Start) return;
  if (_backend_state != BackendState::Ready) return;
  try {
    app().analytics().LogEvent(event1, event2, score);
  } catch (const std::exception& e) {
    Log::Error("Analytics2 exception={}", e.what());
  }
}

void GameData::AnalyticsEvent(AnalyticsType analytics_type, std::string_view event1,
                              std::string_view event2, std::string_view event3) {
  if (_fake_play) return;
  if (!event3.empty()) return;
  if (analytics_type == AnalyticsType::Start || _backend_state != BackendState::Ready) return;
  std::string name(event1);
  name += event2;
  if (analytics_type == AnalyticsType::Fail) name += "Fail";
  try {
    app().analytics().LogEvent(name);
  } catch (const std::exception& e) {
    Log::Error("Analytics1 exception={}", e.what());
  }
}

VANTREL_REGISTER_COMPONENT(GameData, [](auto& t) {
  t.Method("DialogBoxButton", &GameData::DialogBoxButton).Method("LoadScene", &GameData::LoadScene);
});

}  // namespace vantrel
