// The game: parse the command line, wire the engine to the game's scenes, run.
#include <iostream>

#include "app/game_options.h"
#include "platform/app.h"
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
  app.scenes().LoadSceneAsync("MainMenuScene");
  return app.Run();
}
