// The game's sound rules: the effects of the game-wide sound object, the coin-sound limit, the
// fade at a scene change, the race music by level and the low-latency pool.
#include <gtest/gtest.h>

#include <fstream>
#include <set>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_pool.h"
#include "platform/game_object.h"
#include "platform/resources/resources.h"
#include "platform/scene_manager.h"
#include "shell/audio_track_script.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Drives the sound code of a headless game and reads the outcome from the audio sources, the
// pool's stream counter and the log, so nothing has to be heard. The effects share two sources,
// and a test often stops a source by hand so that a later play can be told from one still running.
// Time moves only through Frames, at 60 frames a second, which makes the coin limit and the fades
// exact. The music and pool tests also change preferences between calls, because those are looked
// up when a sound is to start.
GameAudioScript& Sounds(HeadlessGame& game) {
  // The sound object is looked up only after the first frames, when the game-wide state has had
  // its start-up.
  game.Frames(2);
  GameAudioScript* s = game.game_data()._audio_script;
  // A gtest ASSERT needs a function that returns void, so this helper throws to end the test
  // instead of returning a reference to nothing.
  if (!s) throw std::runtime_error("no GameAudioScript on AudioObject");
  return *s;
}

// Each case names the source it must use. The check covers both sides: the right source gets clip,
// volume and playback, and the other one stays untouched.
TEST(GameAudio, EachEffectSetsItsSourceVolumeAndClipAndPlays) {
  HeadlessGame game;
  GameAudioScript& s = Sounds(game);
  using Op = void (GameAudioScript::*)();
  struct Case {
    const char* name;
    Op op;
    // True selects _audio2, false selects _audio. The crowd and hit sounds go to the second one,
    // so they do not cut off a popup or coin sound.
    bool second_source;
    float volume;
    const char* clip;  // the game's own sound
  };
  const Case cases[] = {
      {"Popup", &GameAudioScript::Popup, false, 0.5f, "Sounds/popup"},
      {"Error", &GameAudioScript::Error, false, 0.8f, "Sounds/error"},
      {"Purchase", &GameAudioScript::Purchase, false, 0.6f, "Sounds/purchase"},
      {"LevelUp", &GameAudioScript::LevelUp, false, 0.3f, "Sounds/levelup"},
      {"Coin", &GameAudioScript::CoinCollectedSound, false, 0.2f, "Sounds/coin"},
      {"Cheer", &GameAudioScript::CrowdCheer, true, 0.7f, "Sounds/cheer"},
      {"Aww", &GameAudioScript::CrowdAww, true, 1.0f, "Sounds/aww"},
      {"Hit", &GameAudioScript::HitSound, true, 0.3f, "Sounds/hit"},
  };
  for (const Case& c : cases) {
    game.Frames(4);  // past the coin limit of the case before
    AudioSource* source = c.second_source ? s._audio2 : s._audio;
    AudioSource* other = c.second_source ? s._audio : s._audio2;
    // The case before may have left this source playing, which would look like a sound started by
    // the current effect.
    other->Stop();
    (s.*c.op)();
    ASSERT_TRUE(source->clip) << c.name;
    EXPECT_EQ(source->clip->name(), c.clip) << c.name;
    EXPECT_FLOAT_EQ(source->volume, c.volume) << c.name;
    EXPECT_TRUE(source->is_playing()) << c.name;
    EXPECT_FALSE(other->is_playing()) << c.name << " leaves the other source alone";
  }
}

TEST(GameAudio, TwentyCoinsInOneFrameMakeOneCoinSound) {
  HeadlessGame game;
  GameAudioScript& s = Sounds(game);
  // Moves game time on so that the first coin sound cannot fall under the limit.
  game.Frames(10);
  s.CoinCollectedSound();
  EXPECT_TRUE(s._audio->is_playing());
  // Stopping the source makes any of the next 19 calls that got through visible as playing again.
  s._audio->Stop();
  for (int i = 0; i < 19; ++i)
    s.CoinCollectedSound();
  EXPECT_FALSE(s._audio->is_playing()) << "less than 0.05 s of game time since the last one";
  game.Frames(2);  // 0.033 s
  s.CoinCollectedSound();
  EXPECT_FALSE(s._audio->is_playing());
  // The wait counts from the last coin sound that played, not from the last call. Had the refused
  // call at 0.033 s restarted it, only 0.033 s would have passed here and this coin would be
  // refused too.
  game.Frames(2);  // 0.067 s
  s.CoinCollectedSound();
  EXPECT_TRUE(s._audio->is_playing());
}

