/*
 * Opens SDL_mixer on first need and runs clip loading, channel playback and music through it.
 * LoadClip and ReserveChannels open the device themselves, while the play calls only check that it
 * is open. The low channels are given out in blocks to pools and the rest are shared by sources.
 * Each successful PlayOn raises its channel's serial, which is how a source notices that a later
 * sound has taken its channel. Sources register here to have their volume applied once a frame.
 */
#include "platform/audio/audio.h"

#include <SDL.h>
#include <SDL_mixer.h>

#include <algorithm>

#include "platform/app.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/log.h"

namespace vantrel {

namespace {

// Channels 0 .. kPoolChannels - 1 are handed to pools; sources play on the ones after.
constexpr int kPoolChannels = 32;
constexpr int kChunkFrames = 512;  // about 12 ms: the pool's sounds must start at once

bool OpenWith(const char* driver) {
  // The override priority lets this hint win over an SDL_AUDIODRIVER environment variable. It is
  // reset right after the init, so the forced driver does not outlast this attempt.
  if (driver) SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, driver, SDL_HINT_OVERRIDE);
  bool ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
  if (driver) SDL_ResetHint(SDL_HINT_AUDIODRIVER);
  if (!ok) return false;
  if (Mix_OpenAudio(Audio::FREQUENCY, MIX_DEFAULT_FORMAT, 2, kChunkFrames) != 0) {
    // SDL counts subsystem inits, so a failed mixer open gives its reference back before another
    // driver is tried.
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
    return false;
  }
  return true;
}

}  // namespace

