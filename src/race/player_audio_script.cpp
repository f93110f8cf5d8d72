#include "race/player_audio_script.h"

#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/resources/resources.h"

namespace vantrel {

PlayerAudioScript& PlayerAudioScript::Create(GameObject& object, Resources& resources) {
  auto& script = object.AddComponent<PlayerAudioScript>();
  auto source = [&](const char* clip) {
    auto& s = object.AddComponent<AudioSource>();
    s.clip = resources.LoadAudioClip(clip);
    return &s;
  };
  script._throw_rope_audio = source("Sounds/Player/throw_rope");
  script._release_rope_audio = source("Sounds/Player/release_rope");
  script._rope_hit_audio = source("Sounds/Player/rope_hit");
  script._character_hit_audio = source("Sounds/Player/character_hit");
  script._character_rope_hit_audio = source("Sounds/Player/character_rope_hit");
  return script;
}

void PlayerAudioScript::Play(AudioSource* source, float volume, float factor) {
  // A volume of nothing (an impact of strength 0) plays nothing, rather than a silent restart.
  if (!source || !(volume > 0.0f)) return;
  source->volume = volume * factor;
  source->Play();
}

void PlayerAudioScript::ThrowRopeSound(float volume) {
  Play(_throw_rope_audio, volume, THROW_ROPE_FACTOR);
}
void PlayerAudioScript::ReleaseRopeSound(float volume) {
  Play(_release_rope_audio, volume, RELEASE_ROPE_FACTOR);
}
void PlayerAudioScript::RopeHitSound(float volume) {
  Play(_rope_hit_audio, volume, ROPE_HIT_FACTOR);
}
void PlayerAudioScript::CharacterHitSound(float volume) {
  Play(_character_hit_audio, volume, CHARACTER_HIT_FACTOR);
}
void PlayerAudioScript::CharacterRopeHitSound(float volume) {
  Play(_character_rope_hit_audio, volume, CHARACTER_ROPE_HIT_FACTOR);
}

}  // namespace vantrel
