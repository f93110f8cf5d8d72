// The game: parse the command line, wire the engine to the game's scenes, run.
#include <iostream>
#include <memory>
#include <optional>

#include "app/game_options.h"
#include "app/scene_catalogue.h"
#include "menus/ui_script.h"
#include "platform/app.h"
#include "platform/render/render_test_scene.h"
#include "platform/render/renderer.h"
#include "platform/scene_manager.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"

namespace {

// Steps a scripted run goes on after its last line when no --race-steps bounds it.
constexpr std::int64_t SCRIPT_TAIL_STEPS = 600;

// The automation a race run asks for; null with an exit code when the request is malformed.
std::unique_ptr<vantrel::RaceAutomation> MakeAutomation(vantrel::App& app,
                                                        const vantrel::GameOptions& options,
                                                        int* exit_code) {
  using namespace vantrel;
  RaceAutomation::Options a;
  if (!options.race_mode.empty()) {
    auto mode = GameData::ParseMode(options.race_mode);
    if (!mode) {
      std::cerr << "vantrel: unknown mode '" << options.race_mode
                << "'. Modes: Multiplayer, TimeTrial, SharedRun, InfinityRun, Bonus, "
                   "ChallengeFriends, TeamBattle.\n";
      *exit_code = 2;
      return nullptr;
    }
    a.mode = *mode;
  }
  if (options.race_level >= 0) a.level = options.race_level;
  a.level_file = options.level_file;
  a.map_file = options.picture;
  if (!options.input.empty()) {
    std::string error;
    a.input = InputScript::Load(options.input, &error);
    if (!a.input) {
      std::cerr << "vantrel: bad input file: " << error << "\n";
      *exit_code = 2;
      return nullptr;
    }
  }
  a.race_steps = options.race_steps;
  a.interface_script = !options.ui_script.empty();
  a.choose_race = !a.interface_script || options.IntoRace();
  if (a.input && a.race_steps < 0 && options.app.max_frames < 0 && !a.interface_script) {
    // A script alone ends at the finish, or a while after its last line.
    a.stop_at_finish = true;
    a.race_steps = a.input->total_steps() + SCRIPT_TAIL_STEPS;
  }
  a.state_out = options.state_out;
  if (options.seed >= 0) a.seed = static_cast<std::uint32_t>(options.seed);
  a.touch_to_continue = options.touch_to_continue;
  a.gif_out = options.gif_out;
  a.still_out = options.still_out;
  a.gif_frames_out = options.gif_frames_out;
  return std::make_unique<RaceAutomation>(app, std::move(a));
}

}  // namespace

int main(int argc, char** argv) {
  using namespace vantrel;
  GameOptions options;
  if (auto code = ParseGameOptions(argc, argv, options)) return *code;

  // A script is read whole before anything starts, so a malformed line stops nothing half-done.
  std::optional<UiScript> ui_script;
  if (!options.ui_script.empty()) {
    std::string error;
    ui_script = UiScript::Load(options.ui_script, &error);
    if (!ui_script) {
      std::cerr << "vantrel: bad ui script: " << error << "\n";
      return 2;
    }
  }

  App::InstallSignalHandlers();
  App app(options.app);
  GameSettings::Define(app.settings());
  if (!ApplySettings(options, app.settings())) return 2;

  std::unique_ptr<RaceAutomation> automation;
  if (options.IntoRace() || !options.input.empty() || !options.state_out.empty() ||
      options.race_steps >= 0 || options.touch_to_continue || !options.gif_out.empty() ||
      !options.still_out.empty() || !options.gif_frames_out.empty()) {
    int exit_code = 0;
    automation = MakeAutomation(app, options, &exit_code);
    if (!automation) return exit_code;
  }

  // In a race run the picture is the map raced; otherwise it is handed to the game as another
  // program would.
  if (!automation && !options.picture.empty()) app.system().HandOverFile(options.picture);
  if (!options.link.empty() && !app.received_links().Receive(options.link)) {
    std::cerr << "vantrel: the link is too long or holds control characters; it was ignored.\n";
  }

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
  // With an interface script and no race named, the script starts the races from the menus.
  bool into_race = automation && automation->options().choose_race;
  std::string first_scene = into_race ? std::string("MainScene") : options.scene;
  if (!app.scenes().HasScene(first_scene)) {
    std::cerr << "vantrel: there is no scene '" << first_scene
              << "' (MainMenuScene, MainScene, CreateMapScene, RenderTest).\n";
    return 2;
  }
  if (!options.screenshot.empty()) app.renderer().RequestScreenshot(options.screenshot);
  if (ui_script) {
    app.AddSystem(std::make_unique<UiScriptRunner>(std::move(*ui_script), options.ui_script));
  }
  app.scenes().LoadSceneAsync(first_scene);
  int code = app.Run();
  if (automation) {
    if (!automation->WriteState(&error)) {
      std::cerr << "vantrel: cannot write the state file: " << error << "\n";
      if (code == 0) code = 4;
    }
    if (automation->failed()) code = automation->exit_code();
  }
  Renderer& renderer = app.renderer();
  if (!options.screenshot.empty() && !renderer.screenshot_written() &&
      renderer.screenshot_error().empty()) {
    // The run ended after its last frame was drawn (a quit from the end of a frame): draw the
    // final state once more, which takes the picture.
    renderer.Render(app);
  }
  if (!options.screenshot.empty() && !renderer.screenshot_written()) {
    std::string reason = renderer.screenshot_error();
    if (reason.empty()) reason = "the run ended before a frame was drawn";
    std::cerr << "vantrel: the screenshot " << options.screenshot << " was not written: " << reason
              << "\n";
    if (code == 0) code = 1;
  }
  return code;
}
