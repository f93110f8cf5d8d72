#pragma once

#include <vector>

namespace vantrel {

// The wallet display's arithmetic. The display shows a value that counts towards the stored one:
// upwards it catches up a frame-rate-independent share of the gap each frame (so a reward is
// seen arriving), downwards it jumps at once (a purchase is never shown as still affordable).

// The shown value after one frame of `frame_time` seconds. Never passes the target.
int WalletDisplayStep(int shown, int target, float frame_time);

// The amounts a burst of `icons` flying icons carries: total / icons each, the last one the
// rest, so the display reaches exactly the granted amount. Empty for no icons.
std::vector<int> SplitBurst(int total, int icons);

}  // namespace vantrel
