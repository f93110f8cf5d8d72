#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/routine.h"
#include "replays/replay_frame.h"

namespace vantrel {

// One recorded run: who ran it, how long it took, and its frames sampled at _frame_rate per
// second of race time. The file it is stored in is described in replay_file_format.h.
//
// Ownership: a run filled by Load belongs to whoever asked for it (a ghost); the recorder's
// buffer belongs to the recorder. A Save reads the run until it ends, so the run must outlive
// the routine.
class ReplayData {
 public:
  static constexpr std::int32_t VERSION_NUMBER = 5;
  // Long file work takes at most this much real time per drawn frame.
  static constexpr double FILE_WORK_BUDGET_SECONDS = 0.01;

  using LoadCallback = std::function<void(std::unique_ptr<ReplayData>)>;

  // number_of_frames > 0 creates that many fresh frames; 0 creates none (the loader does).
  explicit ReplayData(int number_of_frames = 0);
  // Frames point into their run's array of rope points: a copy's frames point into the copy's,
  // and a move takes the array along.
  ReplayData(const ReplayData& other) { *this = other; }
  ReplayData& operator=(const ReplayData& other);
  ReplayData(ReplayData&&) noexcept = default;
  ReplayData& operator=(ReplayData&&) noexcept = default;

  std::string _player_name;
  std::int32_t _rope_number = 0;
  std::int32_t _skin_number = 0;
  std::int32_t _hand_number = 0;
  std::int32_t _rating = 0;
  std::int32_t _elo_rating = 0;
  std::int32_t _number_of_frames = 0;  // valid frames; the array may hold more (a buffer)
  std::int32_t _frame_rate = 0;
  float _replay_time = 0.0f;
  std::vector<ReplayFrame> _replay_frames;
  // A loaded run's rope points, all frames' in one array that the frames point into.
  RopePointArray _rope_points;
  ReplayFrame _tmp_frame;  // the extrapolated frame past the last sample

  // Loads a run over several frames (at most budget_seconds of work per frame) and calls back
  // exactly once: with the run, or with null when the file is missing or malformed. Nothing is
  // logged; the file is closed before the call. A routine stopped early calls nothing. The
  // blocked player name comes back as its replacement (PlayerNameFilter).
  static Routine Load(std::string file_name, LoadCallback replay_data_result,
                      double budget_seconds = FILE_WORK_BUDGET_SECONDS);
  // The same reading in one go, for tools: null with the reason in error.
  static std::unique_ptr<ReplayData> LoadNow(const std::filesystem::path& file_name,
                                             std::string* error = nullptr);

  // Writes the run to path over several frames, one save at a time game-wide, and reports in the
  // game-wide state: _is_saving_file while it runs, _saving_file_path, and _saving_file_result,
  // which becomes true only once the whole file is in place. The file is replaced in one step,
  // so a failed or interrupted save leaves the earlier file as it was. The name written is the
  // player's current "PlayerName" (or _player_name when there is no game-wide state).
  Routine Save(std::string path, double budget_seconds = FILE_WORK_BUDGET_SECONDS);

  // The run's state at a race time. Between samples it is interpolated into mid_frame, which is
  // returned; past the last sample it is extrapolated from the last two for one more interval;
  // later (and for a one-frame run) the stored frame itself is returned and mid_frame is left
  // alone. Read the result, not mid_frame.
  const ReplayFrame& GetFrame(ReplayFrame& mid_frame, float race_time);

  // Doubles the sample rate by putting a frame between each two. Any other rate is refused
  // (logged, nothing changed). Returns whether it changed.
  bool ChangeFrameRate(int new_frame_rate);

  // The finishing time of the stored best run of a level with a rope; 0 when there is none or
  // it is not a valid run.
  static float GetRopeBestTime(int level, int rope);
  static float GetRopeBestTime(const std::filesystem::path& file_name);
  // The best of GetRopeBestTime over the ropes the player owns; 0 when none has one.
  static float GetTotalBestTime(int level);
  // The ropes the player owns that have a stored best run on the level, in rope order.
  static std::vector<int> RopesWithBestTime(int level);
};

}  // namespace vantrel
