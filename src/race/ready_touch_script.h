#pragma once

#include "platform/component.h"

namespace vantrel {

// "Ready": a touch starts the countdown.
class ReadyTouchScript : public Component {
 public:
  void OnPointerDown();
};

}  // namespace vantrel
