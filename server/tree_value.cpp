/*
 * Reduces JSON values to comparable sort values and rewrites incoming JSON into the form the store
 * keeps. SortValueOf fills the kind and payload that CompareSortValues then reads, kind first.
 * NormalizeValue works separately, recursing through a written value in place, and agrees with
 * SortValueOf that an empty container counts as null.
 */
#include "server/tree_value.h"

#include "server/db_path.h"

namespace vantrel::server {

SortValue SortValueOf(const nlohmann::json& value) {
  SortValue v;
  switch (value.type()) {
    case nlohmann::json::value_t::boolean:
      v.kind = value.get<bool>() ? ValueKind::True : ValueKind::False;
      break;
    case nlohmann::json::value_t::number_integer:
      v.kind = ValueKind::Number;
      v.is_int = true;
      v.i = value.get<std::int64_t>();
      v.d = static_cast<double>(v.i);
      break;
    case nlohmann::json::value_t::number_unsigned: {
      v.kind = ValueKind::Number;
      auto u = value.get<std::uint64_t>();
      // Above INT64_MAX is_int stays false, so the number is compared through d alone.
      if (u <= static_cast<std::uint64_t>(INT64_MAX)) {
        v.is_int = true;
        v.i = static_cast<std::int64_t>(u);
      }
      v.d = static_cast<double>(u);
      break;
    }
    case nlohmann::json::value_t::number_float:
      v.kind = ValueKind::Number;
      v.d = value.get<double>();
      break;
    case nlohmann::json::value_t::string:
      v.kind = ValueKind::String;
      v.s = value.get<std::string>();
      break;
    case nlohmann::json::value_t::object:
    case nlohmann::json::value_t::array:
      v.kind = value.empty() ? ValueKind::Null : ValueKind::Object;
      break;
    default:
      break;
  }
  return v;
}

int CompareSortValues(const SortValue& a, const SortValue& b) {
  if (a.kind != b.kind) return static_cast<int>(a.kind) < static_cast<int>(b.kind) ? -1 : 1;
  switch (a.kind) {
    case ValueKind::Number:
      // Two integers compare exactly; as doubles, 9007199254740992 and 9007199254740993 would come
      // out equal.
      if (a.is_int && b.is_int) return a.i < b.i ? -1 : (a.i > b.i ? 1 : 0);
      return a.d < b.d ? -1 : (a.d > b.d ? 1 : 0);
    case ValueKind::String: {
      int c = a.s.compare(b.s);
      return c < 0 ? -1 : (c > 0 ? 1 : 0);
    }
    default:
      return 0;
  }
}

bool NormalizeValue(nlohmann::json& value, int depth_left, std::size_t max_key_bytes,
                    std::string& error) {
  if (value.is_array()) {
    nlohmann::json object = nlohmann::json::object();
    // Keys come from positions, so a null element leaves a gap: [5,null,7] ends as {"0":5,"2":7}.
    for (std::size_t i = 0; i < value.size(); ++i)
      object[std::to_string(i)] = std::move(value[i]);
    value = std::move(object);
  }
  // The store keeps integers in 64 signed bits; larger ones are kept, and answered, as the
  // nearest decimal rather than answered as sent and read back as something else.
  if (value.is_number_unsigned() &&
      value.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX)) {
    value = static_cast<double>(value.get<std::uint64_t>());
  }
  if (!value.is_object()) return true;
  // Tested before the depth, so an empty object at the limit means delete and is no error.
  if (value.empty()) {
    value = nullptr;
    return true;
  }
  // With depth_left 1, {"a":1} passes but {"a":{"b":1}} fails, as its inner object is reached with
  // 0.
  if (depth_left <= 0) {
    error = "value nested too deep";
    return false;
  }
  for (auto it = value.begin(); it != value.end();) {
    std::string why;
    if (!IsValidKey(it.key(), max_key_bytes, &why)) {
      error = "invalid key in body: " + why;
      return false;
    }
    // A failure returns at once, leaving value partly rewritten.
    if (!NormalizeValue(it.value(), depth_left - 1, max_key_bytes, error)) return false;
    if (it.value().is_null()) {
      it = value.erase(it);
    } else {
      ++it;
    }
  }
  // Erasing children may empty the object, so nulls climb: in {"a":{"b":null}} b goes, then a, and
  // the whole becomes null.
  if (value.empty()) value = nullptr;
  return true;
}

}  // namespace vantrel::server
