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

nlohmann::json Metrics::Summary(double uptime_seconds) const {
  std::lock_guard lock(_mutex);
  nlohmann::json routes = nlohmann::json::array();
  for (const auto& [route, l] : _latency) {
    std::uint64_t errors = 0;
    for (const auto& [key, n] : _counts) {
      if (std::get<0>(key) == route && std::get<2>(key) >= 500) errors += n;
    }
    double p95 = 0;
    bool found = false;
    for (std::size_t i = 0; i < kBuckets.size(); ++i) {
      if (l.count > 0 && static_cast<double>(l.buckets[i]) >= 0.95 * static_cast<double>(l.count)) {
        p95 = kBuckets[i];
        found = true;
        break;
      }
    }
    if (!found && l.count > 0) p95 = kBuckets.back();  // beyond the last bucket: at least that
    routes.push_back({{"route", route},
                      {"requests", l.count},
                      {"per_second", uptime_seconds > 0 ? l.count / uptime_seconds : 0.0},
                      {"errors", errors},
                      {"mean_ms", l.count > 0 ? 1000.0 * l.sum / l.count : 0.0},
                      {"p95_ms", 1000.0 * p95}});
  }
  return routes;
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
