#pragma once

#include <cstdint>
#include <string>

#include <nlohmann/json.hpp>

namespace vantrel::server {

class Database;
class Metrics;

// What the operators' page shows, from the server's own analytics events and request metrics:
// players per day (distinct users sending events), retention on day 1, 7 and 30 (of the players
// first seen at least that many days ago, the share seen again on that day, beside the returns
// the games reported themselves), the tutorial's funnel by step, races by mode and level, and
// request rates and latencies by route. Served as JSON at GET /admin/report (operators only).
struct AdminReport {
  static nlohmann::json Build(Database& db, const Metrics& metrics, double uptime_seconds,
                              std::int64_t now, int days = 30);
  // The page at GET /admin and its script at GET /admin/app.js: the page holds no figures; its
  // script asks /admin/report with the operators' token (given after '#token=' in the page's
  // address, which never leaves the browser) and draws the charts as SVG.
  static const std::string& Page();
  static const std::string& Script();
};

}  // namespace vantrel::server
