/*
 * Prints, sets or deletes entries of the preference store in a data folder. Each command opens its
 * own PreferenceStore on that folder, and the two that change it call Save() once, after the last
 * change. Printing and deleting need an existing folder, while setting creates it.
 */
#include "app/tool_prefs.h"

#include <charconv>
#include <iostream>
#include <nlohmann/json.hpp>

#include "platform/files.h"
#include "platform/preference_store.h"

namespace vantrel {

namespace {

bool CheckFolder(const std::filesystem::path& data_dir) {
  if (Files::Exists(data_dir)) return true;
  std::cerr << "vantrel-tool: no data folder at " << data_dir.string() << "\n";
  return false;
}

}  // namespace

int PrefsDump(const std::filesystem::path& data_dir) {
  if (!CheckFolder(data_dir)) return 1;
  PreferenceStore store(data_dir);
  // With the replace handler, bytes that are not UTF-8 print as the replacement character; by
  // default dump() would throw on them.
  std::cout << store.ToJson().dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  return 0;
}

int PrefsSet(const std::filesystem::path& data_dir, const std::vector<std::string>& assignments) {
  if (!Files::CreateDirectories(data_dir)) return 1;
  PreferenceStore store(data_dir);
  for (const std::string& a : assignments) {
    auto eq = a.find('=');
    // The first '=' splits, so "a=b=c" sets a to "b=c", and "a=" sets an empty string. An empty
    // key is refused.
    if (eq == std::string::npos || eq == 0) {
      std::cerr << "vantrel-tool: expected KEY=VALUE, got '" << a << "'\n";
      // Leaves before Save() is called for the assignments already handled.
      return 2;
    }
    std::string key = a.substr(0, eq);
    std::string value = a.substr(eq + 1);
    std::int32_t n = 0;
    auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
    // The whole value must be a 32-bit integer: "-5" is one, while "5x", "+5" and "99999999999"
    // are stored as strings.
    if (!value.empty() && ec == std::errc() && end == value.data() + value.size()) {
      store.SetInt(key, n);
    } else {
      store.SetString(key, value);
    }
  }
  return store.Save() ? 0 : 1;
}

int PrefsDelete(const std::filesystem::path& data_dir, const std::vector<std::string>& keys) {
  if (!CheckFolder(data_dir)) return 1;
  PreferenceStore store(data_dir);
  for (const std::string& k : keys)
    store.DeleteKey(k);
  return store.Save() ? 0 : 1;
}

}  // namespace vantrel
