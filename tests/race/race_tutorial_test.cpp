// The tutorial on level 1: played through to its finish from a scripted input, the waits for
// the rope button (what answers them and what does not), holding right, the hidden rope button
// of the first lessons, the hint hands and the mentor's greeting.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/physics/physics_world.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/canvas.h"
#include "race/fixed_joystick.h"
#include "race/joy_button_script.h"
#include "race/race_fixture.h"
#include "race/replay_object_script.h"
#include "replays/replays.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

using Mode = GameData::GameMode;

// The stored input that plays the whole tutorial: its lessons, then the free run.
InputScript TutorialScript() {
  std::string error;
  auto script = InputScript::Load(SourcePath("tests/race/inputs/tutorial.txt"), &error);
  EXPECT_TRUE(script) << error;
  return script ? *script : InputScript{};
}

// The first `steps` steps of a script, then `tail` (lines of the script format).
InputScript Cut(const InputScript& script, std::int64_t steps, const std::string& tail = "") {
  InputScript out;
  for (std::int64_t i = 0; i < steps; ++i)
    out.Append(1, script.KeysAt(i));
  std::string error;
  auto rest = InputScript::Parse(tail, "tail", &error);
  EXPECT_TRUE(rest) << error;
  for (const auto& line : rest->lines())
    out.Append(line.count, line.keys);
  return out;
}

// The tutorial as a new player gets it: level 1 in the rated mode, on the real level file.
RaceAutomation::Options Tutorial(InputScript script, bool press_ok = true) {
  RaceAutomation::Options a;
  a.mode = Mode::Multiplayer;
  a.level = 1;
  a.input = std::move(script);
  a.press_ready = press_ok;
  return a;
}

bool Shown(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  return o && o->ActiveInHierarchy();
}

bool Stepping(RaceRun& run) {
  return !run.race().TutorialFrozen();
}

// Frames until the tutorial reaches `step` (or a bound); false when it never did.
bool UntilStep(RaceRun& run, int step, int bound = 6000) {
  for (int i = 0; i < bound && run.race()._tutorial_state < step; ++i)
    run.Frames(1);
  return run.race()._tutorial_state >= step;
}

// The racing step (the script's line counter) at which each tutorial step was first seen.
std::vector<std::int64_t> StepStarts(const InputScript& script) {
  RaceRun run(Tutorial(script));
  run.UntilStarted();
  std::vector<std::int64_t> starts(35, -1);
  for (int i = 0; i < 20000 && !run.race()._game_ended; ++i) {
    int s = run.race()._tutorial_state;
    if (s >= 0 && s < 35 && starts[static_cast<std::size_t>(s)] < 0) {
      starts[static_cast<std::size_t>(s)] = run.automation->racing_steps();
    }
    run.Frames(1);
  }
  return starts;
}

TEST(Tutorial, TheScriptedLessonsAndFreeRunReachTheFinishStepByStep) {
  RaceAutomation::Options a = Tutorial(TutorialScript());
  a.touch_to_continue = true;
  RaceRun run(a);
  GameScript& race = run.Started();
  ASSERT_TRUE(race._tutorial);
  EXPECT_FALSE(Shown(race, "Ready")) << "the tutorial starts without Ready";
  EXPECT_TRUE(Shown(race, "JoyStick"));
  std::vector<int> seen;
  std::vector<int> loop_states;
  bool later_coins_before_ride = false;
  for (int i = 0; i < 20000 && !race._game_ended; ++i) {
    int s = race._tutorial_state;
    if (seen.empty() || seen.back() != s) {
      seen.push_back(s);
      if (s == 9) {
        // The ride starts from the first mark with the joystick gone and the button in full.
        EXPECT_FALSE(Shown(race, "JoyStick"));
        EXPECT_TRUE(Shown(race, "JoyButton"));
        EXPECT_FLOAT_EQ(race._canvas->Find("JoyButton")->GetComponent<CanvasGroup>()->alpha, 1);
        GameObject* coin8 = race._level_object->Find("Coins/coin8");
        later_coins_before_ride = coin8 && coin8->active_self();
      }
    }
    if (loop_states.empty() || loop_states.back() != race._loop_state) {
      loop_states.push_back(race._loop_state);
    }
    // Every wait holds the world dimmed, with the hand on the rope button.
    if (s >= 10 && s <= 31 && (s - 10) % 3 == 0 && !Stepping(run)) {
      ASSERT_TRUE(Shown(race, "TutorialFade")) << "step " << s;
      ASSERT_TRUE(Shown(race, "JoyButton/HandClick5")) << "step " << s;
    }
    run.Frames(1);
  }
  ASSERT_TRUE(race._game_ended) << "stopped at step " << race._tutorial_state << " at x "
                                << race.CharacterPosition().x << ", time scale "
                                << run.app->time().time_scale;
  loop_states.push_back(race._loop_state);
  // Every step in order.
  std::vector<int> expected;
  for (int s = 0; s <= 34; ++s)
    expected.push_back(s);
  EXPECT_EQ(seen, expected);
  EXPECT_TRUE(later_coins_before_ride) << "coins 8 to 13 are shown for the ride";
  EXPECT_FALSE(race._override_keys) << "the player has full control at the end";
  EXPECT_TRUE(race._tutorial_mentor_spoke);
  EXPECT_EQ(loop_states, (std::vector<int>{0, 1, 2, 3, 4})) << "the finish is the mentor's last";
  PreferenceStore& prefs = run.app->prefs();
  EXPECT_EQ(prefs.GetInt(PrefKeys::FINISHED_TUTORIAL), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::LevelOpen(2)), 1);
  EXPECT_FALSE(prefs.HasKey(PrefKeys::INVITED_FINISHED_TUTORIAL)) << "nobody invited this one";
  // Back in the menu it stays there: a finished tutorial never comes back.
  run.UntilScene("MainMenuScene");
  run.Frames(60);
  EXPECT_EQ(run.app->scenes().active_scene().name(), "MainMenuScene");
}

