// Ghost playback: the pure rules (fade, sound distance, podium start, the mentor's warps) and
// ghosts in real races of the finishing level 906.
#include <gtest/gtest.h>

#include <cmath>

#include "character/dynamic_hand.h"
#include "character/manual_alpha_shader_script.h"
#include "character/rope_thread_script.h"
#include "economy/ropes_data.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/text_label.h"
#include "platform/resources/resources.h"
#include "race/field_race.h"
#include "race/player_audio_script.h"
#include "race/replay_object_math.h"
#include "race/replay_object_script.h"
#include "shell/preference_keys.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

namespace math = replay_object_math;
using Ghost = ReplayObjectScript;

// Slots follow the order of the opponents given to FieldRace. The slot must hold a
// ReplayObjectScript, because the cast result is returned as a reference.
ReplayObjectScript& GhostIn(GameScript& race, int slot) {
  auto* ghost = dynamic_cast<ReplayObjectScript*>(
      race._replays->_replay_objects_scripts[static_cast<std::size_t>(slot)]);
  EXPECT_NE(ghost, nullptr);
  return *ghost;
}

// The ramp runs from 4 to 6 units. At 5 it is half way: the body gets 0.2 + 0.8 * 0.5 = 0.6, while
// the name, which fades right down to 0, gets 0.5. At 3 and at 30 the values are clamped to the
// ends.
TEST(GhostRules, FadeByTheDistanceToThePlayer) {
  struct Case {
    float distance, alpha, name_alpha;
  };
  for (Case c : {Case{0, 0.2f, 0}, Case{3, 0.2f, 0}, Case{4, 0.2f, 0}, Case{5, 0.6f, 0.5f},
                 Case{6, 1, 1}, Case{30, 1, 1}}) {
    auto fade = math::FadeByDistance(c.distance, Ghost::MIN_ALPHA_DISTANCE,
                                     Ghost::MAX_ALPHA_DISTANCE, Ghost::MIN_ALPHA);
    EXPECT_FLOAT_EQ(fade.alpha, c.alpha) << c.distance;
    EXPECT_FLOAT_EQ(fade.name_alpha, c.name_alpha) << c.distance;
  }
}

// Full volume here is 0.4, not 1. It falls in a straight line between 15 and 40, so 27.5, the
// middle, gives half of it, 0.2.
TEST(GhostRules, SoundsAreFullWithinFifteenOfTheCameraAndGoneBeyondForty) {
  for (auto [d, v] : std::vector<std::pair<float, float>>{
           {0, 0.4f}, {15, 0.4f}, {27.5f, 0.2f}, {40, 0}, {80, 0}}) {
    EXPECT_NEAR(math::SoundDistanceFactor({0, 0}, {0, d}), v, 1e-6f) << d;
  }
}

TEST(GhostRules, ThePodiumFlightStartsWithTheRunsLastMotion) {
  // The y of the first frame is left at its default, so the last motion is (0.5, -0.25) a frame,
  // which at 20 frames a second makes the (10, -5) expected below.
  ReplayFrame before, last;
  before._player_position_x = 1.0f;
  last._player_position_x = 1.5f;
  last._player_position_y = -0.25f;
  struct Case {
    float from, to, spin;
  };
  // The turn between the last two frames, the short way round, at 20 frames a second.
  for (Case c : {Case{10, 30, 400}, Case{350, 10, 400}, Case{10, 350, -400}, Case{0, 180, 3600},
                 Case{0, 181, -3580}}) {
    // From 350 to 10 is +20 degrees, not -340, and 20 * 20 = 400 a second. A half turn exactly
    // stays positive (180 * 20 = 3600); one degree more flips it to -179 * 20 = -3580.
    before._player_rotation = c.from;
    last._player_rotation = c.to;
    auto s = math::PodiumStartMotion(before, last, 20.0f, 1.0f / 60.0f);
    EXPECT_EQ(s.velocity, (Vec2{10.0f, -5.0f}));
    EXPECT_NEAR(s.spin, c.spin, 1e-2f) << c.from << " to " << c.to;
  }
  // On a rope it turns the way it swung: the side of the rope's end against the motion.
  Vec2 above{1.5f, 5.0f}, below{1.5f, -5.0f};
  for (auto [hook, sign] : std::vector<std::pair<Vec2, float>>{{above, 1.0f}, {below, -1.0f}}) {
    // The frames still hold the turn from 0 to 181 of the last case above, which alone would give
    // -3580. The small spin expected here shows that a rope point replaces the turn between the
    // frames as the source of the spin.
    last.SetRopePoints(&hook, 1);
    auto s = math::PodiumStartMotion(before, last, 20.0f, 1.0f / 60.0f);
    // The last motion, (10, -5) units a second, turns into a spin of 5.59.
    EXPECT_NEAR(s.spin, sign * 5.5902f, 1e-3f);
  }
}

