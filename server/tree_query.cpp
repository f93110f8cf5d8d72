/*
 * Turns URL parameters into a checked TreeQuery, or an error text naming the first problem found.
 * ParseTreeQuery first pulls out each known parameter, then parses them one by one, and last tests
 * the combinations, which needs all of them parsed. The helpers treat an absent parameter as
 * success and leave its optional empty, so presence can be tested later. Parameters with other
 * names are ignored.
 */
#include "server/tree_query.h"

#include <charconv>

namespace vantrel::server {

namespace {

// The single value of a parameter; false when it is given more than once.
bool One(const std::multimap<std::string, std::string>& params, const char* name,
         std::optional<std::string>& out, std::string& error) {
  // equal_range gives every value stored under the name: an empty range means absent, and more
  // than one entry is refused rather than picking one.
  auto [first, last] = params.equal_range(name);
  if (first == last) return true;
  if (std::next(first) != last) {
    error = std::string(name) + " given more than once";
    return false;
  }
  out = first->second;
  return true;
}

bool ParseBound(const std::optional<std::string>& text, const char* name,
                std::optional<nlohmann::json>& out, std::string& error) {
  if (!text) return true;
  // Bounds are JSON, so a text needs its quotes: startAt="abc" is accepted with them and refused
  // without.
  auto value = nlohmann::json::parse(*text, nullptr, false);
  if (value.is_discarded() || value.is_object() || value.is_array()) {
    error = std::string(name) + " must be a JSON string, number, boolean or null";
    return false;
  }
  // A bound of JSON null fills the optional and so differs from a bound that was not given.
  out = std::move(value);
  return true;
}

bool ParseLimit(const std::optional<std::string>& text, const char* name,
                std::optional<std::size_t>& out, std::string& error) {
  if (!text) return true;
  unsigned long long n = 0;
  auto [end, ec] = std::from_chars(text->data(), text->data() + text->size(), n);
  // from_chars stops at the first character that is not a digit, so the end test catches "10x",
  // while an empty text, "-1" or a number too large for the type sets ec. The largest limit
  // accepted is 1000000000.
  if (ec != std::errc() || end != text->data() + text->size() || n == 0 || n > 1000000000ULL) {
    error = std::string(name) + " must be a positive integer";
    return false;
  }
  out = static_cast<std::size_t>(n);
  return true;
}

}  // namespace

bool ParseTreeQuery(const std::multimap<std::string, std::string>& params,
                    std::size_t max_key_bytes, int max_depth, TreeQuery& query,
                    std::string& error) {
  std::optional<std::string> order_by, start_at, end_at, equal_to, first, last, shallow, print;
  if (!One(params, "orderBy", order_by, error) || !One(params, "startAt", start_at, error) ||
      !One(params, "endAt", end_at, error) || !One(params, "equalTo", equal_to, error) ||
      !One(params, "limitToFirst", first, error) || !One(params, "limitToLast", last, error) ||
      !One(params, "shallow", shallow, error) || !One(params, "print", print, error)) {
    return false;
  }
  // Clears results of an earlier use. A repeated parameter returns before this point and leaves
  // query as it was.
  query = TreeQuery{};

  if (print) {
    if (*print == "pretty") {
      query.print = TreeQuery::Print::Pretty;
    } else if (*print == "silent") {
      query.print = TreeQuery::Print::Silent;
    } else {
      error = "print must be \"pretty\" or \"silent\"";
      return false;
    }
  }
  if (shallow) {
    if (*shallow != "true" && *shallow != "false") {
      error = "shallow must be true or false";
      return false;
    }
    query.shallow = *shallow == "true";
  }

  if (order_by) {
    auto value = nlohmann::json::parse(*order_by, nullptr, false);
    if (value.is_discarded() || !value.is_string()) {
      error = "orderBy must be a JSON string, such as \"$key\"";
      return false;
    }
    auto name = value.get<std::string>();
    if (name == "$key") {
      query.order = TreeQuery::Order::Key;
    } else if (name == "$value") {
      query.order = TreeQuery::Order::Value;
    } else if (name == "$priority") {
      error = "orderBy \"$priority\" is not supported";
      return false;
    } else {
      query.order = TreeQuery::Order::Child;
      // The parser's own reason stays in why and is not passed on; the caller gets one fixed
      // message for every bad child path.
      std::string why;
      if (name.empty() || name.back() == '/' ||
          !ParseDbPath(name, max_key_bytes, max_depth, query.child, why) || query.child.empty()) {
        error = "orderBy names an invalid child path";
        return false;
      }
    }
  }

  if (!ParseBound(start_at, "startAt", query.start_at, error) ||
      !ParseBound(end_at, "endAt", query.end_at, error) ||
      !ParseBound(equal_to, "equalTo", query.equal_to, error) ||
      !ParseLimit(first, "limitToFirst", query.limit_first, error) ||
      !ParseLimit(last, "limitToLast", query.limit_last, error)) {
    return false;
  }

  // This tests presence, not value, so equalTo=false or startAt=null also counts as a filter and
  // needs an orderBy.
  bool filtered =
      query.start_at || query.end_at || query.equal_to || query.limit_first || query.limit_last;
  if (filtered && query.order == TreeQuery::Order::None) {
    error = "orderBy must be given with startAt, endAt, equalTo, limitToFirst or limitToLast";
    return false;
  }
  // An explicit shallow=false may stand beside orderBy. Filters need no mention here, as the check
  // above has tied them to an orderBy.
  if (query.shallow && (query.order != TreeQuery::Order::None)) {
    error = "shallow cannot be combined with query parameters";
    return false;
  }
  // A limit may still accompany equalTo; only the range bounds are excluded.
  if (query.equal_to && (query.start_at || query.end_at)) {
    error = "equalTo cannot be combined with startAt or endAt";
    return false;
  }
  if (query.limit_first && query.limit_last) {
    error = "limitToFirst and limitToLast cannot both be given";
    return false;
  }
  // Keys are texts, so with "$key" a bound of 5 is refused and "5" in quotes is accepted. The
  // other orderings take any plain JSON value.
  if (query.order == TreeQuery::Order::Key) {
    for (const auto* bound : {&query.start_at, &query.end_at, &query.equal_to}) {
      if (*bound && !(*bound)->is_string()) {
        error = "with orderBy \"$key\", startAt, endAt and equalTo must be strings";
        return false;
      }
    }
  }
  return true;
}

}  // namespace vantrel::server
