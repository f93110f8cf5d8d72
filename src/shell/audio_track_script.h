#pragma once

#include <memory>

#include "platform/component.h"
#include "shell/game_data.h"

namespace vantrel {

class AudioClip;
class AudioSource;
class Resources;

// The race music, on an object of the race scene with its sound source: one of three loops,
// chosen by level.
class AudioTrackScript : public Component {
 public:
  static constexpr float MUSIC_VOLUME = 0.2f;

  std::shared_ptr<AudioClip> _audio_clip1;
  std::shared_ptr<AudioClip> _audio_clip2;
  std::shared_ptr<AudioClip> _audio_clip3;

  // Puts a looping source and this component on `object`, with the game's three loops.
  static AudioTrackScript& Create(GameObject& object, Resources& resources);

  // Which loop a race plays: 1, 2 or 3, or 0 for none (the tutorial and the other levels).
  static int MusicForLevel(GameData::GameMode mode, int level);

  // When a race starts: the level's music at MUSIC_VOLUME, unless "Music" is 0.
  void Init();
  // When a race scene is set up.
  void Stop();

  AudioSource* source() const;
};

}  // namespace vantrel
