/*
 * Gives the state of a run at a race time, copies runs and doubles their sample rate. GetFrame and
 * ChangeFrameRate both blend neighbouring frames through the same helpers for rope points and
 * animator state. Frames may only point into the run's one array of rope points, so copying a run
 * or rebuilding its frames must keep pointers and array in step.
 */
#include "replays/replay_data.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <numbers>

#include "platform/log.h"

namespace vantrel {

namespace {

// An angle brought into 0..360 the way the ghost's rotation rules want it.
float WrapDegrees(float degrees) {
  // fmod keeps the sign of its input, so four whole turns are added first: -90 becomes 1350 and
  // then 270. The result is in range for angles from -1440 up.
  return std::fmod(degrees + 1440.0f, 360.0f);
}

float Lerp(float a, float b, float t) {
  return a + (b - a) * t;
}

// Points 0 .. count-1 of out become f(A's point, B's point).
template <class F>
void CombineRopePoints(const ReplayFrame& a, const ReplayFrame& b, ReplayFrame& out, F f) {
  // With ropes of unequal length only the points both have are blended.
  int count = std::min(a._rope_points_count, b._rope_points_count);
  if (count <= 0) {
    out._rope_points_count = 0;
    return;
  }
  float* points = out.OwnRopePoints(count);
  const float* p = a.rope_points();
  const float* q = b.rope_points();
  for (int i = 0; i < 2 * count; ++i)
    points[i] = f(p[i], q[i]);
}

void CopyState(const ReplayFrame& from, ReplayFrame& to) {
  to._player_scale = from._player_scale;
  to._animator_walking = from._animator_walking;
  to._animator_flying = from._animator_flying;
  to._animator_rope = from._animator_rope;
}

}  // namespace

// Only the array is sized here; _number_of_frames stays 0 until someone sets it.
ReplayData::ReplayData(int number_of_frames) {
  if (number_of_frames > 0) _replay_frames.resize(static_cast<std::size_t>(number_of_frames));
}

ReplayData& ReplayData::operator=(const ReplayData& other) {
  if (this == &other) return *this;
  _player_name = other._player_name;
  _rope_number = other._rope_number;
  _skin_number = other._skin_number;
  _hand_number = other._hand_number;
  _rating = other._rating;
  _elo_rating = other._elo_rating;
  _number_of_frames = other._number_of_frames;
  _frame_rate = other._frame_rate;
  _replay_time = other._replay_time;
  _replay_frames = other._replay_frames;
  _rope_points = other._rope_points;
  _tmp_frame = other._tmp_frame;
  // The copied frames still point into the other run's array. Each such pointer is moved to the
  // same offset in this run's array, which therefore has to be copied first; frames with points
  // elsewhere are left as copied.
  for (ReplayFrame& frame : _replay_frames) {
    if (other._rope_points.Holds(frame.rope_points())) {
      frame.ShareRopePoints(_rope_points.data() + (frame.rope_points() - other._rope_points.data()),
                            frame._rope_points_count);
    }
  }
  return *this;
}

const ReplayFrame& ReplayData::GetFrame(ReplayFrame& mid_frame, float race_time) {
  if (_replay_frames.empty()) return mid_frame;
  const int last = static_cast<int>(_replay_frames.size()) - 1;
  // Race time counted in samples: at 30 frames per second, 0.25 s gives 7.5, halfway between
  // frames 7 and 8.
  float t = static_cast<float>(_frame_rate) * race_time;
  // Before the start (or a time that is not a number) the run stands at its first frame.
  if (!(t >= 0.0f)) t = 0.0f;
  // Past the last sample's interval: the last frame itself.
  if (t >= static_cast<float>(last) + 1.0f) return _replay_frames.back();
  int i = std::min(static_cast<int>(t), last);
  float a = std::clamp(t - static_cast<float>(i), 0.0f, 1.0f);

  const ReplayFrame& A = _replay_frames[static_cast<std::size_t>(i)];
  if (i == last && last == 0) return A;
  const ReplayFrame* B = nullptr;
  if (i < last) {
    B = &_replay_frames[static_cast<std::size_t>(i) + 1];
  } else {
    // One interval past the last sample: carry on in a straight line from the two before.
    const ReplayFrame& P = _replay_frames[static_cast<std::size_t>(last) - 1];
    // From 10 to 12 goes on to 14. Rotations may leave 0..360 here: 350 to 10 gives -330, which
    // wraps to 30 below.
    auto extrapolate = [](float from, float to) { return 2.0f * to - from; };
    _tmp_frame._player_position_x = extrapolate(P._player_position_x, A._player_position_x);
    _tmp_frame._player_position_y = extrapolate(P._player_position_y, A._player_position_y);
    _tmp_frame._player_rotation = extrapolate(P._player_rotation, A._player_rotation);
    CombineRopePoints(P, A, _tmp_frame, extrapolate);
    CopyState(A, _tmp_frame);
    B = &_tmp_frame;
  }

  mid_frame._player_position_x = Lerp(A._player_position_x, B->_player_position_x, a);
  mid_frame._player_position_y = Lerp(A._player_position_y, B->_player_position_y, a);
  if (A.SameState(*B)) {
    float ra = WrapDegrees(A._player_rotation);
    float rb = WrapDegrees(B->_player_rotation);
    // Turn the short way round: from 350 to 10, rb becomes 370 and halfway is 360, wrapped to 0.
    if (rb - ra > 180.0f) rb -= 360.0f;
    if (ra - rb > 180.0f) rb += 360.0f;
    mid_frame._player_rotation = WrapDegrees(Lerp(ra, rb, a));
  } else {
    // A change of state turns the character at once: no turning through the interval.
    mid_frame._player_rotation = A._player_rotation;
  }
  CombineRopePoints(A, *B, mid_frame, [a](float p, float q) { return Lerp(p, q, a); });
  CopyState(A, mid_frame);
  return mid_frame;
}

bool ReplayData::ChangeFrameRate(int new_frame_rate) {
  Log::Info("Changing frame rate {} to {}", _frame_rate, new_frame_rate);
  // The upper limit keeps the doubling from overflowing.
  bool doubles = _frame_rate > 0 && _frame_rate <= std::numeric_limits<int>::max() / 2 &&
                 new_frame_rate == 2 * _frame_rate;
  if (!doubles) {
    Log::Line("Not supported");
    return false;
  }
  const std::size_t n =
      std::min(static_cast<std::size_t>(std::max(_number_of_frames, 0)), _replay_frames.size());
  std::vector<ReplayFrame> frames;
  // Three frames become five; with none, 2 * n - 1 would wrap round to a huge size.
  if (n > 0) frames.reserve(2 * n - 1);
  for (std::size_t k = 0; k < n; ++k) {
    const ReplayFrame& a = _replay_frames[k];
    frames.push_back(a);
    if (k + 1 == n) break;
    const ReplayFrame& b = _replay_frames[k + 1];
    // No blend across a change of state: a is held for the half step.
    if (!a.SameState(b)) {
      frames.push_back(a);
      continue;
    }
    ReplayFrame mid;
    mid._player_position_x = (a._player_position_x + b._player_position_x) / 2.0f;
    mid._player_position_y = (a._player_position_y + b._player_position_y) / 2.0f;
    // The circular mean: the direction of the sum of the two unit vectors.
    double ra = a._player_rotation * std::numbers::pi / 180.0;
    double rb = b._player_rotation * std::numbers::pi / 180.0;
    // 350 and 10 average to 0 this way, where a plain mean would give 180.
    mid._player_rotation =
        static_cast<float>(std::atan2(std::sin(ra) + std::sin(rb), std::cos(ra) + std::cos(rb)) *
                           180.0 / std::numbers::pi);
    CopyState(a, mid);
    CombineRopePoints(a, b, mid, [](float p, float q) { return (p + q) / 2.0f; });
    frames.push_back(std::move(mid));
  }
  // The old frames sit at even places, so at the doubled rate each is still reached at its old
  // race time. _rope_points is untouched, so points shared from it stay valid.
  _replay_frames = std::move(frames);
  _number_of_frames = static_cast<std::int32_t>(_replay_frames.size());
  _frame_rate = new_frame_rate;
  return true;
}

}  // namespace vantrel
