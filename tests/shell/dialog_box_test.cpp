// The game-wide dialog box as the player sees it.
#include <gtest/gtest.h>

#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

// Runs the real game without a window, reads the screen back as pixels and compares it before and
// after the dialog box opens. The first capture must come after the menu's fade-in, or the fade
// itself would count as dimming. A queued tap then closes the box.
TEST(DialogBox, OpensOverAnySceneDimsTheScreenAndClosesOnATap) {
  HeadlessGame game;
  game.Frames(40);  // past the menu's fade-in
  GameData& g = game.game_data();
  auto before = game.app().renderer().ReadScreen();
  ASSERT_TRUE(before);
  // Channel 2 is blue. An undimmed value of 100 would have to come out between 37 and 43 once the
  // box is open.
  float undimmed = before->pixel(5, 5)[2];
  g.OpenDialogBox("Unable to read map image, permission denied.", true);
  game.Frames(2);
  auto shot = game.app().renderer().ReadScreen();
  ASSERT_TRUE(shot);
  // Set the variable to a file path to keep the capture for a look by eye; when it is unset
  // nothing is written.
  if (const char* keep = std::getenv("VANTREL_KEEP_SCREENSHOT")) {
    Renderer::SavePng(*shot, keep, nullptr);
  }
  const std::uint8_t* corner = shot->pixel(5, 5);
  EXPECT_NEAR(corner[2], undimmed * 0.4f, 3) << "the screen is dimmed behind the box";
  // The panel's middle is dark blue, with white text somewhere on it.
  int bright = 0;
  // One row across 680 columns is enough: more than 20 near-white pixels must come from the text.
  for (int x = 300; x < 980; ++x) {
    const std::uint8_t* p = shot->pixel(x, 340);
    if (p[0] > 200 && p[1] > 200 && p[2] > 200) ++bright;
  }
  EXPECT_GT(bright, 20) << "the message is drawn";

  // Press and release are queued for separate frames, at the same point and with the same finger
  // id, so they make a tap and not a drag.
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, {50, 50}));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, {50, 50}));
  game.Frames(1);
  EXPECT_FALSE(game.app().scenes().Find("GameData/Canvas/DialogBox")->ActiveInHierarchy());
}

}  // namespace
}  // namespace vantrel::testing
