#include "app/scene_catalogue.h"

#include "menus/race_select_menu.h"
#include "platform/app.h"
#include "platform/scene.h"
#include "platform/scene_file/scene_files.h"
#include "platform/scene_manager.h"
#include "race/main_scene.h"
#include "shell/game_data_object.h"

namespace vantrel {

void RegisterGameScenes(SceneManager& scenes) {
  // Scene files win; a scene without one yet is built here.
  SceneFiles(scenes.app().asset_roots()).RegisterScenes(scenes);
  if (!scenes.HasScene("MainScene")) scenes.RegisterScene("MainScene", BuildMainScene);
  if (!scenes.HasScene("MainMenuScene")) {
    scenes.RegisterScene("MainMenuScene", [](Scene& scene) {
      CreateGameDataObject(scene);
      RaceSelectMenu::Create(scene.CreateObject("Menu"));
      CreateMainCanvas(scene);
    });
  }
  for (const char* name : {"MainMenuScene", "MainScene", "CreateMapScene"}) {
    if (scenes.HasScene(name)) continue;
    scenes.RegisterScene(name, [](Scene& scene) {
      CreateGameDataObject(scene);
      CreateMainCanvas(scene);
    });
  }
}

}  // namespace vantrel