// State 0 holds the replay at its start whatever the time. State 1 does not go below 5, so 2
// becomes 5. Late times in states 1 to 3 jump back: 36.45 lands on 12.22, 24.23 seconds earlier,
// while 20 passes unchanged. State 4 leaves 200 as it is.
TEST(GhostRules, TheMentorsTimeWarps) {
  struct Case {
    int loop_state;
    float t, warped;
  };
  for (Case c :
       {Case{0, 17, 0}, Case{1, 2, 5}, Case{1, 20, 20}, Case{1, 36.45f, 12.22f}, Case{2, 60, 60},
        Case{2, 60.22f, 47.6f}, Case{3, 95.43f, 75.44f}, Case{4, 200, 200}}) {
    EXPECT_FLOAT_EQ(math::LoopedReplayTime(c.loop_state, c.t), c.warped)
        << c.loop_state << " at " << c.t;
  }
}

// Three ghosts standing 3, 5 and 8 units from where the player rests, for the whole race.
std::vector<Opponent> StandingGhosts(const ReplayData& at3, const ReplayData& at5,
                                     const ReplayData& at8) {
  // The opponents keep pointers to the caller's runs, so the three ReplayData must outlive the
  // list and the race that reads it.
  return {{-1, 1500, "Near", 0, 10, &at3},
          {-1, 1500, "Mid", 0, 10, &at5},
          {-1, 1500, "Far", 0, 10, &at8}};
}

TEST(GhostPlayback, FadesNearThePlayerUnlessTransparencyIsOff) {
  // A zero step between two frames keeps the ghost on the spot, and an end at 500 lies far beyond
  // the steps raced here, so no podium flight touches the alphas.
  const ReplayData at3 = StraightRun({3, 0.5f}, {}, 2, 500.0f);
  const ReplayData at5 = StraightRun({5, 0.5f}, {}, 2, 500.0f);
  const ReplayData at8 = StraightRun({8, 0.5f}, {}, 2, 500.0f);
  for (int transparency : {1, 0}) {
    SCOPED_TRACE(transparency);
    FieldRace race(
        Mode::Multiplayer, StandingGhosts(at3, at5, at8),
        [&](PreferenceStore& p) { p.SetInt(PrefKeys::TRANSPARENCY, transparency); }, LEVEL,
        "600 -\n");
    race.run.UntilStarted();
    race.run.Steps(60);
    GameScript& r = race.race();
    // The ghosts stand at height 0.5, so only a player resting at (0, 0.5) is 3, 5 and 8 units
    // from them. The expected alphas mean nothing otherwise, hence the assertions that stop the
    // test.
    ASSERT_NEAR(r.CharacterPosition().x, 0.0f, 1e-3f);
    ASSERT_NEAR(r.CharacterPosition().y, 0.5f, 0.02f) << "resting on the floor";
    float expected[3][2] = {{0.2f, 0.0f}, {0.6f, 0.5f}, {1.0f, 1.0f}};
    for (int i = 0; i < 3; ++i) {
      Ghost& g = GhostIn(r, i);
      if (transparency == 1) {
        EXPECT_NEAR(g._animation_alpha, expected[i][0], 0.01f) << i;
        EXPECT_NEAR(g._name_alpha, expected[i][1], 0.01f) << i;
      } else {
        // Turning transparency off ignores the distance; it does not make ghosts opaque. Even Far,
        // at 1 by distance, stays at 0.2, and the name of Near, at 0 by distance, stays at 1.
        EXPECT_FLOAT_EQ(g._animation_alpha, Ghost::MIN_ALPHA) << "as set up, all race long";
        EXPECT_FLOAT_EQ(g._name_alpha, 1.0f);
      }
    }
  }
}

