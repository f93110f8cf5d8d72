// The menus' racers in world space: the play tab's racer on its rope and the skins tab's stage,
// in the player's look, their arms (real rope physics) reaching for the finger.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>

#include "character/dynamic_hand.h"
#include "menus/menu_driver.h"
#include "menus/menu_stage_script.h"
#include "platform/game_object.h"
#include "platform/image/image.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/texture.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

constexpr const char* PLAY_VIEW = "Panels/PlayPanel/NextLevel/PlayLevel/Racer";
constexpr const char* SKINS_VIEW = "Panels/SkinsPanel/Stage/View";

MenuStageScript& Stage(MenuDriver& menu, const char* view) {
  return *menu.Object(view).GetComponent<MenuStageScript>();
}

// The picture the racer's body shows now: "character<skin>/<pose>/animation<k>".
std::string BodyPicture(MenuStageScript& stage, int racer) {
  auto* body = stage.racer(racer).animation->GetComponent<SpriteRenderer>();
  return body && body->sprite && body->sprite->texture ? body->sprite->texture->name : "";
}

bool StartsWith(const std::string& s, const std::string& prefix) {
  return s.rfind(prefix, 0) == 0;
}

// Pixels of the stage's picture that are not see-through: the racer was drawn.
int DrawnPixels(HeadlessGame& game, MenuStageScript& stage) {
  game.app().renderer().DrawThisFrame();
  game.Frames(1);
  if (!stage.picture()) return 0;
  std::optional<Image> pixels = stage.picture()->ReadPixels();
  if (!pixels) return 0;
  int drawn = 0;
  for (int y = 0; y < pixels->height; ++y)
    for (int x = 0; x < pixels->width; ++x)
      if (pixels->pixel(x, y)[3] > 128) ++drawn;
  return drawn;
}

// A finger held at `at` for `frames` frames.
void Hold(HeadlessGame& game, Vec2 at, int frames) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 7, at));
  game.Frames(frames);
}
void Lift(HeadlessGame& game, Vec2 at) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 7, at));
  game.Frames(1);
}

float TipDistance(MenuStageScript& stage, int racer, Vec2 world) {
  float d = 0.0f;
  for (DynamicHand* arm : stage.racer(racer).hands)
    d = std::max(d, Vec2::Distance(arm->TipPosition(), world));
  return d;
}

TEST(MenuRacer, ThePlayTabsRacerWearsThePlayersLookAndReachesForTheFinger) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  prefs.SetInt(PrefKeys::CURRENT_SKIN, 1);
  prefs.SetInt(PrefKeys::Hand(3), 1);
  prefs.SetInt(PrefKeys::CURRENT_HAND, 3);
  game.Frames(60);
  MenuStageScript& stage = Stage(menu, PLAY_VIEW);
  ASSERT_EQ(stage.racer_count(), 1);
  EXPECT_TRUE(StartsWith(BodyPicture(stage, 0), "character1/")) << BodyPicture(stage, 0);
  for (DynamicHand* arm : stage.racer(0).hands) {
    EXPECT_EQ(arm->_hand_index, 3);
    EXPECT_TRUE(arm->game_object().ActiveInHierarchy());
  }
  EXPECT_GT(DrawnPixels(game, stage), 500) << "the camera draws the racer into the view";

  // A finger down and to the left of the racer, beside the card on no button: both arms leave
  // the rope they held and swing toward it.
  auto& view = *menu.Object(PLAY_VIEW).GetComponent<RectTransform>();
  Vec2 finger = view.ScreenCenter() +
                Vec2{-(view.ScreenSize().x / 2.0f + 40.0f), -view.ScreenSize().y * 0.3f};
  Vec2 aim = stage.ScreenToStage(finger);
  float idle = TipDistance(stage, 0, aim);
  for (DynamicHand* arm : stage.racer(0).hands) {
    EXPECT_GT(arm->TipPosition().y, arm->point(0).y) << "idle, the hands hold the rope";
  }
  Hold(game, finger, 45);
  float reaching = TipDistance(stage, 0, aim);
  EXPECT_LT(reaching, idle - 0.4f) << "idle " << idle << ", reaching " << reaching;
  for (DynamicHand* arm : stage.racer(0).hands) {
    EXPECT_LT(arm->TipPosition().x, arm->point(0).x) << "the arm points at the finger";
    EXPECT_LT(arm->TipPosition().y, arm->point(0).y);
  }
  Lift(game, finger);
  game.Frames(120);
  EXPECT_GT(TipDistance(stage, 0, aim), reaching + 0.4f) << "without a finger, back on the rope";

  // While a popup is open the arms leave the finger alone.
  ASSERT_TRUE(menu.Tap("SettingsButton", 90));
  ASSERT_FALSE(menu.Popups().empty());
  float before = TipDistance(stage, 0, aim);
  Hold(game, finger, 45);
  EXPECT_GT(TipDistance(stage, 0, aim), before - 0.2f);
  Lift(game, finger);
}

