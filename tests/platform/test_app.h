#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

// A headless engine on a temporary folder, with nothing of the game in it.
struct TestApp {
  explicit TestApp(double frame_time = 1.0 / 60.0) {
    AppOptions o;
    o.headless = true;
    o.data_dir = dir.path();
    o.headless_frame_time = frame_time;
    app = std::make_unique<App>(o);
  }
  Scene& scene() { return app->scenes().active_scene(); }
  GameObject& Object(const std::string& name) { return scene().CreateObject(name); }
  void Frames(int n) { app->RunFrames(n); }

  TempDir dir;
  std::vector<std::string> journal;  // outlives the app, whose shutdown still writes to it
  std::unique_ptr<App> app;
};

// Writes each handler call into a shared journal as "name:Handler".
class Journal : public Component {
 public:
  Journal(std::vector<std::string>& out, std::string name) : _out(out), _name(std::move(name)) {}
  void Awake() override { Note("Awake"); }
  void OnEnable() override { Note("OnEnable"); }
  void Start() override { Note("Start"); }
  void FixedUpdate() override { Note("FixedUpdate"); }
  void Update() override { Note("Update"); }
  void LateUpdate() override { Note("LateUpdate"); }
  void OnDisable() override { Note("OnDisable"); }
  void OnDestroy() override { Note("OnDestroy"); }
  void OnAppPause(bool p) override { Note(p ? "Pause" : "Resume"); }

 private:
  void Note(const char* what) { _out.push_back(_name + ":" + what); }
  std::vector<std::string>& _out;
  std::string _name;
};

// A component that only hosts routines.
class Host : public Component {};

}  // namespace vantrel::testing
