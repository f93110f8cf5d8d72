// The input state as the game reads it, fed the way the window and scripted input feed it.
#include <SDL.h>
#include <gtest/gtest.h>

#include "platform/input/input.h"
#include "platform/input/sdl_keys.h"
#include "platform/test_app.h"

namespace vantrel::testing {
namespace {

using E = InputEvent;

// The defaulted comparison lets one EXPECT_EQ check all three answers, and so catch an edge that
// appears when it should not.
struct KeyState {
  bool held, down, up;
  bool operator==(const KeyState&) const = default;
};
KeyState State(const Input& in, Key k) {
  return {in.GetKey(k), in.GetKeyDown(k), in.GetKeyUp(k)};
}

TEST(Input, KeyEdgesLastOneFrameAndAPressWithinAFrameIsSeen) {
  TestApp t;
  Input& in = t.app->input();
  struct Step {
    std::vector<E> events;
    KeyState space;
  };
  // The steps share one Input, so each starts from the state the previous one left and their order
  // matters. A press and release in the same frame leaves the key not held, yet both edges are
  // reported.
  const std::vector<Step> steps = {
      {{E::KeyDown(Key::Space)}, {true, true, false}},
      {{}, {true, false, false}},
      {{E::KeyDown(Key::Space)}, {true, false, false}},  // a repeat is no new press
      {{E::KeyUp(Key::Space)}, {false, false, true}},
      {{}, {false, false, false}},
      {{E::KeyDown(Key::Space), E::KeyUp(Key::Space)}, {false, true, true}},
      {{E::KeyUp(Key::Space)}, {false, false, false}},  // released twice: one release
  };
  for (std::size_t i = 0; i < steps.size(); ++i) {
    for (const E& e : steps[i].events)
      in.Queue(e);
    t.Frames(1);
    EXPECT_EQ(State(in, Key::Space), steps[i].space) << "step " << i;
  }
}

TEST(Input, GamepadAndKeyboardDriveTheSameKeys) {
  TestApp t;
  Input& in = t.app->input();
  auto pad = E::Source::Gamepad;
  in.Queue(E::KeyDown(Key::Left));
  // A negative value on axis 0 acts as Left; further down, a positive one on axis 1 acts as Up.
  in.Queue(E::Axis(0, -0.8f));  // the stick pushed left as well
  t.Frames(1);
  EXPECT_EQ(State(in, Key::Left), (KeyState{true, true, false}));
  // A key stays held until its last source lets go, so this release gives no up edge while the
  // stick is still at -0.8.
  in.Queue(E::KeyUp(Key::Left));
  t.Frames(1);
  EXPECT_EQ(State(in, Key::Left), (KeyState{true, false, false})) << "the stick still holds it";
  // Now the stick lets go too, and only here does Left report its release.
  in.Queue(E::Axis(0, -0.3f));  // inside the dead zone
  in.Queue(E::Axis(1, 0.9f));
  in.Queue(E::KeyDown(Key::Space, pad));
  t.Frames(1);
  EXPECT_EQ(State(in, Key::Left), (KeyState{false, false, true}));
  EXPECT_TRUE(in.GetKeyDown(Key::Up));
  EXPECT_TRUE(in.GetKeyDown(Key::Space));
  // The phone's back button is also Escape; losing the window's focus lets go of everything.
  in.Queue(E::KeyDown(Key::Back));
  t.Frames(1);
  EXPECT_TRUE(in.GetKeyDown(Key::Escape));
  // Space, Up, Back and Escape are still held and get no release events of their own; the focus
  // loss alone must produce their up edges.
  in.Queue({E::Type::FocusLost});
  t.Frames(1);
  for (Key k : {Key::Up, Key::Space, Key::Escape, Key::Back}) {
    EXPECT_FALSE(in.GetKey(k));
    EXPECT_TRUE(in.GetKeyUp(k));
  }
}

TEST(Input, SdlKeysAndButtonsMapToTheGameKeys) {
  EXPECT_EQ(KeyFromSdl(SDLK_KP_4), Key::Keypad4);
  EXPECT_EQ(KeyFromSdl(SDLK_KP_8), Key::Keypad8);
  EXPECT_EQ(KeyFromSdl(SDLK_AC_BACK), Key::Back);
  // A key the game has no use for gives an empty optional rather than some default key.
  EXPECT_EQ(KeyFromSdl(SDLK_a), std::nullopt);
  EXPECT_EQ(KeyFromPadButton(SDL_CONTROLLER_BUTTON_A), Key::Space);
  EXPECT_EQ(KeyFromPadButton(SDL_CONTROLLER_BUTTON_START), Key::Escape);
  EXPECT_EQ(KeyFromPadButton(SDL_CONTROLLER_BUTTON_DPAD_DOWN), Key::Down);
}

TEST(Input, FingersKeepSmallIdsAndGoThroughTheirPhases) {
  TestApp t;
  Input& in = t.app->input();
  auto finger = [&](E::Type type, std::int64_t id, Vec2 p) { in.Queue(E::Finger(type, id, p)); };
  // This finger lands before the mouse but still gets id 1, because 0 is kept for the mouse. The
  // raw ids 9001, 7 and 555 never reach the reader.
  finger(E::Type::FingerDown, 9001, {10, 10});
  finger(E::Type::FingerDown, E::MOUSE_FINGER, {50, 50});
  t.Frames(1);
  ASSERT_EQ(in.touch_count(), 2);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Began);
  EXPECT_EQ(in.FindTouch(0)->phase, TouchPhase::Began) << "the mouse is finger 0";
  EXPECT_TRUE(in.GetMouseButtonDown());
  finger(E::Type::FingerDown, 7, {30, 30});
  finger(E::Type::FingerMove, 9001, {14, 13});
  t.Frames(1);
  EXPECT_EQ(in.FindTouch(2)->phase, TouchPhase::Began);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Moved);
  // The delta is measured from the last frame's position: (14, 13) - (10, 10) = (4, 3).
  EXPECT_EQ(in.FindTouch(1)->delta_position, (Vec2{4, 3}));
  EXPECT_EQ(in.FindTouch(0)->phase, TouchPhase::Stationary);
  finger(E::Type::FingerUp, 9001, {14, 13});
  t.Frames(1);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Ended);
  // An ended touch is listed for one frame; this empty frame removes it and frees id 1.
  t.Frames(1);
  EXPECT_EQ(in.FindTouch(1), nullptr);
  // A new finger takes the smallest free id again.
  finger(E::Type::FingerDown, 555, {1, 1});
  t.Frames(1);
  EXPECT_EQ(in.FindTouch(1)->phase, TouchPhase::Began);
  EXPECT_EQ(in.touch_count(), 3);
}

