#pragma once

#include <spdlog/spdlog.h>

#include <memory>
#include <string_view>

namespace vantrel {

// The diagnostic log: one text line per event, through spdlog. Release builds switch it off once
// the game has started (unless --log was given); debug builds keep it.
class Log {
 public:
  template <typename... Args>
  static void Info(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().info(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Warn(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().warn(fmt, std::forward<Args>(args)...);
  }
  template <typename... Args>
  static void Error(spdlog::format_string_t<Args...> fmt, Args&&... args) {
    Logger().error(fmt, std::forward<Args>(args)...);
  }
  static void Line(std::string_view text) { Logger().info("{}", text); }

  // Keeps the log on for the rest of the run whatever SwitchOffForRelease says (--log).
  static void ForceOn();
  // The game calls this at start-up; it silences the log in release builds.
  static void SwitchOffForRelease();
  static bool enabled();
  // Sends every line to this sink too (tests read lines back this way).
  static void AddSink(std::shared_ptr<spdlog::sinks::sink> sink);
  static void RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink);

  static spdlog::logger& Logger();
};

}  // namespace vantrel
