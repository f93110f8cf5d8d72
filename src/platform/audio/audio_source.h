#pragma once

#include <cstdint>
#include <memory>

#include "platform/component.h"

namespace vantrel {

class Audio;
class AudioClip;

// Plays a clip on its object: set clip and volume (0-1), then Play. A streamed clip plays as the
// music stream. What is heard is volume times the master volume, applied every frame, so a
// fade or the sound switch takes effect while a sound plays. Disabling the source stops it.
class AudioSource : public Component {
 public:
  std::shared_ptr<AudioClip> clip;
  float volume = 1.0f;
  bool loop = false;
  bool play_on_awake = false;

  void Play();
  void Stop();
  bool is_playing() const;

  // Called by Audio at the end of each frame.
  void ApplyVolume();
  // The mixer channel it last played on, or -1 (music, or nothing played).
  int channel() const { return _channel; }

 protected:
  void OnEnable() override;
  void OnDisable() override;

 private:
  Audio& audio() const;
  double Now() const;

  int _channel = -1;
  std::uint64_t _serial = 0;
  float _applied_volume = -1.0f;        // what the channel was last set to (-1: not yet)
  std::shared_ptr<AudioClip> _playing;  // the clip last started, kept while it plays
  bool _music = false;
  double _started = 0.0;
  bool _awoken = false;
};

}  // namespace vantrel
