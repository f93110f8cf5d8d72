// The catalogue levels: loading each one to its first racing step (target: under 50 ms), and
// the autopilot finding a run that finishes level 2 (target: under 10 s on one core; the search
// is one process at a time, its copies taking turns).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/autopilot.h"
#include "app/scene_catalogue.h"
#include "platform/app.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"

namespace {

using namespace vantrel;

// Argument: the level. An iteration makes the game, loads the race scene of the level and runs
// frames until the race has set itself up and played its first step.
void BM_LevelToFirstStep(benchmark::State& state) {
  std::filesystem::path data = std::filesystem::temp_directory_path() / "vantrel_bench_levels";
  std::filesystem::create_directories(data);
  for (auto _ : state) {
    AppOptions o;
    o.headless = true;
    o.draw_headless_frames = false;
    o.data_dir = data;
    auto app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    app->settings().Set("backend", "offline");
    RaceAutomation::Options a;
    a.mode = GameData::GameMode::TimeTrial;
    a.level = static_cast<int>(state.range(0));
    auto automation = std::make_unique<RaceAutomation>(*app, std::move(a));
    RegisterGameScenes(app->scenes());
    app->scenes().LoadSceneAsync("MainScene");
    for (int i = 0;
         i < 60 && !(GameScript::_game_script && GameScript::_game_script->clock()._frame_count > 0); ++i) {
      app->RunFrame();
    }
    if (!GameScript::_game_script || GameScript::_game_script->clock()._frame_count == 0) {
      state.SkipWithError("the race did not set up");
    }
    state.PauseTiming();
    app.reset();
    automation.reset();
    state.ResumeTiming();
  }
  std::filesystem::remove_all(data);
}
BENCHMARK(BM_LevelToFirstStep)->DenseRange(2, 5)->DenseRange(7, 17)->Unit(benchmark::kMillisecond);

// The autopilot's plain search on level 2, up to its first finishing run.
void BM_AutopilotFinishesLevel2(benchmark::State& state) {
  for (auto _ : state) {
    AutopilotOptions o;
    o.level = 2;
    o.first_finish = true;
    o.seconds = 120;
    AutopilotResult r = SolveLevel(o);
    if (!r.finishable) state.SkipWithError(r.reason.c_str());
    state.counters["race_seconds"] = r.best_time;
    state.counters["tries"] = r.tries;
  }
}
BENCHMARK(BM_AutopilotFinishesLevel2)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace
