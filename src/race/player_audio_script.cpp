#include "race/player_audio_script.h"

#include "platform/reflection/component_registry.h"

namespace vantrel {

void PlayerAudioScript::Play(Source source, float volume) {
  if (volume == 0.0f) return;
  Played& p = _played[source];
  ++p.count;
  p.last_volume = volume * FACTORS[source];
}

VANTREL_REGISTER_COMPONENT(PlayerAudioScript, [](auto& t) {
  t.Method("ThrowRopeSound", &PlayerAudioScript::ThrowRopeSound)
      .Method("CharacterRopeHitSound", &PlayerAudioScript::CharacterRopeHitSound);
});

}  // namespace vantrel
