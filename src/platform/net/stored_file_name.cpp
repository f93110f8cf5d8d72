/*
 * Decides by length, dots and a fixed set of ASCII characters whether a name is acceptable.
 */
#include "platform/net/stored_file_name.h"

namespace vantrel {

bool IsStoredFileName(std::string_view name) {
  if (name.empty() || name.size() > 128 || name.front() == '.') return false;
  if (name.find("..") != std::string_view::npos) return false;
  // Explicit ranges keep the answer independent of the locale, unlike isalnum.
  for (char c : name) {
    bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
              c == '_' || c == '-' || c == '.';
    if (!ok) return false;
  }
  return true;
}

}  // namespace vantrel