TEST(MenuRacer, ALookChosenInTheSkinsTabIsWornOnItsStageAndOnThePlayTab) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("Skins"));
  MenuStageScript& skins = Stage(menu, SKINS_VIEW);
  ASSERT_EQ(skins.racer_count(), 2);
  EXPECT_TRUE(StartsWith(BodyPicture(skins, 0), "character10/")) << BodyPicture(skins, 0);
  EXPECT_GT(DrawnPixels(game, skins), 2000);
  // Skin 0 is owned from the start: a tap wears it, sliding in over the old one.
  ASSERT_TRUE(menu.Tap("Skin0", 2));
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::CURRENT_SKIN, -1), 0);
  EXPECT_TRUE(StartsWith(BodyPicture(skins, 0), "character0/")) << BodyPicture(skins, 0);
  EXPECT_TRUE(StartsWith(BodyPicture(skins, 1), "character10/")) << BodyPicture(skins, 1);
  game.Frames(40);
  EXPECT_EQ(skins.racer(0).alpha, 1.0f);
  EXPECT_LE(skins.racer(1).alpha, 0.0f);
  // The stage's arms reach for the finger as the play tab's do.
  auto& view = *menu.Object(SKINS_VIEW).GetComponent<RectTransform>();
  Vec2 finger = view.ScreenCenter() + Vec2{0.0f, view.ScreenSize().y * 0.45f};
  Vec2 aim = skins.ScreenToStage(finger);
  float idle = TipDistance(skins, 0, aim);
  Hold(game, finger, 45);
  EXPECT_LT(TipDistance(skins, 0, aim), idle - 0.3f);
  Lift(game, finger);
  // Back on the play tab its racer wears the new skin, and the hidden stage draws nothing.
  ASSERT_TRUE(menu.Tap("ArenaButton"));
  EXPECT_TRUE(StartsWith(BodyPicture(Stage(menu, PLAY_VIEW), 0), "character0/"));
  game.Frames(30);
  EXPECT_FALSE(skins.world()->ActiveInHierarchy());
  EXPECT_FALSE(skins.camera()->game_object().ActiveInHierarchy()) << "its camera draws no more";
}

// The sky behind the skins stage is art of the stage's own shape: a picture made for a wide
// screen, squeezed into the tall stage, shows its round shapes as stray ovals beside the racer.
TEST(MenuRacer, TheSkinsStageSkyIsNotSqueezed) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("Skins"));
  game.Frames(30);
  GameObject& sky = menu.Object("Panels/SkinsPanel/Stage/Background");
  const Sprite* art = sky.GetComponent<UIImage>()->current_sprite();
  ASSERT_NE(art, nullptr);
  Vec2 box = sky.GetComponent<RectTransform>()->ScreenSize();
  EXPECT_NEAR((art->rect.w / art->rect.h) / (box.x / box.y), 1.0f, 0.03f);
}

}  // namespace
}  // namespace vantrel::testing
