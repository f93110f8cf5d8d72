#pragma once

#include <array>
#include <string_view>

namespace vantrel {

// The one list of words a player's name may not carry. Two rules read it: a run whose stored
// name is exactly the blocked name is shown under a harmless name, and the race refuses to
// upload the run of a player whose name contains any blocked word.
struct PlayerNameFilter {
  // The single name replaced when a run is loaded or an opponent record is read.
  static constexpr std::string_view BLOCKED_PLAYER_NAME = "fuck";
  static constexpr std::string_view BLOCKED_NAME_REPLACEMENT = "Vizozi";

  // Words a name may not contain, compared in lower case. The last two are names that players
  // used to impersonate the developers.
  static constexpr std::array<std::string_view, 14> BLOCKED_WORDS{
      "fuck",  "shit",   "cunt", "bitch", "asshole", "dick",   "cock",
      "pussy", "wanker", "slut", "whore", "bastard", "abcdee", "pro roper"};

  // The name to show for a stored name: the replacement for the blocked name, else the name.
  static std::string_view ShownName(std::string_view stored_name);
  // True when the name, in lower case, contains none of the blocked words.
  static bool PlayerNameOK(std::string_view name);
};

}  // namespace vantrel
