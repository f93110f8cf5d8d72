#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/app.h"
#include "support/temp_dir.h"

namespace vantrel {
class GameData;
}

namespace vantrel::testing {

// The whole game, headless, on a temporary data folder (or a given one): the game's settings and
// scenes are registered as the game does it, and the first scene is loaded on the first frame.
// It runs offline unless told otherwise, so tests that do not need a backend never wait for
// one; "embedded" starts the game's own server in the data folder, an address uses that server.
class HeadlessGame {
 public:
  struct Options {
    std::filesystem::path data_dir;  // empty: a fresh temporary folder
    std::string first_scene = "MainMenuScene";
    std::string backend = "offline";    // the "backend" setting
    std::vector<std::string> settings;  // more settings, "name=value"
    double frame_time = 1.0 / 60.0;     // the virtual clock's step per frame
    // A new player's first start goes into the tutorial race; the tests of everything else
    // start as a player who has finished it ("FinishedTutorial" set before the first frame).
    bool finished_tutorial = true;
    // Asset folders searched before the game's own (a test's broken copy of a game file).
    std::vector<std::filesystem::path> assets_first;
  };

  explicit HeadlessGame(std::filesystem::path data_dir = {},
                        std::string first_scene = "MainMenuScene");
  explicit HeadlessGame(Options options);
  ~HeadlessGame();

  App& app() { return *_app; }
  GameData& game_data();
  void Frames(int count) { _app->RunFrames(count); }
  // Runs frames until the condition holds or `seconds` of real time have passed (false then).
  // For waits on the network, which runs on the wall clock.
  bool FramesUntil(const std::function<bool()>& condition, double seconds = 10.0);
  const std::filesystem::path& data_dir() const { return _data_dir; }

 private:
  std::optional<TempDir> _temp;
  std::filesystem::path _data_dir;
  std::unique_ptr<App> _app;
};

}  // namespace vantrel::testing
