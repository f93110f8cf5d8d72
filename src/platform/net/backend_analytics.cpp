/*
 * Checks analytics events, gathers them in a list and posts them as one JSON array through the
 * shared BackendClient. LogEvent stamps the time and passes to Add, which filters and queues, and
 * calls Flush once a batch is full. The answer to a batch moves its whole count into either the
 * sent or the dropped total.
 */
#include "platform/net/backend_analytics.h"

#include <nlohmann/json.hpp>

#include "platform/log.h"
#include "platform/net/backend_client.h"
#include "platform/net/database.h"

namespace vantrel {

BackendAnalyticsService::BackendAnalyticsService(std::weak_ptr<BackendClient> client, Clock clock)
    : BackendAnalyticsService(std::move(client), std::move(clock), Options{}) {}

BackendAnalyticsService::BackendAnalyticsService(std::weak_ptr<BackendClient> client, Clock clock,
                                                 Options options)
    : _client(std::move(client)),
      _clock(std::move(clock)),
      _options(options),
      _self(std::make_shared<BackendAnalyticsService*>(this)) {}

bool BackendAnalyticsService::IsValidParameterName(std::string_view name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // Plain ASCII ranges, so the result does not depend on the locale, and bytes of accented
    // letters are refused.
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter && !(c >= '0' && c <= '9') && c != '_') return false;
  }
  return true;
}

bool BackendAnalyticsService::IsValidName(std::string_view name) {
  // The first check also refuses an empty name, which front() must not be called on. "7" passes as
  // a parameter name but not as an event name.
  return IsValidParameterName(name) && ((name.front() >= 'a' && name.front() <= 'z') ||
                                        (name.front() >= 'A' && name.front() <= 'Z'));
}

void BackendAnalyticsService::LogEvent(std::string_view name) {
  Add({std::string(name), {}, std::nullopt, _clock()});
}

void BackendAnalyticsService::LogEvent(std::string_view name, std::string_view parameter,
                                       int value) {
  Add({std::string(name), std::string(parameter), value, _clock()});
}

void BackendAnalyticsService::Add(Event event) {
  // The parameter is checked only when a value came with it; the one-argument LogEvent leaves it
  // empty, which would fail the check.
  if (!IsValidName(event.name) || (event.value && !IsValidParameterName(event.parameter))) {
    Log::Info(
        "Analytics event {} {} dropped: names are letters, digits and '_', an event's starting "
        "with a letter",
        event.name, event.parameter);
    ++_dropped;
    return;
  }
  if (_pending.size() >= _options.max_pending) {
    _pending.erase(_pending.begin());
    ++_dropped;
  }
  _pending.push_back(std::move(event));
  // With the default batch size the fiftieth event sends the batch, so the list normally stays far
  // below max_pending.
  if (_pending.size() >= _options.batch_size) Flush();
}

void BackendAnalyticsService::Flush() {
  if (_pending.empty()) return;
  std::vector<Event> batch;
  // Takes the events out before anything is sent, so those logged while the request is under way
  // start a new batch.
  batch.swap(_pending);
  auto client = _client.lock();
  // Without a signed-in player the batch is counted as dropped, not kept for later.
  if (!client || !client->current_user()) {
    _dropped += batch.size();
    return;
  }
  nlohmann::json events = nlohmann::json::array();
  for (const Event& e : batch) {
    nlohmann::json j = {{"name", e.name}, {"time", e.time}};
    if (e.value) {
      j["parameter"] = e.parameter;
      j["value"] = *e.value;
    }
    events.push_back(std::move(j));
  }
  HttpRequest request;
  request.method = "POST";
  request.url = "/analytics";
  request.body = events.dump();
  request.content_type = "application/json; charset=utf-8";
  request.timeout_seconds = _options.timeout_seconds;
  request.max_response_bytes = 64 * 1024;
  // The service owns the only lasting reference to _self, so this weak pointer expires with it,
  // and an answer that arrives afterwards touches nothing.
  std::weak_ptr<BackendAnalyticsService*> self = _self;
  std::size_t count = batch.size();
  client->Send(std::move(request), [self, count](HttpResponse r) {
    auto live = self.lock();
    if (!live) return;
    if (r.ok()) {
      (*live)->_sent += count;
      return;
    }
    (*live)->_dropped += count;
    Log::Info("Analytics: {} events dropped ({})", count, BackendErrorText(r));
  });
}

}  // namespace vantrel
