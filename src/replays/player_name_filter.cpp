#include "replays/player_name_filter.h"

#include <algorithm>
#include <string>

namespace vantrel {

std::string_view PlayerNameFilter::ShownName(std::string_view stored_name) {
  return stored_name == BLOCKED_PLAYER_NAME ? BLOCKED_NAME_REPLACEMENT : stored_name;
}

bool PlayerNameFilter::PlayerNameOK(std::string_view name) {
  // Only ASCII letters change case: the blocked words are ASCII, and bytes of other UTF-8
  // characters must stay as they are.
  std::string lower(name);
  std::transform(lower.begin(), lower.end(), lower.begin(), [](char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
  });
  return std::none_of(BLOCKED_WORDS.begin(), BLOCKED_WORDS.end(),
                      [&](std::string_view word) { return lower.find(word) != std::string::npos; });
}

}  // namespace vantrel
