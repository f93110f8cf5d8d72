#pragma once

#include <vector>

namespace vantrel {

class RaceRouteScript;
class ReplayData;

// How far along the route the player's best run was at each moment, so the race can tell the
// player how far ahead of it or behind it they are at the same place.
class BestRunPace {
 public:
  // Takes the run's positions along the level's route.
  void Measure(const ReplayData& run, const RaceRouteScript& route);
  bool empty() const { return _remaining.empty(); }
  // The race time at which the best run first had no more than `remaining` of the route left;
  // negative when it is not known (no run, or the place lies beyond the run's end).
  float TimeAt(float remaining) const;

 private:
  std::vector<float> _remaining;  // the route still ahead at each sample, never growing
  float _sample_seconds = 0.0f;
};

}  // namespace vantrel
