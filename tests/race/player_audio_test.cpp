// The character's race sounds: each at its volume times its factor, nothing at volume 0.
#include <gtest/gtest.h>

#include "platform/audio/audio_source.h"
#include "platform/test_app.h"
#include "race/player_audio_script.h"

namespace vantrel::testing {
namespace {

TEST(PlayerAudio, EachSoundPlaysAtItsFactorAndNotAtVolumeZero) {
  TestApp t;
  auto& audio = PlayerAudioScript::Create(t.Object("Player"), t.app->resources());
  using Op = void (PlayerAudioScript::*)(float);
  struct Case {
    Op op;
    AudioSource* PlayerAudioScript::*source;
    float factor;
  };
  const Case cases[] = {
      {&PlayerAudioScript::ThrowRopeSound, &PlayerAudioScript::_throw_rope_audio, 0.35f},
      {&PlayerAudioScript::ReleaseRopeSound, &PlayerAudioScript::_release_rope_audio, 0.2f},
      {&PlayerAudioScript::RopeHitSound, &PlayerAudioScript::_rope_hit_audio, 0.5f},
      {&PlayerAudioScript::CharacterHitSound, &PlayerAudioScript::_character_hit_audio, 0.9f},
      {&PlayerAudioScript::CharacterRopeHitSound, &PlayerAudioScript::_character_rope_hit_audio,
       0.4f},
  };
  for (const Case& c : cases) {
    AudioSource* s = audio.*c.source;
    ASSERT_TRUE(s && s->clip) << c.factor;
    (audio.*c.op)(0.0f);
    EXPECT_FALSE(s->is_playing()) << c.factor;
    (audio.*c.op)(0.5f);
    EXPECT_TRUE(s->is_playing()) << c.factor;
    EXPECT_FLOAT_EQ(s->volume, 0.5f * c.factor);
    s->Stop();
  }
}

}  // namespace
}  // namespace vantrel::testing
