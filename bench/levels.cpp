// The catalogue levels: loading each one to its first racing step (target: under 50 ms), and
// the autopilot finding a run that finishes level 2 (target: under 10 s on one core; the search
// is one process at a time, its copies taking turns), and storing the seed of ghost runs on a
// fresh server (target: under 100 ms).
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "app/autopilot.h"
#include "app/scene_catalogue.h"
#include "bench_folder.h"
#include "build_paths.h"
#include "platform/app.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "server/backend_server.h"
#include "server/ghost_seed.h"
#include "shell/game_settings.h"

namespace {

using namespace vantrel;

// Argument: the level. An iteration makes the game (untimed), loads the race scene of the level
// and runs frames until the race has set itself up and played its first step.
void BM_LevelToFirstStep(benchmark::State& state) {
  BenchFolder data("vantrel_bench_levels");
  for (auto _ : state) {
    // The game itself is made before the clock runs: what is timed is the level's load.
    state.PauseTiming();
    AppOptions o;
    o.headless = true;
    o.draw_headless_frames = false;
    o.data_dir = data.path();
    auto app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    app->settings().Set("backend", "offline");
    RaceAutomation::Options a;
    a.mode = GameData::GameMode::TimeTrial;
    a.level = static_cast<int>(state.range(0));
    auto automation = std::make_unique<RaceAutomation>(*app, std::move(a));
    RegisterGameScenes(app->scenes());
    state.ResumeTiming();
    app->scenes().LoadSceneAsync("MainScene");
    for (int i = 0; i < 60 && !(GameScript::_game_script &&
                                GameScript::_game_script->clock()._frame_count > 0);
         ++i) {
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

// A fresh server given the game's seed of ghost runs, as the embedded backend is at a first
// start (target: under 100 ms). The seed is the one built into build/assets/seed.
void BM_SeedGhostRuns(benchmark::State& state) {
  std::filesystem::path manifest =
      std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed" / "seed_runs.json";
  int runs = 0;
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<BenchFolder>("vantrel_bench_seed");
    server::ServerOptions o;
    o.data_dir = data->path();
    o.bind_address = "127.0.0.1";
    o.port = 0;
    o.threads = 1;
    server::BackendServer backend(o);
    std::string error;
    if (backend.Start(&error) < 0) state.SkipWithError(error.c_str());
    state.ResumeTiming();
    runs = server::SeedGhostRuns(backend, manifest, &error);
    if (runs <= 0) state.SkipWithError(error.c_str());
    state.PauseTiming();
    backend.Stop();
    data.reset();
    state.ResumeTiming();
  }
  state.counters["runs"] = runs;
}
BENCHMARK(BM_SeedGhostRuns)->Unit(benchmark::kMillisecond);

}  // namespace
