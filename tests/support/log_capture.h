/*
 * Ties a log sink to an object's lifetime and offers searches over what it gathered.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace spdlog::sinks {
class sink;
}

namespace vantrel::testing {

// Collects the diagnostic log's lines while it exists.
class LogCapture {
 public:
  LogCapture();
  ~LogCapture();
  LogCapture(const LogCapture&) = delete;
  LogCapture& operator=(const LogCapture&) = delete;

  std::vector<std::string> lines() const;
  bool Contains(std::string_view text) const;
  int Count(std::string_view text) const;

 private:
  // Held by its base type, so the forward declaration is enough and this header needs no spdlog
  // include.
  std::shared_ptr<spdlog::sinks::sink> _sink;
};

}  // namespace vantrel::testing