TEST(GameAudio, ReduceVolumeFadesBothSourcesToSilence) {
  HeadlessGame game;
  GameAudioScript& s = Sounds(game);
  s._audio->volume = 0.05f;
  s._audio2->volume = 0.01f;
  // The step is taken from each source and stops at zero: 0.05 becomes 0.03, while 0.01 becomes 0
  // and not -0.01.
  EXPECT_TRUE(s.ReduceVolume(0.02f));
  EXPECT_FLOAT_EQ(s._audio->volume, 0.03f);
  EXPECT_FLOAT_EQ(s._audio2->volume, 0.0f);
  // Two more steps take the first source from 0.03 to 0.01 and then to 0. The call that reaches
  // zero still returns true; only the next one, with nothing left to lower, returns false.
  EXPECT_TRUE(s.ReduceVolume(0.02f));
  EXPECT_TRUE(s.ReduceVolume(0.02f));
  EXPECT_FLOAT_EQ(s._audio->volume, 0.0f);
  EXPECT_FALSE(s.ReduceVolume(0.02f)) << "both silent: the fade is over";
  // A scene change fades them by 0.02 a frame; the next effect sets its own volume again.
  s.CrowdCheer();
  s.Popup();
  game.game_data().LoadScene("MainScene");
  // The cheer starts at 0.7 and the popup at 0.5, so at 0.02 a frame they need about 35 and 25
  // frames. Sixty frames cover both.
  game.Frames(60);
  EXPECT_EQ(s._audio->volume, 0.0f);
  EXPECT_EQ(s._audio2->volume, 0.0f);
  s.Purchase();
  EXPECT_FLOAT_EQ(s._audio->volume, 0.6f);
}

TEST(GameAudio, AnErrorDialogPlaysTheErrorSoundOnlyWhenItOpens) {
  HeadlessGame game;
  GameAudioScript& s = Sounds(game);
  game.game_data().OpenDialogBox("No connection", true);
  ASSERT_TRUE(s._audio->clip);
  EXPECT_EQ(s._audio->clip->name(), "Sounds/error");
  EXPECT_TRUE(s._audio->is_playing());
  // Silences the first error so that a second start by the next call would show.
  s._audio->Stop();
  game.game_data().OpenDialogBox("Still no connection", true);
  EXPECT_FALSE(s._audio->is_playing()) << "the dialog was already showing";
}

TEST(GameAudio, TheRaceMusicFollowsTheLevel) {
  using M = GameData::GameMode;
  struct Case {
    M mode;
    int level;
    int track;
  };
  // Track 0 means no music. The mode counts as well as the level: level 3 gives track 2 in
  // Multiplayer but track 1 in InfinityRun.
  for (const Case& c :
       {Case{M::Multiplayer, 2, 1}, Case{M::TimeTrial, 14, 1}, Case{M::Multiplayer, 16, 2},
        Case{M::Multiplayer, 3, 2}, Case{M::Multiplayer, 13, 3}, Case{M::Multiplayer, 7, 3},
        Case{M::Multiplayer, 6, 0}, Case{M::Multiplayer, 1, 0}, Case{M::Multiplayer, 18, 0},
        Case{M::InfinityRun, 3, 1}, Case{M::InfinityRun, 1, 1}}) {
    EXPECT_EQ(AudioTrackScript::MusicForLevel(c.mode, c.level), c.track)
        << static_cast<int>(c.mode) << " level " << c.level;
  }
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  GameObject& object = game.app().scenes().active_scene().CreateObject("AudioTrack");
  AudioTrackScript& music = AudioTrackScript::Create(object, game.app().resources());
  AudioSource* source = music.source();
  g._game_mode = M::Multiplayer;
  g._level = 16;
  // Init works from the mode, level and music preference as they are at the call, so the test
  // changes one of them and calls it again. Level 16 maps to track 2, hence the clip name below.
  music.Init();
  ASSERT_TRUE(source->clip);
  EXPECT_EQ(source->clip->name(), "Music/track2");
  EXPECT_FLOAT_EQ(source->volume, 0.2f);
  EXPECT_TRUE(source->is_playing());
  g._level = 6;
  music.Init();
  EXPECT_FALSE(source->is_playing()) << "level 6 has no music";
  // Level 2 has music (track 1), so the silence checked next can come only from the preference.
  g._level = 2;
  game.app().prefs().SetInt(PrefKeys::MUSIC, 0);
  music.Init();
  EXPECT_FALSE(source->is_playing()) << "music switched off";
  game.app().prefs().SetInt(PrefKeys::MUSIC, 1);
  music.Init();
  EXPECT_TRUE(source->is_playing());
  music.Stop();
  EXPECT_FALSE(source->is_playing());
}