Audio::~Audio() {
  _sources.clear();
  if (!_open) return;
  Mix_HaltChannel(-1);
  Mix_HaltMusic();
  Mix_CloseAudio();
  Mix_Quit();
  SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool Audio::EnsureOpen() {
  // Only the first call does the work: a failed open is not tried again, and later calls return
  // the same answer.
  if (_tried) return _open;
  _tried = true;
  if (!_device) return false;
  // A cut-off WAV file is refused rather than played short.
  SDL_SetHint(SDL_HINT_WAVE_TRUNCATION, "verystrict");
  Mix_Init(MIX_INIT_OGG);
  if (!_headless && OpenWith(nullptr)) {
    _silent = false;
  } else {
    if (!_headless) Log::Warn("No audio device ({}); the game plays without sound", Mix_GetError());
    if (!OpenWith("dummy")) {
      Log::Error("Sound is off: not even the silent driver opens ({})", Mix_GetError());
      return false;
    }
    _silent = true;
  }
  _open = true;
  const char* driver = SDL_GetCurrentAudioDriver();
  _driver = driver ? driver : "";
  // The mixer returns how many channels it really has, 64 when all are granted, and the serials
  // and range checks follow that number.
  _channels = Mix_AllocateChannels(kPoolChannels + GENERAL_CHANNELS);
  _serials.assign(static_cast<std::size_t>(_channels), 0);
  Log::Info("Audio on {} ({} channels{})", _driver, _channels, _silent ? ", silent" : "");
  return true;
}

std::shared_ptr<AudioClip> Audio::LoadClip(std::string bytes, std::string name, bool streamed,
                                           std::string* error) {
  if (!EnsureOpen()) {
    if (error) *error = "no audio";
    return nullptr;
  }
  if (bytes.empty()) {
    if (error) *error = "empty file";
    return nullptr;
  }
  std::shared_ptr<AudioClip> clip(new AudioClip());
  clip->_name = std::move(name);
  clip->_bytes = std::move(bytes);
  // The stream reads straight from the clip's own bytes without copying them, so they are moved
  // into the clip first and must stay there while music is open.
  SDL_RWops* rw = SDL_RWFromConstMem(clip->_bytes.data(), static_cast<int>(clip->_bytes.size()));
  if (streamed) {
    clip->_music = Mix_LoadMUS_RW(rw, 1);
    if (!clip->_music) {
      if (error) *error = Mix_GetError();
      return nullptr;
    }
    // The mixer reports an unknown duration as -1, which becomes 0 here.
    clip->_length = std::max(0.0, Mix_MusicDuration(clip->_music));
    return clip;
  }
  // Closed here: SDL_mixer 2.6 does not close it on every failure.
  clip->_chunk = Mix_LoadWAV_RW(rw, 0);
  if (rw) SDL_RWclose(rw);
  // The decoded chunk has its own samples, so the file's bytes are no longer needed.
  clip->_bytes.clear();
  clip->_bytes.shrink_to_fit();
  if (!clip->_chunk) {
    if (error) *error = Mix_GetError();
    return nullptr;
  }
  int freq = 0, channels = 0;
  Uint16 format = 0;
  Mix_QuerySpec(&freq, &format, &channels);
  double frame_bytes = channels * (SDL_AUDIO_BITSIZE(format) / 8.0);
  // The chunk is already in the device's format, so its length follows from that: 16-bit stereo at
  // 44100 Hz has 4 bytes a frame, and 176400 bytes last 1 second.
  if (freq > 0 && frame_bytes > 0) clip->_length = clip->_chunk->alen / frame_bytes / freq;
  return clip;
}

int Audio::ReserveChannels(int count) {
  // Blocks are handed out in sequence and not taken back. After requests for 8 and 16 the next
  // block starts at 24, and a request for 10 then fails, since 34 exceeds 32.
  if (!EnsureOpen() || count <= 0 || _reserved + count > kPoolChannels) return -1;
  int first = _reserved;
  _reserved += count;
  return first;
}

int Audio::PlayOn(int channel, const AudioClip& clip, bool loop) {
  if (!_open || !clip.chunk() || channel < 0 || channel >= _channels) return -1;
  int played = Mix_PlayChannel(channel, clip.chunk(), loop ? -1 : 0);
  if (played < 0) return -1;
  ++_serials[static_cast<std::size_t>(played)];
  return played;
}

int Audio::PlayChunk(const AudioClip& clip, bool loop) {
  if (!_open) return -1;
  for (int c = kPoolChannels; c < _channels; ++c) {
    if (!Mix_Playing(c)) return PlayOn(c, clip, loop);
  }
  return -1;  // every channel busy: this sound is dropped
}

void Audio::StopChannel(int channel) {
  if (_open && channel >= 0 && channel < _channels) Mix_HaltChannel(channel);
}

bool Audio::ChannelPlaying(int channel) const {
  return _open && channel >= 0 && channel < _channels && Mix_Playing(channel) != 0;
}

std::uint64_t Audio::ChannelSerial(int channel) const {
  return channel >= 0 && channel < _channels ? _serials[static_cast<std::size_t>(channel)] : 0;
}

void Audio::SetChannelVolume(int channel, float left, float right) {
  if (!_open || channel < 0 || channel >= _channels) return;
  left = std::clamp(left, 0.0f, 1.0f);
  right = std::clamp(right, 0.0f, 1.0f);
  // The louder side sets the channel volume and the panning carries the ratio: left 0.5 and right
  // 0.25 give volume 64 of 128 with panning 255 and 127. With both at 0 the panning is skipped,
  // which avoids a division by zero.
  float loud = std::max(left, right);
  Mix_Volume(channel, static_cast<int>(loud * MIX_MAX_VOLUME + 0.5f));
  if (loud > 0.0f) {
    Mix_SetPanning(channel, static_cast<Uint8>(left / loud * 255.0f),
                   static_cast<Uint8>(right / loud * 255.0f));
  }
}

float Audio::ChannelVolume(int channel) const {
  if (!_open || channel < 0 || channel >= _channels) return 0.0f;
  // A volume of -1 asks the mixer for the current value without changing it.
  return static_cast<float>(Mix_Volume(channel, -1)) / MIX_MAX_VOLUME;
}

bool Audio::PlayMusic(const AudioClip& clip, bool loop, float volume) {
  if (!_open || !clip.music()) return false;
  SetMusicVolume(volume);
  // Here 1 means a single pass, whereas the channel call counts repeats and takes 0 for that.
  if (Mix_PlayMusic(clip.music(), loop ? -1 : 1) != 0) return false;
  // This is a bare pointer, so the caller must keep the clip alive while its music plays.
  _music_clip = &clip;
  return true;
}

void Audio::StopMusic() {
  if (_open) Mix_HaltMusic();
  _music_clip = nullptr;
}

bool Audio::MusicPlaying() const {
  return _open && Mix_PlayingMusic() != 0;
}

void Audio::SetMusicVolume(float volume) {
  if (_open) Mix_VolumeMusic(static_cast<int>(std::clamp(volume, 0.0f, 1.0f) * MIX_MAX_VOLUME));
}

void Audio::Register(AudioSource& source) {
  if (std::find(_sources.begin(), _sources.end(), &source) == _sources.end())
    _sources.push_back(&source);
}

void Audio::Unregister(AudioSource& source) {
  std::erase(_sources, &source);
}

void Audio::EndFrame(App& app) {
  // Set before the loop because each source multiplies by it, so a change is heard from this frame
  // on.
  _master = std::clamp(app.audio_listener().volume, 0.0f, 1.0f);
  for (AudioSource* s : _sources)
    s->ApplyVolume();
}

}  // namespace vantrel
