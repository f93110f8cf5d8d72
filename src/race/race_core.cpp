/*
 * Turns a way of moving into constant text.
 */
#include "race/race_core.h"

namespace vantrel {

const char* MoveStateName(MoveState state) {
  switch (state) {
    case MoveState::Walking:
      return "Walking";
    case MoveState::Rope:
      return "Rope";
    case MoveState::Flying:
      return "Flying";
  }
  // Reached only by a value outside 0 to 2.
  return "Unknown";
}

}  // namespace vantrel
