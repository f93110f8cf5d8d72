/*
 * Checks batches of analytics events and writes them to one table, a row per event. Store goes
 * over the batch twice: the first pass only checks and can refuse, the second only inserts, so a
 * bad last event is found before any row is written. The insert pass relies on the types the first
 * pass has established.
 */
#include "server/analytics_store.h"

#include <ctime>

namespace vantrel::server {

const char* const AnalyticsStore::kSchema[] = {
    "CREATE TABLE IF NOT EXISTS analytics_event(id INTEGER PRIMARY KEY, uid TEXT NOT NULL,"
    " name TEXT NOT NULL, parameter TEXT, value INTEGER, time INTEGER, received INTEGER NOT NULL)",
    nullptr};

// The same columns as on SQLite. PostgreSQL's INTEGER has only 32 bits, hence BIGINT for the
// numbers Store binds as 64-bit. The closing nullptr marks the end of the list.
const char* const AnalyticsStore::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS analytics_event(id BIGSERIAL PRIMARY KEY, uid TEXT NOT NULL,"
    " name TEXT NOT NULL, parameter TEXT, value BIGINT, time BIGINT, received BIGINT NOT NULL)",
    nullptr};

bool AnalyticsStore::IsValidParameterName(const std::string& name) {
  if (name.empty() || name.size() > 64) return false;
  for (char c : name) {
    // The cast matters: isalnum is undefined for negative values, which a plain char can hold for
    // bytes above 127.
    if (!std::isalnum(static_cast<unsigned char>(c)) && c != '_') return false;
  }
  return true;
}

bool AnalyticsStore::IsValidName(const std::string& name) {
  // The first check also rejects the empty name, so name[0] is there to read. "12" passes as a
  // parameter but not as an event name.
  return IsValidParameterName(name) && std::isalpha(static_cast<unsigned char>(name[0]));
}

// An empty array is valid and returns 0. Fields other than those checked here are ignored.
int AnalyticsStore::Store(const nlohmann::json& batch, const std::string& uid,
                          std::size_t max_events, std::string& error) {
  if (!batch.is_array()) {
    error = "the body must be a JSON array of events";
    return -1;
  }
  if (batch.size() > max_events) {
    error = "too many events in one batch";
    return -1;
  }
  for (const auto& e : batch) {
    if (!e.is_object() || !e.contains("name") || !e["name"].is_string() ||
        !IsValidName(e["name"].get<std::string>())) {
      error = "every event needs a name of letters, digits and '_'";
      return -1;
    }
    // An explicit null counts as present and is refused; a sender without a parameter must leave
    // the key out.
    if (e.contains("parameter") &&
        (!e["parameter"].is_string() || !IsValidParameterName(e["parameter"].get<std::string>()))) {
      error = "a parameter name is letters, digits and '_'";
      return -1;
    }
    if (e.contains("value") && (!e["value"].is_number_integer() || !e.contains("parameter"))) {
      error = "a value is an integer and comes with its parameter name";
      return -1;
    }
    if (e.contains("time") && !e["time"].is_number_integer()) {
      error = "time is an integer of Unix seconds";
      return -1;
    }
    // The field is optional and only compared; the stored uid is the caller's argument.
    if (e.contains("user") && e["user"] != uid) {
      error = "events can only be sent for the signed-in user";
      return -1;
    }
  }
  // Taken once, so the whole batch shares one received time.
  auto now = static_cast<std::int64_t>(std::time(nullptr));
  _db.Write([&](SqlConnection& c) {
    for (const auto& e : batch) {
      StatementUse st(c,
                      "INSERT INTO analytics_event(uid, name, parameter, value, time, received)"
                      " VALUES (?1,?2,?3,?4,?5,?6)");
      st->Bind(1, std::string_view(uid));
      st->Bind(2, e["name"].get<std::string>());
      if (e.contains("parameter")) {
        st->Bind(3, e["parameter"].get<std::string>());
      } else {
        st->BindNull(3);
      }
      if (e.contains("value")) {
        st->Bind(4, e["value"].get<std::int64_t>());
      } else {
        st->BindNull(4);
      }
      // The device's time is kept as sent, and the server's clock fills in when it is absent.
      st->Bind(5, e.contains("time") ? e["time"].get<std::int64_t>() : now);
      st->Bind(6, now);
      st->Step();
    }
    return true;
  });
  return static_cast<int>(batch.size());
}

}  // namespace vantrel::server
