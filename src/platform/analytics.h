#pragma once

#include <string_view>

namespace vantrel {

// Where analytics events go. The app starts with the log-only service; the backend client
// replaces it with one that sends batches to the server.
class AnalyticsService {
 public:
  virtual ~AnalyticsService() = default;
  virtual void LogEvent(std::string_view name) = 0;
  virtual void LogEvent(std::string_view name, std::string_view parameter, int value) = 0;
};

class LogAnalyticsService final : public AnalyticsService {
 public:
  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, std::string_view parameter, int value) override;
};

}  // namespace vantrel
