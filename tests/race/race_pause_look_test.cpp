// The pause board's look, drawn: the race behind it, world and controls alike, keeps the light
// the dim's alpha leaves (real pixels of the software renderer), and the keys' highlight frames
// the button they picked.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "menus/menu_navigation.h"
#include "platform/image/image.h"
#include "platform/input/input.h"
#include "platform/render/renderer.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "race/field_race.h"
#include "race/race_fixture.h"

namespace vantrel::testing {
namespace {

Image Read(RaceRun& run) {
  std::string error;
  std::optional<Image> frame = run.app->renderer().ReadScreen(&error);
  EXPECT_TRUE(frame) << error;
  return frame ? *frame : Image();
}

TEST(PauseLook, TheRaceBehindTheBoardKeepsWhatTheDimsAlphaLeaves) {
  for (std::pair<int, int> screen : {std::pair{1280, 720}, {1024, 768}, {1680, 720}}) {
    SCOPED_TRACE(std::to_string(screen.first) + "x" + std::to_string(screen.second));
    RaceRun run(RaceRun::Choice(2, std::string(WALK), Mode::TimeTrial), {}, true, "offline",
                1.0 / 60.0, screen);
    run.UntilStarted();
    run.app->input().set_last_device(Input::Device::Touch);  // the controls shown too
    run.Frames(60);
    GameScript& race = run.race();
    Image before = Read(run);
    race.PauseGame();
    run.Frames(30);  // the dim's clip has ended
    Image after = Read(run);
    ASSERT_EQ(before.width, after.width);
    const UIImage& dim = *race._canvas->Find("UIFade")->GetComponent<UIImage>();
    ASSERT_FLOAT_EQ(dim.alpha, 0.65f);
    const float fade[3] = {dim.color.r * 255.0f, dim.color.g * 255.0f, dim.color.b * 255.0f};
    // Outside the board's panels (the menu and, beside it, the race picture's preview), with a
    // margin for their rims and shadows.
    std::vector<std::pair<Vec2, Vec2>> panels;  // screen pixels, y down: min and max
    for (const char* path : {"PauseBoard/PauseMenu", "PauseBoard/GifPreview"}) {
      GameObject* o = race._canvas->Find(path);
      if (!o || !o->ActiveInHierarchy()) continue;
      const auto* rect = o->GetComponent<RectTransform>();
      Vec2 c = rect->ScreenCenter(), half = rect->ScreenSize() * 0.5f;
      float top = static_cast<float>(before.height) - (c.y + half.y);
      panels.push_back({{c.x - half.x - 12.0f, top - 12.0f},
                        {c.x + half.x + 12.0f, top + 2.0f * half.y + 12.0f}});
    }
    auto on_a_panel = [&](int x, int y) {
      for (const auto& [lo, hi] : panels) {
        if (x >= lo.x && x <= hi.x && y >= lo.y && y <= hi.y) return true;
      }
      return false;
    };
    ASSERT_FALSE(panels.empty());
    std::vector<float> kept;
    for (int y = 4; y < before.height; y += 13) {
      for (int x = 4; x < before.width; x += 17) {
        if (on_a_panel(x, y)) continue;
        const std::uint8_t* p = before.pixel(x, y);
        const std::uint8_t* q = after.pixel(x, y);
        for (int c = 0; c < 3; ++c) {
          if (p[c] - fade[c] < 60.0f) continue;  // too dark to tell
          kept.push_back((q[c] - fade[c]) / (p[c] - fade[c]));
        }
      }
    }
    ASSERT_GT(kept.size(), 500u);
    std::sort(kept.begin(), kept.end());
    // Nine in ten samples keep 0.35 of their light, give or take the 8-bit rounding (the rest
    // are pieces that changed with the pause: the pause button, the knob).
    EXPECT_NEAR(kept[kept.size() / 2], 1.0f - dim.alpha, 0.02f);
    EXPECT_NEAR(kept[kept.size() / 20], 1.0f - dim.alpha, 0.04f);
    EXPECT_NEAR(kept[kept.size() * 19 / 20], 1.0f - dim.alpha, 0.04f);
  }
}

TEST(PauseLook, TheKeysHighlightFramesThePickedButton) {
  RaceRun run(RaceRun::Choice(901, std::nullopt, Mode::TimeTrial), {}, true);
  GameScript& race = run.Started();
  race.PauseGame();
  run.Frames(1);
  auto* navigation = race._canvas->Find("PauseBoard")->GetComponent<MenuNavigation>();
  for (int presses = 1; presses <= 2; ++presses) {
    run.app->input().Queue(InputEvent::KeyDown(Key::Down));
    run.Frames(1);
    run.app->input().Queue(InputEvent::KeyUp(Key::Down));
    run.Frames(2);
    ASSERT_NE(navigation->selected(), nullptr);
    SCOPED_TRACE(navigation->selected()->Path());
    auto* frame = race._canvas->Find("PauseBoard/Navigation/Frame")->GetComponent<RectTransform>();
    auto* button = navigation->selected()->GetComponent<RectTransform>();
    ASSERT_TRUE(frame->game_object().active_self());
    EXPECT_LT((frame->ScreenCenter() - button->ScreenCenter()).Length(), 2.0f);
    Vec2 f = frame->ScreenSize(), b = button->ScreenSize();
    EXPECT_GT(f.x, b.x);
    EXPECT_GT(f.y, b.y);
    EXPECT_LT(f.x, b.x * 1.3f) << "a frame around the button, not across the screen";
    EXPECT_LT(f.y, b.y * 1.5f);
  }
}

}  // namespace
}  // namespace vantrel::testing
