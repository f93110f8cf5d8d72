// The race as it runs: headless races on small test levels, with real Box2D under them.
#include <gtest/gtest.h>

#include <cmath>

#include "character/rope_thread_script.h"
#include "economy/flying_gem_script.h"
#include "economy/money_script.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/time.h"
#include "platform/ui/text.h"
#include "race/camera_script.h"
#include "race/coin_script.h"
#include "race/fixed_joystick.h"
#include "race/joy_button_script.h"
#include "race/player_audio_script.h"
#include "race/popup_text_script.h"
#include "race/race_fixture.h"
#include "race/start_race_script.h"
#include "replays/replay_recorder.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

// Seconds in one fixed step. The swing tests use it to turn a speed along the arc into the angle
// per step the rope stores: speed * DT / rope length.
constexpr float DT = Time::FIXED_DELTA_TIME;
using State = GameScript::State;

Vec2 Body(GameScript& race) {
  return race.CharacterPosition();
}

// Hands back a reference, so a test that compares counts copies the earlier count into an int
// before it steps the race on.
const PlayerAudioScript::Played& Sound(GameScript& race, PlayerAudioScript::Source source) {
  return race._player_audio_script->played(source);
}

TEST(RaceStart, TheWorldWaitsForTheStartSignalAfterOnePlacingStep) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  EXPECT_EQ(race.clock()._frame_count, 1) << "the placing step";
  EXPECT_EQ(race.clock()._race_time_frames, 0) << "which is not a raced step";
  Vec2 placed = Body(race);
  EXPECT_EQ(placed, (Vec2{0, 1}));
  // The bound of 400 frames keeps a start signal that never comes from hanging the test; the
  // assertion after the loop then reports it.
  for (int i = 0; i < 400 && !race._race_started; ++i) {
    run.Frames(1);
    // Checked again after the frame, because the frame that brings the start signal may already
    // run a raced step.
    if (!race._race_started) {
      ASSERT_EQ(race.clock()._frame_count, 1);
      ASSERT_EQ(Body(race), placed) << "nothing moves before the start, frame " << i;
    }
  }
  ASSERT_TRUE(race._race_started);
  // Half a second of raced steps, long enough for the fall from y 1 to show.
  run.Steps(30);
  EXPECT_LT(Body(race).y, placed.y) << "then gravity takes it";
}

TEST(RaceStart, ARopeButtonHeldThroughTheCountdownWaitsToBeLetGo) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  // A touch before the start does nothing at all.
  race._joy_button->OnPointerDown();
  EXPECT_FALSE(race._joy_button->_pressed);
  race._joy_button->OnPointerUp();
  // The key goes down before the start and stays down, so the race begins with a press that was
  // never made during it.
  race._keys.space = true;
  run.UntilStarted();
  run.Steps(40);
  EXPECT_FALSE(race.core()._rope._throwing_rope);
  EXPECT_NE(race.state(), State::Rope);
  EXPECT_EQ(Sound(race, PlayerAudioScript::ThrowRope).count, 0);
  // One step with the key up is what arms the button again. Without that step the race would see
  // one long press and the throw below would not come.
  race._keys.space = false;
  run.Steps(1);
  race._keys.space = true;
  run.Steps(1);
  EXPECT_TRUE(race.core()._rope._throwing_rope);
  EXPECT_EQ(Sound(race, PlayerAudioScript::ThrowRope).count, 1);
  EXPECT_FLOAT_EQ(Sound(race, PlayerAudioScript::ThrowRope).last_volume, 0.35f);
}

