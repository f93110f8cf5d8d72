#pragma once

#include <cstddef>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>

#include "server/db_path.h"

namespace vantrel::server {

// The query parameters of a database read, as the well-known realtime JSON databases' REST
// interfaces take them.
struct TreeQuery {
  enum class Order { None, Key, Value, Child };
  enum class Print { Normal, Pretty, Silent };

  Order order = Order::None;
  DbPath child;  // the child path ordered by, for Order::Child
  std::optional<nlohmann::json> start_at, end_at, equal_to;
  std::optional<std::size_t> limit_first, limit_last;
  bool shallow = false;
  Print print = Print::Normal;

  bool Filters() const { return order != Order::None; }
};

// Reads orderBy, startAt, endAt, equalTo, limitToFirst, limitToLast, shallow and print from the
// decoded query parameters; other parameters are left alone. False with *error for a malformed
// value or a combination that has no meaning.
bool ParseTreeQuery(const std::multimap<std::string, std::string>& params,
                    std::size_t max_key_bytes, int max_depth, TreeQuery& query, std::string& error);

}  // namespace vantrel::server
