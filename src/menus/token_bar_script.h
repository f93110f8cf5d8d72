#pragma once

#include "platform/component.h"

namespace vantrel {

// How far a rope is towards its next upgrade: while more tokens are needed, a bar
// ("TokenRegularButton") filled by its "Mask" to tokens / need; with enough, the upgrade look
// ("TokenUpgradeButton") instead. "TokensText" reads "tokens/need".
class TokenBarScript : public Component {
 public:
  // The mask's full width, read when the bar is created.
  float _mask_width = 0.0f;

  void UpdateTokenBar(int tokens, int tokens_to_next_level);

 protected:
  void Awake() override;
};

}  // namespace vantrel
