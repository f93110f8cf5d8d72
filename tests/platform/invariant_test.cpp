// A broken invariant stops the program and says where and why; a kept one costs nothing.
#include <gtest/gtest.h>

#include "platform/invariant.h"

namespace vantrel::testing {
namespace {

int Halve(int even) {
  VANTREL_ASSERT(even % 2 == 0, "callers pass even counts");
  return even / 2;
}

TEST(InvariantDeathTest, ABrokenInvariantStopsWithItsConditionReasonAndPlace) {
  EXPECT_EQ(Halve(8), 4);
  EXPECT_DEATH(Halve(3),
               "invariant_test.cpp:[0-9]+: invariant broken: even % 2 == 0 \\(callers pass even "
               "counts\\)");
}

}  // namespace
}  // namespace vantrel::testing
