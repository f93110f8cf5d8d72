#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/vec2.h"

namespace vantrel {

// One sample of a recorded run: the character and its rope at one moment of race time.
//
// Rope point 0 is the end hooked to the wall (or the tip of a rope still being thrown); the
// following points are where the rope bends round corners, towards the character. The point
// arrays are shared between frames whose rope did not change (a loaded run shares them rather
// than copying), so frames that came from a file are read-only. Writers go through
// OwnRopePoints, which gives the frame arrays of its own first.
class ReplayFrame {
 public:
  static constexpr int MAX_ROPE_POINTS = 200;
  using RopePointArray = std::vector<float>;

  float _player_position_x = 0.0f;
  float _player_position_y = 0.0f;
  float _player_rotation = 0.0f;  // degrees about the screen axis
  float _player_scale = 1.0f;     // +1 or -1: the way the character faces
  std::int32_t _rope_points_count = 0;
  // At least _rope_points_count entries each; null while the frame never had a rope.
  std::shared_ptr<RopePointArray> _rope_points_x;
  std::shared_ptr<RopePointArray> _rope_points_y;
  bool _animator_walking = false;
  bool _animator_flying = false;
  bool _animator_rope = false;

  Vec2 position() const { return {_player_position_x, _player_position_y}; }
  Vec2 RopePoint(int i) const { return {(*_rope_points_x)[i], (*_rope_points_y)[i]}; }
  bool SameRopeArrays(const ReplayFrame& other) const {
    return _rope_points_x == other._rope_points_x && _rope_points_y == other._rope_points_y;
  }
  // Same scale and the same three state flags.
  bool SameState(const ReplayFrame& other) const;

  // Makes both arrays this frame's alone with room for MAX_ROPE_POINTS, keeping the valid
  // points. Cheap when they already are.
  void OwnRopePoints();
  // Sets the rope to these points (at most MAX_ROPE_POINTS are kept).
  void SetRopePoints(const Vec2* points, int count);
};

}  // namespace vantrel