TEST(GhostPlayback, NamesHiddenInTheRaceAreShownOnTheFirstThreeSteps) {
  // The runs end at 0.5, 0.6, 0.7 and 0.8 seconds, so slot order is also finishing order and slot
  // i takes place i + 1.
  std::vector<Opponent> field;
  for (int i = 0; i < 4; ++i)
    field.push_back({0.5f + 0.1f * static_cast<float>(i)});
  FieldRace race(
      Mode::Multiplayer, field,
      [](PreferenceStore& p) {
        p.SetInt(PrefKeys::SHOW_PLAYER_NAMES, 0);
        // With transparency off the alpha would stay at MIN_ALPHA for the race, so a higher value
        // later can only come from the podium flight and not from the distance to the player.
        p.SetInt(PrefKeys::TRANSPARENCY, 0);
      },
      LEVEL, "600 -\n");
  race.run.UntilStarted();
  // 10 steps are about 0.17 s, before the first run ends. The next 60 bring the race to about 1.17
  // s, with the first ghost on its flight, and the last 120 leave time for all four to land.
  race.run.Steps(10);
  GameScript& r = race.race();
  for (int i = 0; i < 4; ++i)
    EXPECT_EQ(GhostIn(r, i)._name_label->text, "") << i;
  race.run.Steps(60);
  Ghost& first = GhostIn(r, 0);
  ASSERT_TRUE(first._podium_started);
  EXPECT_GT(first._animation_alpha, Ghost::MIN_ALPHA) << "opaque on the way to the podium";
  race.run.Steps(120);
  for (int i = 0; i < 4; ++i) {
    Ghost& g = GhostIn(r, i);
    EXPECT_EQ(g._podium_place, i + 1);
    // The fourth ghost gets a step of its own and turns opaque like the others, but its name stays
    // hidden.
    EXPECT_EQ(g._name_label->text, i < 3 ? "Ghost" + std::to_string(i) : "") << i;
    EXPECT_FLOAT_EQ(g._animation_alpha, 1.0f);
    Vec2 step = r._podium->FindChild("Place" + std::to_string(i + 1))->transform().position().xy();
    EXPECT_NEAR(Vec2::Distance(g._character_sprite->transform().position().xy(), step), 0.0f,
                1e-3f);
  }
}

TEST(GhostPlayback, ARunOfOneFrameFliesToThePodiumWithoutVelocityOrSpin) {
  // A single frame has no earlier one to take a motion from. The second ghost starts from the same
  // place with eight frames and shows that the zeros come from the missing frame, not from the
  // flight itself.
  const ReplayData one = StraightRun({10, 1}, {}, 1, 0.5f);
  const ReplayData moving = StraightRun({10, 1}, {1, 0.5f}, 8, 0.5f);
  FieldRace race(Mode::Multiplayer,
                 {{-1, 1500, "One", 0, 10, &one}, {-1, 1500, "Moving", 0, 10, &moving}}, {}, LEVEL,
                 "600 -\n");
  race.run.UntilStarted();
  // 40 steps are about 0.67 s, past the end of both runs at 0.5, so both flights have begun.
  race.run.Steps(40);
  Ghost& g = GhostIn(race.race(), 0);
  ASSERT_TRUE(g._podium_started);
  EXPECT_EQ(g._polynomial_lerp._lerp_x.c, 0.0f);
  EXPECT_EQ(g._polynomial_lerp._lerp_y.c, 0.0f);
  EXPECT_EQ(g._polynomial_lerp._lerp_r.c, 0.0f);
  Ghost& m = GhostIn(race.race(), 1);
  ASSERT_TRUE(m._podium_started);
  // The step of (1, 0.5) a frame times 20 frames a second gives 20 and 10.
  EXPECT_FLOAT_EQ(m._polynomial_lerp._lerp_x.c, 20.0f) << "a unit a frame at 20 frames a second";
  EXPECT_FLOAT_EQ(m._polynomial_lerp._lerp_y.c, 10.0f);
}

