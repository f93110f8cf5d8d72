// The character's race sounds: each plays its own clip at the asked volume scaled by how loud
// that sound is meant to be, and nothing at volume 0.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "platform/audio/audio_clip.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/test_app.h"
#include "race/player_audio_script.h"

namespace vantrel::testing {
namespace {

// The sources on the player's object that are playing now.
std::vector<AudioSource*> Playing(const GameObject& object) {
  std::vector<AudioSource*> playing;
  for (const auto& component : object.components()) {
    auto* source = dynamic_cast<AudioSource*>(component.get());
    if (source && source->is_playing()) playing.push_back(source);
  }
  return playing;
}

TEST(PlayerAudio, EachSoundPlaysItsClipAtItsShareOfTheVolumeAndNothingAtZero) {
  TestApp t;
  GameObject& player = t.Object("Player");
  auto& audio = PlayerAudioScript::Create(player, t.app->resources());
  using Op = void (PlayerAudioScript::*)(float);
  struct Case {
    Op op;
    const char* clip;
    float share;  // of the asked volume
  };
  const Case cases[] = {
      {&PlayerAudioScript::ThrowRopeSound, "Sounds/Player/throw_rope", 0.35f},
      {&PlayerAudioScript::ReleaseRopeSound, "Sounds/Player/release_rope", 0.2f},
      {&PlayerAudioScript::RopeHitSound, "Sounds/Player/rope_hit", 0.5f},
      {&PlayerAudioScript::CharacterHitSound, "Sounds/Player/character_hit", 0.9f},
      {&PlayerAudioScript::CharacterRopeHitSound, "Sounds/Player/character_rope_hit", 0.4f},
  };
  for (const Case& c : cases) {
    (audio.*c.op)(0.0f);
    (audio.*c.op)(-1.0f);
    (audio.*c.op)(std::nanf(""));
    EXPECT_TRUE(Playing(player).empty()) << c.clip;
    for (float volume : {0.5f, 1.0f}) {
      (audio.*c.op)(volume);
      std::vector<AudioSource*> playing = Playing(player);
      ASSERT_EQ(playing.size(), 1u) << c.clip << " plays on a source of its own";
      ASSERT_TRUE(playing[0]->clip);
      EXPECT_EQ(playing[0]->clip->name(), c.clip);
      EXPECT_FLOAT_EQ(playing[0]->volume, volume * c.share) << c.clip;
      playing[0]->Stop();
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
