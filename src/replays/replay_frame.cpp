#include "replays/replay_frame.h"

#include <algorithm>

namespace vantrel {

bool ReplayFrame::SameState(const ReplayFrame& other) const {
  return _player_scale == other._player_scale && _animator_walking == other._animator_walking &&
         _animator_flying == other._animator_flying && _animator_rope == other._animator_rope;
}

void ReplayFrame::OwnRopePoints() {
  auto own = [this](std::shared_ptr<RopePointArray>& points) {
    if (points && points.use_count() == 1 && points->size() >= MAX_ROPE_POINTS) return;
    auto fresh = std::make_shared<RopePointArray>(MAX_ROPE_POINTS, 0.0f);
    if (points) {
      std::size_t keep = std::min(points->size(), static_cast<std::size_t>(MAX_ROPE_POINTS));
      std::copy_n(points->begin(), keep, fresh->begin());
    }
    points = std::move(fresh);
  };
  own(_rope_points_x);
  own(_rope_points_y);
}

void ReplayFrame::SetRopePoints(const Vec2* points, int count) {
  count = std::clamp(count, 0, MAX_ROPE_POINTS);
  if (count > 0) {
    OwnRopePoints();
    for (int i = 0; i < count; ++i) {
      (*_rope_points_x)[i] = points[i].x;
      (*_rope_points_y)[i] = points[i].y;
    }
  }
  _rope_points_count = count;
}

}  // namespace vantrel
