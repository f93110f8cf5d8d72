// Replay files come from other players and from servers: the loader, the run check that judges
// them and a ghost's playback must hold whatever the bytes.
#include <cstdint>
#include <memory>
#include <string>

#include "fuzz/fuzz_support.h"
#include "replays/replay_data.h"
#include "replays/replay_file_format.h"
#include "replays/run_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace vantrel;
  static const std::unique_ptr<RunCheck> check = [] {
    fuzz::Quiet();
    return fuzz::LevelCheck(2);
  }();
  std::string error;
  std::unique_ptr<ReplayData> run = ReplayFileReader::ReadAllBytes(fuzz::Bytes(data, size), &error);
  if (!run) return 0;
  if (check) (void)check->Check(*run, RunClaim{run->_number_of_frames, run->_replay_time, {}});
  // A ghost is drawn at any race time, before its start and past its end too.
  ReplayFrame mid;
  const float end = run->_replay_time;
  for (float t : {-1.0f, 0.0f, 0.025f, 0.5f * end, end, end + 0.05f, end + 10.0f, 3e38f})
    (void)run->GetFrame(mid, t);
  // Ghosts recorded at the game's rate are doubled for a smoother playback.
  if (run->_frame_rate == RunCheck::FRAME_RATE) run->ChangeFrameRate(2 * RunCheck::FRAME_RATE);
  return 0;
}
