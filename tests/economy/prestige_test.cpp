// Prestige: bought levels, the league bonus, the boost on the device clock, the coin series.
#include <gtest/gtest.h>

#include "economy/gameplay_data.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"

namespace vantrel::testing {
namespace {

// Checks what prestige costs, how its level is made up and what coin value follows from it. Bought
// levels, the league bonus and a running boost add up to the total level, which picks a number
// from the coin series. The boost is stored as an end time and judged against the device time
// passed in, so a fixed moment keeps the results repeatable.
constexpr std::int64_t kNow = 1'700'000'000;

using Prestige = StoreTest;

TEST_F(Prestige, PriceOfTheNextLevelUntilAllFiveAreBought) {
  // Indexed by the number of levels already bought. From five on the price is 0, as it is for a
  // negative count; that 0 means nothing is for sale, not that the level is free.
  const int prices[] = {5000, 200000, 10000000, 30000000, 100000000, 0, 0};
  for (int bought = 0; bought < 7; ++bought) {
    prefs.SetInt(PrefKeys::PRESTIGE, bought);
    EXPECT_EQ(GameData::PrestigeValue(prefs), prices[bought]) << bought;
  }
  prefs.SetInt(PrefKeys::PRESTIGE, -1);
  EXPECT_EQ(GameData::PrestigeValue(prefs), 0);
}

TEST_F(Prestige, BuyingALevelTakesItsPriceOrNothing) {
  // 204999 - 5000 leaves 199999, one coin short of the second price, so the next purchase tests
  // the exact limit.
  prefs.SetInt(PrefKeys::MONEY, 204999);
  EXPECT_TRUE(GameData::BuyPrestige(prefs));
  EXPECT_EQ(prefs.GetInt(PrefKeys::PRESTIGE, 0), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 199999);
  EXPECT_FALSE(GameData::BuyPrestige(prefs));  // 200000 needed
  EXPECT_EQ(prefs.GetInt(PrefKeys::PRESTIGE, 0), 1);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 199999);
  prefs.SetInt(PrefKeys::PRESTIGE, 5);
  // Money is plentiful here, so the refusal must come from the level count. Comparing money with
  // the price of 0 alone would let the purchase through.
  prefs.SetInt(PrefKeys::MONEY, 2000000000);
  EXPECT_FALSE(GameData::BuyPrestige(prefs));  // nothing left to buy
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 2000000000);
}

// The boost counts while now <= end <= now + 10800, both limits included. An end further ahead
// than three hours is not believed and gives no boost.
TEST_F(Prestige, BoostRunsFromNowToThreeHoursAhead) {
  struct Case {
    std::int64_t end;
    int boost;
  };
  for (const Case& c : {Case{kNow - 1, 0}, Case{kNow, 1}, Case{kNow + 1800, 1},
                        Case{kNow + 10800, 1}, Case{kNow + 10801, 0}, Case{0, 0}}) {
    // The end time is kept as a 32-bit int; the values used here, about 1.7 billion, stay below
    // its limit of 2147483647.
    prefs.SetInt(PrefKeys::BOOST_PRESTIGE_TIME, static_cast<int>(c.end));
    EXPECT_EQ(GameData::PrestigeBoost(prefs, kNow), c.boost) << c.end - kNow;
  }
}

