/*
 * Checks the two name rules apart from each other: replacing a name for display needs an exact
 * match, while refusing a name needs only a blocked word somewhere inside it.
 */
#include "replays/player_name_filter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantrel::testing {
namespace {

TEST(PlayerNameFilter, OnlyTheBlockedNameItselfIsShownDifferently) {
  std::string blocked(PlayerNameFilter::BLOCKED_PLAYER_NAME);
  EXPECT_EQ(PlayerNameFilter::ShownName(blocked), "Vizozi");
  for (std::string other : {std::string("Ann"), std::string(""), blocked + "s", " " + blocked})
    EXPECT_EQ(PlayerNameFilter::ShownName(other), other);
}

TEST(PlayerNameFilter, NamesContainingABlockedWordInAnyCaseFail) {
  struct Case {
    std::string name;
    bool ok;
  };
  // Spaces count in the match: "the Pro Roper" fails but "proroper" passes. The blocked player
  // name also acts as a blocked word, even after a non-ASCII letter.
  const std::vector<Case> cases{
      {"Ann", true},      {"Zoë Ångström", true},
      {"", true},         {"xXShItXx", false},
      {"ABCDEE", false},  {"the Pro Roper", false},
      {"proroper", true}, {"Ün" + std::string(PlayerNameFilter::BLOCKED_PLAYER_NAME), false},
  };
  for (const Case& c : cases)
    EXPECT_EQ(PlayerNameFilter::PlayerNameOK(c.name), c.ok) << c.name;
  for (std::string_view word : PlayerNameFilter::BLOCKED_WORDS)
    EXPECT_FALSE(PlayerNameFilter::PlayerNameOK(word)) << word;
}

}  // namespace
}  // namespace vantrel::testing
