/*
 * Holds one spdlog logger for the whole process, writing coloured lines to stderr, and turns it on
 * and off through its level. ForceOn and SwitchOffForRelease work in either order: ForceOn raises
 * the level again and also sets the flag that a later switch-off checks.
 */
#include "platform/log.h"

#include <spdlog/sinks/stdout_color_sinks.h>

#include <algorithm>
#include <atomic>

namespace vantrel {
namespace {
std::atomic<bool> g_forced_on{false};

std::shared_ptr<spdlog::logger> MakeLogger() {
  auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
  auto logger = std::make_shared<spdlog::logger>("vantrel", sink);
  logger->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
  logger->set_level(spdlog::level::info);
  logger->flush_on(spdlog::level::warn);
  return logger;
}
}  // namespace

spdlog::logger& Log::Logger() {
  // Built on first use and just once, even if several threads get here together.
  static std::shared_ptr<spdlog::logger> logger = MakeLogger();
  return *logger;
}

void Log::ForceOn() {
  g_forced_on = true;
  Logger().set_level(spdlog::level::info);
}

void Log::SwitchOffForRelease() {
#ifdef NDEBUG
  if (!g_forced_on) Logger().set_level(spdlog::level::off);
#endif
}

bool Log::enabled() {
  return Logger().level() != spdlog::level::off;
}

void Log::AddSink(std::shared_ptr<spdlog::sinks::sink> sink) {
  // spdlog does not lock this list, so change sinks only while no other thread is logging.
  Logger().sinks().push_back(std::move(sink));
}

void Log::RemoveSink(const std::shared_ptr<spdlog::sinks::sink>& sink) {
  auto& sinks = Logger().sinks();
  sinks.erase(std::remove(sinks.begin(), sinks.end(), sink), sinks.end());
}

}  // namespace vantrel
