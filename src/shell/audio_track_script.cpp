/*
 * Chooses one of three looping clips from the game mode and level and plays it on the AudioSource
 * attached to the same object. Create attaches that source and loads the clips, so it comes before
 * Init, which reads the mode and level from the shared GameData and restarts playback. With no
 * source on the object, Init and Stop do nothing.
 */
#include "shell/audio_track_script.h"

#include "platform/app.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/resources/resources.h"
#include "shell/preference_keys.h"

namespace vantrel {

AudioTrackScript& AudioTrackScript::Create(GameObject& object, Resources& resources) {
  auto& source = object.AddComponent<AudioSource>();
  source.loop = true;
  auto& script = object.AddComponent<AudioTrackScript>();
  script._audio_clip1 = resources.LoadAudioClip("Music/track1");
  script._audio_clip2 = resources.LoadAudioClip("Music/track2");
  script._audio_clip3 = resources.LoadAudioClip("Music/track3");
  return script;
}

int AudioTrackScript::MusicForLevel(GameData::GameMode mode, int level) {
  // The mode is tested first, so an infinity run gets loop 1 whatever its level number.
  if (mode == GameData::GameMode::InfinityRun) return 1;
  switch (level) {
    case 2:
    case 5:
    case 8:
    case 11:
    case 14:
      return 1;
    case 3:
    case 9:
    case 12:
    case 15:
    case 16:
    case 17:
      return 2;
    case 4:
    case 7:
    case 10:
    case 13:
      return 3;
    default:
      return 0;
  }
}

AudioSource* AudioTrackScript::source() const {
  return GetComponent<AudioSource>();
}

void AudioTrackScript::Init() {
  AudioSource* audio = source();
  if (!audio) return;
  if (app().prefs().GetInt(PrefKeys::MUSIC, PrefDefaults::MUSIC) == 0) {
    audio->Stop();
    return;
  }
  // Changing the clip stops what played before, so a level without music is silent.
  audio->Stop();
  // Init may run again on the same object; with the old clip left in place, track 0 would pass the
  // test below and replay it.
  audio->clip.reset();
  GameData* data = GameData::game_data;
  int track = data ? MusicForLevel(data->_game_mode, data->_level) : 0;
  if (track == 1) audio->clip = _audio_clip1;
  if (track == 2) audio->clip = _audio_clip2;
  if (track == 3) audio->clip = _audio_clip3;
  if (audio->clip) {
    audio->volume = MUSIC_VOLUME;
    audio->Play();
  }
}

void AudioTrackScript::Stop() {
  if (AudioSource* audio = source()) audio->Stop();
}

}  // namespace vantrel
