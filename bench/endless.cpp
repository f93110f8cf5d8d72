// Adding a room to the endless run's course: the fixed step on which the player goes through a
// door, which scores, seals the door behind him, switches the room behind off and chooses,
// places and switches on the room ahead with its checkpoint. Headless, without drawing, on a
// course from a fixed seed. Target: under 1 ms, so the course never stutters. A plain racing
// step of the same run is timed beside it for comparison.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <optional>

#include "app/scene_catalogue.h"
#include "bench_folder.h"
#include "platform/app.h"
#include "platform/physics/rigid_body.h"
#include "platform/scene_manager.h"
#include "race/blocks_script.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "shell/game_settings.h"

namespace {

using namespace vantrel;

struct Run {
  explicit Run(const std::filesystem::path& data) {
    AppOptions o;
    o.headless = true;
    o.draw_headless_frames = false;
    o.data_dir = data;
    app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    app->settings().Set(GameSettings::BACKEND, "offline");
    RaceAutomation::Options a;
    a.mode = GameData::GameMode::InfinityRun;
    a.level = 1;
    a.seed = 42;
    automation = std::make_unique<RaceAutomation>(*app, std::move(a));
    RegisterGameScenes(app->scenes());
    app->scenes().LoadSceneAsync("MainScene");
    for (int i = 0;
         i < 2000 && !(GameScript::_game_script && GameScript::_game_script->_race_started); ++i) {
      app->RunFrame();
    }
  }
  ~Run() {
    app.reset();
    automation.reset();
  }
  // Puts the player just inside the room ahead, at rest.
  bool AtNextDoor() {
    GameScript& race = *GameScript::_game_script;
    BlocksScript* blocks = race._blocks_script;
    std::optional<Vec2> p = blocks ? blocks->InsideNextDoor(0.15f) : std::nullopt;
    if (!p) return false;
    if (race.state() == GameScript::State::Rope) race.SetStateFlying();
    race.SetCharacterPosition(*p);
    race.rigid_body->set_velocity({});
    return true;
  }
  std::unique_ptr<App> app;
  std::unique_ptr<RaceAutomation> automation;
};

// Argument 1: the step goes through a door (a room is added); 0: a plain step in a room.
void BM_EndlessStep(benchmark::State& state) {
  BenchFolder data("vantrel_bench_endless");
  Run run(data.path());
  GameScript* race = GameScript::_game_script;
  if (!race || !race->_race_started || !race->_blocks_script) {
    state.SkipWithError("the endless run did not start");
    return;
  }
  BlocksScript& blocks = *race->_blocks_script;
  bool through_door = state.range(0) == 1;
  for (auto _ : state) {
    state.PauseTiming();
    int score = blocks._score;
    if (through_door && !run.AtNextDoor()) state.SkipWithError("no room ahead");
    state.ResumeTiming();
    run.app->RunFrame();
    state.PauseTiming();
    if (through_door && blocks._score == score && blocks._current_block) {
      // The first door of the run scores nothing; any later one must.
      if (score > 0) state.SkipWithError("the step did not go through the door");
    }
    // Rooms left for a long run stay in level 5 and beyond; the clock must not run out.
    blocks._block_time = 0;
    state.ResumeTiming();
  }
  state.counters["rooms"] = blocks._score;
}
BENCHMARK(BM_EndlessStep)->Arg(1)->Arg(0)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
