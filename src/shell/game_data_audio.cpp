// The low-latency sound pool of the game-wide state: loaded at start-up, played by the race.
#include "platform/app.h"
#include "platform/audio/sound_pool.h"
#include "platform/log.h"
#include "platform/resources/resources.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// The pool's seven files in load order, with the id and flag each one fills.
struct PoolSound {
  const char* file;
  int GameData::*id;
  bool GameData::*loaded;
};
constexpr PoolSound kPoolSounds[] = {
    {"Swish_1_e.wav", &GameData::_android_throw_rope_audio,
     &GameData::_android_throw_rope_audio_success},
    {"Swish_2_e.wav", &GameData::_android_release_rope_audio,
     &GameData::_android_release_rope_audio_success},
    {"23001_sticky punch hit-full_e.wav", &GameData::_android_rope_hit_audio,
     &GameData::_android_rope_hit_audio_success},
    {"Character_Hit_e.wav", &GameData::_android_character_hit_audio,
     &GameData::_android_character_hit_audio_success},
    {"Character_Rope_Hit_e.wav", &GameData::_android_character_rope_hit_audio,
     &GameData::_android_character_rope_hit_audio_success},
    {"Coin_Collected_e.wav", &GameData::_android_coin_collected_audio,
     &GameData::_android_coin_collected_audio_success},
    {"Race_Start_Countdown_Timer_1_e.wav", &GameData::_android_start_race_audio,
     &GameData::_android_start_race_audio_success},
};

}  // namespace

void GameData::InitAudio() {
  Log::Line("InitAudio");
  for (const PoolSound& s : kPoolSounds)
    this->*s.loaded = false;
  _sound_pool = std::make_unique<SoundPool>(app().audio(), app().main_thread(), SOUND_POOL_STREAMS);
  Resources& resources = app().resources();
  for (const PoolSound& s : kPoolSounds) {
    std::string name = std::string(SOUND_POOL_FOLDER) + "/" + s.file;
    // A file that is not there still gets an id; its load then reports the failure.
    std::filesystem::path path = resources.Find(name, {".wav"}).value_or(name);
    this->*s.id = _sound_pool->Load(
        path, [this](int fd, int status) { AndroidThrowRopeAudioReady(fd, status); });
  }
}

void GameData::AndroidThrowRopeAudioReady(int fd, int status) {
  if (status != 0) {
    Log::Line("Error, no sound! for fd=" + std::to_string(fd));
    return;
  }
  for (const PoolSound& s : kPoolSounds) {
    if (this->*s.id == fd) this->*s.loaded = true;
  }
}

void GameData::PlayPoolSound(int sound_id, bool loaded, float volume) {
  if (!loaded || !_sound_pool) return;
  if (app().prefs().GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) != 1) return;
  _sound_pool->Play(sound_id, volume, volume, 1, 0, 1.0f);
}

void GameData::ThrowRopeSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_throw_rope_audio, g->_android_throw_rope_audio_success, volume);
}
void GameData::ReleaseRopeSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_release_rope_audio, g->_android_release_rope_audio_success,
                     volume);
}
void GameData::RopeHitSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_rope_hit_audio, g->_android_rope_hit_audio_success, volume);
}
void GameData::CharacterHitSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_character_hit_audio, g->_android_character_hit_audio_success,
                     volume);
}
void GameData::CharacterRopeHitSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_character_rope_hit_audio,
                     g->_android_character_rope_hit_audio_success, volume);
}
void GameData::CoinCollectedSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_coin_collected_audio, g->_android_coin_collected_audio_success,
                     volume);
}
void GameData::StartRaceSound(float volume) {
  if (GameData* g = game_data)
    g->PlayPoolSound(g->_android_start_race_audio, g->_android_start_race_audio_success, volume);
}

}  // namespace vantrel
