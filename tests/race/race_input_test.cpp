// The race's controls fed through the app's input as the window feeds it: a tap shorter than a
// frame still throws a rope or turns the character, at any frame rate, and counts only once.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <string>

#include "platform/input/input.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "race/fixed_joystick.h"
#include "race/joy_button_script.h"
#include "race/player_audio_script.h"
#include "race/race_fixture.h"

namespace vantrel::testing {
namespace {

using E = InputEvent;

int Throws(GameScript& race) {
  return race._player_audio_script->played(PlayerAudioScript::ThrowRope).count;
}

Vec2 ScreenCentre(GameScript& race, const char* path) {
  GameObject* o = race._canvas->Find(path);
  EXPECT_NE(o, nullptr) << path;
  auto* rect = o ? o->GetComponent<RectTransform>() : nullptr;
  return rect ? rect->ScreenCenter() : Vec2{};
}

// A press and its release that both arrive within one frame, from one device.
using Tap = std::function<void(GameScript&, Input&)>;

void KeyTap(Input& in, Key key, E::Source source) {
  in.Queue(E::KeyDown(key, source));
  in.Queue(E::KeyUp(key, source));
}

void FingerTap(Input& in, Vec2 at) {
  in.Queue(E::Finger(E::Type::FingerDown, 7, at));
  in.Queue(E::Finger(E::Type::FingerUp, 7, at));
}

struct FrameRate {
  const char* name;
  double frame_time;
};
constexpr FrameRate FRAME_RATES[] = {
    {"240 fps (four frames a step)", 1.0 / 240.0},
    {"60 fps (a step a frame)", 1.0 / 60.0},
    {"20 fps (three steps a frame)", 1.0 / 20.0},
};

// Starts a race on a level with no ceiling (a thrown rope catches nothing and is gone) with the
// controls read from the app's input, and lets the character settle on the ground.
void StartLive(RaceRun& run) {
  run.UntilStarted();
  GameScript& race = run.race();
  race._read_live_keyboard = true;
  race._poll_touches = true;
  run.Frames(static_cast<int>(std::lround(0.5 / run.app->options().headless_frame_time)));
}

// Frames enough for `steps` fixed steps at the run's frame rate.
void Steps(RaceRun& run, int steps) {
  double frames = steps * Time::FIXED_DELTA_TIME_EXACT / run.app->options().headless_frame_time;
  run.Frames(static_cast<int>(std::ceil(frames)) + 1);
}

struct Device {
  const char* name;
  Tap tap;
};

// Runs `check` on a fresh live race for each device at each frame rate.
template <std::size_t N>
void OnEachRun(const Device (&devices)[N],
               const std::function<void(RaceRun&, GameScript&, const Device&)>& check) {
  for (const FrameRate& rate : FRAME_RATES) {
    for (const Device& device : devices) {
      SCOPED_TRACE(std::string(device.name) + " at " + rate.name);
      RaceRun run(RaceRun::OnLevel(905), {}, false, "offline", rate.frame_time);
      StartLive(run);
      check(run, run.race(), device);
    }
  }
}

TEST(RaceInput, ATapShorterThanAFrameThrowsOneRopeAtAnyFrameRate) {
  const Device devices[] = {
      {"Space", [](GameScript&, Input& in) { KeyTap(in, Key::Space, E::Source::Keyboard); }},
      {"pad A", [](GameScript&, Input& in) { KeyTap(in, Key::Space, E::Source::Gamepad); }},
      {"rope button touch",
       [](GameScript& race, Input& in) { FingerTap(in, ScreenCentre(race, "JoyButton")); }},
  };
  OnEachRun(devices, [](RaceRun& run, GameScript& race, const Device& device) {
    ASSERT_EQ(Throws(race), 0);
    device.tap(race, run.app->input());
    run.Frames(1);
    Steps(run, 2);
    EXPECT_EQ(Throws(race), 1) << "the tap threw a rope";
    EXPECT_TRUE(race.core()._rope._throwing_rope);
    // The rope flies its length and is gone; the tap was one press, so nothing more happens.
    Steps(run, 120);
    EXPECT_FALSE(race.core()._rope._throwing_rope);
    EXPECT_EQ(Throws(race), 1) << "one tap, one throw";
    // A second tap is a second press.
    device.tap(race, run.app->input());
    run.Frames(1);
    Steps(run, 2);
    EXPECT_EQ(Throws(race), 2);
  });
}

TEST(RaceInput, ATapOfADirectionReachesAStep) {
  const Device devices[] = {
      {"Right arrow", [](GameScript&, Input& in) { KeyTap(in, Key::Right, E::Source::Keyboard); }},
      {"pad d-pad right",
       [](GameScript&, Input& in) { KeyTap(in, Key::Right, E::Source::Gamepad); }},
      {"joystick touch",
       [](GameScript& race, Input& in) {
         Vec2 centre = ScreenCentre(race, "JoyStick");
         FingerTap(in, centre + Vec2{race._joystick->background_width * 0.4f, 0.0f});
       }},
  };
  OnEachRun(devices, [](RaceRun& run, GameScript& race, const Device& device) {
    ASSERT_EQ(race.state(), GameScript::State::Walking);
    ASSERT_LT(race.SpriteFacing(), 0.0f) << "the race starts facing left";
    device.tap(race, run.app->input());
    Steps(run, 3);
    EXPECT_GT(race.SpriteFacing(), 0.0f) << "the tap turned the walker right";
    EXPECT_FALSE(race.RightPressed()) << "and is over";
  });
}

// The touch controls cover the level: a player at the keys or a pad does not see them, and the
// hints name what the player presses with.
TEST(RaceInput, TheTouchControlsShowOnlyWhileTouchIsUsed) {
  RaceRun run(RaceRun::OnLevel(905));
  StartLive(run);
  GameScript& race = run.race();
  Input& input = run.app->input();
  auto shown = [&](const char* path) {
    GameObject* o = race._canvas->Find(path);
    auto* image = o ? o->GetComponent<UIImage>() : nullptr;
    return image && image->color.a > 0.0f;
  };
  auto hint = [&] {
    GameObject* o = race._canvas->Find("PodiumBoard/TouchToContinue");
    auto* text = o ? o->GetComponent<Text>() : nullptr;
    return text ? text->text : std::string();
  };
  struct Step {
    const char* name;
    std::function<void()> press;
    bool controls;
    const char* hint;
  };
  const Step steps[] = {
      {"Space", [&] { KeyTap(input, Key::Space, E::Source::Keyboard); }, false,
       "Press Space to continue"},
      {"a finger",
       [&] {
         FingerTap(input, {200, 200});
       },
       true, "Tap to continue"},
      {"pad A", [&] { KeyTap(input, Key::Space, E::Source::Gamepad); }, false,
       "Press A to continue"},
      {"the mouse",
       [&] {
         input.Queue(E::Finger(E::Type::FingerDown, E::MOUSE_FINGER, {200, 200}));
         input.Queue(E::Finger(E::Type::FingerUp, E::MOUSE_FINGER, {200, 200}));
       },
       true, "Click to continue"},
  };
  for (const Step& step : steps) {
    SCOPED_TRACE(step.name);
    step.press();
    run.Frames(2);
    EXPECT_EQ(shown("JoyStick"), step.controls);
    EXPECT_EQ(shown("JoyStick/Handle"), step.controls);
    EXPECT_EQ(shown("JoyButton"), step.controls);
    EXPECT_EQ(hint(), step.hint);
  }
}

}  // namespace
}  // namespace vantrel::testing
