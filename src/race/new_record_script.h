#pragma once

#include "platform/component.h"

namespace vantrel {

// The result board's "New record!": its animation calls NewRecordSound as it pops up, which
// plays the character's rope-hit sound at volume 1 (the sound's own factor applies).
class NewRecordScript : public Component {
 public:
  void NewRecordSound();
};

}  // namespace vantrel
