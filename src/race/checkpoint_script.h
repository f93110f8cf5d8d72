#pragma once

#include "platform/component.h"

namespace vantrel {

class CoinScript;
class TearRope;

// A door of the endless run's course: a coin in the doorway and a rope stretched across it that
// tears as the player goes through.
class CheckpointScript : public Component {
 public:
  TearRope* _tear_rope = nullptr;
  CoinScript* _coin = nullptr;
};

}  // namespace vantrel