// Unlike a key, a touch has one phase per frame, so the release waits for the next frame and the
// tap is listed in two. The release position (6, 5) arrives with Ended.
TEST(Input, ATapWithinOneFrameBeginsThenEnds) {
  TestApp t;
  Input& in = t.app->input();
  in.Queue(E::Finger(E::Type::FingerDown, 3, {5, 5}));
  in.Queue(E::Finger(E::Type::FingerUp, 3, {6, 5}));
  t.Frames(1);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Began);
  t.Frames(1);
  ASSERT_EQ(in.touch_count(), 1);
  EXPECT_EQ(in.touches()[0].phase, TouchPhase::Ended);
  EXPECT_EQ(in.touches()[0].position, (Vec2{6, 5}));
  t.Frames(1);
  EXPECT_EQ(in.touch_count(), 0);
}

TEST(Input, TypedTextArrivesOnlyWhileTextInputIsOn) {
  TestApp t;
  Input& in = t.app->input();
  // Text that arrives while input is off is dropped, not saved up: the later check finds no trace
  // of it after StartTextInput.
  in.Queue(E::TextTyped("lost"));
  t.Frames(1);
  EXPECT_EQ(in.input_string(), "");
  in.StartTextInput();
  in.Queue(E::TextTyped("Ann"));
  in.Queue(E::TextTyped("é"));
  t.Frames(1);
  // Both events of the frame are joined in the order they were queued, and é arrives as its two
  // UTF-8 bytes.
  EXPECT_EQ(in.input_string(), "Ann\xC3\xA9");
  t.Frames(1);
  EXPECT_EQ(in.input_string(), "") << "text is this frame's only";
}

}  // namespace
}  // namespace vantrel::testing
