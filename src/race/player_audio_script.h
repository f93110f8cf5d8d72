#pragma once

#include <array>
#include <string_view>

#include "platform/component.h"

namespace vantrel {

class AudioSource;
class GameObject;
class Resources;

// The character's five race sounds (the player's and every ghost's). Each takes a volume v:
// 0 plays nothing; otherwise the source's volume becomes v times its factor and it plays from
// the start. Each call is also counted, with the volume it set, for whoever checks the race.
class PlayerAudioScript : public Component {
 public:
  enum Source { ThrowRope, ReleaseRope, RopeHit, CharacterHit, CharacterRopeHit, SOURCE_COUNT };
  static constexpr std::array<float, SOURCE_COUNT> FACTORS{0.35f, 0.2f, 0.5f, 0.9f, 0.4f};

  AudioSource* _throw_rope_audio = nullptr;
  AudioSource* _release_rope_audio = nullptr;
  AudioSource* _rope_hit_audio = nullptr;
  AudioSource* _character_hit_audio = nullptr;
  AudioSource* _character_rope_hit_audio = nullptr;

  // Puts the five sources and this component on `object`, with the game's own clips.
  static PlayerAudioScript& Create(GameObject& object, Resources& resources);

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
  AudioSource* SourceOf(Source source) const;
  void Play(Source source, float volume);
  std::array<Played, SOURCE_COUNT> _played{};
};

}  // namespace vantrel
