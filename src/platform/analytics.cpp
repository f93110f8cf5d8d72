/*
 * Writes each analytics event to the log as one info line, adding the parameter as name=value when
 * given.
 */
#include "platform/analytics.h"

#include "platform/log.h"

namespace vantrel {

void LogAnalyticsService::LogEvent(std::string_view name) {
  Log::Info("Analytics event {}", name);
}

void LogAnalyticsService::LogEvent(std::string_view name, std::string_view parameter, int value) {
  Log::Info("Analytics event {} {}={}", name, parameter, value);
}

}  // namespace vantrel
