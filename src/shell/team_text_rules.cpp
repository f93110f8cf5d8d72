/*
 * Judges a team's name or description and returns the message to show when it is refused. Both
 * public checks turn away empty text first, then let PlainCharacters inspect and count the bytes
 * in one pass, and last compare that count with the header's limits. The first rule broken decides
 * the message, so the order of the checks is part of the result.
 */
#include "shell/team_text_rules.h"

namespace vantrel {

namespace {

// The count of UTF-8 characters, or none for text that is not UTF-8 or holds a control
// character or markup.
std::optional<std::size_t> PlainCharacters(std::string_view text) {
  std::size_t count = 0;
  for (std::size_t i = 0; i < text.size();) {
    auto c = static_cast<unsigned char>(text[i]);
    // The lead byte's top bits give the length: 0xC3 >> 5 is 0x6, so two bytes. A continuation
    // byte in lead position, such as 0x80, matches no case and gets 0.
    std::size_t length = c < 0x80           ? 1
                         : (c >> 5) == 0x6  ? 2
                         : (c >> 4) == 0xE  ? 3
                         : (c >> 3) == 0x1E ? 4
                                            : 0;
    // Refusing a character cut short at the end keeps text[i + k] below inside the view. Refusing
    // length 0 also keeps the loop from standing still.
    if (length == 0 || i + length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < length; ++k) {
      if ((static_cast<unsigned char>(text[i + k]) >> 6) != 0x2) return std::nullopt;
    }
    if (length == 1 && (c < 0x20 || c == 0x7F || c == '<' || c == '>')) return std::nullopt;
    // C1 control characters (U+0080..U+009F).
    if (length == 2 && c == 0xC2 && static_cast<unsigned char>(text[i + 1]) < 0xA0) {
      return std::nullopt;
    }
    i += length;
    ++count;
  }
  return count;
}

}  // namespace

std::optional<std::string> TeamTextRules::NameProblem(std::string_view name) {
  if (name.empty()) return "Enter team name!";
  std::optional<std::size_t> count = PlainCharacters(name);
  if (!count) return "A team name may not hold markup or control characters";
  if (*count < NAME_MIN_CHARACTERS || *count > NAME_MAX_CHARACTERS) {
    return "A team name has " + std::to_string(NAME_MIN_CHARACTERS) + " to " +
           std::to_string(NAME_MAX_CHARACTERS) + " characters";
  }
  // Spaces count as characters, so " ab" passes the length check with three and is refused only
  // here.
  if (name.front() == ' ' || name.back() == ' ') {
    return "A team name may not start or end with a space";
  }
  return std::nullopt;
}

std::optional<std::string> TeamTextRules::DescriptionProblem(std::string_view description) {
  if (description.empty()) return "Enter team description!";
  std::optional<std::size_t> count = PlainCharacters(description);
  if (!count) return "A team description may not hold markup or control characters";
  if (*count > DESCRIPTION_MAX_CHARACTERS) {
    return "A team description has at most " + std::to_string(DESCRIPTION_MAX_CHARACTERS) +
           " characters";
  }
  return std::nullopt;
}

}  // namespace vantrel
