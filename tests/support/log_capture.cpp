/*
 * Adds an in-memory spdlog sink to the program's log and takes it out again on destruction. The
 * searches work on a snapshot of the lines taken at each call.
 */
#include "support/log_capture.h"

#include <spdlog/sinks/ringbuffer_sink.h>

#include "platform/log.h"

namespace vantrel::testing {

LogCapture::LogCapture() {
  // Holds the last 4096 messages; older ones drop out and are no longer found.
  auto sink = std::make_shared<spdlog::sinks::ringbuffer_sink_mt>(4096);
  sink->set_pattern("%v");
  sink->set_level(spdlog::level::trace);
  _sink = sink;
  Log::AddSink(_sink);
}

LogCapture::~LogCapture() {
  Log::RemoveSink(_sink);
}

std::vector<std::string> LogCapture::lines() const {
  auto lines = std::static_pointer_cast<spdlog::sinks::ringbuffer_sink_mt>(_sink)->last_formatted();
  for (auto& line : lines) {
    while (!line.empty() && (line.back() == '\n' || line.back() == '\r'))
      line.pop_back();
  }
  return lines;
}

bool LogCapture::Contains(std::string_view text) const {
  return Count(text) > 0;
}

int LogCapture::Count(std::string_view text) const {
  int n = 0;
  for (const auto& line : lines()) {
    // Counts lines, so two matches in one line add 1.
    if (line.find(text) != std::string::npos) ++n;
  }
  return n;
}

}  // namespace vantrel::testing
