// The time trial against the player's own best runs: which runs come as ghosts and with which
// rope, the cheer whatever the place, and "New record!" with its sound only for a better time;
// the chest marker over the podium of a rated race, which the winner takes; and the banner's
// strip along the top, which the race keeps clear.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "economy/loot_box_data.h"
#include "platform/animation/animator.h"
#include "platform/audio/audio_source.h"
#include "platform/game_object.h"
#include "platform/preference_store.h"
#include "platform/render/sprite_renderer.h"
#include "platform/resources/resources.h"
#include "platform/ui/rect_transform.h"
#include "race/field_race.h"
#include "race/player_audio_script.h"
#include "race/race_fixture.h"
#include "race/replay_object_script.h"
#include "shell/game_audio_script.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

std::filesystem::path BestRunFile(const std::filesystem::path& data, int rope) {
  return data / "replays" /
         ("BestV2" + std::to_string(LEVEL) + "_" + std::to_string(rope) + ".dat");
}

void UntilBoardCounted(RaceRun& run) {
  for (int i = 0; i < 3000 && run.race()._finished_race_state != GameScript::FinishState::Waiting;
       ++i) {
    run.Frames(1);
  }
  ASSERT_EQ(run.race()._finished_race_state, GameScript::FinishState::Waiting);
}

