#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <tuple>

#include <nlohmann/json.hpp>

namespace vantrel::server {

// Request counts and latencies by route, method and status, written out in the Prometheus text
// format for GET /metrics.
class Metrics {
 public:
  void Record(const std::string& route, const std::string& method, int status, double seconds);
  std::string Prometheus() const;
  // By route: requests, requests a second over `uptime_seconds`, server errors (5xx), mean and
  // 95th-percentile latency in milliseconds (the percentile as the upper bound of its bucket).
  nlohmann::json Summary(double uptime_seconds) const;

 private:
  static constexpr std::array<double, 12> kBuckets = {0.0005, 0.001, 0.0025, 0.005, 0.01, 0.025,
                                                      0.05,   0.1,   0.25,   0.5,   1,    2.5};
  struct Latency {
    std::array<std::uint64_t, kBuckets.size()> buckets{};
    std::uint64_t count = 0;
    double sum = 0;
  };
  mutable std::mutex _mutex;
  std::map<std::tuple<std::string, std::string, int>, std::uint64_t> _counts;
  std::map<std::string, Latency> _latency;
};

}  // namespace vantrel::server