// The time counts the steps completed before the one that finishes. A finish on step 300 gives 299
// timed steps, which is 299 * DT or about 4.98 seconds.
TEST(RaceClock, AFinishOnTheNthStepTimesNMinusOneSteps) {
  RaceRun run(901, "2000 R\n");
  GameScript& race = run.Started();
  std::int64_t finish_step = 0;
  for (int i = 0; i < 1500 && !race._game_ended; ++i) {
    run.Steps(1);
    // Steps go one at a time so that the number read here is exactly the step on which the race
    // ended.
    if (race._game_ended) finish_step = run.automation->racing_steps();
  }
  ASSERT_TRUE(race._game_ended) << "walked into the finish at x 50";
  EXPECT_EQ(race.clock()._race_time_frames, finish_step - 1);
  EXPECT_FLOAT_EQ(race.clock()._race_time, DT * static_cast<float>(finish_step - 1));
  EXPECT_EQ(race._place, 1);
  EXPECT_EQ(race._canvas->FindChild("CurrentPlace")->GetComponent<Text>()->text, "")
      << "alone, no place is claimed on the screen";
  // With a start position of 0, rfind can match only at the very beginning, so this tests for a
  // prefix.
  EXPECT_EQ(race._popup_texts[0]->_text.rfind("1st ", 0), 0u) << "the finisher's popup";
  EXPECT_GE(Body(race).x, 50.0f);
  // The run was recorded at 20 samples a second of race time, from the start signal on.
  const ReplayData& recorded = GameData::game_data->_replay_recorder->_replay_data;
  EXPECT_EQ(recorded._frame_rate, GameScript::REPLAY_FRAME_RATE);
  // Twenty samples a second at 60 steps a second is one sample every third step, the first
  // included, hence the division rounded up. A finish on step 300 leaves (300 + 2) / 3 = 100
  // samples, and one on step 301 leaves 101.
  EXPECT_EQ(recorded._number_of_frames, (finish_step + 2) / 3);
  EXPECT_FLOAT_EQ(recorded._replay_time, race.clock()._race_time);
  // Both values are copied before the extra steps, since the clock they come from is the live one.
  // The time is then compared exactly, because a stopped clock must not change by even a rounding
  // error.
  float time = race.clock()._race_time;
  int frames = race.clock()._frame_count;
  run.Steps(30);
  EXPECT_EQ(race.clock()._race_time, time) << "the clock stops at the finish";
  EXPECT_EQ(race.clock()._frame_count, frames) << "and the character's physics with it";
}

TEST(RopeThrow, AThrowThatMeetsNoWallIsGoneAndTheButtonMustBeLetGo) {
  RaceRun run(905);  // no ceiling: nothing to catch
  GameScript& race = run.Started();
  run.Steps(30);
  race._keys.space = true;
  run.Steps(1);
  ASSERT_TRUE(race.core()._rope._throwing_rope);
  EXPECT_TRUE(race._rope_thread_script->shown());
  // Counting starts after the step that threw the rope, so it covers only the steps in which the
  // rope flies out.
  int steps = 0;
  while (race.core()._rope._throwing_rope && steps < 60) {
    run.Steps(1);
    ++steps;
  }
  EXPECT_FALSE(race.core()._rope._throwing_rope);
  EXPECT_EQ(race.core()._rope._rope_distance, 0.0f);
  EXPECT_FALSE(race._rope_thread_script->shown());
  // The rope gains its throw speed times DT each step, and a last partial step counts as a whole
  // one. A length of 10 at 0.3 a step, for instance, would take ceil(33.3) = 34 steps.
  EXPECT_EQ(steps, static_cast<int>(std::ceil(race.core()._rope_stats.MAX_ROPE_DISTANCE /
                                              (race.core()._rope_stats._rope_throw_speed * DT))))
      << "the rope flew its whole length";
  EXPECT_NE(race.state(), State::Rope);
  // The key has been down since the throw, so these ten steps show that the end of a throw does
  // not by itself allow another.
  run.Steps(10);
  EXPECT_FALSE(race.core()._rope._throwing_rope) << "still held: no new throw";
  race._keys.space = false;
  run.Steps(1);
  race._keys.space = true;
  run.Steps(1);
  EXPECT_TRUE(race.core()._rope._throwing_rope);
}

TEST(RopeThrow, AThrowAtTheCeilingHangsTheCharacterFromIt) {
  RaceRun run(901);
  GameScript& race = run.Started();
  run.Steps(40);
  ASSERT_EQ(race.state(), State::Walking);
  race._keys.up_arrow = true;  // straight up
  race._keys.space = true;
  run.Steps(1);
  // Both keys go up right after the throwing step. The rope flies on without them, and the rope
  // key has to be up for the press further down to count as a new one.
  race._keys.up_arrow = race._keys.space = false;
  for (int i = 0; i < 30 && race.state() != State::Rope; ++i)
    run.Steps(1);
  ASSERT_EQ(race.state(), State::Rope);
  EXPECT_EQ(race.core()._rope._rope_points_count, 1);
  EXPECT_NEAR(race.core()._rope._rope_points[0].y, 12.0f, 1e-3) << "stuck on the ceiling's face";
  // The character was standing still and aimed straight up, so the anchor lies directly above the
  // body.
  EXPECT_NEAR(race.core()._rope._rope_points[0].x, Body(race).x, 1e-2);
  EXPECT_FALSE(race._character_physics->active_self()) << "the rope places the body";
  EXPECT_EQ(Sound(race, PlayerAudioScript::RopeHit).count, 1);
  EXPECT_FALSE(race._joy_button->_state_rope) << "the button shows let go";
  // Let go: flying with the swing's velocity.
  race._keys.space = true;
  // The same key that throws the rope lets go of it when pressed while hanging. One step is enough
  // to change the state, wake the physics body and drop the rope's points.
  run.Steps(1);
  EXPECT_EQ(race.state(), State::Flying);
  EXPECT_TRUE(race._character_physics->active_self());
  EXPECT_EQ(race.core()._rope._rope_points_count, 0);
  EXPECT_EQ(Sound(race, PlayerAudioScript::ReleaseRope).count, 1);
}

