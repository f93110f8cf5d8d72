#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <vector>

namespace vantrel {

class Audio;
class AudioClip;
class MainThreadQueue;

// Short sounds kept ready for instant playing, on channels of their own (`max_streams` of
// them), independent of the master volume. Loading completes on a later frame on the main
// thread; the load's callback gets the sound id and a status, 0 when loaded.
class SoundPool {
 public:
  using LoadCallback = std::function<void(int sound_id, int status)>;

  SoundPool(Audio& audio, MainThreadQueue& main_thread, int max_streams);
  ~SoundPool();
  SoundPool(const SoundPool&) = delete;
  SoundPool& operator=(const SoundPool&) = delete;

  // The sound's id (from 1), returned at once whether or not the file will load.
  int Load(const std::filesystem::path& path, LoadCallback callback);
  bool IsLoaded(int sound_id) const;
  // Plays a loaded sound once (loop 0), `loop` more times, or for ever (-1), at a volume for
  // each side (0-1). Rates other than 1 play at 1. Returns the stream id, or 0 when the sound is
  // not loaded or the pool has no channels. When every stream is busy the oldest one stops.
  int Play(int sound_id, float left_volume, float right_volume, int priority, int loop, float rate);
  void Stop(int stream_id);
  // Whether the stream still plays: false once it ended, was stopped or lost its channel to a
  // newer stream.
  bool IsPlaying(int stream_id) const;
  int max_streams() const { return _count; }
  // Streams started so far (each Play that returned an id).
  std::int64_t streams_started() const { return _started; }

 private:
  struct Stream {
    int channel;
    int id = 0;
    std::int64_t order = 0;
  };
  Audio& _audio;
  MainThreadQueue& _main_thread;
  int _first_channel = -1;
  int _count = 0;
  int _next_sound = 1;
  int _next_stream = 1;
  std::int64_t _started = 0;
  std::map<int, std::shared_ptr<AudioClip>> _sounds;
  std::vector<Stream> _streams;
  std::shared_ptr<bool> _alive = std::make_shared<bool>(true);
};

}  // namespace vantrel
