/*
 * Converts single record fields to and from JSON, with one overload for each plain field type. A
 * Write stores the value under the field's name; a Read checks the JSON kind and range first and
 * returns false, with the output untouched, when the value does not fit.
 */
#include "online/backend_records.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace vantrel::record_detail {

void Write(Json& j, const char* name, const std::string& v) {
  j[name] = v;
}

void Write(Json& j, const char* name, int v) {
  j[name] = v;
}

void Write(Json& j, const char* name, float v) {
  // The float's own shortest text, so 12.1f is written 12.1 and not 12.100000381469727.
  char text[32];
  auto [end, ec] = std::to_chars(text, text + sizeof text, v);
  double d = static_cast<double>(v);
  if (ec == std::errc() && std::isfinite(v)) std::from_chars(text, end, d);
  // JSON has no NaN or infinity, so these are stored as 0.
  j[name] = std::isfinite(v) ? d : 0.0;
}

void Write(Json& j, const char* name, bool v) {
  j[name] = v;
}

// An empty optional writes no member at all, rather than null.
void Write(Json& j, const char* name, const std::optional<std::string>& v) {
  if (v) j[name] = *v;
}

bool Read(const Json& v, std::string& out) {
  if (!v.is_string()) return false;
  out = v.get<std::string>();
  return true;
}

bool Read(const Json& v, int& out) {
  if (v.is_number_integer()) {
    if (v.is_number_unsigned()) {
      auto u = v.get<std::uint64_t>();
      // Compared as unsigned, since a value above the int64 range would turn negative if read as
      // signed.
      if (u > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return false;
      out = static_cast<int>(u);
      return true;
    }
    auto i = v.get<std::int64_t>();
    if (i < std::numeric_limits<int>::min() || i > std::numeric_limits<int>::max()) return false;
    out = static_cast<int>(i);
    return true;
  }
  // A whole number written with a fraction (1500.0) still counts.
  if (v.is_number_float()) {
    double d = v.get<double>();
    // 1500.0 gives 1500 and 1500.5 is refused. The range test must come before the cast, because
    // converting an out-of-range double is undefined.
    if (!std::isfinite(d) || d != std::trunc(d) || d < std::numeric_limits<int>::min() ||
        d > std::numeric_limits<int>::max())
      return false;
    out = static_cast<int>(d);
    return true;
  }
  return false;
}

bool Read(const Json& v, float& out) {
  if (!v.is_number()) return false;
  double d = v.get<double>();
  if (!std::isfinite(d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
  out = static_cast<float>(d);
  return true;
}

bool Read(const Json& v, bool& out) {
  if (!v.is_boolean()) return false;
  out = v.get<bool>();
  return true;
}

bool Read(const Json& v, std::optional<std::string>& out) {
  if (v.is_null()) {
    out.reset();
    return true;
  }
  std::string s;
  if (!Read(v, s)) return false;
  out = std::move(s);
  return true;
}

}  // namespace vantrel::record_detail
