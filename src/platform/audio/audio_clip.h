#pragma once

#include <memory>
#include <string>

struct Mix_Chunk;
typedef struct _Mix_Music Mix_Music;

namespace vantrel {

// A decoded sound (WAV or OGG), or a music stream decoded while it plays. Made by
// Audio::LoadClip; main thread only.
class AudioClip {
 public:
  ~AudioClip();
  AudioClip(const AudioClip&) = delete;
  AudioClip& operator=(const AudioClip&) = delete;

  const std::string& name() const { return _name; }
  bool streamed() const { return _music != nullptr; }
  double length() const { return _length; }  // seconds

  Mix_Chunk* chunk() const { return _chunk; }
  Mix_Music* music() const { return _music; }

 private:
  friend class Audio;
  AudioClip() = default;
  std::string _name;
  std::string _bytes;  // a stream reads from these while it plays
  Mix_Chunk* _chunk = nullptr;
  Mix_Music* _music = nullptr;
  double _length = 0.0;
};

}  // namespace vantrel
