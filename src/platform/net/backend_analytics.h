#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/analytics.h"

namespace vantrel {

class BackendClient;

// Analytics events sent to the backend (POST /analytics) in batches. A batch goes when it is
// full or when Flush is called (the game does it every few seconds); a batch that cannot be
// delivered (no network, the server refuses it) is dropped with one log line, never retried,
// so being offline costs nothing. Events the server would refuse (names and parameters are a
// letter, then letters, digits and '_', at most 64) are dropped one by one, so they never spoil
// a batch. Main thread only.
class BackendAnalyticsService final : public AnalyticsService {
 public:
  struct Options {
    std::size_t batch_size = 50;    // a full batch is sent at once (the server takes 100)
    std::size_t max_pending = 500;  // more waiting than this drops the oldest
    double timeout_seconds = 10.0;
  };
  using Clock = std::function<std::int64_t()>;  // Unix seconds of the device

  BackendAnalyticsService(std::weak_ptr<BackendClient> client, Clock clock);
  BackendAnalyticsService(std::weak_ptr<BackendClient> client, Clock clock, Options options);

  void LogEvent(std::string_view name) override;
  void LogEvent(std::string_view name, std::string_view parameter, int value) override;
  // Sends what is waiting as one batch.
  void Flush();

  std::size_t pending() const { return _pending.size(); }
  std::size_t sent() const { return _sent; }        // events in batches the server accepted
  std::size_t dropped() const { return _dropped; }  // refused or undelivered events

  // Event names start with a letter; parameter names may also be numbers (a league, a level).
  static bool IsValidName(std::string_view name);
  static bool IsValidParameterName(std::string_view name);

 private:
  struct Event {
    std::string name;
    std::string parameter;
    std::optional<int> value;
    std::int64_t time = 0;
  };
  void Add(Event event);

  std::weak_ptr<BackendClient> _client;
  Clock _clock;
  Options _options;
  std::vector<Event> _pending;
  std::size_t _sent = 0;
  std::size_t _dropped = 0;
  std::shared_ptr<BackendAnalyticsService*> _self;  // lets a late answer find a live service
};

}  // namespace vantrel
