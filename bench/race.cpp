// The race's fixed-step work with the character swinging through level 2 (the committed script
// that finishes it: throws, swings round rocks, releases, flights, landings), headless and without
// drawing. One iteration is the whole race from the start signal to the finish; the boot and the
// countdown before it are not timed. Items are fixed steps: target at least 60,000 a second on
// one core. Each headless frame holds exactly one fixed step; the frame's own handlers (the touch
// poll, the aim guide's rays, the place) are timed with it, as they run in the game.
#include <benchmark/benchmark.h>
#include "build_paths.h"

#include <filesystem>
#include <memory>

#include "platform/app.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"
#include "shell/scene_catalogue.h"

namespace {

using namespace vantrel;

const std::filesystem::path SOURCE = VANTREL_SOURCE_ASSETS_DIR;

struct Race {
  explicit Race(const std::filesystem::path& data) {
    AppOptions o;
    o.headless = true;
    o.data_dir = data;
    app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    RaceAutomation::Options a;
    a.level = 2;
    std::string error;
    a.input = InputScript::Load(SOURCE.parent_path() / "tests/race/inputs/level2.txt", &error);
    automation = std::make_unique<RaceAutomation>(*app, std::move(a));
    RegisterGameScenes(app->scenes());
    app->scenes().LoadSceneAsync("MainScene");
    for (int i = 0;
         i < 600 && !(GameScript::_game_script && GameScript::_game_script->_race_started); ++i) {
      app->RunFrame();
    }
  }
  ~Race() {
    app.reset();
    automation.reset();
  }
  std::unique_ptr<App> app;
  std::unique_ptr<RaceAutomation> automation;
};

void BM_RaceFixedSteps(benchmark::State& state) {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "vantrel_bench_race";
  std::filesystem::create_directories(data);
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race = std::make_unique<Race>(data);
    GameScript& script = *GameScript::_game_script;
    state.ResumeTiming();
    while (!script._game_ended && !race->app->quitting()) {
      race->app->RunFrame();
      ++steps;
    }
    state.PauseTiming();
    if (!script._game_ended) state.SkipWithError("the script did not finish level 2");
    race.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(steps);
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_RaceFixedSteps)->Unit(benchmark::kMillisecond);

}  // namespace
