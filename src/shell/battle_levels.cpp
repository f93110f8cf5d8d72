/*
 * Splits the text at its commas and accepts the list as a whole or not at all.
 */
#include "shell/battle_levels.h"

#include <charconv>

namespace vantrel {

std::optional<std::vector<int>> ParseBattleLevels(std::string_view text) {
  std::vector<int> levels;
  std::size_t from = 0;
  for (;;) {
    std::size_t comma = text.find(',', from);
    std::string_view part =
        text.substr(from, (comma == std::string_view::npos ? text.size() : comma) - from);
    int level = 0;
    auto [at, error] = std::from_chars(part.data(), part.data() + part.size(), level);
    // Requiring the number to end where the part ends rejects "3,7x"; "3,,7" and an empty text
    // fail on an empty part, while "4,7" gives 4 and 7.
    if (part.empty() || error != std::errc() || at != part.data() + part.size() || level == 0) {
      return std::nullopt;
    }
    levels.push_back(level);
    if (comma == std::string_view::npos) return levels;
    from = comma + 1;
  }
}

}  // namespace vantrel
