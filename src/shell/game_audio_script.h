#pragma once

#include <memory>

#include "platform/component.h"

namespace vantrel {

class AudioClip;
class AudioSource;
class GameObject;
class Resources;

// The game-wide sound effects of the menus and the race crowd, on the game-wide state's
// "AudioObject" so it survives scene changes. Each effect sets its source's volume and clip,
// then plays; `_audio` carries the interface sounds and `_audio2` the crowd and hits.
class GameAudioScript : public Component {
 public:
  static constexpr float COIN_SOUND_INTERVAL = 0.05f;  // seconds of game time

  std::shared_ptr<AudioClip> _cheer_sound;
  std::shared_ptr<AudioClip> _aww_sound;
  std::shared_ptr<AudioClip> _error_sound;
  std::shared_ptr<AudioClip> _purchase_sound;
  std::shared_ptr<AudioClip> _popup_sound;
  std::shared_ptr<AudioClip> _levelup_sound;
  std::shared_ptr<AudioClip> _coin_collected_sound;
  std::shared_ptr<AudioClip> _hit_sound;
  AudioSource* _audio = nullptr;
  AudioSource* _audio2 = nullptr;
  float _last_collected_coin_sound = 0.0f;

  // Puts the two sources and this component on `audio_object`, with the game's own clips.
  static GameAudioScript& Create(GameObject& audio_object, Resources& resources);

  void Popup();
  void Error();
  void Purchase();
  void LevelUp();
  // Nothing when the last coin sound is less than COIN_SOUND_INTERVAL of game time ago.
  void CoinCollectedSound();
  void CrowdCheer();
  void CrowdAww();
  void HitSound();
  // Lowers both sources by `speed`, not below 0; true when either was still above 0.
  bool ReduceVolume(float speed);

 private:
  static void Play(AudioSource* source, float volume, const std::shared_ptr<AudioClip>& clip);
};

}  // namespace vantrel
