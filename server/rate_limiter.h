#pragma once

#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

namespace vantrel::server {

// A token bucket per key (a client address): `burst` requests at once, refilled at `per_second`.
// A rate of 0 lets everything through.
class RateLimiter {
 public:
  RateLimiter(double per_second, double burst) : _rate(per_second), _burst(burst) {}
  bool Allow(const std::string& key);

 private:
  struct Bucket {
    double tokens;
    std::chrono::steady_clock::time_point last;
  };
  double _rate;
  double _burst;
  std::mutex _mutex;
  std::unordered_map<std::string, Bucket> _buckets;
};

}  // namespace vantrel::server
