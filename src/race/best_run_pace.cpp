#include "race/best_run_pace.h"

#include <algorithm>
#include <functional>

#include "race/race_route_script.h"
#include "replays/replay_data.h"

namespace vantrel {

void BestRunPace::Measure(const ReplayData& run, const RaceRouteScript& route) {
  _remaining.clear();
  _sample_seconds = run._frame_rate > 0 ? 1.0f / static_cast<float>(run._frame_rate) : 0.0f;
  if (_sample_seconds <= 0.0f) return;
  auto count = std::min<std::size_t>(run._replay_frames.size(),
                                     static_cast<std::size_t>(std::max(run._number_of_frames, 0)));
  int index = 0;
  float best = RaceRouteScript::NO_ROUTE_DISTANCE;
  for (std::size_t i = 0; i < count; ++i) {
    const ReplayFrame& f = run._replay_frames[i];
    // A step back along the route (a swing backwards) does not undo the progress made.
    best = std::min(best, route.Distance({f._player_position_x, f._player_position_y}, index));
    _remaining.push_back(best);
  }
}

float BestRunPace::TimeAt(float remaining) const {
  // The first sample with no more left than the player has now.
  auto it = std::lower_bound(_remaining.begin(), _remaining.end(), remaining, std::greater<>());
  if (it == _remaining.end()) return -1.0f;
  auto k = static_cast<float>(it - _remaining.begin());
  if (it == _remaining.begin()) return 0.0f;
  // Between the samples, as if the run went on evenly from one to the next.
  float before = *(it - 1), after = *it;
  float part = before > after ? (before - remaining) / (before - after) : 1.0f;
  return (k - 1.0f + part) * _sample_seconds;
}

}  // namespace vantrel