TEST(GhostPlayback, TheClockKeepsStepWithTheRaceThroughPauseAndSlowMotion) {
  // 0.25 units a frame at 20 frames a second is 5 units a second, so after 90 frames, 1.5 s, the
  // ghost is near x = 7.5. The run lasts almost 20 s, well beyond this test.
  const ReplayData run = StraightRun({0, 5}, {0.25f, 0}, 400, 19.9f);
  FieldRace race(Mode::Multiplayer, {{-1, 1500, "Clock", 0, 10, &run}}, {}, LEVEL, "600 -\n");
  race.run.UntilStarted();
  GameScript& r = race.race();
  Ghost& g = GhostIn(r, 0);
  race.run.Frames(90);
  EXPECT_FLOAT_EQ(g._race_time, r.clock()._race_time) << "on the fixed clock, step for step";
  EXPECT_NEAR(g._character_sprite->transform().position().x, 0.25f * 20.0f * g._race_time, 1e-3f);
  float before = g._race_time;
  r.PauseGame();
  race.run.Frames(100);
  EXPECT_FLOAT_EQ(g._race_time, before) << "paused";
  r.ClosePauseMenu();
  race.run.app->time().time_scale = 0.25f;
  race.run.Frames(120);
  // 120 frames are 2 s of real time, and a quarter of that is 0.5 s of race time.
  EXPECT_NEAR(g._race_time - before, 0.5f, 1e-3f) << "120 frames at a quarter of the speed";
  // After the change of speed the two clocks may differ by up to one fixed step, so this is looser
  // than the exact match before the pause.
  EXPECT_NEAR(g._race_time, r.clock()._race_time, Time::FIXED_DELTA_TIME)
      << "still beside the player";
  race.run.app->time().time_scale = 1.0f;
}

TEST(GhostPlayback, TheRopeRunsThroughItsPointsAndStopsShortOfTheGhost) {
  // At 20 frames a second the ghost hangs without a rope for the first second, has one rope point
  // in the next and three in the third. The checks at 80 and 140 frames (1.33 s and 2.33 s) fall
  // inside the last two stretches.
  ReplayData run = StraightRun({2, 3}, {}, 60, 100.0f);
  const Vec2 one_point[1] = {{2, 8}};
  const Vec2 three_points[3] = {{-2, 10}, {0, 9}, {1, 7}};
  for (int i = 20; i < 40; ++i)
    run._replay_frames[static_cast<std::size_t>(i)].SetRopePoints(one_point, 1);
  for (int i = 40; i < 60; ++i) {
    ReplayFrame& f = run._replay_frames[static_cast<std::size_t>(i)];
    f.SetRopePoints(three_points, 3);
    f._animator_rope = true;
    f._animator_flying = false;
  }
  FieldRace race(Mode::Multiplayer, {{-1, 1500, "Roper", 0, 10, &run}}, {}, LEVEL, "600 -\n");
  race.run.UntilStarted();
  GameScript& r = race.race();
  Ghost& g = GhostIn(r, 0);
  race.run.Frames(80);  // 1.33 s: the rope is being thrown
  EXPECT_EQ(g._prev_rope_points_count, 1);
  RopeThreadScript* tip = g._rope_threads_script[0];
  EXPECT_TRUE(tip->shown());
  EXPECT_FALSE(g._rope_threads_script[1]->shown());
  // The thread runs from the rope point (2, 8) straight down to the ghost at (2, 3), so x stays 2
  // and the end stops one character radius above its centre.
  EXPECT_EQ(tip->_last_from_point, one_point[0]);
  EXPECT_NEAR(Vec2::Distance(tip->_last_to_point, {2, 3}), r.character_radius(), 1e-4f);
  EXPECT_NEAR(tip->_last_to_point.x, 2.0f, 1e-5f);
  EXPECT_EQ(g._player_audio->played(PlayerAudioScript::ThrowRope).count, 1);
  race.run.Frames(60);  // hanging from three points
  EXPECT_EQ(g._prev_rope_points_count, 3);
  // With three points the first thread ends at the second point, and only the last thread goes to
  // the ghost.
  EXPECT_EQ(g._rope_threads_script[0]->_last_to_point, three_points[1]);
  // The last thread is told how much rope lies before it: sqrt(5) + sqrt(5), about 4.47. The
  // fourth thread stays hidden because three points need three threads.
  EXPECT_FLOAT_EQ(g._rope_threads_script[2]->_last_threads_distance,
                  Vec2::Distance(three_points[0], three_points[1]) +
                      Vec2::Distance(three_points[1], three_points[2]));
  EXPECT_FALSE(g._rope_threads_script[3]->shown());
  EXPECT_EQ(g._player_audio->played(PlayerAudioScript::RopeHit).count, 1);
}

