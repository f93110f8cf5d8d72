/*
 * Copies rope points and frames, and fills a frame's rope. A frame reads its rope through one
 * pointer, which leads either into its own array or into storage held elsewhere, so copying a
 * frame first has to tell the two apart. SetRopePoints goes through OwnRopePoints, which turns the
 * pointer to the frame's own array before the points are written.
 */
#include "replays/replay_frame.h"

#include <algorithm>

namespace vantrel {

RopePointArray& RopePointArray::operator=(const RopePointArray& other) {
  if (this == &other) return *this;
  // Reserve replaces the buffer, so pointers into the old one end here. Taking the capacity, not
  // the size, leaves the copy equal room for Append: 120 points of 500 leave 380.
  Reserve(other._capacity);
  if (other._size > 0) std::copy_n(other._values.get(), 2 * other._size, _values.get());
  _size = other._size;
  return *this;
}

ReplayFrame& ReplayFrame::operator=(const ReplayFrame& other) {
  if (this == &other) return *this;
  _player_position_x = other._player_position_x;
  _player_position_y = other._player_position_y;
  _player_rotation = other._player_rotation;
  _player_scale = other._player_scale;
  _animator_walking = other._animator_walking;
  _animator_flying = other._animator_flying;
  _animator_rope = other._animator_rope;
  const bool own = other._rope_points && other._rope_points == other._own_rope_points.get();
  if (own) {
    std::copy_n(other._rope_points, 2 * other._rope_points_count,
                OwnRopePoints(other._rope_points_count));
  } else {
    // The copy still points at the source's storage until someone points it elsewhere.
    ShareRopePoints(other._rope_points, other._rope_points_count);
  }
  return *this;
}

bool ReplayFrame::SameState(const ReplayFrame& other) const {
  return _player_scale == other._player_scale && _animator_walking == other._animator_walking &&
         _animator_flying == other._animator_flying && _animator_rope == other._animator_rope;
}

float* ReplayFrame::OwnRopePoints(int count) {
  count = std::clamp(count, 0, MAX_ROPE_POINTS);
  // Room for the most points at once, so a frame written again and again (the recorder's)
  // allocates once.
  if (!_own_rope_points) {
    _own_rope_points = std::make_unique_for_overwrite<float[]>(2 * MAX_ROPE_POINTS);
  }
  _rope_points = _own_rope_points.get();
  _rope_points_count = count;
  return _own_rope_points.get();
}

void ReplayFrame::SetRopePoints(const Vec2* points, int count) {
  count = std::clamp(count, 0, MAX_ROPE_POINTS);
  if (count == 0) {
    // The array stays allocated for the next rope.
    _rope_points_count = 0;
    return;
  }
  float* out = OwnRopePoints(count);
  for (int i = 0; i < count; ++i) {
    out[2 * i] = points[i].x;
    out[2 * i + 1] = points[i].y;
  }
}

}  // namespace vantrel
