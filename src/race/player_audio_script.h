#pragma once

#include "platform/component.h"

namespace vantrel {

class AudioSource;
class GameObject;
class Resources;

// The character's five race sounds (the player's and every ghost's). Each takes a volume v:
// 0 plays nothing; otherwise the source's volume becomes v times its factor and it plays from
// the start.
class PlayerAudioScript : public Component {
 public:
  static constexpr float THROW_ROPE_FACTOR = 0.35f;
  static constexpr float RELEASE_ROPE_FACTOR = 0.2f;
  static constexpr float ROPE_HIT_FACTOR = 0.5f;
  static constexpr float CHARACTER_HIT_FACTOR = 0.9f;
  static constexpr float CHARACTER_ROPE_HIT_FACTOR = 0.4f;

  AudioSource* _throw_rope_audio = nullptr;
  AudioSource* _release_rope_audio = nullptr;
  AudioSource* _rope_hit_audio = nullptr;
  AudioSource* _character_hit_audio = nullptr;
  AudioSource* _character_rope_hit_audio = nullptr;

  // Puts the five sources and this component on `object`, with the game's own clips.
  static PlayerAudioScript& Create(GameObject& object, Resources& resources);

  void ThrowRopeSound(float volume);
  void ReleaseRopeSound(float volume);
  void RopeHitSound(float volume);
  void CharacterHitSound(float volume);
  void CharacterRopeHitSound(float volume);

 private:
  static void Play(AudioSource* source, float volume, float factor);
};

}  // namespace vantrel
