// The pause menu and the ways out of a race from it.
#include <cstdlib>
#include <string>

#include "platform/ads/ad_service.h"
#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_choice.h"
#include "shell/audio_track_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

void Trigger(GameObject* o, const char* trigger) {
  if (auto* animator = o ? o->GetComponent<Animator>() : nullptr) animator->SetTrigger(trigger);
}

void SetSprite(GameObject* o, const std::string& sprite) {
  if (auto* image = o ? o->GetComponent<UIImage>() : nullptr) image->sprite = sprite;
}

}  // namespace

void GameScript::PopupSound() const {
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_audio_script) game_data->_audio_script->Popup();
}

bool GameScript::IsPaused() const {
  GameObject* board = CanvasChild("PauseBoard");
  return board && board->active_self();
}

bool GameScript::CanPause() const {
  GameObject* pause = CanvasChild("Pause");
  return _race_started && pause && pause->active_self() && !IsPaused();
}

void GameScript::HandlePauseKeys() {
  bool escape = _keys.escape && !_escape_was_down;
  _escape_was_down = _keys.escape;
  // A window left for another one stops the race, as a phone call does on a phone.
  if (app().input().focus_lost() && CanPause()) {
    PauseGame();
    return;
  }
  if (!escape) return;
  if (CanPause()) {
    PauseGame();
  } else if (IsPaused()) {
    // Escape steps back: from the question to the menu, from the menu into the race.
    GameObject* sure = CanvasChild("PauseBoard/AreYouSure");
    if (sure && sure->active_self()) {
      ExitPauseMenuCancel();
    } else {
      ClosePauseMenu();
    }
  }
}

void GameScript::OnAppPause(bool paused) {
  if (paused && CanPause()) PauseGame();
}

void GameScript::PauseGame() {
  if (!CanPause()) return;
  PopupSound();
  _timescale_before_pause = app().time().time_scale;
  app().time().time_scale = 0.0f;
  ShowCanvasChild("PauseBoard", true);
  ShowCanvasChild("UIFade", true);
  Trigger(CanvasChild("UIFade"), "UIFadeIn");
  Trigger(CanvasChild("PauseBoard"), "PopupDrop");
  ShowCanvasChild("PauseBoard/PauseMenu", true);
  ShowCanvasChild("PauseBoard/AreYouSure", false);
  ShowCanvasChild("PauseBoard/GifPreview/Saved", false);
  UpdateSoundButtons();
  InitPreviewGif();
}

void GameScript::ClosePauseMenu() {
  if (!IsPaused()) return;
  PopupSound();
  app().time().time_scale = _timescale_before_pause;
  ShowCanvasChild("PauseBoard", false);
  ShowCanvasChild("UIFade", false);
}

void GameScript::ExitPauseMenu() {
  if (!IsPaused()) return;
  PopupSound();
  ShowCanvasChild("PauseBoard/PauseMenu", false);
  ShowCanvasChild("PauseBoard/AreYouSure", true);
  std::string question = "ARE YOU SURE?\n";
  // The trophies taken at the start stay lost when a rated race is left.
  if (_rating_removed != 0) {
    question += "YOU WILL LOSE " + std::to_string(std::abs(_rating_removed)) + " RATING POINTS";
  }
  if (GameObject* text = CanvasChild("PauseBoard/AreYouSure/Text")) {
    if (auto* label = text->GetComponent<Text>()) label->text = question;
  }
}

void GameScript::ExitPauseMenuCancel() {
  if (!IsPaused()) return;
  PopupSound();
  ShowCanvasChild("PauseBoard/PauseMenu", true);
  ShowCanvasChild("PauseBoard/AreYouSure", false);
}

void GameScript::ExitPauseMenuConfirm() {
  GameData* game_data = GameData::game_data;
  if (!IsPaused() || _left_for_menu || !game_data) return;
  PopupSound();
  int level = CurrentLevel();
  if (level != 1) {
    using Type = GameData::AnalyticsType;
    game_data->AnalyticsEvent(Type::Fail, GameData::ModeName(CurrentMode()), std::to_string(level),
                              static_cast<int>(clock()._race_time * 1000.0f));
    if (_first_time_playing_level) {
      game_data->AnalyticsEvent(Type::Complete, "FirstLevelPlayMenuExit" + std::to_string(level),
                                "", "");
    }
  }
  _left_for_menu = true;
  ExitToMenu();
  // The race was left, not lost: the next one leaves the hidden rating as it is.
  game_data->_dont_update_elo = true;
}

void GameScript::RetryTimetrialButton() {
  if (!IsPaused() || _left_for_menu) return;
  ClosePauseMenu();
  ShowCanvasChild("Pause", false);
  if (CurrentMode() == GameData::GameMode::InfinityRun) {
    ShowCanvasChild("JoyStick", false);
    ShowCanvasChild("JoyStick/Handle", false);
    ShowCanvasChild("JoyButton", false);
    RetryEndlessRun();
    return;
  }
  RetryRace();
}

void GameScript::RetryRace() {
  GameData* game_data = GameData::game_data;
  if (!game_data || _left_for_menu) return;
  _left_for_menu = true;
  // The scene starts again from nothing (coins, ghosts, camera, clock); the steps raced so far
  // are counted now, as the new scene's count starts at zero.
  UpdateSecondsPlayed();
  app().time().time_scale = 1.0f;
  game_data->LoadScene("MainScene");
}

void GameScript::ChangeSound() {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::SOUND, prefs.GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) == 1 ? 0 : 1);
  UpdateSoundButtons();
  if (GameData::game_data) GameData::game_data->UpdateSound();
  PopupSound();
}

void GameScript::ChangeMusic() {
  PreferenceStore& prefs = app().prefs();
  prefs.SetInt(PrefKeys::MUSIC, prefs.GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 1 ? 0 : 1);
  UpdateSoundButtons();
  // The race's music starts again (or stops) by the new switch.
  if (auto* music =
          _audio_track_object ? _audio_track_object->GetComponent<AudioTrackScript>() : nullptr) {
    music->Stop();
    if (_race_started) music->Init();
  }
  PopupSound();
}

void GameScript::UpdateSoundButtons() {
  const PreferenceStore& prefs = app().prefs();
  bool sound = prefs.GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) == 1;
  bool music = prefs.GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 1;
  SetSprite(CanvasChild("PauseBoard/PauseMenu/SoundButton"),
            sound ? _sound_on_image : _sound_off_image);
  SetSprite(CanvasChild("PauseBoard/PauseMenu/MusicButton"),
            music ? _music_on_image : _music_off_image);
}

// *Banner advertisement*: in the aggressive ads mode, once the tutorial is done, a banner of
// 0.4 of the screen's width along its top; its failures only reach the log.
void GameScript::InitBannerAds() {
  GameData* game_data = GameData::game_data;
  if (!game_data) return;
  // The width in interface units of the 1920-wide reference screen the banner is drawn on.
  constexpr int REFERENCE_WIDTH = 1920;
  _bannerView = game_data->RequestBanner(static_cast<int>(REFERENCE_WIDTH * 0.4f));
  if (_bannerView) StartRoutine(KeepBannerPlace(), "KeepBannerPlace");
}

}  // namespace vantrel
