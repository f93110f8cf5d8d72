// The game: parse the command line, wire the engine to the game's scenes, run.
#include <iostream>

#include "app/game_options.h"
#include "platform/app.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "platform/scene_manager.h"
#include "shell/game_settings.h"
#include "shell/scene_catalogue.h"

int main(int argc, char** argv) {
  using namespace vantrel;
  GameOptions options;
  if (auto code = ParseGameOptions(argc, argv, options)) return *code;

  App::InstallSignalHandlers();
  App app(options.app);
  GameSettings::Define(app.settings());
  if (!ApplySettings(options, app.settings())) return 2;

  std::string error;
  if (!app.OpenWindow(&error)) {
    std::cerr << "vantrel: cannot open the game window: " << error << ".\n"
              << "To play without a window, run it headless, for example:\n"
              << "  ./run --headless --frames 600\n"
              << "  build/bin/vantrel --headless --data-dir /tmp/vantrel --frames 600\n";
    return 2;
  }

  RegisterGameScenes(app.scenes());
  RegisterRenderTestScene(app.scenes());
  if (!app.scenes().HasScene(options.scene)) {
    std::cerr << "vantrel: there is no scene '" << options.scene
              << "' (MainMenuScene, MainScene, CreateMapScene, RenderTest).\n";
    return 2;
  }
  if (!options.screenshot.empty()) app.renderer().RequestScreenshot(options.screenshot);
  app.scenes().LoadSceneAsync(options.scene);
  int code = app.Run();
  if (!options.screenshot.empty() && !app.renderer().screenshot_written()) {
    std::cerr << "vantrel: the screenshot " << options.screenshot
              << " was not written: " << app.renderer().screenshot_error() << "\n";
    return code != 0 ? code : 1;
  }
  return code;
}