// Hanging from the ceiling at rest, with the swing given by the test.
struct Hanging : ::testing::Test {
  RaceRun run{902};
  GameScript* race = nullptr;
  // The level has to bring the character into the rope state by itself, as no key is pressed here.
  // A fatal failure in SetUp makes gtest skip the test body, so the tests can use the pointer
  // without checking it. It points into run and is valid as long as the fixture.
  void SetUp() override {
    run.UntilStarted();
    race = &run.race();
    ASSERT_EQ(race->state(), State::Rope);
  }
};

TEST_F(Hanging, AtRestBelowTheAnchorItStaysThereAndASwingDecays) {
  // Five seconds of hanging, in which even a small sideways or downward drift per step would add
  // up beyond the tolerance.
  run.Steps(300);
  EXPECT_NEAR(Body(*race).x, 0.0f, 1e-3);
  EXPECT_NEAR(Body(*race).y, 8.0f, 1e-3);
  race->core()._rope._rope_angular_velocity = 0.01f;
  run.Steps(1);
  // Straight below the anchor gravity has no part along the arc, so one step leaves only the
  // damping: 0.01 * (1 - 0.1 / 60) = 0.0099833. The loss of about 0.0000167 is well above the
  // tolerance, so a missing damping would show.
  EXPECT_NEAR(race->core()._rope._rope_angular_velocity, 0.01f * (1.0f - 0.1f * DT), 1e-6);
}

// Reeling keeps the angle per step times the length, apart from damping, so a rope pulled in to
// half its length turns twice as fast. The product is checked after a single step, before gravity
// has had time to change the swing.
TEST_F(Hanging, ReelingStopsAtTheLimitsAndKeepsTheArcSpeed) {
  race->core()._rope._rope_angular_velocity = 0.004f;
  float r0 = race->core()._rope._rope_distance;
  race->_keys.up_arrow = true;
  run.Steps(1);
  // Near the bottom gravity adds almost nothing along the arc.
  EXPECT_NEAR(race->core()._rope._rope_angular_velocity * race->core()._rope._rope_distance,
              0.004f * (1.0f - 0.1f * DT) * r0, 2e-5);
  EXPECT_NEAR(race->core()._rope._rope_distance,
              r0 - race->core()._rope_stats._rope_up_down_speed * DT, 1e-5);
  run.Steps(200);
  EXPECT_FLOAT_EQ(race->core()._rope._rope_distance, GameScript::MIN_ROPE_DISTANCE);
  race->_keys.up_arrow = false;
  // Lowered while the character hangs there, which shows that reeling out obeys the rope's current
  // stats and not a limit taken at the throw.
  race->core()._rope_stats.MAX_ROPE_DISTANCE = 5.0f;
  race->_keys.down_arrow = true;
  run.Steps(200);
  EXPECT_FLOAT_EQ(race->core()._rope._rope_distance, 5.0f)
      << "the free length stops at the rope's length";
}

