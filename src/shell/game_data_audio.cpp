// The low-latency sound pool of the game-wide state: loaded at start-up, played by the race.
#include <array>

#include "platform/app.h"
#include "platform/audio/sound_pool.h"
#include "platform/log.h"
#include "platform/resources/resources.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// The pool's seven files, in the order of GameData::PoolSound, which is also their load order.
constexpr std::array<const char*, GameData::POOL_SOUNDS> kPoolFiles{
    "Swish_1_e.wav",
    "Swish_2_e.wav",
    "23001_sticky punch hit-full_e.wav",
    "Character_Hit_e.wav",
    "Character_Rope_Hit_e.wav",
    "Coin_Collected_e.wav",
    "Race_Start_Countdown_Timer_1_e.wav",
};
// Ties the count to the last enum value: StartRace is 6, and 6 + 1 matches POOL_SOUNDS. A sound
// inserted before StartRace stops the build until the count is raised; the order of kPoolFiles is
// not checked and must be kept by hand.
static_assert(static_cast<std::size_t>(GameData::PoolSound::StartRace) + 1 ==
              GameData::POOL_SOUNDS);

}  // namespace

void GameData::InitAudio() {
  Log::Line("InitAudio");
  // Ids and flags of an earlier pool mean nothing to the new one, so every sound counts as not
  // loaded until its own completion arrives.
  _pool_sounds = {};
  _sound_pool = std::make_unique<SoundPool>(app().audio(), app().main_thread(), SOUND_POOL_STREAMS);
  Resources& resources = app().resources();
  for (std::size_t i = 0; i < POOL_SOUNDS; ++i) {
    std::string name = std::string(SOUND_POOL_FOLDER) + "/" + kPoolFiles[i];
    // A file that is not there still gets an id; its load then reports the failure.
    std::filesystem::path path = resources.Find(name, {".wav"}).value_or(name);
    // The completion finds its entry by this id, so the id must be stored before the completion
    // runs. The callback holds a bare `this`, which ties it to the lifetime of the object that
    // owns the pool.
    _pool_sounds[i].id = _sound_pool->Load(
        path, [this](int fd, int status) { AndroidThrowRopeAudioReady(fd, status); });
  }
}

// `fd` is the id that Load returned. On a failure the entry keeps loaded == false, and
// PlayPoolSound then skips that sound.
void GameData::AndroidThrowRopeAudioReady(int fd, int status) {
  if (status != 0) {
    Log::Line("Error, no sound! for fd=" + std::to_string(fd));
    return;
  }
  for (PooledSound& s : _pool_sounds) {
    if (s.id == fd) s.loaded = true;
  }
}

// Every reason not to play ends in a silent return, so the race can call the wrappers below at any
// time, even before InitAudio or while a file is still loading. The preference is read on each
// call, so switching sound off applies from the next effect.
void GameData::PlayPoolSound(PoolSound sound, float volume) {
  GameData* g = game_data;
  if (!g || !g->_sound_pool) return;
  const PooledSound& s = g->pool_sound(sound);
  if (!s.loaded) return;
  if (g->app().prefs().GetInt(PrefKeys::SOUND, PrefDefaults::SOUND) != 1) return;
  g->_sound_pool->Play(s.id, volume, volume, 1, 0, 1.0f);
}

void GameData::ThrowRopeSound(float volume) {
  PlayPoolSound(PoolSound::ThrowRope, volume);
}
void GameData::ReleaseRopeSound(float volume) {
  PlayPoolSound(PoolSound::ReleaseRope, volume);
}
void GameData::RopeHitSound(float volume) {
  PlayPoolSound(PoolSound::RopeHit, volume);
}
void GameData::CharacterHitSound(float volume) {
  PlayPoolSound(PoolSound::CharacterHit, volume);
}
void GameData::CharacterRopeHitSound(float volume) {
  PlayPoolSound(PoolSound::CharacterRopeHit, volume);
}
void GameData::CoinCollectedSound(float volume) {
  PlayPoolSound(PoolSound::CoinCollected, volume);
}
void GameData::StartRaceSound(float volume) {
  PlayPoolSound(PoolSound::StartRace, volume);
}

}  // namespace vantrel
