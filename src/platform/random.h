#pragma once

#include <cstdint>
#include <random>

namespace vantrel {

// The game's random numbers (names, ids, shuffles, loot). One generator per thread, seeded from
// the system's entropy; tests may seed it for repeatable draws. Race physics never draws from it.
class Random {
 public:
  // Uniform integer in [min_inclusive, max_exclusive); min when the range is empty.
  static int Range(int min_inclusive, int max_exclusive);
  // Uniform float in [min_inclusive, max_inclusive].
  static float Range(float min_inclusive, float max_inclusive);
  static float Value() { return Range(0.0f, 1.0f); }
  static void Seed(std::uint32_t seed);
  static std::mt19937& Engine();
};

}  // namespace vantrel
