#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace vantrel {

// What a team's name and description may hold. The game checks them before creating a team and
// the server again before storing one, with the same rule, so a refusal always reads the same.
// Names are 3 to 20 characters and descriptions up to 120 (counted in UTF-8 characters); both
// are valid UTF-8 without control characters or markup ('<', '>'), and a name neither starts
// nor ends with a space. Quotation marks are allowed and kept as typed.
struct TeamTextRules {
  static constexpr std::size_t NAME_MIN_CHARACTERS = 3;
  static constexpr std::size_t NAME_MAX_CHARACTERS = 20;
  static constexpr std::size_t DESCRIPTION_MAX_CHARACTERS = 120;
  // Members a team may have, leader included.
  static constexpr int MAX_MEMBERS = 30;

  // The message for the player when the text is refused; none when it is fine.
  static std::optional<std::string> NameProblem(std::string_view name);
  static std::optional<std::string> DescriptionProblem(std::string_view description);
};

}  // namespace vantrel
