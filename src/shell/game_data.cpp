/*
 * Ties the game-wide object to the engine's lifecycle and supplies small helpers that the menus
 * and races call: mode names, the map picture, the dialog, volume, vibration and analytics. Start,
 * a resume and Update all lead to InitImageIntent, so a picture handed over by another program is
 * picked up however the game came to the front. Those three act only for the instance in
 * game_data. The helpers read preferences at the moment of the call instead of keeping copies, and
 * the online ones stay quiet until _backend_state is Ready.
 */
#include "shell/game_data.h"

#include <SDL.h>

#include "platform/ads/ad_service.h"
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
#include "shell/game_audio_script.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"
#include "version.h"

namespace vantrel {

// Does not own the object. OnDestroy sets it back to null, so code that can run during start-up or
// shutdown has to test it first.
GameData* GameData::game_data = nullptr;

namespace {

// In the order of GameMode.
constexpr std::array<const char*, 7> MODE_NAMES{"Multiplayer", "TimeTrial", "SharedRun",
                                                "InfinityRun", "Bonus",     "ChallengeFriends",
                                                "TeamBattle"};

}  // namespace

// The unsigned cast turns a negative value into a huge one, so a single comparison covers both
// ends: 1 gives "TimeTrial", while 7 or -1 gives "Unknown".
const char* GameData::ModeName(GameMode mode) {
  auto i = static_cast<std::size_t>(mode);
  return i < MODE_NAMES.size() ? MODE_NAMES[i] : "Unknown";
}

// The match is exact and case-sensitive, and the index found is the enum value: "Bonus" sits at
// index 4 and gives GameMode::Bonus. "bonus" gives nullopt, and so does ModeName's "Unknown".
std::optional<GameData::GameMode> GameData::ParseMode(std::string_view name) {
  for (std::size_t i = 0; i < MODE_NAMES.size(); ++i) {
    if (name == MODE_NAMES[i]) return static_cast<GameMode>(i);
  }
  return std::nullopt;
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

// Clears the shared pointer only when it names this instance, so destroying a duplicate leaves the
// real one reachable. The ad members are released in either case, which does nothing where they
// are null.
void GameData::OnDestroy() {
  if (game_data == this) game_data = nullptr;
  // The ads draw under this object: they go before it does.
  _interstitial_ad.reset();
  // A plain pointer into the ad service, so it is dropped before the service that owns its target.
  _rewardBasedVideo = nullptr;
  _ad_service.reset();
}

void GameData::LogDeviceFacts() const {
  Log::Info("Vantrel {} on {}, {} processors, {} MB memory", VANTREL_VERSION, SDL_GetPlatform(),
            SDL_GetCPUCount(), SDL_GetSystemRAM());
}

// The texture is made once and then reused for every object, so a new _user_map_image shows only
// after _user_map_texture has been reset. On each false return the object is left as it was.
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
  // Written as a negated comparison so that NaN is refused along with zero and negative scales.
  if (!_user_map_texture || !(pixels_per_unit > 0.0f)) return false;
  auto* renderer = game_object.GetComponent<SpriteRenderer>();
  if (!renderer) renderer = &game_object.AddComponent<SpriteRenderer>();
  renderer->sprite = Sprite::Create(_user_map_texture, pixels_per_unit, {0.5f, 0.5f});
  return true;
}

void GameData::Update() {
  if (game_data == this && _ad_service) _ad_service->Update();
  // A file dropped on the window while the game runs, or one that waited for the player to
  // accept the privacy policy.
  if (game_data == this && app().system().has_handed_over_file() && !_loading_scene &&
      app().prefs().GetInt(PRIVACY_POLICY_AGREED_STRING, 0) == 1) {
    // While a scene is loading or the stored consent is not 1, nothing happens and the same test
    // runs again on the next frame.
    InitImageIntent(true);
  }
}

// An empty result means either that the backend is not ready or that nobody is signed in; callers
// cannot tell the two apart.
std::string GameData::UserID() const {
  return _backend_state == BackendState::Ready ? _backend_user : std::string();
}

// Vibration follows the sound preference and is also skipped when the music stream is at exactly
// 0. A device that cannot vibrate only leaves a log line.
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

// The stored integer is the volume itself: 1 becomes 1.0 and 0 becomes silence. It is read only
// here, so a changed preference is heard after the next call.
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
  // Tested before the dialog is shown: a second error while it is already open replaces the text
  // without repeating the sound. After SetActive the test would silence every error.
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
    // A failed send is logged and goes no further, so analytics cannot interrupt the race or menu
    // that reported the event.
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
  // The parts are joined without a separator: "Level" and "3" give "Level3", or "Level3Fail" for a
  // failure.
  std::string name(event1);
  name += event2;
  if (analytics_type == AnalyticsType::Fail) name += "Fail";
  try {
    app().analytics().LogEvent(name);
  } catch (const std::exception& e) {
    Log::Error("Analytics1 exception={}", e.what());
  }
}

// The registry knows these methods by the strings, so a renamed method should keep its string for
// whatever looks it up.
VANTREL_REGISTER_COMPONENT(GameData, [](auto& t) {
  t.Method("DialogBoxButton", &GameData::DialogBoxButton).Method("LoadScene", &GameData::LoadScene);
});

}  // namespace vantrel
