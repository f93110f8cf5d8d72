// The bonus run: a coin hunt that stops when its time is up, with its time bar and the board
// that counts up the haul. Headless races with real Box2D on the test levels and a catalogue one.
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "economy/gameplay_data.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/race_fixture.h"
#include "replays/replays.h"

namespace vantrel::testing {
namespace {

using Mode = GameData::GameMode;
using State = GameScript::State;

bool Shown(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  return o && o->ActiveInHierarchy();
}

std::string BoardText(GameScript& race, const char* name) {
  GameObject* o = race._canvas->Find(std::string("BonusRun/FinishBonusBoard/") + name);
  EXPECT_NE(o, nullptr) << name;
  return o ? o->GetComponent<Text>()->text : std::string();
}

float BarFill(GameScript& race) {
  auto* bar = race._bonus_time_bar ? race._bonus_time_bar->GetComponent<UIImage>() : nullptr;
  EXPECT_NE(bar, nullptr);
  return bar ? bar->fill_amount : -1.0f;
}

// Runs frames until the race has counted `steps` fixed steps (the placing step is the first);
// the last racing step is the one on which the count reaches the timeout.
void UntilStepCount(RaceRun& run, int steps) {
  for (int i = 0; i < 10000 && run.race().clock()._frame_count < steps; ++i)
    run.Frames(1);
  ASSERT_EQ(run.race().clock()._frame_count, steps);
}

// The first whole step count at or past the timeout (seconds / dt is a hair under a whole number).
int Timeout(GameScript& race) {
  return static_cast<int>(std::ceil(race._bonus_frame_timeout));
}

TEST(BonusRun, TheLengthFollowsTheLevel) {
  for (auto [level, seconds] : {std::pair{4, 50}, {5, 60}, {16, 60}, {2, 40}, {7, 40}}) {
    EXPECT_EQ(GameplayData::BonusRunSeconds(level), seconds) << "level " << level;
  }
  // Other modes are not timed.
  RaceRun run(901);
  run.UntilStarted();
  EXPECT_EQ(run.race()._bonus_frame_timeout, 0.0f);
  EXPECT_FALSE(Shown(run.race(), "BonusRun"));
  EXPECT_FALSE(RaceAutomation::StateJson(run.race(), 0).contains("bonus_time_left"));
}

// A catalogue level raced as a bonus run: no ghosts, no podium, the gem counter and the bar.
TEST(BonusRun, ACatalogueLevelIsACoinHuntWithoutGhostsOrPodium) {
  RaceRun run(4, std::nullopt, Mode::Bonus);
  GameScript& race = run.Started();
  EXPECT_FLOAT_EQ(race._bonus_frame_timeout, 50.0f * Time::FIXED_STEPS_PER_SECOND);
  EXPECT_FALSE(race._replays && race._replays->AnyGhost());
  GameObject* podium = race._level_object->FindChild("Podium");
  EXPECT_TRUE(!podium || !podium->active_self());
  GameObject* line = race._level_object->FindChild("FinishLine");
  ASSERT_NE(line, nullptr);
  EXPECT_FALSE(line->active_self()) << "there is no finish to cross";
  EXPECT_TRUE(Shown(race, "BonusRun"));
  EXPECT_TRUE(Shown(race, "MoneyBar/diamonds_text"));
  EXPECT_FALSE(Shown(race, "BonusRun/FinishBonusBoard"));
  EXPECT_FALSE(Shown(race, "RaceClock")) << "the bar is the clock";
  run.Steps(600);
  nlohmann::json state = RaceAutomation::StateJson(race, 600);
  EXPECT_NEAR(state["bonus_time_left"].get<float>(), 40.0f, 0.05f);
  EXPECT_NEAR(BarFill(race), 0.96f - 0.87f * (10.0f / 50.0f), 2e-3);
  EXPECT_FALSE(race._game_ended) << "there is no finish to cross";
}

// On level 901 a walk to the right takes the coins on the floor; then the time runs out.
TEST(BonusRun, TheTimeOutStopsTheControlsAndTheBoardCountsTheHaul) {
  RaceRun run(901, std::nullopt, Mode::Bonus);
  GameScript& race = run.Started();
  ASSERT_FLOAT_EQ(race._bonus_frame_timeout, 40.0f * Time::FIXED_STEPS_PER_SECOND);
  race._keys.right_arrow = true;
  run.Steps(200);
  ASSERT_GT(race._total_coins_collected, 0);
  // A pause does not eat the clock.
  int before = race.clock()._frame_count;
  race.PauseGame();
  run.Frames(120);
  EXPECT_EQ(race.clock()._frame_count, before);
  race.ClosePauseMenu();
  run.Frames(2);
  std::int64_t buzzes = run.app->system().vibration_requests();
  UntilStepCount(run, Timeout(race) - 1);
  EXPECT_FALSE(race._override_keys) << "the last step of the run";
  EXPECT_TRUE(Shown(race, "Pause"));
  EXPECT_GT(RaceAutomation::StateJson(race, 0)["bonus_time_left"].get<float>(), 0.0f);
  // The buzz needs the sound on and a device that plays it.
  run.app->system().set_music_stream_volume(1.0f);
  UntilStepCount(run, Timeout(race));
  int coins = race._total_coins_collected;
  int gems = race._total_gems_collected;
  EXPECT_TRUE(race._override_keys);
  EXPECT_FALSE(race.RightPressed()) << "the held key no longer acts";
  EXPECT_FALSE(Shown(race, "Pause"));
  EXPECT_TRUE(Shown(race, "Flash/Flash"));
  EXPECT_EQ(RaceAutomation::StateJson(race, 0)["bonus_time_left"].get<float>(), 0.0f);
  EXPECT_EQ(run.app->system().vibration_requests(), buzzes + 1);
  // The flash begins on the next drawn frame, and the board with it.
  run.Frames(1);
  ASSERT_TRUE(Shown(race, "BonusRun/FinishBonusBoard"));
  EXPECT_FALSE(Shown(race, "JoyButton"));
  EXPECT_FALSE(Shown(race, "JoyStick"));
  EXPECT_NEAR(BarFill(race), 0.09f, 1e-4);
  EXPECT_EQ(BoardText(race, "CoinsInput"), "+0");
  run.Frames(120);
  EXPECT_EQ(BoardText(race, "CoinsInput"), "+" + std::to_string(coins));
  EXPECT_EQ(BoardText(race, "GemsInput"), "+" + std::to_string(gems));
  EXPECT_FALSE(Shown(race, "Flash/Flash")) << "the flash has faded";
  EXPECT_EQ(race._total_coins_collected, coins) << "no coin is taken after the time-out";
  // Return on the board goes back to the menu.
  run.app->input().Queue(InputEvent::KeyDown(Key::Return));
  run.UntilScene("MainMenuScene");
}

TEST(BonusRun, TheBoardCountsCoinsInOneAndAHalfSecondsAndGemsInOne) {
  struct Case {
    float seconds;
    int count;
    std::string coins, gems;
  };
  for (const Case& c :
       {Case{0.0f, 10, "+0", "+0"}, Case{0.75f, 10, "+5", "+7"}, Case{1.0f, 10, "+6", "+10"},
        Case{1.5f, 10, "+10", "+10"}, Case{9.0f, 3, "+3", "+3"}, Case{2.0f, 0, "+0", "+0"},
        Case{1.5f, 123456, "+123.46K", "+123456"}}) {
    EXPECT_EQ(GameScript::BonusCoinsText(c.seconds, c.count), c.coins)
        << c.seconds << " " << c.count;
    EXPECT_EQ(GameScript::BonusGemsText(c.seconds, c.count), c.gems) << c.seconds << " " << c.count;
  }
}

// Level 902 starts hanging from the ceiling.
TEST(BonusRun, AtTheTimeOutAHangingCharacterLetsGoUnlessTheButtonIsHeld) {
  for (bool held : {false, true}) {
    SCOPED_TRACE(held ? "held" : "not held");
    RaceRun run(902, std::nullopt, Mode::Bonus);
    GameScript& race = run.Started();
    ASSERT_EQ(race.state(), State::Rope);
    race._keys.space = held;
    UntilStepCount(run, Timeout(race) - 1);
    ASSERT_EQ(race.state(), State::Rope);
    run.Steps(61);
    EXPECT_EQ(race.state() == State::Rope, held);
    if (!held) {
      EXPECT_LT(race.CharacterPosition().y, 7.5f) << "it fell";
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
