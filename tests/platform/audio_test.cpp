// Sound sources and the sound pool on SDL_mixer; headless they run on SDL's silent driver, so
// everything but the sound itself is real.
#include <gtest/gtest.h>

#include <set>

#include "platform/audio/audio.h"
#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/audio/sound_pool.h"
#include "platform/resources/resources.h"
#include "platform/test_app.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

TEST(Audio, HeadlessUsesNoDevice) {
  TestApp t;
  ASSERT_TRUE(t.app->audio().EnsureOpen());
  EXPECT_TRUE(t.app->audio().silent());
  EXPECT_EQ(t.app->audio().driver(), "dummy");
}

TEST(Audio, ASourcePlaysItsClipAtItsVolumeTimesTheMaster) {
  TestApp t;
  auto& source = t.Object("s").AddComponent<AudioSource>();
  source.clip = t.app->resources().LoadAudioClip("Sounds/cheer");
  ASSERT_TRUE(source.clip);
  source.volume = 0.5f;
  source.Play();
  EXPECT_TRUE(source.is_playing());
  Audio& audio = t.app->audio();
  EXPECT_NEAR(audio.ChannelVolume(source.channel()), 0.5f, 0.01f);
  // The master volume (the sound switch) and a fade reach a sound that is already playing.
  t.app->audio_listener().volume = 0.0f;
  t.Frames(1);
  EXPECT_EQ(audio.ChannelVolume(source.channel()), 0.0f);
  t.app->audio_listener().volume = 1.0f;
  source.volume = 0.25f;
  t.Frames(1);
  EXPECT_NEAR(audio.ChannelVolume(source.channel()), 0.25f, 0.01f);
  int channel = source.channel();
  source.Stop();
  EXPECT_FALSE(source.is_playing());
  // Another source played loud on that channel meanwhile: playing again sets the volume anew.
  auto& loud = t.Object("loud").AddComponent<AudioSource>();
  loud.clip = source.clip;
  loud.Play();
  EXPECT_EQ(loud.channel(), channel);
  t.Frames(1);
  loud.Stop();
  // Playing again restarts it; disabling the source stops it.
  source.Play();
  EXPECT_TRUE(source.is_playing());
  EXPECT_EQ(source.channel(), channel);
  EXPECT_NEAR(audio.ChannelVolume(source.channel()), 0.25f, 0.01f);
  t.Frames(1);
  EXPECT_NEAR(audio.ChannelVolume(source.channel()), 0.25f, 0.01f);
  source.set_enabled(false);
  EXPECT_FALSE(source.is_playing());
}

TEST(Audio, TwoSourcesNeverStopEachOther) {
  TestApp t;
  auto clip = t.app->resources().LoadAudioClip("Sounds/aww");
  auto& a = t.Object("a").AddComponent<AudioSource>();
  auto& b = t.Object("b").AddComponent<AudioSource>();
  a.clip = b.clip = clip;
  a.Play();
  b.Play();
  EXPECT_NE(a.channel(), b.channel());
  a.Stop();
  EXPECT_TRUE(b.is_playing());
  // Music plays as the one stream; a second music source takes it over.
  auto& m1 = t.Object("m1").AddComponent<AudioSource>();
  auto& m2 = t.Object("m2").AddComponent<AudioSource>();
  m1.clip = t.app->resources().LoadAudioClip("Music/track1");
  m2.clip = t.app->resources().LoadAudioClip("Music/track3");
  m1.loop = m2.loop = true;
  m1.Play();
  EXPECT_TRUE(m1.is_playing());
  m2.Play();
  EXPECT_FALSE(m1.is_playing());
  EXPECT_TRUE(m2.is_playing());
  m1.Stop();  // stopping the one that lost the stream leaves the other playing
  EXPECT_TRUE(m2.is_playing());
}

TEST(Audio, ThePoolLoadsOnALaterFrameAndPlaysOnlyWhatLoaded) {
  TestApp t;
  SoundPool pool(t.app->audio(), t.app->main_thread(), 4);
  std::vector<std::pair<int, int>> done;
  auto note = [&](int id, int status) { done.emplace_back(id, status); };
  auto good = t.app->resources().Find("Sounds/Pool/Swish_1_e.wav", {".wav"});
  ASSERT_TRUE(good);
  int a = pool.Load(*good, note);
  int b = pool.Load(t.dir / "missing.wav", note);
  EXPECT_NE(a, b);
  EXPECT_TRUE(done.empty()) << "completion comes later, as on a phone";
  EXPECT_EQ(pool.Play(a, 1, 1, 1, 0, 1), 0) << "not loaded yet";
  LogCapture log;
  t.Frames(1);
  EXPECT_EQ(done, (std::vector<std::pair<int, int>>{{a, 0}, {b, 1}}));
  EXPECT_TRUE(log.Contains("Pool sound"));
  EXPECT_TRUE(pool.IsLoaded(a));
  EXPECT_FALSE(pool.IsLoaded(b));
  EXPECT_EQ(pool.Play(b, 1, 1, 1, 0, 1), 0);
  // Four streams, each looping so none ends by itself: a fifth sound stops the oldest.
  std::vector<int> streams;
  for (int i = 0; i < 4; ++i)
    streams.push_back(pool.Play(a, 0.5f, 0.5f, 1, -1, 1));
  for (int s : streams)
    EXPECT_TRUE(pool.IsPlaying(s)) << s;
  streams.push_back(pool.Play(a, 0.5f, 0.5f, 1, -1, 1));
  EXPECT_GT(streams[4], 0);
  EXPECT_EQ(pool.streams_started(), 5);
  EXPECT_EQ(std::set<int>(streams.begin(), streams.end()).size(), 5u);
  EXPECT_FALSE(pool.IsPlaying(streams[0])) << "the oldest gave its channel up";
  for (int i = 1; i < 5; ++i)
    EXPECT_TRUE(pool.IsPlaying(streams[i])) << i;
  // A stream that was stopped frees its channel: the next sound takes it, not the oldest's.
  pool.Stop(streams[2]);
  EXPECT_FALSE(pool.IsPlaying(streams[2]));
  int sixth = pool.Play(a, 0.5f, 0.5f, 1, -1, 1);
  EXPECT_TRUE(pool.IsPlaying(sixth));
  for (int i : {1, 3, 4})
    EXPECT_TRUE(pool.IsPlaying(streams[i])) << i;
}

}  // namespace
}  // namespace vantrel::testing