// The record is the best time on the level with any rope; its sound is the character's own
// rope-hit sound at volume 1, so the sound's factor applies.
TEST(TimeTrial, NewRecordAndItsSoundOnlyForABetterTimeAndTheCrowdCheersAnyway) {
  const ReplayData& player = PlayerRun();
  const float t = player._replay_time;
  struct Case {
    const char* name;
    int best_rope;     // -1: no best run stored
    float best_delta;  // the stored best time less this race's time
    bool record;
  };
  const Case cases[] = {
      {"the first run of the level", -1, 0.0f, true},
      {"faster than the stored best", 0, 2.0f, true},
      {"faster than the best of another rope", 3, 0.5f, true},
      {"slower than the stored best", 0, -1.0f, false},
      {"slower than the best of another rope", 3, -1.0f, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    if (c.best_rope >= 0) {
      WriteRun(BestRunFile(dir.path(), c.best_rope), player,
               {"Me", 0, 1500, 10, c.best_rope, t + c.best_delta});
    }
    RaceRun run(LEVEL, WALK, Mode::TimeTrial, dir.path());
    run.Frames(1);
    run.app->prefs().SetInt(PrefKeys::RopeLevel(3), 1);
    GameScript& race = run.Started();
    for (int i = 0; i < 3000 && !race._reached_podium; ++i)
      run.Frames(1);
    ASSERT_TRUE(race._reached_podium);
    EXPECT_FLOAT_EQ(race.clock()._race_time, t) << "the same moves, the same time";
    // Behind its own ghost or not, a time trial ends with the crowd's cheer.
    GameAudioScript& crowd = *G()._audio_script;
    EXPECT_EQ(crowd._audio2->clip, crowd._cheer_sound);
    EXPECT_EQ(race._place, c.best_delta < 0.0f ? 2 : 1);

    PlayerAudioScript& audio = *race._player_audio_script;
    const int before = audio.played(PlayerAudioScript::RopeHit).count;
    UntilBoardCounted(run);
    GameObject* record = race._canvas->Find("PodiumBoard/PodiumBoard/TimeBoard/NewRecord");
    ASSERT_NE(record, nullptr);
    EXPECT_EQ(record->active_self(), c.record);
    const PlayerAudioScript::Played& hit = audio.played(PlayerAudioScript::RopeHit);
    EXPECT_EQ(hit.count - before, c.record ? 1 : 0) << "one sound as the record pops up";
    if (c.record) {
      EXPECT_FLOAT_EQ(hit.last_volume, PlayerAudioScript::FACTORS[PlayerAudioScript::RopeHit]);
    }
  }
}

// Each own best run races as a ghost drawn with the rope it was run with.
TEST(TimeTrial, EachOwnBestRunComesWithItsOwnRope) {
  const ReplayData& player = PlayerRun();
  TempDir dir;
  const std::vector<int> ropes = {0, 3, 5};
  for (int rope : ropes) {
    WriteRun(BestRunFile(dir.path(), rope), player,
             {"Me", 0, 1500, 10, rope, player._replay_time + 0.1f * static_cast<float>(rope)});
  }
  RaceRun run(LEVEL, WALK, Mode::TimeTrial, dir.path());
  run.Frames(1);
  for (int rope : ropes)
    run.app->prefs().SetInt(PrefKeys::RopeLevel(rope), 1);
  run.UntilStarted();
  GameScript& race = run.race();
  std::vector<int> seen;
  for (int i = 0; i < race._replays->slot_count(); ++i) {
    auto* ghost = dynamic_cast<ReplayObjectScript*>(
        race._replays->_replay_objects_scripts[static_cast<std::size_t>(i)]);
    if (!ghost || !ghost->_initialized) continue;
    int rope = ghost->_replay_data->_rope_number;
    seen.push_back(rope);
    EXPECT_EQ(ghost->_rope_texture, "Rope" + std::to_string(rope) + "/rope" + std::to_string(rope));
    // Its finishing time is its own file's, the time to beat with that rope.
    EXPECT_FLOAT_EQ(ghost->_replay_data->_replay_time,
                    player._replay_time + 0.1f * static_cast<float>(rope));
  }
  std::sort(seen.begin(), seen.end());
  EXPECT_EQ(seen, ropes);
  EXPECT_EQ(race._opponents, 3);
}

GameObject& MissionStar(GameScript& race) {
  GameObject* star = race._levels->FindChild("MissionStar");
  EXPECT_NE(star, nullptr);
  return *star;
}

// The chest marker stands at the podium's own point in a rated race with a free slot, with the
// picture of the chest a win would bring; the time trial and full slots have none.
TEST(MissionStar, ShownOverThePodiumOnlyWhenAWinWouldBringAChest) {
  struct Case {
    const char* name;
    Mode mode;
    int chests_got;  // chests won before: the next one's kind follows from it
    bool slots_full;
    bool shown;
    const char* picture;
    float scale;
  };
  const Case cases[] = {
      {"a rated race's first chest", Mode::Multiplayer, 0, false, true, "LootBoxes/wooden sprite",
       1.4f},
      {"a rated race's later silver chest", Mode::Multiplayer, 2, false, true,
       "LootBoxes/silver sprite", 1.0f},
      {"a rated race with every slot full", Mode::Multiplayer, 0, true, false, "", 1.0f},
      {"a time trial", Mode::TimeTrial, 0, false, false, "", 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TempDir dir;
    {
      PreferenceStore prefs(dir.path(), false);
      prefs.SetInt(PrefKeys::LOOT_BOXES_GOT, c.chests_got);
      for (int slot = 0; c.slots_full && slot < LootBoxData::SLOTS_COUNT; ++slot) {
        LootBoxData::GetNewLootBox(prefs, slot);
      }
      prefs.Flush();
    }
    RaceRun run(LEVEL, WALK, c.mode, dir.path());
    run.Boot();
    GameScript& race = run.race();
    GameObject& star = MissionStar(race);
    ASSERT_EQ(star.active_self(), c.shown);
    if (!c.shown) continue;
    GameObject* point = race._podium->FindChild("MissionStar");
    ASSERT_NE(point, nullptr);
    EXPECT_EQ(star.transform().position().xy(), point->transform().position().xy());
    GameObject* picture = star.Find("Sprites/Star");
    auto* renderer = picture->GetComponent<SpriteRenderer>();
    ASSERT_TRUE(renderer->sprite);
    EXPECT_EQ(renderer->sprite, run.app->resources().LoadSprite(c.picture));
    EXPECT_FLOAT_EQ(picture->transform().local_scale.x, c.scale);
  }
}

// The first finisher takes the star, ghost or player: it bursts and is gone.
TEST(MissionStar, TheWinnerTakesItAndItIsGone) {
  const float t = PlayerRun()._replay_time;
  for (bool ghost_wins : {true, false}) {
    SCOPED_TRACE(ghost_wins ? "a ghost wins" : "the player wins");
    FieldRace race(Mode::Multiplayer, {{ghost_wins ? t - 1.0f : t + 1.0f}});
    race.run.UntilStarted();
    GameObject& star = MissionStar(race.race());
    ASSERT_TRUE(star.active_self());
    auto* animator = star.Find("Sprites")->GetComponent<Animator>();
    auto* renderer = star.Find("Sprites/Star")->GetComponent<SpriteRenderer>();
    EXPECT_TRUE(animator->IsInState("Float"));
    race.UntilFinished();
    EXPECT_EQ(race.race()._place, ghost_wins ? 2 : 1);
    race.run.Frames(2);
    EXPECT_TRUE(animator->IsInState("Collected"));
    for (int i = 0; i < 600 && renderer->enabled(); ++i)
      race.run.Frames(1);
    EXPECT_FALSE(renderer->enabled()) << "the burst ends with the star gone";
    EXPECT_FALSE(star.Find("Sprites/Aura")->GetComponent<SpriteRenderer>()->enabled());
  }
}

// The aggressive ads mode's banner: 0.4 of the safe area's width in points.
TEST(BannerPlace, TheBannersWidthIsFourTenthsOfTheSafeAreaInPoints) {
  struct Case {
    int safe, screen;
    float scale;
    int width;
  };
  for (const Case& c : {Case{0, 1280, 1.0f, 512}, Case{1000, 1280, 2.0f, 200},
                        Case{0, 1080, 2.625f, 164}, Case{0, 1680, 0.0f, 672}}) {
    EXPECT_EQ(GameScript::BannerWidth(c.safe, c.screen, c.scale), c.width)
        << c.safe << " " << c.screen << " " << c.scale;
  }
}

struct ScreenBox {
  Vec2 min, max;
};

ScreenBox BoxOf(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  EXPECT_NE(o, nullptr) << path;
  const RectTransform* r = o->GetComponent<RectTransform>();
  return {r->to_screen().Apply(r->rect().min), r->to_screen().Apply(r->rect().max())};
}

bool Overlap(const ScreenBox& a, const ScreenBox& b) {
  return a.min.x < b.max.x && b.min.x < a.max.x && a.min.y < b.max.y && b.min.y < a.max.y;
}

// The banner's strip along the top is kept clear on every screen shape: the clock, the place,
// the pause button and the money bar move below it, and only where it would cover them.
TEST(BannerPlace, TheRacesTopPiecesMoveBelowTheBannersStrip) {
  for (std::pair<int, int> screen : {std::pair{1280, 720}, {1024, 768}, {1680, 720}}) {
    SCOPED_TRACE(std::to_string(screen.first) + "x" + std::to_string(screen.second));
    RaceRun run(RaceRun::Choice(LEVEL, std::string(WALK), Mode::TimeTrial), {}, true, "offline",
                1.0 / 60.0, screen);
    run.UntilStarted();
    run.Frames(1);
    GameScript& race = run.race();
    const char* pieces[] = {"Pause", "CurrentPlace", "RaceClock", "MoneyBar"};
    std::vector<ScreenBox> before;
    for (const char* p : pieces)
      before.push_back(BoxOf(race, p));
    Vec2 size{static_cast<float>(GameScript::BannerWidth(0, screen.first, 1.0f)), 90.0f};
    // The clock stands in the middle of the top, where the banner goes.
    ScreenBox strip{{(screen.first - size.x) / 2, screen.second - size.y},
                    {(screen.first + size.x) / 2, static_cast<float>(screen.second)}};
    EXPECT_TRUE(Overlap(before[2], strip));
    race.ReserveBannerPlace(size);
    run.Frames(1);
    ScreenBox place = BoxOf(race, "BannerPlace");
    EXPECT_TRUE(race._canvas->Find("BannerPlace")->active_self());
    EXPECT_NEAR(place.min.x, strip.min.x, 1.0f);
    EXPECT_NEAR(place.max.x, strip.max.x, 1.0f);
    EXPECT_NEAR(place.min.y, strip.min.y, 1.0f);
    EXPECT_NEAR(place.max.y, strip.max.y, 1.0f);
    for (std::size_t i = 0; i < std::size(pieces); ++i) {
      ScreenBox now = BoxOf(race, pieces[i]);
      EXPECT_FALSE(Overlap(now, place)) << pieces[i];
      if (!Overlap(before[i], strip)) {
        EXPECT_EQ(now.min.y, before[i].min.y) << pieces[i] << " was clear: it stays";
      }
      EXPECT_EQ(now.min.x, before[i].min.x) << pieces[i] << " only moves down";
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