TEST(RopeSwing, ASwingIntoAWallReboundsWithTheWallKick) {
  RaceRun run(903);
  GameScript& race = run.Started();
  // 6 units per second along the arc, towards the wall on the right.
  race.core()._rope._rope_angular_velocity = 6.0f * DT / race.core()._rope._rope_distance;
  float before = 0.0f;
  int hits = Sound(race, PlayerAudioScript::CharacterRopeHit).count;
  for (int i = 0; i < 120 && Sound(race, PlayerAudioScript::CharacterRopeHit).count == hits; ++i) {
    // Read before each step, so after the loop it holds the velocity with which the character went
    // into the wall.
    before = race.core()._rope._rope_angular_velocity;
    run.Steps(1);
  }
  ASSERT_EQ(Sound(race, PlayerAudioScript::CharacterRopeHit).count, hits + 1);
  EXPECT_FLOAT_EQ(Sound(race, PlayerAudioScript::CharacterRopeHit).last_volume, 0.4f)
      << "full volume: the hit came faster than 5 units per second";
  float after = race.core()._rope._rope_angular_velocity;
  EXPECT_LT(after, 0.0f) << "the swing turned back";
  // The kick scales the incoming speed. The slack of a tenth leaves room for what gravity and
  // damping change within the step of the hit.
  EXPECT_NEAR(std::fabs(after), race.core()._rope_stats._rope_wall_kick * before, 0.1f * before);
  EXPECT_TRUE(race._effect_wall_collision->active_self());
  auto* wobble = race._character_rotate3_object->GetComponent<Animator>();
  EXPECT_EQ(wobble->current_state(), "WobbleHard");
  // The wall's face is at x 3. The body's right edge has to end within a tenth of it, and no more
  // than a thousandth beyond it.
  EXPECT_GT(Body(race).x + race.character_radius(), 2.9f) << "at the wall";
  EXPECT_LT(Body(race).x + race.character_radius(), 3.0f + 1e-3f) << "not in it";
  // Swung straight back in: the second hit in quick succession keeps only 0.8 of the rebound.
  float again = -race.core()._rope._rope_angular_velocity;
  race.core()._rope._rope_angular_velocity = again;
  run.Steps(1);
  ASSERT_EQ(Sound(race, PlayerAudioScript::CharacterRopeHit).count, hits + 2);
  EXPECT_NEAR(std::fabs(race.core()._rope._rope_angular_velocity),
              race.core()._rope_stats._rope_wall_kick * again * 0.8f, 0.1f * again);
  // The hits squash the character along their direction; the picture itself stays as the body
  // turns it while the hanging animation plays on.
  for (int i = 0; i < 40; ++i) {
    run.Frames(1);
    float turn = race._character_animation_object->transform().rotation() -
                 race._character_sprite->transform().rotation();
    // Angles that differ by whole turns look the same, so the remainder folds the difference to
    // the nearest multiple of 360: -359.9995 becomes 0.0005 and passes.
    ASSERT_NEAR(std::remainder(turn, 360.0f), 0.0f, 1e-3f) << "frame " << i;
  }
}

TEST(RopeWrap, ARopeWrapsRoundACornerAndUnwrapsWhenSwungBack) {
  RaceRun run(904);
  GameScript& race = run.Started();
  // Faster than the swing in the wall test, at 9 units per second along the arc, so that the rope
  // reaches the corner of the rock on the right.
  race.core()._rope._rope_angular_velocity = 9.0f * DT / race.core()._rope._rope_distance;
  int wrapped_at = -1;
  for (int i = 0; i < 240 && wrapped_at < 0; ++i) {
    run.Steps(1);
    if (race.core()._rope._rope_points_count == 2) wrapped_at = i;
  }
  ASSERT_GE(wrapped_at, 0) << "the rope caught the rock's corner";
  EXPECT_NEAR(race.core()._rope._rope_points[1].x, 4.0f, 0.05f);
  EXPECT_NEAR(race.core()._rope._rope_points[1].y, 15.0f, 0.05f);
  // The wrapped length is the stretch from the first anchor at (0, 20) to the corner near (4, 15),
  // the square root of 16 + 25 or about 6.4. Only the rest of the rope swings freely.
  EXPECT_NEAR(race.core()._rope._rope_threads_distance,
              Vec2::Distance({0, 20}, race.core()._rope._rope_points[1]), 1e-3);
  EXPECT_TRUE(race._rope_threads_script[0]->shown());
  int unwrapped = -1;
  // No key is pressed here: gravity alone brings the swing back over the line, and up to ten
  // seconds are allowed for it.
  for (int i = 0; i < 600 && unwrapped < 0; ++i) {
    run.Steps(1);
    if (race.core()._rope._rope_points_count == 1) unwrapped = i;
  }
  ASSERT_GE(unwrapped, 0) << "swinging back over the line unwraps";
  EXPECT_EQ(race.core()._rope._rope_threads_distance, 0.0f);
  EXPECT_FALSE(race._rope_threads_script[0]->shown());
  // After unwrapping, the joint has to be the first anchor again. Left at the corner, it would
  // have the character swinging about a point the rope no longer touches.
  EXPECT_NEAR(race.core()._rope._rope_joint.x, 0.0f, 1e-3);
  EXPECT_NEAR(race.core()._rope._rope_joint.y, 20.0f, 1e-3);
}

