/*
 * Plays short effects through two sources, so a crowd or hit sound on the second leaves a popup,
 * purchase or coin sound on the first alone. Two effects on the same source share its clip and
 * volume, and the later one replaces the earlier. ReduceVolume lowers both sources step by step.
 */
#include "shell/game_audio_script.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/resources/resources.h"

namespace vantrel {

GameAudioScript& GameAudioScript::Create(GameObject& audio_object, Resources& resources) {
  auto& script = audio_object.AddComponent<GameAudioScript>();
  // Both sources are of one type on one object, so their pointers are kept here instead of being
  // looked up by type.
  script._audio = &audio_object.AddComponent<AudioSource>();
  script._audio2 = &audio_object.AddComponent<AudioSource>();
  script._cheer_sound = resources.LoadAudioClip("Sounds/cheer");
  script._aww_sound = resources.LoadAudioClip("Sounds/aww");
  script._error_sound = resources.LoadAudioClip("Sounds/error");
  script._purchase_sound = resources.LoadAudioClip("Sounds/purchase");
  script._popup_sound = resources.LoadAudioClip("Sounds/popup");
  script._levelup_sound = resources.LoadAudioClip("Sounds/levelup");
  script._coin_collected_sound = resources.LoadAudioClip("Sounds/coin");
  script._hit_sound = resources.LoadAudioClip("Sounds/hit");
  return script;
}

void GameAudioScript::Play(AudioSource* source, float volume,
                           const std::shared_ptr<AudioClip>& clip) {
  if (!source) return;
  // Volume is set on every play because ReduceVolume may have left the source at 0.
  source->volume = volume;
  source->clip = clip;
  source->Play();
}

void GameAudioScript::Popup() {
  Play(_audio, 0.5f, _popup_sound);
}
void GameAudioScript::Error() {
  Play(_audio, 0.8f, _error_sound);
}
void GameAudioScript::Purchase() {
  Play(_audio, 0.6f, _purchase_sound);
}
void GameAudioScript::LevelUp() {
  Play(_audio, 0.3f, _levelup_sound);
}
void GameAudioScript::CrowdCheer() {
  Play(_audio2, 0.7f, _cheer_sound);
}
void GameAudioScript::CrowdAww() {
  Play(_audio2, 1.0f, _aww_sound);
}
void GameAudioScript::HitSound() {
  Play(_audio2, 0.3f, _hit_sound);
}

void GameAudioScript::CoinCollectedSound() {
  const Time& time = app().time();
  // Game time as a handler sees it: the fixed clock inside a fixed step, else the frame clock.
  float now = static_cast<float>(time.in_fixed_step ? time.fixed_time() : time.time);
  // A skipped coin does not move the stored time, so a steady stream of coins still sounds once
  // per interval instead of falling silent.
  if (now - _last_collected_coin_sound < COIN_SOUND_INTERVAL) return;
  _last_collected_coin_sound = now;
  Play(_audio, 0.2f, _coin_collected_sound);
}

// The speed is an amount per call, not per second. From 0.3 with speed 0.2 a source goes to 0.1,
// then 0; both calls return true and the third returns false, telling the caller to stop.
bool GameAudioScript::ReduceVolume(float speed) {
  bool sounding = false;
  for (AudioSource* source : {_audio, _audio2}) {
    if (source && source->volume > 0.0f) {
      source->volume = std::max(0.0f, source->volume - speed);
      sounding = true;
    }
  }
  return sounding;
}

}  // namespace vantrel
