#pragma once

#include <chrono>
#include <filesystem>
#include <memory>
#include <string>

#include "replays/replay_data.h"
#include "shell/game_data.h"
#include "support/headless_game.h"

namespace vantrel::testing {

// The game, headless, with its game-wide state up: the routines of the replay file run on it
// frame by frame as they do in the game.
class ReplayGame {
 public:
  ReplayGame() { game.Frames(1); }

  struct Loaded {
    std::unique_ptr<ReplayData> data;
    int calls = 0;   // how often the callback ran
    int frames = 0;  // frames run until the routine ended
  };

  Loaded Load(const std::filesystem::path& path,
              double budget = ReplayData::FILE_WORK_BUDGET_SECONDS) {
    auto out = std::make_shared<Loaded>();
    std::uint64_t id = g().StartRoutine(ReplayData::Load(
        path.string(),
        [out](std::unique_ptr<ReplayData> d) {
          ++out->calls;
          out->data = std::move(d);
        },
        budget));
    out->frames = RunUntilEnded(id);
    return std::move(*out);
  }

  // Runs a save on the game-wide object to its end; returns the frames it took.
  int Save(ReplayData& data, const std::filesystem::path& path,
           double budget = ReplayData::FILE_WORK_BUDGET_SECONDS) {
    return RunUntilEnded(g().StartRoutine(data.Save(path.string(), budget)));
  }

  // Headless frames do not wait for the display, so the limit is wall time: a save's last step
  // runs on a worker.
  int RunUntilEnded(std::uint64_t id) {
    auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int frames = 0;
    while (id != 0 && g().IsRoutineRunning(id) && std::chrono::steady_clock::now() < give_up) {
      game.Frames(1);
      ++frames;
    }
    return frames;
  }

  GameData& g() { return game.game_data(); }
  std::filesystem::path dir() const { return game.data_dir(); }

  HeadlessGame game;
};

}  // namespace vantrel::testing
