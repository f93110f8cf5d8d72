#include "platform/audio/audio_source.h"

#include "platform/reflection/component_registry.h"
#include "platform/reflection/resource_codecs.h"

#include <SDL.h>

#include "platform/app.h"
#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"

namespace vantrel {

Audio& AudioSource::audio() const {
  return app().audio();
}

double AudioSource::Now() const {
  return static_cast<double>(SDL_GetTicks64()) / 1000.0;
}

void AudioSource::Play() {
  Stop();
  if (!clip) return;
  Audio& a = audio();
  a.EnsureOpen();
  _playing = clip;
  _started = Now();
  _music = clip->streamed();
  if (_music) {
    a.PlayMusic(*clip, loop, volume * a.master_volume());
  } else {
    _channel = a.PlayChunk(*clip, loop);
    _serial = a.ChannelSerial(_channel);
  }
  _applied_volume = -1.0f;
  ApplyVolume();
}

void AudioSource::Stop() {
  if (!_playing) return;
  Audio& a = audio();
  if (_music) {
    if (a.music_clip() == _playing.get()) a.StopMusic();
  } else if (_channel >= 0 && a.ChannelSerial(_channel) == _serial) {
    a.StopChannel(_channel);
  }
  _playing.reset();
  _channel = -1;
}

bool AudioSource::is_playing() const {
  if (!_playing) return false;
  const Audio& a = app().audio();
  if (_music) return a.music_clip() == _playing.get();
  if (_channel >= 0) return a.ChannelSerial(_channel) == _serial && a.ChannelPlaying(_channel);
  // No channel (no device at all, or every channel busy): the clip is taken as heard for its
  // length, so code waiting for it to end behaves the same.
  return loop || Now() - _started < _playing->length();
}

void AudioSource::ApplyVolume() {
  if (!_playing) return;
  Audio& a = audio();
  float v = volume * a.master_volume();
  if (_music) {
    if (a.music_clip() == _playing.get()) a.SetMusicVolume(v);
  } else if (_channel >= 0 && a.ChannelSerial(_channel) == _serial && v != _applied_volume) {
    // The mixer locks the audio thread for each change: a channel is told only what is new.
    a.SetChannelVolume(_channel, v, v);
    _applied_volume = v;
  }
}

void AudioSource::OnEnable() {
  audio().Register(*this);
  if (play_on_awake && !_awoken) Play();
  _awoken = true;
}

void AudioSource::OnDisable() {
  Stop();
  audio().Unregister(*this);
}

VANTREL_REGISTER_COMPONENT(AudioSource, [](auto& t) {
  t.Field("clip", &AudioSource::clip)
      .Field("volume", &AudioSource::volume)
      .Field("loop", &AudioSource::loop)
      .Field("play_on_awake", &AudioSource::play_on_awake);
});

}  // namespace vantrel
