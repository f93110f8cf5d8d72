/*
 * Keeps one current string per setting: Define stores the default or the environment's value, and
 * a later Set overwrites it. Define has to come first, because Set refuses unknown names.
 */
#include "platform/settings.h"

#include <cctype>
#include <cstdlib>

namespace vantrel {

// For example, "store-id" becomes VANTREL_STORE_ID.
std::string Settings::EnvironmentName(std::string_view name) {
  std::string env = "VANTREL_";
  for (char c : name) {
    env += (c == '-' || c == '.') ? '_'
                                  : static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  }
  return env;
}

void Settings::Define(std::string name, std::string default_value, std::string description) {
  std::string value = default_value;
  // A variable that is set but empty still replaces the default.
  if (const char* env = std::getenv(EnvironmentName(name).c_str())) value = env;
  _values[name] = std::move(value);
  _definitions.push_back({std::move(name), std::move(default_value), std::move(description)});
}

bool Settings::Set(std::string_view name, std::string value) {
  auto it = _values.find(name);
  if (it == _values.end()) return false;
  it->second = std::move(value);
  return true;
}

bool Settings::SetFromAssignment(std::string_view assignment) {
  // Only the first '=' splits, so "url=a=b" gives url the value "a=b"; "url=" sets it to empty.
  auto eq = assignment.find('=');
  if (eq == std::string_view::npos || eq == 0) return false;
  return Set(assignment.substr(0, eq), std::string(assignment.substr(eq + 1)));
}

const std::string& Settings::Get(std::string_view name) const {
  // Static, so the reference returned for an unknown name outlives the call.
  static const std::string empty;
  auto it = _values.find(name);
  return it == _values.end() ? empty : it->second;
}

}  // namespace vantrel
