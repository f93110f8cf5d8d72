#pragma once

#include <optional>
#include <string_view>
#include <vector>

namespace vantrel {

// A team battle's levels as its record stores them, decimal numbers joined by ",": the levels,
// or none when a part is empty, not a whole number, or 0. Read by the game before a battle race
// and by the server before it stores a battle.
std::optional<std::vector<int>> ParseBattleLevels(std::string_view text);

}  // namespace vantrel
