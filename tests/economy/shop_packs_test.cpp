#include "economy/shop_packs.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "economy/store_fixture.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

using ShopPacksTest = StoreTest;

// The coins of a pack follow the coin value of the prestige level without the ad boost.
TEST_F(ShopPacksTest, CoinPacksGrowWithThePrestigeLevelButNotWithTheBoost) {
  struct Case {
    int prestige, league, pack, coins;
  };
  constexpr int FULL = std::numeric_limits<int>::max();
  const Case cases[] = {
      {0, 1, 0, 4000},                          // a new player: coin value 1
      {0, 1, 3, 120000},     {1, 1, 1, 20000},  // coin value 2
      {2, 1, 3, 600000},                        // coin value 5
      {0, 4, 2, 60000},                         // Silver's league bonus: coin value 2
      {5, 19, 3, 600000000},                    // 5 bought + 6 for Legendary: coin value 5000
      {1000, 1, 3, FULL},                       // a store edited by hand: held to the 32-bit range
      {0, 1, 4, 0},                             // no such pack
      {0, 1, -1, 0},
  };
  for (const Case& c : cases) {
    prefs.SetInt(PrefKeys::PRESTIGE, c.prestige);
    prefs.SetInt(PrefKeys::LEAGUE, c.league);
    EXPECT_EQ(ShopPacks::BuyCoinsEarn(prefs, c.pack), c.coins)
        << "prestige " << c.prestige << " league " << c.league << " pack " << c.pack;
  }
  prefs.SetInt(PrefKeys::PRESTIGE, 0);
  prefs.SetInt(PrefKeys::LEAGUE, 1);
  prefs.SetInt(PrefKeys::BOOST_PRESTIGE_TIME, static_cast<int>(GameData::DeviceTime()) + 600);
  ASSERT_EQ(GameData::PrestigeBoost(prefs), 1);
  EXPECT_EQ(ShopPacks::BuyCoinsEarn(prefs, 0), 4000) << "the boost does not count";
  EXPECT_EQ(ShopPacks::CoinPackCost(2), 1200);
  EXPECT_EQ(ShopPacks::CoinPackCost(9), 0);
}

TEST_F(ShopPacksTest, AStoreOrderPaysItsGemsOnceHoweverOftenItIsReported) {
  prefs.SetInt(PrefKeys::GEMS, 10);
  using R = ShopPacks::CreditResult;
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "A1", "vantrel.gems.medium"), R::Credited);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1210);
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "A1", "vantrel.gems.medium"), R::AlreadyCredited);
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "A2", "vantrel.gems.small"), R::Credited);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1710);
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "A3", "someone.elses.product"), R::UnknownProduct);
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "", "vantrel.gems.small"), R::UnknownProduct);
  EXPECT_EQ(ShopPacks::CreditGemOrder(prefs, "A\nB", "vantrel.gems.small"), R::UnknownProduct);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1710) << "nothing for what is not ours";

  // The gems and the order are on disk together the moment they are paid.
  PreferenceStore reread(_dir.path());
  EXPECT_EQ(reread.GetInt(PrefKeys::GEMS, 0), 1710);
  EXPECT_TRUE(ShopPacks::OrderCredited(reread, "A1"));
  EXPECT_EQ(ShopPacks::CreditGemOrder(reread, "A2", "vantrel.gems.small"), R::AlreadyCredited);
}

TEST_F(ShopPacksTest, TheNewestOrdersAreKeptAndAFullWalletStaysFull) {
  for (int i = 0; i < ShopPacks::KEPT_ORDERS + 5; ++i) {
    ShopPacks::CreditGemOrder(prefs, "O" + std::to_string(i), "vantrel.gems.small");
  }
  EXPECT_FALSE(ShopPacks::OrderCredited(prefs, "O0"));
  EXPECT_TRUE(ShopPacks::OrderCredited(prefs, "O5"));
  EXPECT_TRUE(ShopPacks::OrderCredited(prefs, "O" + std::to_string(ShopPacks::KEPT_ORDERS + 4)));
  prefs.SetInt(PrefKeys::GEMS, std::numeric_limits<int>::max() - 100);
  ShopPacks::CreditGemOrder(prefs, "big", "vantrel.gems.huge");
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), std::numeric_limits<int>::max());
}

}  // namespace
}  // namespace vantrel::testing
