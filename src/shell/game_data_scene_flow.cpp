// Scene changes: the fade-out, the held activation and the screenshot swipe into a race.
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/scene_manager.h"
#include "shell/fade_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/screen_capture.h"

namespace vantrel {

namespace {

FadeScript* FindFade(App& app) {
  GameObject* canvas = app.scenes().active_scene().FindWithTag("MainCanvas");
  GameObject* fade = canvas ? canvas->FindChild("Fade") : nullptr;
  return fade ? fade->GetComponent<FadeScript>() : nullptr;
}

}  // namespace

void GameData::LoadScene(const std::string& scene_name) {
  Log::Info("Loading scene {}", scene_name);
  if (_loading_scene) {
    Log::Info("Error, already trying to load scene {}", _scene_to_load);
    _is_fading = true;
  }
  // The main menu fades its own music out.
  if (_fade_out_menu_sound) _fade_out_menu_sound();
  StartRoutine(FadeOutSound(), "FadeOutSound");

  // The load waits at 0.9 until ActivateScene lets it through.
  std::shared_ptr<SceneLoad> load = app().scenes().LoadSceneAsync(scene_name);
  if (!load) {
    OpenDialogBox("Unable to open " + scene_name, true);
    return;
  }
  _loading_scene = true;
  _swipe_scene = false;
  _scene_left = app().scenes().active_scene().name();
  _scene_to_load = scene_name;
  _scene_AO = load;
  _scene_AO->allow_scene_activation = false;

  FadeScript* fade = FindFade(app());
  if (_is_fading || !fade) {
    StartRoutine(ActivateScene(), "ActivateScene");
  } else {
    fade->FadeOut();
  }
  _is_fading = true;

  // Into a race other than the tutorial: a screenshot swipe instead of a fade.
  bool tutorial = _game_mode == GameMode::Multiplayer && _level == 1;
  if (scene_name == "MainScene" && !tutorial) {
    if (fade) fade->ShowHalfDark();
    StartRoutine(WaitForSceneLoaded(), "WaitForSceneLoaded");
  }
}

Routine GameData::ActivateScene() {
  while (_is_saving_file)
    co_await NextFrame();
  if (_scene_AO) _scene_AO->allow_scene_activation = true;
}

Routine GameData::WaitForSceneLoaded() {
  std::shared_ptr<SceneLoad> load = _scene_AO;
  while (load && !load->abandoned && load->progress < 0.9f)
    co_await NextFrame();
  co_await WaitEndOfFrame();
  FadeScript* fade = FindFade(app());

  _screen_shot_texture.reset();
  std::string error;
  _screen_shot_texture = CaptureScreen(app(), &error);
  _swipe_scene = _screen_shot_texture != nullptr;
  if (!_swipe_scene) Log::Info("ScreenCapture.CaptureScreenshotAsTexture Error={}", error);
  // Without the swipe the new scene simply fades in.
  if (fade) {
    fade->FadeOutEnd();
  } else {
    StartRoutine(ActivateScene(), "ActivateScene");
  }
  if (_screen_shot_texture) MakeOpaque(*_screen_shot_texture);
}

Routine GameData::FadeOutSound() {
  // Lowers both sources of the game's sound object by 0.02 a frame until both are silent.
  while (_audio_script && _audio_script->ReduceVolume(0.02f))
    co_await NextFrame();
}

}  // namespace vantrel
