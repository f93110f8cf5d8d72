#include "server/metrics.h"

#include <fmt/format.h>

namespace vantrel::server {

void Metrics::Record(const std::string& route, const std::string& method, int status,
                     double seconds) {
  std::lock_guard lock(_mutex);
  ++_counts[{route, method, status}];
  auto& l = _latency[route];
  for (std::size_t i = 0; i < kBuckets.size(); ++i) {
    if (seconds <= kBuckets[i]) ++l.buckets[i];
  }
  ++l.count;
  l.sum += seconds;
}

std::string Metrics::Prometheus() const {
  std::lock_guard lock(_mutex);
  std::string out =
      "# HELP vantrel_requests_total Requests answered, by route, method and status.\n"
      "# TYPE vantrel_requests_total counter\n";
  for (const auto& [key, n] : _counts) {
    const auto& [route, method, status] = key;
    out += fmt::format("vantrel_requests_total{{route=\"{}\",method=\"{}\",status=\"{}\"}} {}\n",
                       route, method, status, n);
  }
  out +=
      "# HELP vantrel_request_duration_seconds Time from a request's arrival to its answer.\n"
      "# TYPE vantrel_request_duration_seconds histogram\n";
  for (const auto& [route, l] : _latency) {
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      out += fmt::format("vantrel_request_duration_seconds_bucket{{route=\"{}\",le=\"{}\"}} {}\n",
                         route, kBuckets[i], l.buckets[i]);
    }
    out += fmt::format("vantrel_request_duration_seconds_bucket{{route=\"{}\",le=\"+Inf\"}} {}\n",
                       route, l.count);
    out += fmt::format("vantrel_request_duration_seconds_sum{{route=\"{}\"}} {}\n", route, l.sum);
    out +=
        fmt::format("vantrel_request_duration_seconds_count{{route=\"{}\"}} {}\n", route, l.count);
  }
  return out;
}

}  // namespace vantrel::server
