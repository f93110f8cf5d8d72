// The main menu on the software renderer, headless: the cold start of a fresh install to its
// first interactive frame (target under 1 s on one core: run under `taskset -c 0`), a drawn frame
// with the play tab open at 1280 x 720 (target under 4 ms), and the frames of a tab switch
// (counter max_frame_ms: none over 16 ms).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "app/scene_catalogue.h"
#include "bench_folder.h"
#include "menus/main_menu_script.h"
#include "platform/app.h"
#include "platform/preference_store.h"
#include "platform/scene_manager.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"
#include "shell/preference_keys.h"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

struct Menu {
  Menu(const std::filesystem::path& data, const std::string& backend, bool returning) {
    AppOptions o;
    o.headless = true;
    o.window_width = 1280;
    o.window_height = 720;
    o.data_dir = data;
    app = std::make_unique<App>(o);
    GameSettings::Define(app->settings());
    app->settings().Set(GameSettings::BACKEND, backend);
    if (returning) {
      app->prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
      app->prefs().SetInt(PrefKeys::CHANGED_NAME, 1);
      // A returning player has raced the tutorial: the menu opens instead of it.
      app->prefs().SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    }
    RegisterGameScenes(app->scenes());
    app->scenes().LoadSceneAsync("MainMenuScene");
  }
  // The menu is on the screen, its fade-in over: a tap now reaches it.
  bool Interactive() const {
    return MainMenuScript::_main_menu && MainMenuScript::_main_menu->_fade_in_ended;
  }
  bool RunUntilInteractive(int frames = 600) {
    for (int i = 0; i < frames && !Interactive(); ++i)
      app->RunFrame();
    return Interactive();
  }
  std::unique_ptr<App> app;
};

// A fresh install: the embedded backend starts, the menu loads and fades in.
void BM_MenuColdStart(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    auto data = std::make_unique<BenchFolder>("vantrel_bench_menu_cold");
    state.ResumeTiming();
    auto menu = std::make_unique<Menu>(data->path(), "embedded", false);
    bool ok = menu->RunUntilInteractive();
    state.PauseTiming();
    if (!ok) state.SkipWithError("the menu never became interactive");
    menu.reset();
    data.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_MenuColdStart)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

void BM_MenuFramePlayPanel(benchmark::State& state) {
  BenchFolder data("vantrel_bench_menu_frame");
  Menu menu(data.path(), "offline", true);
  if (!menu.RunUntilInteractive()) state.SkipWithError("the menu never became interactive");
  menu.app->RunFrames(60);  // the league animation and the music start settle
  for (auto _ : state)
    menu.app->RunFrame();
}
BENCHMARK(BM_MenuFramePlayPanel)->Unit(benchmark::kMillisecond);

// Each iteration opens the next tab and runs its cross-fade to the end (20 frames).
void BM_MenuTabSwitch(benchmark::State& state) {
  BenchFolder data("vantrel_bench_menu_tabs");
  Menu menu(data.path(), "offline", true);
  if (!menu.RunUntilInteractive()) state.SkipWithError("the menu never became interactive");
  const char* tabs[] = {"SkinsButton", "ShopButton",  "TimeTrialButton",   "FriendsButton",
                        "TeamButton",  "ArenaButton", "RopeUpgradeButton", "LootButton"};
  std::size_t next = 0;
  double worst = 0.0;
  for (auto _ : state) {
    MainMenuScript::_main_menu->SelectTab(tabs[next++ % std::size(tabs)], false);
    for (int i = 0; i < 20; ++i) {
      auto t0 = Clock::now();
      menu.app->RunFrame();
      worst = std::max(worst, std::chrono::duration<double, std::milli>(Clock::now() - t0).count());
    }
  }
  state.counters["max_frame_ms"] = worst;
}
BENCHMARK(BM_MenuTabSwitch)->Unit(benchmark::kMillisecond);

}  // namespace