TEST(Walking, StandingStillBothKeysAndALedge) {
  RaceRun run(905);
  GameScript& race = run.Started();
  run.Steps(30);
  ASSERT_EQ(race.state(), State::Walking);
  Vec2 rest = Body(race);
  run.Steps(30);
  EXPECT_NEAR(Body(race).x, rest.x, 1e-3) << "no force at rest";
  race._keys.left_arrow = race._keys.right_arrow = true;
  run.Steps(30);
  EXPECT_NEAR(Body(race).x, rest.x, 1e-3) << "the wishes cancel";
  // The walking animation follows the keys and not the movement: it plays although the body stays
  // where it is.
  EXPECT_TRUE(race._character_animator_walking);
  // Letting go of the left key leaves the right one held, which now walks the character to the
  // ledge.
  race._keys.left_arrow = false;
  for (int i = 0; i < 120 && race.state() == State::Walking; ++i)
    run.Steps(1);
  EXPECT_EQ(race.state(), State::Flying) << "off the ledge";
  EXPECT_GT(Body(race).x, 4.5f);
  // A quarter of pi is 45 degrees, up and to the right, the way the character was walking.
  EXPECT_FLOAT_EQ(race.core()._rope._throw_rope_rotation, std::numbers::pi_v<float> / 4)
      << "aim up and forward";
}

TEST(Coins, TakenOnceByTheBodyAndByTheHandsOnlyWhenShown) {
  for (int show_hands : {1, 0}) {
    RaceRun run(901, "1200 R\n");
    // The preferences are set before the race is started, so the level already comes up with them.
    run.app->prefs().SetInt(PrefKeys::SHOW_HANDS, show_hands);
    run.app->prefs().SetInt(PrefKeys::MONEY, 100);
    run.app->prefs().SetInt(PrefKeys::GEMS, 10);
    GameScript& race = run.Started();
    for (int i = 0; i < 600 && Body(race).x < 24.0f; ++i)
      run.Steps(1);
    ASSERT_EQ(race._coins_scripts.size(), 4u);
    // The fourth pickup lies in the floor, where only the hands reach it, and is worth 5. With
    // hands the total is 1 + 2 + 5 = 8 and the money 108; without them it is 3 and 103.
    int in_floor = show_hands ? 5 : 0;
    EXPECT_EQ(race._total_coins_collected, 1 + 2 + in_floor) << "hands " << show_hands;
    EXPECT_EQ(race._total_gems_collected, 1);
    EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::MONEY, 0), 100 + 3 + in_floor);
    EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::GEMS, 0), 11);
    EXPECT_EQ(race._coins_scripts[3]->_collected, show_hands == 1);
    EXPECT_TRUE(race._coins_scripts[0]->_sprite.empty()) << "its picture goes";
    // Walking back over them takes nothing more.
    int coins = race._total_coins_collected;
    // Collect is called directly instead of walking back. On a coin already taken it must change
    // nothing, or a second touch would pay twice.
    race._coins_scripts[0]->Collect();
    EXPECT_EQ(race._total_coins_collected, coins);
  }
}

TEST(Coins, AGemInTheBoostIsTwoAndAReusedIconPaysOutFirst) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  MoneyScript& bar = *MoneyScript::_money_script;
  // The boost runs until the stored time, so ten minutes ahead of the device's clock keeps it on
  // for the whole test.
  run.app->prefs().SetInt(PrefKeys::BOOST_PRESTIGE_TIME,
                          static_cast<int>(GameData::DeviceTime() + 600));
  int gems = run.app->prefs().GetInt(PrefKeys::GEMS, 0);
  int shown_gems = bar._gems_to;
  // With a single icon left, the second pickup has no choice but to reuse the one that is still
  // flying.
  race._flying_coins.resize(1);
  race.CollectCoin({1, 1}, 0, 0, false);
  // The stored gems rise at once, by two because of the boost, while the bar's target follows only
  // when the icon pays out. Nothing is lost from the store if an icon never lands.
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::GEMS, 0), gems + 2);
  EXPECT_EQ(bar._gems_to, shown_gems) << "the money bar waits for the icon";
  race.CollectCoin({2, 1}, 1, 2, true);
  EXPECT_EQ(bar._gems_to, shown_gems + 2) << "the icon still flying paid out as it was reused";
  // Time enough for the second icon to land and for the bar to count its shown gems up to the
  // target.
  run.Frames(70);
  EXPECT_EQ(bar._gems_now, shown_gems + 2);
  EXPECT_EQ(bar._money_to, run.app->prefs().GetInt(PrefKeys::MONEY, 0)) << "the coin landed";
}