// The lessons' first wait (step 10), reached with nothing pressed.
struct AtFirstWait {
  AtFirstWait() : starts(StepStarts(TutorialScript())) {}
  std::vector<std::int64_t> starts;
};

const AtFirstWait& Starts() {
  static const AtFirstWait at;
  return at;
}

TEST(Tutorial, AWaitIsAnsweredByANewPressOfTheRopeButtonOnly) {
  const InputScript script = TutorialScript();
  const std::int64_t ride = Starts().starts[9];
  ASSERT_GT(ride, 0);
  struct Case {
    const char* what;
    std::string tail;   // the script's keys from the start of the ride on
    bool touch_stick;   // a finger pushes the joystick right during the wait
    bool touch_button;  // a finger presses the rope button during the wait
    bool answered;
  };
  const Case cases[] = {
      {"nothing pressed waits for ever", "", false, false, false},
      {"the joystick does not answer", "", true, false, false},
      {"the arrows do not answer", "2000 R", false, false, false},
      {"a press held since before the wait does not answer", "2000 X", false, false, false},
      {"a touch on the rope button answers", "", false, true, true},
      {"the key pressed anew answers", "2000 X\n5 -\n5 X", false, false, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    RaceRun run(Tutorial(Cut(script, ride, c.tail)));
    run.UntilStarted();
    ASSERT_TRUE(UntilStep(run, 10));
    GameScript& race = run.race();
    Vec2 frozen_at = race.CharacterPosition();
    float race_time = race.clock()._race_time;
    run.Frames(30);
    EXPECT_FALSE(Stepping(run));
    if (c.touch_stick) {
      race._joystick->Press(race._joystick->background_position + Vec2{200.0f, 0.0f});
      run.Frames(20);
    }
    if (c.touch_button) {
      race._joy_button->OnPointerDown();
      run.Frames(1);
      race._joy_button->OnPointerUp();
    }
    run.Frames(2100);
    if (!c.answered) {
      EXPECT_EQ(race._tutorial_state, 10);
      EXPECT_EQ(race.CharacterPosition(), frozen_at) << "the world holds still";
      EXPECT_FLOAT_EQ(race.clock()._race_time, race_time) << "and so does the race clock";
      EXPECT_TRUE(Shown(race, "TutorialFade"));
    } else {
      EXPECT_GT(race._tutorial_state, 10);
      EXPECT_FALSE(race.CharacterPosition() == frozen_at);
      EXPECT_NE(race.state(), GameScript::State::Rope) << "the press let go of the rope";
    }
  }
}

TEST(Tutorial, HoldingRightCarriesTheSwingAndLettingGoOfItHoldsTheWorldAgain) {
  const InputScript script = TutorialScript();
  const std::int64_t hold = Starts().starts[27];
  ASSERT_GT(hold, 0);
  // Up to the lesson the script holds right throughout; here it lets go of it, then holds it.
  RaceRun run(Tutorial(Cut(script, hold, "120 -\n12 R\n60 -\n2000 R")));
  run.UntilStarted();
  ASSERT_TRUE(UntilStep(run, 27));
  GameScript& race = run.race();
  run.Frames(3);
  EXPECT_FALSE(Stepping(run)) << "not holding right: the world waits";
  EXPECT_TRUE(Shown(race, "JoyStick/TutorialHandClick/HandClick4"));
  EXPECT_TRUE(Shown(race, "TutorialFade"));
  Vec2 frozen_at = race.CharacterPosition();
  run.Frames(100);
  EXPECT_EQ(race.CharacterPosition(), frozen_at);
  // Right held: on it goes.
  run.Frames(20);
  EXPECT_TRUE(Stepping(run));
  EXPECT_FALSE(Shown(race, "JoyStick/TutorialHandClick/HandClick4"));
  EXPECT_FALSE(Shown(race, "TutorialFade"));
  EXPECT_FALSE(race.CharacterPosition() == frozen_at);
  // Let go of before the mark: it waits again.
  run.Frames(12);
  if (race._tutorial_state == 27) {
    EXPECT_FALSE(Stepping(run));
    EXPECT_TRUE(Shown(race, "JoyStick/TutorialHandClick/HandClick4"));
  }
  ASSERT_TRUE(UntilStep(run, 28, 3000)) << "holding right again reaches the release mark";
  EXPECT_FALSE(Stepping(run)) << "and waits there for the rope button";
  EXPECT_TRUE(Shown(race, "JoyButton/HandClick5"));
}

TEST(Tutorial, TheFirstLessonsHideTheRopeButtonAndItsKeyCannotLetGo) {
  RaceRun run(Tutorial(Cut(TutorialScript(), 0, "240 X")));
  run.UntilStarted();
  run.Frames(240);
  GameScript& race = run.race();
  EXPECT_EQ(race._tutorial_state, 0);
  EXPECT_FALSE(Shown(race, "JoyButton"));
  EXPECT_EQ(race.state(), GameScript::State::Rope) << "still hanging from the beam";
  EXPECT_TRUE(race._level_object->Find("Coins/coin1")->active_self());
  EXPECT_FALSE(race._level_object->Find("Coins/coin2")->active_self()) << "one coin at a time";
}

TEST(Tutorial, HintHandsComeAfterThreeSecondsWithoutInputAndGoOnAPress) {
  RaceRun run(Tutorial(Cut(TutorialScript(), 0, "170 -\n60 -\n10 R")));
  GameScript& race = run.Started();
  auto hands_shown = [&] {
    int n = 0;
    for (const char* hand : {"HandClick1", "HandClick2", "HandClick3", "HandClick4"}) {
      n += Shown(race, ("JoyStick/TutorialHandClick/" + std::string(hand)).c_str());
    }
    return n;
  };
  run.Frames(170);
  EXPECT_EQ(hands_shown(), 0) << "not yet three seconds";
  run.Frames(60);
  EXPECT_EQ(hands_shown(), 1) << "one hand shows the way to the coin";
  EXPECT_TRUE(Shown(race, "JoyStick/TutorialHandClick/HandClick4")) << "coin1 is to the right";
  run.Frames(3);
  EXPECT_EQ(hands_shown(), 0) << "the player pressed";
}

TEST(Tutorial, TheMentorGreetsOnceAndTheRaceWaitsForOK) {
  RaceRun run(Tutorial(TutorialScript(), /*press_ok=*/false));
  GameScript& race = run.Started();
  for (int i = 0; i < 20000 && !Shown(race, "TutorialMonolog") && !race._game_ended; ++i)
    run.Frames(1);
  ASSERT_TRUE(Shown(race, "TutorialMonolog"));
  EXPECT_EQ(race._tutorial_state, 34);
  auto* mentor = dynamic_cast<ReplayObjectScript*>(race._replays->_replay_objects_scripts[0]);
  ASSERT_NE(mentor, nullptr);
  EXPECT_GT(race.CharacterPosition().x, 0.0f);
  EXPECT_LT(race.CharacterPosition().x, mentor->_character_sprite->transform().position().x + 5);
  EXPECT_EQ(run.app->time().time_scale, 0.0f);
  Vec2 paused_at = race.CharacterPosition();
  run.Frames(120);
  EXPECT_EQ(race.CharacterPosition(), paused_at) << "the race waits for OK";
  race.TutorialMonologOKPressed();
  EXPECT_FALSE(Shown(race, "TutorialMonolog"));
  EXPECT_EQ(run.app->time().time_scale, 1.0f);
  for (int i = 0; i < 20000 && !race._game_ended; ++i) {
    run.Frames(1);
    ASSERT_FALSE(Shown(race, "TutorialMonolog")) << "only once";
  }
  EXPECT_TRUE(race._game_ended);
}

// A quick player goes on from the lessons without waiting: the mentor is there where the player
// takes over, and greets at once.
TEST(Tutorial, TheMentorGreetsAQuickPlayerWhereThePlayerTakesOver) {
  std::string error;
  auto quick = InputScript::Load(SourcePath("tests/race/inputs/tutorial_fast.txt"), &error);
  ASSERT_TRUE(quick) << error;
  RaceRun run(Tutorial(*quick, /*press_ok=*/false));
  run.UntilStarted();
  GameScript& race = run.race();
  for (int i = 0; i < 20000 && !Shown(race, "TutorialMonolog") && !race._game_ended; ++i)
    run.Frames(1);
  ASSERT_TRUE(Shown(race, "TutorialMonolog")) << "never greeted, finished: " << race._game_ended;
  EXPECT_EQ(race._tutorial_state, 34);
  GameObject* mark = race._tutorial_transform->FindChild("Tutorial9");
  ASSERT_NE(mark, nullptr);
  EXPECT_LT(race.CharacterPosition().x, mark->transform().position().x) << "early in the level";
  race.TutorialMonologOKPressed();
  for (int i = 0; i < 20000 && !race._game_ended; ++i)
    run.Frames(1);
  EXPECT_TRUE(race._game_ended);
}

}  // namespace
}  // namespace vantrel::testing
