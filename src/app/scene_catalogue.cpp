#include "app/scene_catalogue.h"

#include <filesystem>
#include <stdexcept>
#include <string>

#include "maps/create_map_menu_script.h"
#include "platform/app.h"
#include "platform/scene.h"
#include "platform/scene_file/scene_files.h"
#include "platform/scene_manager.h"
#include "race/main_scene.h"
#include "shell/game_data_object.h"

namespace vantrel {

void RegisterGameScenes(SceneManager& scenes) {
  SceneFiles files(scenes.app().asset_roots());
  // The main menu is its scene file with the game-wide state's object in front of it, so the
  // game can start on the menu.
  for (const auto& root : files.roots()) {
    std::filesystem::path menu = root / "scenes" / "MainMenuScene.json";
    if (scenes.HasScene("MainMenuScene") || !std::filesystem::exists(menu)) continue;
    scenes.RegisterScene("MainMenuScene", [files, menu](Scene& scene) {
      CreateGameDataObject(scene);
      std::string error;
      if (!files.LoadScene(scene, menu, &error)) throw std::runtime_error(error);
    });
  }
  // Other scene files win; a scene without one yet is built here.
  files.RegisterScenes(scenes);
  if (!scenes.HasScene("MainScene")) scenes.RegisterScene("MainScene", BuildMainScene);
  if (!scenes.HasScene("CreateMapScene"))
    scenes.RegisterScene("CreateMapScene", BuildCreateMapScene);
  for (const char* name : {"MainMenuScene", "MainScene"}) {
    if (scenes.HasScene(name)) continue;
    scenes.RegisterScene(name, [](Scene& scene) {
      CreateGameDataObject(scene);
      CreateMainCanvas(scene);
    });
  }
}

}  // namespace vantrel
