#pragma once

#include <nlohmann/json.hpp>
#include <string>

#include "server/database.h"

namespace vantrel::server {

// Analytics events as the game logs them: a name, optionally one named integer parameter, the
// signed-in user and the device's time. Kept in the database for the operators.
class AnalyticsStore {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];
  // Event and parameter names: a letter, then letters, digits and '_', 64 at most.
  // Event names start with a letter; parameter names may also be numbers (a league, a level).
  static bool IsValidName(const std::string& name);
  static bool IsValidParameterName(const std::string& name);

  explicit AnalyticsStore(Database& db) : _db(db) {}

  // Checks the whole batch (a JSON array of events) and stores all of it or nothing. Returns the
  // number stored, or -1 with *error.
  int Store(const nlohmann::json& batch, const std::string& uid, std::size_t max_events,
            std::string& error);

 private:
  Database& _db;
};

}  // namespace vantrel::server
