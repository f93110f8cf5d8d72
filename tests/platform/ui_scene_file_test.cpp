// An interface written as a scene file: it loads by name and its buttons, texts and animations
// work.
#include <gtest/gtest.h>
#include "build_paths.h"

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/scene_file/scene_files.h"
#include "platform/scene_manager.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

// Play calls two methods on one click. Targets are paths from the button itself: "." is its own
// object and "../Title" its sibling. Play gives a size but no anchors, which leaves it centred on
// the canvas.
constexpr const char* kMenu = R"({"objects": [
  {"name": "Canvas", "components": [{"type": "Canvas", "reference_resolution": [1280, 720]}],
   "children": [
     {"name": "Title", "components": [
        {"type": "RectTransform", "anchor_min": [0, 1], "anchor_max": [1, 1], "pivot": [0.5, 1],
         "size_delta": [0, 100]},
        {"type": "Text", "text": "Vantrel", "font_size": 64, "color": "#f5b700"}]},
     {"name": "Play", "components": [
        {"type": "RectTransform", "size_delta": [300, 120]},
        {"type": "UIImage", "sprite": "UI/panel", "image_type": "Sliced"},
        {"type": "Animator", "triggers": ["PopAndBack"], "unscaled_time": true},
        {"type": "Button", "on_click": [
           {"target": ".", "component": "Animator", "method": "SetTrigger", "argument": "PopAndBack"},
           {"target": "../Title", "component": "GameObject", "method": "SetActive", "argument": false}]}]}
   ]}]})";

TEST(InterfaceSceneFile, LoadsByNameAndItsButtonsTextsAndAnimationsWork) {
  TempDir dir;
  std::filesystem::create_directories(dir / "assets" / "scenes");
  ASSERT_TRUE(Files::WriteAllBytes(dir / "assets" / "scenes" / "Menu.json", kMenu));
  AppOptions o;
  o.headless = true;
  o.data_dir = dir / "data";
  // The temporary root holds just the scene file, so the sprite UI/panel has to come from the
  // source tree's assets.
  o.asset_roots = {dir / "assets", std::filesystem::path(VANTREL_SOURCE_DIR) / "assets"};
  App app(o);
  // Has to come before the load: this makes the file Menu.json known to the scene manager under
  // the name Menu.
  SceneFiles(app.asset_roots()).RegisterScenes(app.scenes());
  app.scenes().LoadSceneAsync("Menu");
  // The load is asynchronous, so frames must pass before the scene's objects can be found.
  app.RunFrames(2);
  GameObject* play = app.scenes().Find("Canvas/Play");
  ASSERT_NE(play, nullptr);
  EXPECT_EQ(app.scenes().Find("Canvas/Title")->GetComponent<Text>()->text, "Vantrel");
  EXPECT_NE(play->GetComponent<UIImage>()->current_sprite(), nullptr);

  // Press and release go into separate frames, as a real tap would.
  auto tap = [&app](Vec2 at) {
    app.input().Queue(InputEvent::Finger(InputEvent::Type::FingerDown, 1, at));
    app.RunFrames(1);
    app.input().Queue(InputEvent::Finger(InputEvent::Type::FingerUp, 1, at));
    app.RunFrames(1);
  };
  // The middle of the 1280 x 720 screen, where Play lies.
  tap({640, 360});
  auto* animator = play->GetComponent<Animator>();
  EXPECT_EQ(animator->current_state(), "PopAndBack");
  // The trigger has only just entered the state; a few frames on, the scale has grown enough to
  // measure.
  app.RunFrames(4);
  EXPECT_GT(play->transform().local_scale.x, 1.05f) << "the button pops";
  EXPECT_FALSE(app.scenes().Find("Canvas/Title")->active_self()) << "and hid the title";
}

}  // namespace
}  // namespace vantrel::testing
