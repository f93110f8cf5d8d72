#include "support/headless_game.h"

#include <stdexcept>

#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/scene_catalogue.h"

namespace vantrel::testing {

HeadlessGame::HeadlessGame(std::filesystem::path data_dir, std::string first_scene) {
  if (data_dir.empty()) {
    _temp.emplace();
    data_dir = _temp->path();
  }
  _data_dir = data_dir;
  AppOptions options;
  options.headless = true;
  options.data_dir = data_dir;
  _app = std::make_unique<App>(options);
  GameSettings::Define(_app->settings());
  RegisterGameScenes(_app->scenes());
  _app->scenes().LoadSceneAsync(first_scene);
}

HeadlessGame::~HeadlessGame() {
  _app.reset();
}

GameData& HeadlessGame::game_data() {
  if (!GameData::game_data) throw std::runtime_error("the game-wide state does not exist yet");
  return *GameData::game_data;
}

}  // namespace vantrel::testing
