/*
 * Takes one token per admitted request; the refill is worked out from the time passed at each
 * call, so no timer is needed.
 */
#include "server/rate_limiter.h"

#include <algorithm>

namespace vantrel::server {

bool RateLimiter::Allow(const std::string& key) {
  if (_rate <= 0) return true;
  auto now = std::chrono::steady_clock::now();
  std::lock_guard lock(_mutex);
  if (_buckets.size() > 100000) {
    // Forget addresses whose buckets have filled up again; they start full anyway.
    std::erase_if(_buckets, [&](const auto& item) {
      double seconds = std::chrono::duration<double>(now - item.second.last).count();
      return item.second.tokens + seconds * _rate >= _burst;
    });
  }
  auto [it, fresh] = _buckets.try_emplace(key, Bucket{_burst, now});
  Bucket& b = it->second;
  if (!fresh) {
    double seconds = std::chrono::duration<double>(now - b.last).count();
    // With 2 tokens per second and a burst of 5, a bucket left at 0.5 for 3 s holds min(5, 6.5) =
    // 5.
    b.tokens = std::min(_burst, b.tokens + seconds * _rate);
    b.last = now;
  }
  if (b.tokens < 1) return false;
  b.tokens -= 1;
  return true;
}

}  // namespace vantrel::server
