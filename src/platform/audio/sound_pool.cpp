/*
 * Plays short sounds on a block of channels reserved from Audio, one stream to a channel. Load
 * only takes an id and posts the work to the main thread queue, so a sound becomes playable once
 * that job has run. Play picks a stream and gives it a fresh id, and Stop and IsPlaying search by
 * that id, so an id whose stream has been reused matches nothing.
 */
#include "platform/audio/sound_pool.h"

#include <SDL_mixer.h>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/files.h"
#include "platform/log.h"
#include "platform/main_thread_queue.h"

namespace vantrel {

SoundPool::SoundPool(Audio& audio, MainThreadQueue& main_thread, int max_streams)
    : _audio(audio), _main_thread(main_thread) {
  _first_channel = _audio.ReserveChannels(max_streams);
  if (_first_channel >= 0) {
    _count = max_streams;
    for (int i = 0; i < _count; ++i)
      _streams.push_back({_first_channel + i});
  } else if (_audio.has_device()) {
    Log::Warn("Sound pool of {} streams has no channels", max_streams);
  }
}

SoundPool::~SoundPool() {
  for (const Stream& s : _streams)
    if (s.id) _audio.StopChannel(s.channel);
}

int SoundPool::Load(const std::filesystem::path& path, LoadCallback callback) {
  int id = _next_sound++;
  // This weak reference expires with the pool, so a job that runs later returns before it touches
  // the pool, and its callback is not called.
  std::weak_ptr<bool> alive = _alive;
  _main_thread.Post([this, alive, id, path, callback = std::move(callback)] {
    if (alive.expired()) return;
    std::string error;
    std::shared_ptr<AudioClip> clip;
    if (std::optional<std::string> bytes = Files::ReadAllBytes(path, &error)) {
      clip = _audio.LoadClip(std::move(*bytes), path.filename().string(), false, &error);
    }
    if (clip) {
      _sounds[id] = clip;
    } else if (_audio.has_device()) {  // without one, nothing was meant to play
      Log::Error("Pool sound {} cannot be loaded: {}", path.string(), error);
    }
    if (callback) callback(id, clip ? 0 : 1);
  });
  return id;
}

bool SoundPool::IsLoaded(int sound_id) const {
  return _sounds.count(sound_id) != 0;
}

int SoundPool::Play(int sound_id, float left_volume, float right_volume, int /*priority*/, int loop,
                    float /*rate*/) {
  auto it = _sounds.find(sound_id);
  if (it == _sounds.end() || _streams.empty()) return 0;
  Stream* pick = nullptr;
  for (Stream& s : _streams) {
    if (!_audio.ChannelPlaying(s.channel)) {
      pick = &s;
      break;
    }
    // The lowest order is the earliest start: if streams with orders 7, 5 and 9 are all busy, the
    // one with 5 is taken.
    if (!pick || s.order < pick->order) pick = &s;
  }
  _audio.StopChannel(pick->channel);
  if (Mix_PlayChannel(pick->channel, it->second->chunk(), loop < 0 ? -1 : loop) < 0) return 0;
  _audio.SetChannelVolume(pick->channel, left_volume, right_volume);
  pick->id = _next_stream++;
  pick->order = ++_started;
  return pick->id;
}

void SoundPool::Stop(int stream_id) {
  for (Stream& s : _streams) {
    // Streams not yet used or stopped have id 0, which is also what a failed Play returns, so 0
    // must match none of them.
    if (s.id == stream_id && stream_id != 0) {
      _audio.StopChannel(s.channel);
      s.id = 0;
    }
  }
}

bool SoundPool::IsPlaying(int stream_id) const {
  for (const Stream& s : _streams) {
    if (s.id == stream_id && stream_id != 0) return _audio.ChannelPlaying(s.channel);
  }
  return false;
}

}  // namespace vantrel