TEST(GhostPlayback, AnUnreadableRunLeavesItsSlotStillAndUncountedAnUnknownSkinFallsBack) {
  LogCapture log;
  FieldRace race(Mode::Multiplayer, {{}, {}, {-1, 1500, "Odd", 0, 77}}, {}, LEVEL, "600 -\n");
  // The second download arrived damaged.
  std::string error;
  // Written after the race is built and before UntilStarted, so the damaged bytes are in place
  // when the race starts.
  ASSERT_TRUE(Files::WriteAllBytes(Replays::OpponentPath(1), "not a run", &error)) << error;
  race.run.UntilStarted();
  race.run.Steps(10);
  GameScript& r = race.race();
  // The damaged run is left out of the count but keeps its slot, so the third opponent is still
  // found in slot 2.
  EXPECT_EQ(r._opponents, 2);
  EXPECT_TRUE(GhostIn(r, 0)._initialized);
  EXPECT_EQ(GhostIn(r, 0)._skin, 10);
  EXPECT_FALSE(GhostIn(r, 1)._initialized);
  EXPECT_TRUE(log.Contains("LoadFile failed"));
  EXPECT_TRUE(GhostIn(r, 2)._initialized) << "raced with a skin of ours";
  EXPECT_EQ(GhostIn(r, 2)._skin, Ghost::FALLBACK_SKIN);
  EXPECT_TRUE(log.Contains("Unknown Skin, using 5"));
}

// The ghost on screen wears this skin (one of its own pictures, whatever pose the run is in),
// this rope and these hands.
void ExpectDrawnAs(Ghost& g, Resources& res, int skin, int rope, int hand) {
  SCOPED_TRACE("skin " + std::to_string(skin) + ", rope " + std::to_string(rope) + ", hand " +
               std::to_string(hand));
  // This and the later assertions leave only this helper; the calling test goes on with its next
  // ghost.
  ASSERT_TRUE(g._initialized);
  EXPECT_EQ(g._skin, skin);
  auto* drawn = g._character_animation->GetComponent<SpriteRenderer>();
  ASSERT_TRUE(drawn && drawn->sprite);
  // Any of the 16 pictures of the skin will do, four poses of four frames, since the pose on
  // screen depends on the moment of the run. Names that load no picture are passed over.
  bool own = false;
  for (const char* pose : {"idle", "walk", "fly", "rope"}) {
    for (int frame = 1; frame <= 4; ++frame) {
      std::string name =
          "character" + std::to_string(skin) + "/" + pose + "/animation" + std::to_string(frame);
      auto picture = res.LoadSprite(name);
      own = own || (picture && picture->texture == drawn->sprite->texture);
    }
  }
  EXPECT_TRUE(own);
  auto rope_picture = res.LoadTexture(RopesData::RopeTextureAsset(rope));
  EXPECT_EQ(g._rope_texture, RopesData::RopeTextureAsset(rope));
  EXPECT_EQ(
      g._rope_threads_script[0]->_sprite_object->GetComponent<ManualAlphaShaderScript>()->_texture,
      rope_picture);
  // The hand number is not the picture number: HandPicture translates it first. Both hands must
  // wear the same picture.
  auto hand_picture =
      res.LoadTexture("Hands/hands" + std::to_string(DynamicHand::HandPicture(hand)));
  for (DynamicHand* h : {g._hand1, g._hand2}) {
    ASSERT_TRUE(h);
    EXPECT_EQ(h->GetComponent<ManualAlphaShaderScript>()->_texture, hand_picture);
  }
}

