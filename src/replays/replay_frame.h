#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>

#include "platform/vec2.h"

namespace vantrel {

// A loaded run's rope points, every frame's in one array (x and y of each point side by side)
// that the frames point into. Its room is set once, from the most points the file could hold,
// and left uninitialised; it never moves while the frames point into it.
class RopePointArray {
 public:
  RopePointArray() = default;
  // A copy holds the same points in room of its own (frames are pointed at it by their run).
  RopePointArray(const RopePointArray& other) { *this = other; }
  RopePointArray& operator=(const RopePointArray& other);
  RopePointArray(RopePointArray&&) noexcept = default;
  RopePointArray& operator=(RopePointArray&&) noexcept = default;

  void Reserve(std::size_t points) {
    _values = std::make_unique_for_overwrite<float[]>(2 * points);
    _size = 0;
    _capacity = points;
  }
  // Room for count more points at the end; null when there is not that much room.
  float* Append(std::size_t count) {
    if (count > _capacity - _size) return nullptr;
    float* at = _values.get() + 2 * _size;
    _size += count;
    return at;
  }
  std::size_t size() const { return _size; }
  const float* data() const { return _values.get(); }
  bool Holds(const float* p) const {
    return _values && p >= _values.get() && p < _values.get() + 2 * _size;
  }

 private:
  std::unique_ptr<float[]> _values;
  std::size_t _size = 0;
  std::size_t _capacity = 0;
};

// One sample of a recorded run: the character and its rope at one moment of race time.
//
// Rope point 0 is the end hooked to the wall (or the tip of a rope still being thrown); the
// following points are where the rope bends round corners, towards the character. A frame of a
// loaded run points into its run's one array of rope points (frames whose rope did not change
// share the same points), so it is read-only and valid while the run is. A frame written point
// by point (the recorder's, an interpolated one) keeps the points in an array of its own, which
// SetRopePoints fills; a copy of such a frame gets its own copy of them.
class ReplayFrame {
 public:
  static constexpr int MAX_ROPE_POINTS = 200;

  ReplayFrame() = default;
  ReplayFrame(const ReplayFrame& other) { *this = other; }
  ReplayFrame& operator=(const ReplayFrame& other);
  ReplayFrame(ReplayFrame&&) noexcept = default;
  ReplayFrame& operator=(ReplayFrame&&) noexcept = default;

  float _player_position_x = 0.0f;
  float _player_position_y = 0.0f;
  float _player_rotation = 0.0f;  // degrees about the screen axis
  float _player_scale = 1.0f;     // +1 or -1: the way the character faces
  std::int32_t _rope_points_count = 0;
  bool _animator_walking = false;
  bool _animator_flying = false;
  bool _animator_rope = false;

  Vec2 position() const { return {_player_position_x, _player_position_y}; }
  // Point i below _rope_points_count.
  Vec2 RopePoint(int i) const { return {_rope_points[2 * i], _rope_points[2 * i + 1]}; }
  // x and y of each point side by side.
  const float* rope_points() const { return _rope_points; }
  bool SameRopeArrays(const ReplayFrame& other) const { return _rope_points == other._rope_points; }
  // Same scale and the same three state flags.
  bool SameState(const ReplayFrame& other) const;

  // Sets the rope to these points (at most MAX_ROPE_POINTS are kept), copied into the frame's
  // own array.
  void SetRopePoints(const Vec2* points, int count);
  // Room for count points (x and y side by side) in the frame's own array, which becomes the
  // frame's rope; the caller writes them. count is at most MAX_ROPE_POINTS.
  float* OwnRopePoints(int count);
  // Points the frame at count points held elsewhere (its run's array), which must stay put
  // while the frame is used.
  void ShareRopePoints(const float* points, int count) {
    _rope_points = points;
    _rope_points_count = count;
  }

 private:
  const float* _rope_points = nullptr;        // null while the frame never had a rope
  std::unique_ptr<float[]> _own_rope_points;  // room for MAX_ROPE_POINTS once first needed
};

}  // namespace vantrel
