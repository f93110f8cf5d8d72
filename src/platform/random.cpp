/*
 * Draws uniform numbers from a Mersenne Twister built on each thread's first use, so Seed affects
 * only the calling thread.
 */
#include "platform/random.h"

namespace vantrel {

std::mt19937& Random::Engine() {
  thread_local std::mt19937 engine{std::random_device{}()};
  return engine;
}

void Random::Seed(std::uint32_t seed) {
  Engine().seed(seed);
}

int Random::Range(int min_inclusive, int max_exclusive) {
  if (max_exclusive <= min_inclusive) return min_inclusive;
  // Both ends are inclusive here, hence the minus one: Range(0, 3) draws 0, 1 or 2.
  std::uniform_int_distribution<int> d(min_inclusive, max_exclusive - 1);
  return d(Engine());
}

float Random::Range(float min_inclusive, float max_inclusive) {
  if (max_inclusive <= min_inclusive) return min_inclusive;
  std::uniform_real_distribution<float> d(min_inclusive, max_inclusive);
  return d(Engine());
}

}  // namespace vantrel
