#pragma once

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "platform/app.h"
#include "support/temp_dir.h"

namespace vantrel {
class GameData;
}

namespace vantrel::testing {

// The whole game, headless, on a temporary data folder (or a given one): the game's settings and
// scenes are registered as the game does it, and the first scene is loaded on the first frame.
class HeadlessGame {
 public:
  explicit HeadlessGame(std::filesystem::path data_dir = {},
                        std::string first_scene = "MainMenuScene");
  ~HeadlessGame();

  App& app() { return *_app; }
  GameData& game_data();
  void Frames(int count) { _app->RunFrames(count); }
  const std::filesystem::path& data_dir() const { return _data_dir; }

 private:
  std::optional<TempDir> _temp;
  std::filesystem::path _data_dir;
  std::unique_ptr<App> _app;
};

}  // namespace vantrel::testing
