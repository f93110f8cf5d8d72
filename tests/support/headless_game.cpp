/*
 * Builds a headless App from a test's options and then drives it in frames. The constructor
 * settles the data folder, defines the settings before it assigns any, and registers the scenes
 * before it asks for the first one. After that the test moves the game on itself, since nothing
 * here runs a frame until it is told to.
 */
#include "support/headless_game.h"

#include <chrono>
#include <stdexcept>
#include <thread>

#include "app/scene_catalogue.h"
#include "platform/asset_paths.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {

HeadlessGame::HeadlessGame(std::filesystem::path data_dir, std::string first_scene)
    : HeadlessGame(Options{std::move(data_dir), std::move(first_scene)}) {}

HeadlessGame::HeadlessGame(Options o) {
  if (o.data_dir.empty()) {
    _temp.emplace();
    o.data_dir = _temp->path();
  }
  _data_dir = o.data_dir;
  AppOptions options;
  options.headless = true;
  options.data_dir = o.data_dir;
  options.headless_frame_time = o.frame_time;
  // The test's folders come first and the default roots follow; without such folders the list
  // stays as AppOptions has it.
  if (!o.assets_first.empty()) {
    options.asset_roots = o.assets_first;
    for (const std::filesystem::path& root : DefaultAssetRoots())
      options.asset_roots.push_back(root);
  }
  _app = std::make_unique<App>(options);
  GameSettings::Define(_app->settings());
  _app->settings().Set(GameSettings::BACKEND, o.backend);
  for (const std::string& s : o.settings) {
    if (!_app->settings().SetFromAssignment(s)) throw std::invalid_argument("bad setting " + s);
  }
  // A value already stored, as in a data folder used before, is left alone.
  if (o.finished_tutorial && !_app->prefs().HasKey(PrefKeys::FINISHED_TUTORIAL)) {
    _app->prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
  }
  RegisterGameScenes(_app->scenes());
  _app->scenes().LoadSceneAsync(o.first_scene);
}

HeadlessGame::~HeadlessGame() {
  // The app ends first, while a temporary folder held by _temp still exists.
  _app.reset();
}

GameData& HeadlessGame::game_data() {
  if (!GameData::game_data) throw std::runtime_error("the game-wide state does not exist yet");
  return *GameData::game_data;
}

bool HeadlessGame::FramesUntil(const std::function<bool()>& condition, double seconds) {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
  // The condition is tested before the deadline, so one that already holds runs no frame.
  while (!condition()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    _app->RunFrame();
    // Headless frames are quick; leave the network's threads some time.
    std::this_thread::sleep_for(std::chrono::microseconds(200));
  }
  return true;
}

}  // namespace vantrel::testing