// A valid end gains 1800 seconds, held to now + 10800: 9900 + 1800 = 11700 becomes 10800. An end
// in the past or beyond the three hours is dropped and the boost starts afresh at now + 1800.
TEST_F(Prestige, ExtendingTheBoost) {
  struct Case {
    std::int64_t end_before;  // relative to now; 0 means the key is absent
    bool present;
    std::int64_t end_after;
  };
  for (const Case& c : {
           Case{0, false, 1800},      // none yet: 30 minutes from now
           Case{-5, true, 1800},      // ran out: starts again from now
           Case{0, true, 1800},       // ends this second: extended
           Case{3000, true, 4800},    // running: 30 more minutes
           Case{9900, true, 10800},   // never past 3 hours ahead
           Case{10800, true, 10800},  // already full
           Case{50000, true, 1800},   // clock moved back: treated as none
       }) {
    // The cases share a store, so the key is removed first; without this the absent case could
    // read an older value.
    prefs.DeleteKey(PrefKeys::BOOST_PRESTIGE_TIME);
    if (c.present)
      prefs.SetInt(PrefKeys::BOOST_PRESTIGE_TIME, static_cast<int>(kNow + c.end_before));
    GameData::ExtendPrestigeBoost(prefs, kNow);
    EXPECT_EQ(prefs.GetInt(PrefKeys::BOOST_PRESTIGE_TIME, 0) - kNow, c.end_after) << c.end_before;
    EXPECT_EQ(GameData::PrestigeBoost(prefs, kNow), 1);
  }
}

TEST_F(Prestige, TotalLevelAddsLeagueBonusAndBoost) {
  EXPECT_EQ(GameData::TotalPrestigeLevel(prefs, kNow), 0);
  EXPECT_EQ(GameData::GetCoinMultiplier(prefs, kNow), 1);
  prefs.SetInt(PrefKeys::PRESTIGE, 2);
  prefs.SetInt(PrefKeys::LEAGUE, 10);  // bonus 3
  EXPECT_EQ(GameData::TotalPrestigeLevelWithoutBoost(prefs), 5);
  EXPECT_EQ(GameData::TotalPrestigeLevel(prefs, kNow), 5);
  // Adds one level: 2 bought + 3 for the league + 1 = 6, where the series gives 100. This end lies
  // a minute after kNow, so by the real device clock it is long over.
  prefs.SetInt(PrefKeys::BOOST_PRESTIGE_TIME, static_cast<int>(kNow + 60));
  EXPECT_EQ(GameData::TotalPrestigeLevelWithoutBoost(prefs), 5);
  EXPECT_EQ(GameData::TotalPrestigeLevel(prefs, kNow), 6);
  EXPECT_EQ(GameData::GetCoinMultiplier(prefs, kNow), 100);
  // The boost runs on the device clock; the default reads it.
  EXPECT_EQ(GameData::PrestigeBoost(prefs), 0);
}

// The bonus rises in steps with the league; numbers outside the table, such as 20 or -1, give 0
// rather than the nearest bonus.
TEST(PrestigeTables, LeagueBonusByLeague) {
  struct Case {
    int league;
    int bonus;
  };
  for (const Case& c : {Case{0, 0}, Case{3, 0}, Case{4, 1}, Case{9, 2}, Case{12, 3}, Case{13, 4},
                        Case{18, 5}, Case{19, 6}, Case{20, 0}, Case{-1, 0}}) {
    EXPECT_EQ(GameData::LeaguePrestigeLevelBonus(c.league), c.bonus) << c.league;
  }
}

// Entry n is 1, 2 or 5, chosen by n % 3, times ten to the power n / 3: for 14 that is 5 * 10^4 =
// 50000. Entry 29 would be 5000000000, so from there on the result stays at the 32-bit maximum,
// and negative entries give 1.
TEST(CoinSeries, OneTwoFive) {
  struct Case {
    int n;
    int value;
  };
  for (const Case& c :
       {Case{0, 1}, Case{1, 2}, Case{2, 5}, Case{3, 10}, Case{4, 20}, Case{5, 50}, Case{6, 100},
        Case{9, 1000}, Case{10, 2000}, Case{14, 50000}, Case{27, 1000000000}, Case{28, 2000000000},
        Case{29, 2147483647}, Case{60, 2147483647}, Case{-4, 1}}) {
    EXPECT_EQ(GameData::CoinNumberValue(c.n), c.value) << c.n;
  }
}

}  // namespace
}  // namespace vantrel::testing
