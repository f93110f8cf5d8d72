// The race's fixed-step work with the character swinging through level 2 (the committed script
// that finishes it: throws, swings round rocks, releases, flights, landings), headless and without
// drawing. One iteration is the whole race from the start signal to the finish; the boot and the
// countdown before it are not timed. Items are fixed steps: target at least 60,000 a second on
// one core. Each headless frame holds exactly one fixed step; the frame's own handlers (the touch
// poll, the aim guide's rays, the place) are timed with it, as they run in the game. A second
// benchmark times a drawn frame of the same race.
#include <benchmark/benchmark.h>
#include "build_paths.h"

#include <filesystem>
#include <memory>

#include "app/scene_catalogue.h"
#include "bench_folder.h"
#include "platform/app.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"

namespace {

using namespace vantrel;

const std::filesystem::path SOURCE = VANTREL_SOURCE_ASSETS_DIR;

struct Race {
  // `draw`: every frame drawn, as in the window; otherwise the logic alone.
  explicit Race(const std::filesystem::path& data, bool draw = false, int width = 1280,
                int height = 720, int steps_per_frame = 1) {
    AppOptions o;
    o.headless = true;
    o.headless_frame_time = steps_per_frame / 60.0;
    o.draw_headless_frames = draw;
    o.window_width = width;
    o.window_height = height;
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

// Argument: fixed steps a frame. One is the headless game's own rhythm (each step with a frame's
// handlers: the interface's layout, the animations, the arms' meshes); eight spreads that frame
// work thin, leaving the fixed step's own cost.
void BM_RaceFixedSteps(benchmark::State& state) {
  BenchFolder data("vantrel_bench_race");
  std::int64_t steps = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto race =
        std::make_unique<Race>(data.path(), false, 1280, 720, static_cast<int>(state.range(0)));
    GameScript& script = *GameScript::_game_script;
    std::int64_t before = race->app->time().fixed_step_count;
    state.ResumeTiming();
    while (!script._game_ended && !race->app->quitting()) {
      race->app->RunFrame();
    }
    state.PauseTiming();
    steps += race->app->time().fixed_step_count - before;
    if (!script._game_ended) state.SkipWithError("the script did not finish level 2");
    race.reset();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(steps);
}
BENCHMARK(BM_RaceFixedSteps)->Arg(1)->Arg(8)->Unit(benchmark::kMillisecond);

// A drawn frame of the race on the software renderer: level 2 five seconds in (swinging on the
// rope past coins, with the interface), held still (time scale 0) and drawn again and again at
// the window's size. Items are frames: the display's rate needs 60 (or 120, 144) a second.
void BM_RaceDrawnFrame(benchmark::State& state) {
  BenchFolder data("vantrel_bench_frame");
  {
    Race race(data.path(), true, static_cast<int>(state.range(0)),
              static_cast<int>(state.range(1)));
    for (int i = 0; i < 300; ++i)
      race.app->RunFrame();
    race.app->time().time_scale = 0.0f;
    for (auto _ : state)
      race.app->RunFrame();
    state.SetItemsProcessed(state.iterations());
  }
}
BENCHMARK(BM_RaceDrawnFrame)
    ->Args({1280, 720})
    ->Args({1920, 1080})
    ->Args({1024, 768})
    ->Unit(benchmark::kMillisecond);

}  // namespace
