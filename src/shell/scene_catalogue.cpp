/*
 * Builds the objects that scenes share and registers the game's scenes by name. Scene files come
 * first, then the builder for the race, and whatever is still missing gets a bare scene with just
 * the game data object and the main canvas.
 */
#include "shell/scene_catalogue.h"

#include "menus/fade_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/scene.h"
#include "platform/scene_file/scene_files.h"
#include "platform/scene_manager.h"
#include "platform/ui/text.h"
#include "race/main_scene.h"
#include "shell/game_data.h"

namespace vantrel {

GameObject& CreateGameDataObject(Scene& scene) {
  GameObject& root = scene.CreateObject("GameData");
  root.CreateChild("AudioObject");
  GameObject& canvas = root.CreateChild("Canvas");
  GameObject& dialog = canvas.CreateChild("DialogBox");
  dialog.CreateChild("Box").CreateChild("Text").AddComponent<Text>();
  // The dialog box and the ad curtain start hidden, and the whole child tree stands before
  // GameData is attached.
  dialog.SetActive(false);
  canvas.CreateChild("InterstitialAd").SetActive(false);
  root.AddComponent<GameData>();
  return root;
}

GameObject& CreateMainCanvas(Scene& scene) {
  GameObject& canvas = scene.CreateObject("Canvas");
  canvas.set_tag("MainCanvas");
  GameObject& fade = canvas.CreateChild("Fade");
  fade.AddComponent<FadeScript>().fade_in_on_start = true;
  return canvas;
}

void RegisterGameScenes(SceneManager& scenes) {
  // Scene files win; a scene without one yet is built here.
  SceneFiles(scenes.app().asset_roots()).RegisterScenes(scenes);
  // Has to come before the loop, which would otherwise give "MainScene" the bare version.
  if (!scenes.HasScene("MainScene")) scenes.RegisterScene("MainScene", BuildMainScene);
  for (const char* name : {"MainMenuScene", "MainScene", "CreateMapScene"}) {
    if (scenes.HasScene(name)) continue;
    scenes.RegisterScene(name, [](Scene& scene) {
      CreateGameDataObject(scene);
      CreateMainCanvas(scene);
    });
  }
}

}  // namespace vantrel
