#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

class ReplayObjectScript;
class SpriteRenderer;

// The hook at the far end of a ghost's rope, as the player's rope has: on each drawn frame it sits
// on the start of the ghost's first rope segment, turned along it, in the ghost's rope picture
// set and fade, and it is hidden while the ghost has no rope. It only reads the ghost.
class GhostRopeEnd : public Component {
 public:
  ReplayObjectScript* _ghost = nullptr;

 protected:
  void Awake() override;
  void LateUpdate() override;

 private:
  SpriteRenderer* _sprite = nullptr;
  std::string _loaded;  // the rope picture the hook was loaded for
};

}  // namespace vantrel
