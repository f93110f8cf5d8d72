#pragma once

// A race run in this process: the whole game headless on a temporary folder, straight into a
// race on a test level (tests/race/levels/), with the race controller at hand.

#include <gtest/gtest.h>
#include "build_paths.h"

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/scene_catalogue.h"
#include "platform/app.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "race/input_script.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"
#include "support/temp_dir.h"

namespace vantrel::testing {

inline std::string TestLevelPath(int level) {
  return std::string(VANTREL_SOURCE_DIR) + "/tests/race/levels/level" + std::to_string(level) +
         ".tmj";
}

inline std::string SourcePath(const std::string& relative) {
  return std::string(VANTREL_SOURCE_DIR) + "/" + relative;
}

struct RaceRun {
  // A test level (number 900 and up, from tests/race/levels/) or a catalogue level.
  // A race of `mode` on `level`, on its own temporary data folder or on `data_dir` (so that what
  // one race leaves, best runs and preferences, is there for the next).
  // Frames are drawn only with `draw` (the tests that read the screen): the rules do not need it.
  explicit RaceRun(int level, std::optional<std::string> script = std::nullopt,
                   GameData::GameMode mode = GameData::GameMode::TimeTrial,
                   std::filesystem::path data_dir = {}, bool draw = false,
                   const std::string& backend = "offline")
      : RaceRun(Choice(level, std::move(script), mode), std::move(data_dir), draw, backend) {}
  // Any race automation allows (a player-made map: `map_file`).
  // `frame_time`: the headless clock's frame length (1/60 s: one fixed step a frame);
  // `screen`: the headless screen's size in pixels.
  explicit RaceRun(RaceAutomation::Options a, std::filesystem::path data_dir = {},
                   bool draw = false, const std::string& backend = "offline",
                   double frame_time = 1.0 / 60.0, std::pair<int, int> screen = {1280, 720}) {
    AppOptions o;
    o.headless = true;
    o.window_width = screen.first;
    o.window_height = screen.second;
    o.headless_frame_time = frame_time;
    o.draw_headless_frames = draw;
    o.data_dir = data_dir.empty() ? dir.path() : data_dir;
    app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    // Races need no backend unless told: their fields are written by the tests.
    app->settings().Set(GameSettings::BACKEND, backend);
    automation = std::make_unique<RaceAutomation>(*app, std::move(a));
    RegisterGameScenes(app->scenes());
    app->scenes().LoadSceneAsync("MainScene");
  }
  // The automation of a time trial on `level`, for a test to adjust before the race is built.
  static RaceAutomation::Options OnLevel(int level) {
    return Choice(level, std::nullopt, GameData::GameMode::TimeTrial);
  }
  static RaceAutomation::Options Choice(int level, std::optional<std::string> script,
                                        GameData::GameMode mode) {
    RaceAutomation::Options a;
    a.level = level;
    a.mode = mode;
    if (level >= 900) a.level_file = TestLevelPath(level);
    if (level == 1) a.level_file = TestLevelPath(906);  // no tutorial level yet: a test level
    if (script) a.input = Script(*script);
    return a;
  }
  // The automation of a race on the player-made map `map_file`.
  static RaceAutomation::Options OnMap(std::filesystem::path map_file,
                                       std::optional<std::string> script = std::nullopt) {
    RaceAutomation::Options a;
    a.map_file = std::move(map_file);
    if (script) a.input = Script(*script);
    return a;
  }
  // An input script from its text; one that does not read is a test failure.
  static std::optional<InputScript> Script(const std::string& text) {
    std::string error;
    std::optional<InputScript> input = InputScript::Parse(text, "script", &error);
    EXPECT_TRUE(input) << error;
    return input;
  }
  ~RaceRun() {
    app.reset();
    automation.reset();
  }

  GameScript& race() {
    EXPECT_NE(GameScript::_game_script, nullptr);
    return *GameScript::_game_script;
  }
  void Frames(int n) { app->RunFrames(n); }
  // Runs frames until the race controller has set the race up (its placing step done).
  void Boot() {
    for (int i = 0; i < 10 && !(GameScript::_game_script && race().clock()._frame_count > 0); ++i) {
      Frames(1);
    }
    ASSERT_NE(GameScript::_game_script, nullptr);
  }
  // Runs frames until the start signal has been given (the countdown included). Waits on the
  // network follow the wall clock, so a field fetched from a server gets some real time too.
  void UntilStarted() {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; !(GameScript::_game_script && race()._race_started); ++i) {
      if (i >= 600 && std::chrono::steady_clock::now() > deadline) break;
      Frames(1);
    }
    ASSERT_TRUE(race()._race_started);
  }
  // The usual beginning of a race test: the race run to its start signal, its controller.
  GameScript& Started() {
    UntilStarted();
    return race();
  }
  // Headless frames hold exactly one fixed step each.
  void Steps(int n) { Frames(n); }
  // Runs frames until `scene` is the active scene. Scenes load on a thread, so a busy machine
  // may need more frames than a quiet one: the wall clock bounds the wait.
  void UntilScene(const std::string& scene) {
    auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    for (int i = 0; app->scenes().active_scene().name() != scene; ++i) {
      if (i >= 120 && std::chrono::steady_clock::now() > deadline) break;
      Frames(1);
    }
    ASSERT_EQ(app->scenes().active_scene().name(), scene);
  }

  TempDir dir;
  std::unique_ptr<App> app;
  std::unique_ptr<RaceAutomation> automation;
};

}  // namespace vantrel::testing
