/*
 * Gives a character one audio source per race sound and keeps a tally of what was played. Create
 * attaches the sources and fills the pointers to them. The sound calls then meet in Play, which
 * updates the tally and drives the source that SourceOf picks.
 */
#include "race/player_audio_script.h"

#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/resources/resources.h"

namespace vantrel {

PlayerAudioScript& PlayerAudioScript::Create(GameObject& object, Resources& resources) {
  auto& script = object.AddComponent<PlayerAudioScript>();
  // Each sound gets its own source, so setting the volume of one leaves the others as they are.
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

AudioSource* PlayerAudioScript::SourceOf(Source source) const {
  switch (source) {
    case ThrowRope:
      return _throw_rope_audio;
    case ReleaseRope:
      return _release_rope_audio;
    case RopeHit:
      return _rope_hit_audio;
    case CharacterHit:
      return _character_hit_audio;
    case CharacterRopeHit:
      return _character_rope_hit_audio;
    case SOURCE_COUNT:
      break;
  }
  return nullptr;
}

void PlayerAudioScript::Play(Source source, float volume) {
  // A volume of nothing (an impact of strength 0) plays nothing, rather than a silent restart.
  if (!(volume > 0.0f)) return;
  // CharacterHit at volume 0.5 is recorded as 0.5 x 0.9 = 0.45. The tally comes before the source
  // lookup, so it also grows when no source is attached.
  Played& p = _played[source];
  ++p.count;
  p.last_volume = volume * FACTORS[source];
  if (AudioSource* s = SourceOf(source)) {
    s->volume = p.last_volume;
    s->Play();
  }
}

VANTREL_REGISTER_COMPONENT(PlayerAudioScript, [](auto& t) {
  t.Method("ThrowRopeSound", &PlayerAudioScript::ThrowRopeSound)
      .Method("CharacterRopeHitSound", &PlayerAudioScript::CharacterRopeHitSound);
});

}  // namespace vantrel
