// Loading and saving a long run: a full recorder buffer (30000 frames, 25 minutes) with a rope
// in half of the frames, the rope moving on every one of them (the most a run can ask of the
// rope encoding). The routines run frame by frame as in the game; the time reported is the work
// done inside the frames, summed, not the frames waited (a save's final write runs on a worker
// and shows in wall_ms). Beside them, in the same run, a plain read and the atomic write of the
// same bytes.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <thread>

#include "platform/files.h"
#include "platform/routine.h"
#include "platform/time.h"
#include "replays/replay_data.h"
#include "replays/replay_recorder.h"

namespace {

using namespace vantrel;
using Clock = std::chrono::steady_clock;

constexpr int ROPE_POINTS = 8;

struct Setup {
  Setup()
      : folder(std::filesystem::temp_directory_path() /
               ("vantrel-bench-replays-" + std::to_string(::getpid()))) {
    std::filesystem::create_directories(folder);
    run._frame_rate = 20;
    run._replay_time = ReplayRecorder::MAX_NUMBER_OF_FRAMES / 20.0f;
    run._player_name = "Benchmark";
    run._number_of_frames = ReplayRecorder::MAX_NUMBER_OF_FRAMES;
    for (int k = 0; k < run._number_of_frames; ++k) {
      ReplayFrame& f = run._replay_frames[static_cast<std::size_t>(k)];
      f._player_position_x = static_cast<float>(k) * 0.05f;
      f._player_position_y = static_cast<float>(k % 200) * 0.01f;
      f._player_rotation = static_cast<float>(k % 360);
      bool on_rope = (k / 100) % 2 == 1;  // blocks of 5 seconds on and off the rope
      f._animator_rope = on_rope;
      f._animator_flying = !on_rope;
      Vec2 points[ROPE_POINTS];
      for (int i = 0; i < ROPE_POINTS; ++i)
        points[i] = {static_cast<float>(k + i), static_cast<float>(i)};
      f.SetRopePoints(points, on_rope ? ROPE_POINTS : 0);
    }
    RunFrames(run.Save(file.string()));
    bytes = *Files::ReadAllBytes(file);
  }
  ~Setup() { std::filesystem::remove_all(folder); }

  // Runs a routine to its end, one frame at a time, a millisecond apart; returns the seconds
  // spent inside frames. wall: from start to end, waits included.
  static double RunFrames(Routine routine, int* frames = nullptr, double* wall = nullptr) {
    Time time;
    RoutineRunner runner(time);
    auto begin = Clock::now();
    auto start = begin;
    runner.Start(std::move(routine));
    std::chrono::duration<double> work = Clock::now() - start;
    int n = 1;
    while (runner.running_count() > 0) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
      ++time.frame_count;
      start = Clock::now();
      runner.ResumeReady();
      work += Clock::now() - start;
      ++n;
    }
    if (frames) *frames = n;
    if (wall) *wall = std::chrono::duration<double>(Clock::now() - begin).count();
    return work.count();
  }

  std::filesystem::path folder;
  std::filesystem::path file = folder / "run.dat";
  ReplayData run{ReplayRecorder::MAX_NUMBER_OF_FRAMES};
  std::string bytes;
};

Setup& Shared() {
  static Setup setup;
  return setup;
}

void Report(benchmark::State& state, int frames) {
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) *
                          static_cast<std::int64_t>(Shared().bytes.size()));
  state.counters["frames_used"] = frames;
  state.counters["file_bytes"] = static_cast<double>(Shared().bytes.size());
}

void BM_LoadRoutine(benchmark::State& state) {
  Setup& s = Shared();
  int frames = 0;
  for (auto _ : state) {
    std::unique_ptr<ReplayData> loaded;
    double work = Setup::RunFrames(
        ReplayData::Load(s.file.string(),
                         [&loaded](std::unique_ptr<ReplayData> d) { loaded = std::move(d); }),
        &frames);
    state.SetIterationTime(work);
    if (!loaded) state.SkipWithError("the run did not load");
    benchmark::DoNotOptimize(loaded);
  }
  Report(state, frames);
}

// The file's bytes in one read into a buffer sized from the file: the least a load must do.
void BM_PlainRead(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    auto start = Clock::now();
    std::string bytes(std::filesystem::file_size(s.file), '\0');
    std::FILE* f = std::fopen(s.file.c_str(), "rb");
    std::size_t got = f ? std::fread(bytes.data(), 1, bytes.size(), f) : 0;
    if (f) std::fclose(f);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (got != bytes.size()) state.SkipWithError("the read failed");
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, 1);
}

// The engine's whole-file read, for comparison.
void BM_FilesReadAllBytes(benchmark::State& state) {
  Setup& s = Shared();
  for (auto _ : state) {
    auto start = Clock::now();
    auto bytes = Files::ReadAllBytes(s.file);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    benchmark::DoNotOptimize(bytes);
  }
  Report(state, 1);
}

void BM_SaveRoutine(benchmark::State& state) {
  Setup& s = Shared();
  auto target = s.folder / "saved.dat";
  int frames = 0;
  double wall = 0.0, walls = 0.0;
  for (auto _ : state) {
    state.SetIterationTime(Setup::RunFrames(s.run.Save(target.string()), &frames, &wall));
    walls += wall;
  }
  Report(state, frames);
  // The file is written and synced by a worker: this is how long until it is in place.
  state.counters["wall_ms"] = 1000.0 * walls / static_cast<double>(state.iterations());
}

void BM_PlainAtomicWrite(benchmark::State& state) {
  Setup& s = Shared();
  auto target = s.folder / "written.dat";
  for (auto _ : state) {
    auto start = Clock::now();
    bool ok = Files::WriteAllBytes(target, s.bytes);
    state.SetIterationTime(std::chrono::duration<double>(Clock::now() - start).count());
    if (!ok) state.SkipWithError("the write failed");
  }
  Report(state, 1);
}

BENCHMARK(BM_LoadRoutine)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainRead)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FilesReadAllBytes)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SaveRoutine)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PlainAtomicWrite)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace
