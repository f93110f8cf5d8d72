// Ropes: ownership and levels in the store, the stat formulas, and the upgrade rule.
#include <gtest/gtest.h>

#include "economy/ropes_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"

namespace vantrel::testing {
namespace {

using R = RopesData;

// Checks how a rope's number and level turn into race stats, menu bars and upgrade prices, and how
// the store decides who owns a rope. The table tests call pure functions of rope and level. The
// store tests go through tokens: having some makes a rope owned at level 1, and upgrading spends
// them with coins to raise the level. Levels are held to each rope's cap and unknown ropes get
// fallback values.
TEST(RopeStats, RaceAndMenuValuesAtLevelOneAndTheMaxLevel) {
  struct Case {
    int rope;
    int level;
    // Both arrays are in the order of R::Stat, since the loop below casts its index to that type;
    // reordering the enum means reordering these rows.
    std::array<float, 5> race;
    std::array<int, 5> menu;
  };
  for (const Case& c : {
           Case{0, 1, {5.0f, 4.0f, 23.7f, 0.95f, 75.0f}, {60, 60, 123, 60, 141}},
           Case{0, 0, {5.0f, 4.0f, 23.7f, 0.95f, 75.0f}, {60, 60, 123, 60, 141}},
           Case{0, 30, {7.0f, 6.0f, 27.0f, 1.075f, 78.0f}, {105, 105, 150, 105, 150}},
           Case{0, 31, {7.0f, 6.0f, 27.0f, 1.075f, 78.0f}, {105, 105, 150, 105, 150}},
           Case{5, 1, {5.0f, 4.0f, 18.75f, 0.95f, 48.0f}, {60, 60, 82, 60, 60}},
           // Single precision: 0.3 of the wall-kick range comes back just below 0.3, so 86.
           Case{5, 30, {6.2f, 5.2f, 18.75f, 1.025f, 57.0f}, {87, 87, 82, 86, 87}},
           Case{6, 20, {9.0f, 6.0f, 21.5f, 1.075f, 72.0f}, {150, 105, 105, 105, 132}},
           Case{9, 1, {6.2f, 6.0f, 16.0f, 1.075f, 54.0f}, {87, 105, 60, 105, 78}},
           Case{9, 10, {7.0f, 7.6f, 17.1f, 1.175f, 63.0f}, {105, 141, 69, 141, 105}},
       }) {
    for (int s = 0; s < R::STATS_COUNT; ++s) {
      auto stat = static_cast<R::Stat>(s);
      EXPECT_FLOAT_EQ(R::StatValue(c.rope, c.level, stat), c.race[static_cast<std::size_t>(s)])
          << "rope " << c.rope << " level " << c.level << " stat " << s;
      // The menu value maps a stat's place in its overall range to 60..150 and drops the fraction.
      // Length runs from 16 to 27, so 23.7 is 0.7 of the way and gives 60 + 63 = 123, while 18.75
      // is a quarter of the way and gives 82.5, shown as 82.
      EXPECT_EQ(R::MenuValue(c.rope, c.level, stat), c.menu[static_cast<std::size_t>(s)])
          << "rope " << c.rope << " level " << c.level << " stat " << s;
    }
  }
  // The named forms are the same numbers.
  EXPECT_EQ(R::LengthValue(0, 1), R::StatValue(0, 1, R::Length));
  EXPECT_EQ(R::MenuThrowSpeedValue(0, 1), 141);
  // Rope 6 at level 20 has the top swing bar of 150, so its ratio is full.
  EXPECT_FLOAT_EQ(R::MenuSwingRatio(6, 20), 1.0f);
}

TEST(RopeStats, EveryRopeGrowsMonotonicallyWithinTheOverallRange) {
  for (int rope = 0; rope < R::TOTAL_ROPES_COUNT; ++rope) {
    for (int s = 0; s < R::STATS_COUNT; ++s) {
      auto stat = static_cast<R::Stat>(s);
      // Stops one short of the cap because each step compares a level with the next; past the cap
      // the values no longer change and the comparison would prove nothing.
      for (int level = 1; level < R::RopeMaxLevel(rope); ++level) {
        // Equal neighbours are allowed, since some stats do not grow at all: the length of rope 5
        // is 18.75 at level 1 and at level 30.
        EXPECT_LE(R::StatValue(rope, level, stat), R::StatValue(rope, level + 1, stat));
        EXPECT_LE(R::MenuValue(rope, level, stat), R::MenuValue(rope, level + 1, stat));
      }
      EXPECT_GE(R::MenuValue(rope, 1, stat), 60);
      EXPECT_LE(R::MenuValue(rope, R::RopeMaxLevel(rope), stat), 150);
    }
  }
  // Outside the catalogue: the overall minimum, never a read past the tables.
  EXPECT_EQ(R::StatValue(12, 5, R::Length), 16.0f);
  // Like the 16 above, 48 is the bottom of its stat's range, the value the menu shows as 60.
  EXPECT_EQ(R::StatValue(-1, 5, R::ThrowSpeed), 48.0f);
}

TEST(RopeCatalogue, ClassesCapsPricesAndNames) {
  struct Case {
    int rope;
    R::RopeClass rope_class;
    int max_level;
    // Costs of the first step, from level 1 to 2, and of the last one, from the level below the
    // cap up to the cap.
    int first_tokens, first_coins, last_tokens, last_coins;
  };
  // The rows take the ropes at the edges of each class: 0 to 5 are Common, 6 to 8 Rare and 9 to 11
  // Legendary.
  for (const Case& c : {Case{0, R::RopeClass::Common, 30, 5, 100, 1000, 100000000},
                        Case{5, R::RopeClass::Common, 30, 5, 100, 1000, 100000000},
                        Case{6, R::RopeClass::Rare, 20, 2, 100000, 200, 100000000},
                        Case{8, R::RopeClass::Rare, 20, 2, 100000, 200, 100000000},
                        Case{9, R::RopeClass::Legendary, 10, 2, 2000000, 10, 100000000},
                        Case{11, R::RopeClass::Legendary, 10, 2, 2000000, 10, 100000000}}) {
    EXPECT_EQ(R::GetRopeClass(c.rope), c.rope_class) << c.rope;
    EXPECT_EQ(R::RopeMaxLevel(c.rope), c.max_level) << c.rope;
    // The level passed is the current one, and the answer is the cost of leaving it. At the cap
    // there is no next level, so both costs are 0; code that spends must check the cap first and
    // not take 0 as a free upgrade.
    EXPECT_EQ(R::RopeTokensNextLevel(c.rope, 1), c.first_tokens) << c.rope;
    EXPECT_EQ(R::UpgradeLevelCost(c.rope, 1), c.first_coins) << c.rope;
    EXPECT_EQ(R::RopeTokensNextLevel(c.rope, c.max_level - 1), c.last_tokens) << c.rope;
    EXPECT_EQ(R::UpgradeLevelCost(c.rope, c.max_level - 1), c.last_coins) << c.rope;
    EXPECT_EQ(R::RopeTokensNextLevel(c.rope, c.max_level), 0) << c.rope;
    EXPECT_EQ(R::UpgradeLevelCost(c.rope, c.max_level), 0) << c.rope;
    EXPECT_EQ(R::RopeTokensNextLevel(c.rope, -1), 0) << c.rope;
  }
  EXPECT_EQ(R::RopeName(0), "Fisherman’s Rope");
  EXPECT_EQ(R::RopeName(11), "Zeus's Rope");
  EXPECT_EQ(R::RopeName(12), "New Rope");
  EXPECT_EQ(R::RopeName(-1), "New Rope");
  EXPECT_EQ(R::RopeDescription(4), "World's okayest rope");
  EXPECT_EQ(R::RopeMinLeague[8], 11);
  EXPECT_EQ(R::RopeDisplayAsset(3), "Rope3/rope3display");
  EXPECT_EQ(R::RopeTextureAsset(10), "Rope10/rope10");
  EXPECT_EQ(R::RopeEndAsset(10), "Rope10/rope_end10");
}

using RopeStore = StoreTest;

TEST_F(RopeStore, AFreshInstallOwnsRopeZeroAtLevelOne) {
  // Rope 0 counts as owned through its single token, the same way as a rope found in a chest.
  EXPECT_EQ(R::RopeTokens(prefs, 0), 1);
  EXPECT_EQ(R::RopeLevel(prefs, 0), 1);
  EXPECT_TRUE(R::HasRope(prefs, 0));
  EXPECT_EQ(prefs.GetInt(PrefKeys::CURRENT_ROPE, 0), 0);
  for (int rope = 1; rope < R::TOTAL_ROPES_COUNT; ++rope) {
    EXPECT_FALSE(R::HasRope(prefs, rope)) << rope;
    EXPECT_EQ(R::RopeLevel(prefs, rope), 0) << rope;
  }
  // Storing tokens is enough to own a rope: its level then reads as 1 although no level was
  // written.
  R::SetRopeTokens(prefs, 7, 3);  // a chest card
  EXPECT_EQ(R::RopeLevel(prefs, 7), 1);
  EXPECT_TRUE(R::HasRope(prefs, 7));
}

TEST_F(RopeStore, NewLevelStopsAtTheCap) {
  R::SetRopeTokens(prefs, 9, 1);
  // Starting from level 1, fifteen raises would reach 16; the Legendary cap holds it at 10.
  for (int i = 0; i < 15; ++i)
    R::NewRopeLevel(prefs, 9);
  EXPECT_EQ(R::RopeLevel(prefs, 9), 10);
}

// Every refusal must leave level, tokens and coins as they were. For rope 0 at level 29 the
// upgrade costs 1000 tokens and 100000000 coins, so 1500 and 100000007 leave 500 and 7. The first
// row ends with no tokens yet reads level 2, so spending the last token does not lose the rope.
TEST_F(RopeStore, UpgradeSpendsTokensAndCoinsOrChangesNothing) {
  struct Case {
    int rope;
    int level;  // stored level; 0 leaves the key out
    int tokens;
    int money;
    R::UpgradeResult result;
    int level_after, tokens_after, money_after;
  };
  for (const Case& c : {
           Case{0, 0, 5, 100, R::UpgradeResult::Upgraded, 2, 0, 0},
           Case{0, 0, 4, 100, R::UpgradeResult::NotEnoughTokens, 1, 4, 100},
           Case{0, 0, 5, 99, R::UpgradeResult::NotEnoughCoins, 1, 5, 99},
           Case{0, 29, 1500, 100000007, R::UpgradeResult::Upgraded, 30, 500, 7},
           Case{0, 30, 5000, 1000, R::UpgradeResult::MaxLevel, 30, 5000, 1000},
           Case{7, 0, 2, 100000, R::UpgradeResult::Upgraded, 2, 0, 0},
           Case{10, 3, 10, 5000000, R::UpgradeResult::Upgraded, 4, 6, 0},
           Case{4, 0, 0, 1000, R::UpgradeResult::NotOwned, 0, 0, 1000},
       }) {
    // Each case gets its own directory and store, so a key left out really is absent and no level
    // or coins carry over from the row before.
    TempDir dir;
    PreferenceStore p(dir.path());
    // With the key left out the level follows from the tokens: 1 when there are some, 0 when there
    // are none, which is the NotOwned row.
    if (c.level > 0) p.SetInt(PrefKeys::RopeLevel(c.rope), c.level);
    R::SetRopeTokens(p, c.rope, c.tokens);
    p.SetInt(PrefKeys::MONEY, c.money);
    EXPECT_EQ(R::UpgradeCurrentRope(p, c.rope), c.result) << "rope " << c.rope << " " << c.level;
    EXPECT_EQ(R::RopeLevel(p, c.rope), c.level_after) << "rope " << c.rope;
    EXPECT_EQ(R::RopeTokens(p, c.rope), c.tokens_after) << "rope " << c.rope;
    // The default of -1 tells a missing key apart from a balance spent down to 0.
    EXPECT_EQ(p.GetInt(PrefKeys::MONEY, -1), c.money_after) << "rope " << c.rope;
  }
}

}  // namespace
}  // namespace vantrel::testing
