#include "economy/wallet_display.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace vantrel {

namespace {

// Share of the gap closed per second of frame time; at 1/30 s or longer the gap closes at once.
constexpr float CATCH_UP_RATE = 30.000002f;

}  // namespace

int WalletDisplayStep(int shown, int target, float frame_time) {
  if (target <= shown) return target;
  std::int64_t gap = static_cast<std::int64_t>(target) - shown;
  float share = std::min(frame_time * CATCH_UP_RATE, 1.0f);
  auto step = static_cast<std::int64_t>(std::ceil(share * static_cast<float>(gap)));
  // A large gap is not exact in single precision; the step must still stop at the target.
  return static_cast<int>(shown + std::clamp<std::int64_t>(step, 0, gap));
}

std::vector<int> SplitBurst(int total, int icons) {
  if (icons <= 0) return {};
  std::vector<int> parts(static_cast<std::size_t>(icons), total / icons);
  parts.back() = total - total / icons * (icons - 1);
  return parts;
}

}  // namespace vantrel