// Three fields of five ghosts wear every skin, rope and hand of the catalogue between them.
TEST(GhostPlayback, EveryGhostIsDrawnInItsOwnSkinRopeAndHands) {
  constexpr int kSkins = 11;
  for (int field = 0; field < 3; ++field) {
    SCOPED_TRACE("field " + std::to_string(field));
    LogCapture log;
    std::vector<Opponent> opponents;
    for (int i = 0; i < 5; ++i) {
      // k runs from 0 to 14 over the three fields, so all 11 skins and hands appear, and all ropes
      // as long as there are no more than 15.
      int k = field * 5 + i;
      Opponent o;
      o.name = "Dressed";
      o.skin = k % kSkins;
      o.rope = k % RopesData::TOTAL_ROPES_COUNT;
      // The shift by 3 keeps hand and skin numbers different, so a mix-up of the two shows. For k
      // = 14 the skin is 3 and the hand 17 % 11 = 6.
      o.hand = (k + 3) % kSkins;
      opponents.push_back(o);
    }
    FieldRace race(Mode::Multiplayer, opponents);
    race.run.UntilStarted();
    race.run.Frames(30);
    GameScript& r = race.race();
    Resources& res = race.run.app->resources();
    for (int i = 0; i < 5; ++i) {
      const Opponent& o = opponents[static_cast<std::size_t>(i)];
      ExpectDrawnAs(GhostIn(r, i), res, o.skin, o.rope, o.hand);
    }
    // An absent message proves something only while this text matches the logged wording letter
    // for letter; change both together.
    EXPECT_FALSE(log.Contains("Unknown Skin"));
    EXPECT_FALSE(log.Contains("Unkown Rope"));
  }
}

// In each league with a boss, the boss race's ghosts are the boss: its name over them, its
// skin, hands and rope on screen, whatever the downloaded runs wore.
TEST(GhostPlayback, EachBossRaceShowsTheBossInItsSkinHandsAndRope) {
  struct Boss {
    int league;
    const char* name;
    int skin, hand, rope;
  };
  for (Boss b :
       {Boss{3, "Chief", 9, 5, 1}, Boss{6, "Khafre", 6, 2, 2}, Boss{9, "Tough Guy", 4, 3, 3}}) {
    SCOPED_TRACE(b.name);
    LogCapture log;
    // Skin 10, rope 0 and hand 1 belong to none of the three bosses, so anything left over from
    // the downloaded run fails the checks.
    Opponent worn;
    worn.name = "Runner";
    worn.skin = 10;
    worn.rope = 0;
    worn.hand = 1;
    FieldRace race(Mode::Multiplayer, {worn, worn},
                   [&](PreferenceStore& p) { p.SetInt(PrefKeys::LEAGUE, b.league); });
    // The flag lives in two places, the game data and its replay loader, and both are set before
    // the race starts.
    G()._boss_level = true;
    G()._get_replays->_boss_level = true;
    race.run.UntilStarted();
    race.run.Frames(30);
    GameScript& r = race.race();
    for (int i = 0; i < 2; ++i) {
      Ghost& g = GhostIn(r, i);
      EXPECT_EQ(g.player_name(), b.name);
      ASSERT_TRUE(g._name_label);
      EXPECT_EQ(g._name_label->text, b.name);
      // Boss lists skin, hand, rope, but ExpectDrawnAs takes skin, rope, hand: Chief's 9, 5, 1
      // goes in as 9, 1, 5.
      ExpectDrawnAs(g, race.run.app->resources(), b.skin, b.rope, b.hand);
    }
    EXPECT_FALSE(log.Contains("Unknown Skin"));
    EXPECT_FALSE(log.Contains("Unkown Rope"));
  }
}

}  // namespace
}  // namespace vantrel::testing
