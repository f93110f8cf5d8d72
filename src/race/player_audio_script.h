#pragma once

#include <array>
#include <string_view>

#include "platform/component.h"

namespace vantrel {

// The character's five sounds (the ghosts have one too). Each call plays its source from the
// start at volume x the source's factor; a volume of 0 plays nothing. The sound sources belong
// to the sound work: until they are attached, a call is counted and its volume kept, which is
// what the race's rules decide.
class PlayerAudioScript : public Component {
 public:
  enum Source { ThrowRope, ReleaseRope, RopeHit, CharacterHit, CharacterRopeHit, SOURCE_COUNT };
  static constexpr std::array<float, SOURCE_COUNT> FACTORS{0.35f, 0.2f, 0.5f, 0.9f, 0.4f};
  static constexpr std::array<std::string_view, SOURCE_COUNT> SOURCE_NAMES{
      "_throw_rope_audio", "_release_rope_audio", "_rope_hit_audio", "_character_hit_audio",
      "_character_rope_hit_audio"};

  void ThrowRopeSound(float volume) { Play(ThrowRope, volume); }
  void ReleaseRopeSound(float volume) { Play(ReleaseRope, volume); }
  void RopeHitSound(float volume) { Play(RopeHit, volume); }
  void CharacterHitSound(float volume) { Play(CharacterHit, volume); }
  void CharacterRopeHitSound(float volume) { Play(CharacterRopeHit, volume); }

  struct Played {
    int count = 0;
    float last_volume = 0.0f;  // the source's volume: the call's volume x its factor
  };
  const Played& played(Source source) const { return _played[source]; }

 private:
  void Play(Source source, float volume);
  std::array<Played, SOURCE_COUNT> _played{};
};

}  // namespace vantrel
