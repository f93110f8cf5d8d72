#include <gtest/gtest.h>

#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/ui/rect_transform.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

void Tap(HeadlessGame& game, Vec2 at) {
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
  game.Frames(1);
  game.app().input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
  game.Frames(1);
}

Vec2 CenterOf(HeadlessGame& game, const char* path) {
  GameObject* o = game.app().scenes().Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? o->GetComponent<RectTransform>()->ScreenCenter() : Vec2{};
}

TEST(RaceSelectMenu, SwitchesSoundAndStartsATimeTrial) {
  HeadlessGame game;
  game.Frames(40);
  Tap(game, CenterOf(game, "RaceSelectMenu/Sound"));
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::SOUND, 1), 0);
  Tap(game, CenterOf(game, "RaceSelectMenu/Level3"));
  EXPECT_EQ(game.game_data()._game_mode, GameData::GameMode::TimeTrial);
  EXPECT_EQ(game.game_data()._level, 3);
  game.Frames(60);
  EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
}

}  // namespace
}  // namespace vantrel::testing
