#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_system.h"

namespace vantrel {

class AudioClip;
class AudioSource;

// The sound device and its channels. The device opens on first need: in a window the system's
// audio device (or, when there is none, SDL's silent driver, so the game plays on without
// sound); headless always the silent driver, so sound objects work exactly as in a window but
// nothing is heard and no device is touched. Each frame the sources' volumes are applied times
// the master volume (App::audio_listener()).
class Audio final : public EngineSystem {
 public:
  static constexpr int FREQUENCY = 44100;
  static constexpr int GENERAL_CHANNELS = 32;

  // Without a device nothing is opened, not even the silent driver and its mixing thread (a
  // process that copies itself with fork()): clips do not load and nothing plays.
  explicit Audio(bool headless, bool device = true) : _headless(headless), _device(device) {}
  ~Audio() override;
  Audio(const Audio&) = delete;
  Audio& operator=(const Audio&) = delete;

  bool EnsureOpen();
  bool open() const { return _open; }
  bool has_device() const { return _device; }
  // True when nothing can be heard (headless, or no audio device).
  bool silent() const { return _silent; }
  const std::string& driver() const { return _driver; }

  // Decodes WAV or OGG bytes; streamed clips are decoded while they play (music). Null with the
  // reason for anything unreadable.
  std::shared_ptr<AudioClip> LoadClip(std::string bytes, std::string name, bool streamed,
                                      std::string* error);

  float master_volume() const { return _master; }

  // Channels: the general ones go to sources; a pool reserves its own block.
  int ReserveChannels(int count);  // the first channel of the block, or -1
  // Plays on a free general channel; -1 when none is free or the device is closed.
  int PlayChunk(const AudioClip& clip, bool loop);
  int PlayOn(int channel, const AudioClip& clip, bool loop);
  void StopChannel(int channel);
  bool ChannelPlaying(int channel) const;
  // The number of Play calls a channel has seen: a source checks that it still owns it.
  std::uint64_t ChannelSerial(int channel) const;
  void SetChannelVolume(int channel, float left, float right);
  // The volume the mixer plays a channel at, 0 to 1.
  float ChannelVolume(int channel) const;

  // The one music stream.
  bool PlayMusic(const AudioClip& clip, bool loop, float volume);
  void StopMusic();
  bool MusicPlaying() const;
  // The clip of the music stream playing now, or null.
  const AudioClip* music_clip() const { return MusicPlaying() ? _music_clip : nullptr; }
  void SetMusicVolume(float volume);

  void Register(AudioSource& source);
  void Unregister(AudioSource& source);

  void EndFrame(App& app) override;

 private:
  bool _headless;
  bool _device;
  bool _open = false;
  bool _tried = false;
  bool _silent = true;
  std::string _driver;
  int _channels = 0;
  int _reserved = 0;
  float _master = 1.0f;
  std::vector<std::uint64_t> _serials;
  const AudioClip* _music_clip = nullptr;
  std::vector<AudioSource*> _sources;
};

}  // namespace vantrel
