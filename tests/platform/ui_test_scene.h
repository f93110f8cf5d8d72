#pragma once

#include <memory>
#include <string>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A headless app at 1280 x 720 with one canvas whose units are screen pixels (reference
// 1280 x 720), and helpers to place elements and to touch the screen.
struct UITestScene {
  TempDir dir;
  std::unique_ptr<App> app;
  GameObject* canvas = nullptr;

  UITestScene() {
    AppOptions o;
    o.headless = true;
    o.data_dir = dir.path();
    app = std::make_unique<App>(o);
    canvas = &app->scenes().active_scene().CreateObject("Canvas");
    auto& c = canvas->AddComponent<Canvas>();
    c.reference_resolution = {1280, 720};
  }

  // An element with its bottom-left corner at (x, y) and the given size, in canvas units.
  GameObject& Element(GameObject& parent, const std::string& name, float x, float y, float w,
                      float h) {
    GameObject& o = parent.CreateChild(name);
    auto& rt = o.AddComponent<RectTransform>();
    rt.anchor_min = rt.anchor_max = {0, 0};
    rt.pivot = {0, 0};
    rt.anchored_position = {x, y};
    rt.size_delta = {w, h};
    return o;
  }
  GameObject& Box(GameObject& parent, const std::string& name, float x, float y, float w, float h,
                  Color color = Color::White()) {
    GameObject& o = Element(parent, name, x, y, w, h);
    o.AddComponent<UIImage>().color = color;
    return o;
  }

  void Frames(int n = 1) { app->RunFrames(n); }
  void Finger(InputEvent::Type type, int finger, Vec2 at) {
    app->input().Queue(InputEvent::Finger(type, finger, at));
    Frames();
  }
  void Down(Vec2 at, int finger = 1) { Finger(InputEvent::Type::FingerDown, finger, at); }
  void MoveTo(Vec2 at, int finger = 1) { Finger(InputEvent::Type::FingerMove, finger, at); }
  void Up(Vec2 at, int finger = 1) { Finger(InputEvent::Type::FingerUp, finger, at); }
  void Tap(Vec2 at, int finger = 1) {
    Down(at, finger);
    Up(at, finger);
  }
};

}  // namespace vantrel::testing
