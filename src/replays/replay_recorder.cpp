#include "replays/replay_recorder.h"

#include <cmath>

#include "platform/time.h"

namespace vantrel {

namespace {

// The body's rotation as the file keeps it: 0 up to (not including) 360 degrees.
float Degrees0To360(float degrees) {
  float r = std::fmod(degrees, 360.0f);
  if (r < 0.0f) r += 360.0f;
  return r >= 360.0f ? 0.0f : r;
}

}  // namespace

ReplayRecorder::ReplayRecorder() : _replay_data(MAX_NUMBER_OF_FRAMES) {
  Init();
}

void ReplayRecorder::Init() {
  _time = 0.0;
  _steps = 0;
  _replay_data._number_of_frames = 0;
}

void ReplayRecorder::SaveFrame(const ReplaySample& sample) {
  // A full buffer stops the recorder's clock too.
  const int n = _replay_data._number_of_frames;
  if (n >= static_cast<int>(_replay_data._replay_frames.size())) return;
  const double t = _time;
  ++_steps;
  _time = static_cast<double>(_steps) * Time::FIXED_DELTA_TIME_EXACT;
  // The margin keeps the pattern steady whatever the rounding of t.
  if (_replay_data._frame_rate <= 0 ||
      t + 0.0001 <= static_cast<double>(n) / static_cast<double>(_replay_data._frame_rate)) {
    return;
  }
  ReplayFrame& frame = _replay_data._replay_frames[static_cast<std::size_t>(n)];
  frame._player_position_x = sample.position.x;
  frame._player_position_y = sample.position.y;
  frame._player_rotation = Degrees0To360(sample.rotation);
  frame._player_scale = sample.scale < 0.0f ? -1.0f : 1.0f;
  frame._animator_walking = sample.walking;
  frame._animator_flying = sample.flying;
  frame._animator_rope = sample.rope;
  // A rope in flight is its tip alone; a hanging rope is its fixed points.
  if (sample.throwing_rope && !sample.hanging) {
    frame.SetRopePoints(&sample.rope_joint, 1);
  } else {
    frame.SetRopePoints(sample.rope_points.data(), static_cast<int>(sample.rope_points.size()));
  }
  _replay_data._number_of_frames = n + 1;
}

Routine ReplayRecorder::SaveRun(std::shared_ptr<ReplayRecorder> recorder, std::string path) {
  co_await recorder->_replay_data.Save(std::move(path));
}

bool ReplayRecorder::RecordingApplies(GameData::GameMode mode, int level, bool user_map) {
  using Mode = GameData::GameMode;
  switch (mode) {
    case Mode::ChallengeFriends:
    case Mode::TeamBattle:
      return true;
    case Mode::Multiplayer:
    case Mode::TimeTrial:
      return level != 1 && !user_map;
    default:
      return false;
  }
}

}  // namespace vantrel
