// Reading and writing runs: the routines that spread the file work over frames, and the best
// times read from the head of the stored best runs.
#include <algorithm>
#include <chrono>
#include <cmath>
#include <future>

#include "economy/ropes_data.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"
#include "replays/player_name_filter.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/replays.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

using Clock = std::chrono::steady_clock;

// Real time spent since the routine last resumed, against the per-frame budget. Each resume does
// at least one piece of work, so a routine always makes progress. The clock is read every few
// pieces only: a piece takes well under a microsecond, a clock read a good part of one.
class WorkBudget {
 public:
  static constexpr int PIECES_PER_CLOCK_READ = 16;

  explicit WorkBudget(double seconds) : _budget(seconds) {}
  bool Spent() const {
    return _pieces > 0 && _pieces % PIECES_PER_CLOCK_READ == 0 &&
           std::chrono::duration<double>(Clock::now() - _resumed) > _budget;
  }
  void Done() { ++_pieces; }
  void Resumed() {
    _resumed = Clock::now();
    _pieces = 0;
  }

 private:
  std::chrono::duration<double> _budget;
  Clock::time_point _resumed = Clock::now();
  int _pieces = 0;
};

// The game-wide save report while this save holds it. A save that ends without Finish (the
// routine was stopped: its object went, the game closed) reports failure and frees the turn
// for the next save.
class SaveTurn {
 public:
  explicit SaveTurn(const std::string& path) {
    if (GameData* g = GameData::game_data) {
      g->_is_saving_file = true;
      g->_saving_file_path = path;
      g->_saving_file_result = false;
    }
  }
  ~SaveTurn() {
    if (!_finished) Finish(false);
  }
  SaveTurn(const SaveTurn&) = delete;
  SaveTurn& operator=(const SaveTurn&) = delete;

  void Finish(bool result) {
    _finished = true;
    if (GameData* g = GameData::game_data) {
      g->_saving_file_result = result;
      g->_is_saving_file = false;
    }
  }

 private:
  bool _finished = false;
};

bool SaveInProgress() {
  return GameData::game_data && GameData::game_data->_is_saving_file;
}

std::string PlayerNameToWrite(const ReplayData& data) {
  if (GameData* g = GameData::game_data) return g->app().prefs().GetString(PrefKeys::PLAYER_NAME);
  return data._player_name;
}

// The blocked name is never shown.
std::unique_ptr<ReplayData> ShowName(std::unique_ptr<ReplayData> data) {
  if (data) data->_player_name = std::string(PlayerNameFilter::ShownName(data->_player_name));
  return data;
}

}  // namespace

Routine ReplayData::Load(std::string file_name, LoadCallback replay_data_result,
                         double budget_seconds) {
  WorkBudget budget(budget_seconds);
  ReplayFileReader reader;
  if (!reader.Open(file_name) || !reader.ReadHeader()) {
    replay_data_result(nullptr);
    co_return;
  }
  // A piece of loading is a few of the file's frames: one alone takes some ten nanoseconds.
  constexpr int FRAMES_PER_PIECE = 8;
  while (!reader.finished()) {
    if (budget.Spent()) {
      co_await NextFrame();
      budget.Resumed();
    }
    if (!reader.ReadFrames(FRAMES_PER_PIECE)) {
      replay_data_result(nullptr);
      co_return;
    }
    budget.Done();
  }
  reader.Close();
  replay_data_result(ShowName(reader.TakeData()));
}

std::unique_ptr<ReplayData> ReplayData::LoadNow(const std::filesystem::path& file_name,
                                                std::string* error) {
  return ShowName(ReplayFileReader::ReadAll(file_name, error));
}

Routine ReplayData::Save(std::string path, double budget_seconds) {
  // One save at a time.
  co_await NextFrame();
  while (SaveInProgress())
    co_await NextFrame();
  SaveTurn turn(path);
  WorkBudget budget(budget_seconds);

  // The file is built in memory over as many frames as it takes, then put in place in one
  // step: until then the earlier file stays whole, and a reader never sees part of a run.
  const std::int32_t frames =
      std::min(_number_of_frames, static_cast<std::int32_t>(_replay_frames.size()));
  if (frames <= 0) {
    Log::Error("Error saving file {}: a run without frames", path);
    turn.Finish(false);
    co_return;
  }
  std::string bytes;
  ReplayFileEncoder encoder(bytes);
  encoder.WriteHeader(*this, frames, PlayerNameToWrite(*this));
  for (std::int32_t i = 0; i < frames; ++i) {
    if (budget.Spent()) {
      co_await NextFrame();
      budget.Resumed();
    }
    encoder.WriteFrame(_replay_frames[static_cast<std::size_t>(i)]);
    budget.Done();
  }
  // Writing and syncing the file can take longer than a frame: a worker does it while the
  // frames go on. Should the routine be stopped, the future waits for the worker.
  std::future<std::string> written = std::async(
      std::launch::async, [target = std::filesystem::path(path), bytes = std::move(bytes)] {
        std::string error;
        if (!Files::CreateDirectories(target.parent_path(), &error) ||
            !Files::WriteAllBytes(target, bytes, &error)) {
          return error.empty() ? "cannot write " + target.string() : error;
        }
        return std::string();
      });
  while (written.wait_for(std::chrono::seconds(0)) != std::future_status::ready)
    co_await NextFrame();
  std::string error = written.get();
  if (!error.empty()) Log::Error("Error saving file {}: {}", path, error);
  turn.Finish(error.empty());
}

float ReplayData::GetRopeBestTime(const std::filesystem::path& file_name) {
  BinaryFileInput in;
  std::int32_t magic = 0, version = 0, skipped = 0;
  float time = 0.0f;
  if (!in.Open(file_name, nullptr) || !in.ReadI32(magic) || magic != ReplayFileFormat::MAGIC ||
      !in.ReadI32(version) || version != VERSION_NUMBER || !in.ReadI32(skipped) ||
      !in.ReadI32(skipped) || !in.ReadF32(time)) {
    return 0.0f;
  }
  // A time no run can have is no best time: it could never be beaten.
  return std::isfinite(time) && time > 0.0f ? time : 0.0f;
}

float ReplayData::GetRopeBestTime(int level, int rope) {
  return GetRopeBestTime(Replays::BestReplayPath(level, rope));
}

std::vector<int> ReplayData::RopesWithBestTime(int level) {
  std::vector<int> ropes;
  GameData* g = GameData::game_data;
  if (!g) return ropes;
  for (int rope = 0; rope < RopesData::TOTAL_ROPES_COUNT; ++rope) {
    if (RopesData::HasRope(g->app().prefs(), rope) && GetRopeBestTime(level, rope) > 0.0f) {
      ropes.push_back(rope);
    }
  }
  return ropes;
}

float ReplayData::GetTotalBestTime(int level) {
  float best = 0.0f;
  for (int rope : RopesWithBestTime(level)) {
    float t = GetRopeBestTime(level, rope);
    if (best == 0.0f || t < best) best = t;
  }
  return best;
}

}  // namespace vantrel
