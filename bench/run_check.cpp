// Checking the longest run the game records (30000 frames, 25 minutes) on level 2, as the
// server does before it lists a run and the game before it races a ghost: the run goes back and
// forth along an honest run of the level, so every step is tested against the walls and none is
// refused early. Beside it, reading the file's bytes alone, and building the level's check.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "build_paths.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/run_check.h"
#include "server/ghost_seed.h"

namespace {

using namespace vantrel;

std::unique_ptr<RunCheck> LevelCheck() {
  std::string error;
  return RunCheck::ForLevel({VANTREL_SOURCE_ASSETS_DIR}, 2, &error);
}

// The first run of level 2 in the ghost seed the build races.
std::unique_ptr<ReplayData> HonestRun() {
  std::string error;
  for (const server::SeedRun& seed : server::ReadSeedManifest(
           std::filesystem::path(VANTREL_BUILD_ASSETS_DIR) / "seed" / "seed_runs.json", &error)) {
    if (seed.level == 2) return ReplayFileReader::ReadAll(seed.file);
  }
  return nullptr;
}

// Frame k of the long run: the honest run's frame on a walk to its end, back, and so on.
std::unique_ptr<ReplayData> LongRun() {
  std::unique_ptr<ReplayData> honest = HonestRun();
  if (!honest) return nullptr;
  const int n = honest->_number_of_frames;
  auto run = std::make_unique<ReplayData>(RunCheck::MAX_FRAMES);
  run->_player_name = honest->_player_name;
  run->_frame_rate = RunCheck::FRAME_RATE;
  run->_number_of_frames = RunCheck::MAX_FRAMES;
  run->_replay_time = static_cast<float>(RunCheck::MAX_FRAMES) / RunCheck::FRAME_RATE;
  for (int k = 0; k < RunCheck::MAX_FRAMES; ++k) {
    int lap = k / (n - 1), at = k % (n - 1);
    int from = lap % 2 == 0 ? at : n - 1 - at;
    run->_replay_frames[static_cast<std::size_t>(k)] =
        honest->_replay_frames[static_cast<std::size_t>(from)];
  }
  return run;
}

void BM_CheckLongRun(benchmark::State& state) {
  auto check = LevelCheck();
  auto run = LongRun();
  if (!check || !run) return state.SkipWithError("level 2 or its seed run is missing");
  for (auto _ : state) {
    std::string refusal = check->Check(*run);
    if (!refusal.empty()) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(refusal);
  }
}

// What the server does with an uploaded file: read it, then check it.
void BM_CheckLongRunFile(benchmark::State& state) {
  auto check = LevelCheck();
  auto run = LongRun();
  if (!check || !run) return state.SkipWithError("level 2 or its seed run is missing");
  const std::string bytes = ReplayFileEncoder::Encode(*run);
  for (auto _ : state) {
    std::string refusal = check->CheckFile(bytes);
    if (!refusal.empty()) state.SkipWithError(refusal.c_str());
    benchmark::DoNotOptimize(refusal);
  }
  state.counters["file_kB"] = static_cast<double>(bytes.size()) / 1024.0;
}

void BM_ReadLongRunFile(benchmark::State& state) {
  auto run = LongRun();
  if (!run) return state.SkipWithError("the seed run is missing");
  const std::string bytes = ReplayFileEncoder::Encode(*run);
  for (auto _ : state)
    benchmark::DoNotOptimize(ReplayFileReader::ReadAllBytes(bytes));
}

void BM_BuildLevelCheck(benchmark::State& state) {
  for (auto _ : state)
    benchmark::DoNotOptimize(LevelCheck());
}

BENCHMARK(BM_CheckLongRun)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CheckLongRunFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadLongRunFile)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_BuildLevelCheck)->Unit(benchmark::kMillisecond);

}  // namespace