TEST(Coins, ABurstSplitsTheCoinsOverTheIcons) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  ASSERT_EQ(race._flying_coins.size(), 8u);
  race.FlyCoins({0, 0}, 100);
  for (std::size_t i = 0; i < 8; ++i) {
    auto* icon = race._flying_coins[i]->GetComponent<FlyingGemScript>();
    // The division rounds down and the last icon takes the remainder: 100 / 8 is 12, seven icons
    // carry 84, and the eighth carries 16. The sum stays exactly 100.
    EXPECT_EQ(icon->_coins_add, i < 7 ? 12 : 16) << i;
  }
}

TEST(Popups, NineLinesAtMostAndEachFadesInHoldsAndGoes) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  // No step runs between the calls, so no line becomes free again and the tenth popup finds all of
  // them taken.
  for (int i = 1; i <= 10; ++i)
    race.PopupPlace("finisher " + std::to_string(i));
  int running = 0;
  for (PopupTextScript* line : race._popup_texts)
    running += line->_running ? 1 : 0;
  EXPECT_EQ(running, 9);
  EXPECT_EQ(race._popup_texts.back()->_text, "finisher 9") << "the tenth is dropped";
  PopupTextScript& line = *race._popup_texts[0];
  // Started again on a line that is already running, which has to begin its fade anew.
  line.Popup("1st Ann 0:21.50");
  run.Steps(10);
  // The fade in takes 20 steps, so ten of them give half the alpha.
  EXPECT_NEAR(line._alpha, 0.5f, 1e-6);
  // The ten steps left of the fade, five seconds of holding at 60 steps a second, and one more
  // step to enter Vanish.
  run.Steps(10 + 5 * 60 + 1);
  EXPECT_EQ(line._state, PopupTextScript::Vanish);
  run.Steps(20);
  EXPECT_FALSE(line._running);
  EXPECT_TRUE(line._text.empty());
}

TEST(Camera, ZoomsBackInAtRestAndShakesForAFifthOfASecond) {
  RaceRun run(905);
  GameScript& race = run.Started();
  run.Steps(60);
  CameraScript& camera = *race._camera_script;
  camera._orthographic_size = CameraScript::CAMERA_MAX_ZOON;
  run.Steps(60);
  // Zooming in goes at 0.01 a step, which makes 0.6 in 60 steps.
  EXPECT_NEAR(camera._orthographic_size, CameraScript::CAMERA_MAX_ZOON - 0.6f, 1e-3);
  // The steps run on past the need, to show that the size stops at the minimum instead of
  // shrinking further.
  run.Steps(240);
  EXPECT_FLOAT_EQ(camera._orthographic_size, CameraScript::CAMERA_MIN_ZOON);
  camera.Shake(1.0f);
  EXPECT_EQ(camera._shake_frames, 12) << "a fifth of a second at 60 steps a second";
}

TEST(MapPreview, SweepsTheMapUntilReadyAndStaysPutWithoutBounds) {
  for (int level : {901, 902}) {
    RaceAutomation::Options o = RaceRun::OnLevel(level);
    o.press_ready = false;  // "Ready" waits: the preview runs on
    RaceRun run(std::move(o));
    run.Boot();
    GameScript& race = run.race();
    Vec2 first = race._main_camera->transform().position().xy();
    // Two seconds of drawn frames. The race has not started, so only the preview can move the
    // camera.
    run.Frames(120);
    Vec2 later = race._main_camera->transform().position().xy();
    EXPECT_FALSE(race._race_started);
    if (level == 901) {
      EXPECT_GT(later.x, first.x + 1.0f) << "sweeping along the map";
    } else {
      EXPECT_EQ(later, first) << "no bounds, no sweep";
    }
  }
}

