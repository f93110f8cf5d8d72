/*
 * Checks how EconomyPrefs::Clamp repairs a store whose values cannot stand. Each row writes values
 * into the fixture's store, clamps it and reads them back. The store is shared by the rows of a
 * test, so a row starts from what the earlier ones left, already repaired.
 */
#include "economy/economy_prefs.h"

#include <gtest/gtest.h>

#include <string>

#include "economy/ropes_data.h"
#include "economy/store_fixture.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

using EconomyPrefsTest = StoreTest;

// A store edited by hand: every value out of its range comes back into it, and nothing else moves.
TEST_F(EconomyPrefsTest, ValuesEditedByHandComeBackIntoTheirRange) {
  struct Case {
    std::string key;
    int stored;
    int loaded;
  };
  const Case cases[] = {
      {"Money", -50, 0},      {"Money", 1234, 1234},   {"Gems", -1, 0},
      {"Prestige", 9, 5},     {"Prestige", -3, 0},     {"League", 0, 1},
      {"League", 400, 19},    {"Rope0Level", 99, 30},  {"Rope7Level", 99, 20},
      {"Rope11Level", -4, 0}, {"Rope3Tokens", -20, 0}, {"Rope3Tokens", 77, 77},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.key + "=" + std::to_string(c.stored));
    prefs.SetInt(c.key, c.stored);
    // League 400 comes back as 19 and counts as one change; 77 tokens stay and count as none. The
    // count can be 0 or 1 only because earlier rows left sound values behind.
    int changed = EconomyPrefs::Clamp(prefs);
    // No row expects -99, so a key that was removed instead of corrected fails too.
    EXPECT_EQ(prefs.GetInt(c.key, -99), c.loaded);
    EXPECT_EQ(changed, c.stored == c.loaded ? 0 : 1);
  }
  EXPECT_EQ(EconomyPrefs::Clamp(prefs), 0) << "a sound store is left as it is";
  EXPECT_FALSE(prefs.HasKey(PrefKeys::RopeLevel(5))) << "no key is added";
}

TEST_F(EconomyPrefsTest, ASelectionThePlayerDoesNotOwnFallsBackToTheStartingOnes) {
  // Skin 10 is the one bought skin here, and the one the first two rows fall back to.
  prefs.SetInt(PrefKeys::Skin(10), 1);
  struct Case {
    int rope, skin, hand;
    int loaded_rope, loaded_skin, loaded_hand;
  };
  const Case cases[] = {
      {42, -1, 77, 0, 10, 1},  // outside the catalogues
      {3, 7, 3, 0, 10, 1},     // in them, but not owned
      {0, 0, 4, 0, 0, 4},      // owned without buying
  };
  for (const Case& c : cases) {
    prefs.SetInt(PrefKeys::CURRENT_ROPE, c.rope);
    prefs.SetInt(PrefKeys::CURRENT_SKIN, c.skin);
    prefs.SetInt(PrefKeys::CURRENT_HAND, c.hand);
    EconomyPrefs::Clamp(prefs);
    EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, -1), c.loaded_rope) << c.rope;
    EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_SKIN, -1), c.loaded_skin) << c.skin;
    EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_HAND, -1), c.loaded_hand) << c.hand;
  }
  // Rope 3 was replaced by rope 0 in the second row; one token is all that differs now.
  RopesData::SetRopeTokens(prefs, 3, 1);
  prefs.SetInt(PrefKeys::CURRENT_ROPE, 3);
  EconomyPrefs::Clamp(prefs);
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, -1), 3) << "a rope with a token is owned";
}

}  // namespace
}  // namespace vantrel::testing