TEST(GameAudio, ThePoolLoadsItsSevenSoundsAndPlaysThemOnlyWithSoundOn) {
  using Sound = GameData::PoolSound;
  HeadlessGame game;
  // The pool and its sounds are loaded during these frames; before them there is nothing to play.
  game.Frames(3);
  GameData& g = game.game_data();
  ASSERT_TRUE(g._sound_pool);
  EXPECT_EQ(g._sound_pool->max_streams(), 16);
  struct Case {
    Sound sound;
    // A plain function pointer is enough because the play functions are static members, which find
    // the game-wide state themselves.
    void (*play)(float);
  };
  const Case cases[] = {
      {Sound::ThrowRope, &GameData::ThrowRopeSound},
      {Sound::ReleaseRope, &GameData::ReleaseRopeSound},
      {Sound::RopeHit, &GameData::RopeHitSound},
      {Sound::CharacterHit, &GameData::CharacterHitSound},
      {Sound::CharacterRopeHit, &GameData::CharacterRopeHitSound},
      {Sound::CoinCollected, &GameData::CoinCollectedSound},
      {Sound::StartRace, &GameData::StartRaceSound},
  };
  SoundPool& pool = *g._sound_pool;
  // Collects the pool ids. A set drops duplicates, so two sounds sharing an id would leave fewer
  // than seven entries.
  std::set<int> ids;
  for (const Case& c : cases) {
    const GameData::PooledSound& s = g.pool_sound(c.sound);
    EXPECT_TRUE(s.loaded) << static_cast<int>(c.sound);
    EXPECT_TRUE(pool.IsLoaded(s.id)) << static_cast<int>(c.sound);
    ids.insert(s.id);
    // The counter only has to grow by one for each call, so sounds still running from earlier
    // cases do not disturb the check.
    std::int64_t before = pool.streams_started();
    c.play(0.25f);
    EXPECT_EQ(pool.streams_started(), before + 1) << static_cast<int>(c.sound);
  }
  EXPECT_EQ(ids.size(), 7u) << "each sound its own";
  game.app().prefs().SetInt(PrefKeys::SOUND, 0);
  // Taken again after the loop, since the seven plays above have raised the counter.
  std::int64_t before = pool.streams_started();
  GameData::StartRaceSound(0.25f);
  GameData::ThrowRopeSound(1);
  EXPECT_EQ(pool.streams_started(), before) << "silent with Sound 0, though loaded";
}

TEST(GameAudio, APoolSoundThatFailedToLoadIsNeverPlayed) {
  using Sound = GameData::PoolSound;
  HeadlessGame game;
  TempDir mods;
  std::filesystem::create_directories(mods / "Sounds/Pool");
  // The unnamed stream is destroyed at the end of this statement, so the file is written and
  // closed before the game looks for it.
  std::ofstream(mods / "Sounds/Pool/Race_Start_Countdown_Timer_1_e.wav") << "not a sound";
  // The extra root must be added before the first frames, when the pool loads. Its broken file
  // then takes the place of the game's own sound of that name.
  game.app().resources().AddRoot(mods.path());
  // The capture must exist before the frames that load the sounds, or the error line would be
  // missed.
  LogCapture log;
  game.Frames(3);
  GameData& g = game.game_data();
  EXPECT_FALSE(g.pool_sound(Sound::StartRace).loaded);
  EXPECT_TRUE(g.pool_sound(Sound::CoinCollected).loaded);
  // A sound that fails still has an id, and the log names it by that id; only its loaded flag
  // tells it from a usable one.
  EXPECT_TRUE(
      log.Contains("Error, no sound! for fd=" + std::to_string(g.pool_sound(Sound::StartRace).id)));
  GameData::StartRaceSound(0.25f);
  EXPECT_EQ(g._sound_pool->streams_started(), 0);
  GameData::CoinCollectedSound(0.25f);
  EXPECT_EQ(g._sound_pool->streams_started(), 1) << "the others still play";
}

}  // namespace
}  // namespace vantrel::testing