TEST(Joystick, EightWaysExceptAnUpwardAimWhileWalking) {
  RaceRun run(905);
  GameScript& race = run.Started();
  run.Steps(30);
  ASSERT_EQ(race.state(), State::Walking);
  FixedJoystick& stick = *race._joystick;
  stick.background_position = {100, 100};
  // A finger on the joystick, polled each drawn frame.
  GameObject* knob = stick.game_object().FindChild("Handle");
  // The finger is (10, 40) from the middle, steeply upward. Snapped to eight ways it would point
  // straight up with x 0; while walking it keeps its direction, with x about 0.24.
  race._touches = {RaceTouch{{110, 140}, knob}};
  run.Steps(2);
  EXPECT_NEAR(stick.Direction().x, Vec2(10, 40).Normalized().x, 1e-6) << "aiming freely";
  EXPECT_TRUE(stick.Aiming());
  EXPECT_NEAR(race.core()._rope._throw_rope_rotation, std::atan2(40.0f, 10.0f), 1e-5);
  EXPECT_NEAR(Body(race).x, 0.0f, 0.05f) << "aiming is not walking";
  // Now the offset is (40, 10), about 14 degrees above the horizontal. The nearest of the eight
  // ways is straight right, which counts as walking.
  race._touches = {RaceTouch{{140, 110}, knob}};
  run.Steps(1);
  EXPECT_EQ(stick.Direction(), (Vec2{1, 0}));
  EXPECT_TRUE(race.RightPressed());
  // A finger elsewhere does not hold it.
  race._touches = {RaceTouch{{140, 110}, &race._joy_button->game_object()}};
  run.Steps(1);
  EXPECT_EQ(stick.Direction(), Vec2{});
  race._touches.clear();
  // The override flags take the controls' state and then stand in for them.
  race._keys.left_arrow = true;
  // The controls are copied at this moment, with the left key down. The key then goes up, and
  // LeftPressed still has to answer from the copy.
  race.ReleaseKeys();
  race._override_keys = true;
  race._keys.left_arrow = false;
  EXPECT_TRUE(race.LeftPressed());
  EXPECT_FALSE(race.RightPressed());
}

TEST(RaceStart, InPlayAMissingLevelGoesBackToTheMenuWithTheDialog) {
  HeadlessGame game;
  game.Frames(3);
  GameData& g = game.game_data();
  g._game_mode = GameData::GameMode::TimeTrial;
  g._level = 77;
  g.LoadScene("MainScene");
  // The race scene is active for only some of these frames, so the flag gathers whether it was
  // seen at all before the menu came back.
  bool raced = false;
  for (int i = 0; i < 240; ++i) {
    game.Frames(1);
    raced |= game.app().scenes().active_scene().name() == "MainScene";
  }
  EXPECT_TRUE(raced);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainMenuScene");
  GameObject* dialog = game.app().scenes().Find("GameData/Canvas/DialogBox");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->ActiveInHierarchy());
  EXPECT_EQ(dialog->Find("Box/Text")->GetComponent<Text>()->text, "There is no level 77");
}

TEST(Pause, EscapeOpensThePauseOnlyOnceTheRaceRunsAndStopsTheClock) {
  RaceRun run(901);
  run.Boot();
  GameScript& race = run.race();
  GameObject* board = race._canvas->FindChild("PauseBoard");
  race._keys.escape = true;
  run.Frames(30);
  EXPECT_FALSE(board->active_self()) << "before the start \"Pause\" is hidden";
  // Let go before the start, so that the press after it is a new one.
  race._keys.escape = false;
  run.UntilStarted();
  run.Steps(10);
  race._keys.escape = true;
  // From here on the test counts drawn frames: with the time scale at 0 the fixed steps stand
  // still, and waiting for them would lead nowhere.
  run.Frames(1);
  ASSERT_TRUE(board->active_self());
  EXPECT_EQ(run.app->time().time_scale, 0.0f);
  int frames = race.clock()._race_time_frames;
  // A finger on the joystick while paused moves nothing: the poll waits too.
  race._touches = {RaceTouch{{300, 0}, race._joystick->game_object().FindChild("Handle")}};
  run.Frames(30);
  EXPECT_EQ(race.clock()._race_time_frames, frames) << "no fixed steps while paused";
  EXPECT_EQ(race._joystick->Direction(), Vec2{});
  // The finger is lifted before the race resumes, as the joystick would otherwise take it up at
  // the next poll.
  race._touches.clear();
  race._keys.escape = false;
  race.ClosePauseMenu();
  EXPECT_EQ(run.app->time().time_scale, 1.0f);
  run.Frames(5);
  EXPECT_GT(race.clock()._race_time_frames, frames);
}

