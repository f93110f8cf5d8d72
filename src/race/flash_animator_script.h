#pragma once

#include "platform/component.h"

namespace vantrel {

// The time-out flash: a white sheet over the race that fades out. As it begins it tells the
// race (FlashAnimationStarted), which then brings up the run's end board beneath it.
class FlashAnimatorScript : public Component {
 public:
  static constexpr float FADE_SECONDS = 0.6f;
  float _elapsed = 0.0f;
  bool _started = false;

 protected:
  void OnEnable() override;
  void Update() override;
};

}  // namespace vantrel