TEST(Countdown, TheCameraGlidesToTheCharacterAndTheSignalComesOnTheClipsBeat) {
  RaceAutomation::Options o = RaceRun::OnLevel(901);
  o.press_ready = false;
  RaceRun run(std::move(o));
  run.Boot();
  GameScript& race = run.race();
  run.Frames(90);  // the preview sweeps away from the start
  CameraScript& camera = *race._camera_script;
  Vec2 start = race.CharacterPosition();
  // The glide needs a real distance to cover, or arriving at the character would prove nothing.
  ASSERT_GT(Vec2::Distance(camera.transform().position().xy(), start), 3.0f);
  race.ReadyClicked();
  EXPECT_FALSE(race._preview_map);
  EXPECT_TRUE(race._canvas->FindChild("StartRace")->active_self());
  int frames = 0;
  int arrived = -1;
  float last_distance = 1e9f;
  while (!race._race_started && frames < 400) {
    run.Frames(1);
    ++frames;
    last_distance = Vec2::Distance(camera.transform().position().xy(), start);
    // Only the first frame within a thousandth of the character counts as the arrival. The
    // distance goes on being measured, so a camera that drifts off again fails the check after the
    // loop.
    if (arrived < 0 && last_distance < 1e-3f) arrived = frames;
  }
  ASSERT_TRUE(race._race_started);
  // "StartRace" fires 3 s into the clip; the glide (carrying on the preview's motion at first)
  // reaches the character two thirds of the way there.
  EXPECT_NEAR(frames, 180, 2);
  // Two thirds of 180 frames is about 119, which leaves the camera resting on the character for
  // the last second of the countdown.
  EXPECT_NEAR(arrived, 0.66f * 180, 3);
  EXPECT_LT(last_distance, 1e-3f);
  EXPECT_FLOAT_EQ(camera._orthographic_size, race._start_orthographic_size);
  EXPECT_FLOAT_EQ(race._start_race_script->_controls_alpha, 1.0f);
  EXPECT_TRUE(race._canvas->FindChild("Pause")->active_self());
}

TEST(Coins, PrestigeMakesEveryCoinWorthAStepMore) {
  RaceRun run(901);
  // Set before Boot, because the coins take their value and picture as the level comes up.
  run.app->prefs().SetInt(PrefKeys::PRESTIGE, 2);
  run.Boot();
  GameScript& race = run.race();
  // The total may be higher than the stored level, so the expected values are worked out from it
  // and not from the 2 above. At a total of 2 the bronze coin shows coin2 and the silver one
  // coin3, while the gem keeps its picture.
  int prestige = GameData::TotalPrestigeLevel(run.app->prefs());
  ASSERT_GE(prestige, 2);
  CoinScript& bronze = *race._coins_scripts[0];
  EXPECT_EQ(bronze._value, GameData::CoinNumberValue(prestige));
  EXPECT_EQ(bronze._sprite, "Bronze/coin" + std::to_string(prestige));
  EXPECT_EQ(race._coins_scripts[1]->_sprite, "Silver/coin" + std::to_string(1 + prestige));
  EXPECT_EQ(race._coins_scripts[2]->_sprite, "diamond") << "the gem";
}

TEST(Impacts, AHardLandingShakesTheCameraSoundsAndWobbles) {
  RaceRun run(905);
  GameScript& race = run.Started();
  run.Steps(20);
  race._keys.right_arrow = true;  // off the ledge, 20 units above the floor
  // Copied after the character has settled on the ledge, so sounds from the start of the race do
  // not count as the landing.
  int hits = Sound(race, PlayerAudioScript::CharacterHit).count;
  int shaken = -1;
  for (int i = 0; i < 240 && shaken < 0; ++i) {
    run.Steps(1);
    if (race._camera_script->_shake_frames > 0) shaken = i;
  }
  ASSERT_GE(shaken, 0) << "the landing shook the camera";
  ASSERT_EQ(Sound(race, PlayerAudioScript::CharacterHit).count, hits + 1);
  // One strength drives them all: the sound's volume, the shake's length, the wobble's kind.
  float k = Sound(race, PlayerAudioScript::CharacterHit).last_volume / 0.9f;
  EXPECT_GT(k, 0.5f) << "a fall of 20 units is a hard landing";
  EXPECT_LE(k, 1.0f);
  // The shake lasts the strength's share of a fifth of a second; one step of it is used.
  float shake_seconds = static_cast<float>(race._camera_script->_shake_frames + 1) * DT;
  // The shake is kept in whole steps, so it may differ from the exact length by up to one step.
  EXPECT_NEAR(shake_seconds, 0.2f * k, DT) << "strength " << k;
  EXPECT_TRUE(race._effect_collision->active_self());
  // Falling 20 units the body lands at just under 20 units a second (the square root of twice
  // 9.8 times 20, a little less for the air): hard enough to shake, short of the hard wobble.
  auto* wobble = race._character_rotate3_object->GetComponent<Animator>();
  EXPECT_EQ(wobble->current_state(), "Wobble");
  EXPECT_LT(Body(race).y, -18.0f) << "on the floor below";
}

}  // namespace
}  // namespace vantrel::testing
