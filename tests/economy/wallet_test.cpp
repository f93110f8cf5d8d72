// The wallet: paying with coins and gems, the display's catch-up and the reward bursts.
#include <gtest/gtest.h>

#include <algorithm>
#include <numeric>
#include <string>

#include "economy/wallet_display.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "store_fixture.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

using Wallet = StoreTest;

TEST_F(Wallet, PaysWhenTheBalanceCoversThePriceAndOtherwiseChangesNothing) {
  struct Case {
    int balance;
    int price;
    bool paid;
    int after;
  };
  for (const Case& c : {Case{100, 100, true, 0}, Case{100, 101, false, 100},
                        Case{100, 0, true, 100}, Case{0, 1, false, 0}, Case{100, -50, false, 100},
                        Case{-20, 0, false, -20}, Case{2147483647, 2147483647, true, 0}}) {
    for (bool gems : {false, true}) {
      std::string_view key = gems ? PrefKeys::GEMS : PrefKeys::MONEY;
      std::string_view other = gems ? PrefKeys::MONEY : PrefKeys::GEMS;
      prefs.SetInt(key, c.balance);
      prefs.SetInt(other, 77);
      bool paid =
          gems ? GameData::BuyWithDiamonds(prefs, c.price) : GameData::BuyWithCoins(prefs, c.price);
      EXPECT_EQ(paid, c.paid) << key << " " << c.balance << " - " << c.price;
      EXPECT_EQ(prefs.GetInt(key, 0), c.after) << key << " " << c.balance << " - " << c.price;
      EXPECT_EQ(prefs.GetInt(other, 0), 77);
    }
  }
}

TEST_F(Wallet, AGemPurchaseIsOnDiskAtOnce) {
  prefs.SetInt(PrefKeys::GEMS, 500);
  prefs.SetInt(PrefKeys::MONEY, 900);
  ASSERT_TRUE(prefs.Save());
  ASSERT_TRUE(GameData::BuyWithCoins(prefs, 100));
  ASSERT_TRUE(GameData::BuyWithDiamonds(prefs, 300));
  // What a crash right now would leave: the file as it is on disk.
  PreferenceStore after_crash(_dir.path());
  EXPECT_EQ(after_crash.GetInt(PrefKeys::GEMS, -1), 200);
  EXPECT_EQ(after_crash.GetInt(PrefKeys::MONEY, -1), 800);
}

TEST(WalletInGame, ThePaidPurchaseRefreshesTheDisplay) {
  HeadlessGame game;
  game.Frames(2);
  GameData& g = game.game_data();
  int refreshes = 0;
  g._update_money = [&refreshes] { ++refreshes; };
  EXPECT_TRUE(g.BuyWithDiamonds(200));
  EXPECT_FALSE(g.BuyWithDiamonds(400));  // 300 left
  EXPECT_FALSE(g.BuyWithCoins(1));       // a new player has no coins
  EXPECT_TRUE(g.BuyWithCoins(0));
  EXPECT_EQ(refreshes, 2);
  EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::GEMS, 0), 300);
  g._update_money = nullptr;
  EXPECT_TRUE(g.BuyWithDiamonds(1));  // no display: still paid
}

TEST(WalletDisplay, CatchesUpByAShareOfTheGapAndDropsAtOnce) {
  // Upwards a frame closes 30 times its length of the gap (half of it at 60 frames a second,
  // all of it at 30 or fewer), rounded up so that the display always moves, and within single
  // precision of a gap that large; downwards it drops to the target at once.
  struct Case {
    int shown;
    int target;
    float frame_time;
    double ideal;  // where the share of the gap alone would put it
  };
  for (const Case& c : {Case{1000, 2000, 1.0f / 60.0f, 1500}, Case{1000, 2000, 1.0f / 30.0f, 2000},
                        Case{1000, 2000, 0.25f, 2000}, Case{0, 1000, 0.01f, 300},
                        Case{1000, 1001, 0.001f, 1000.03}, Case{1000, 400, 1.0f / 60.0f, 400},
                        Case{5, 5, 1.0f / 60.0f, 5}, Case{0, 2147483647, 1.0f, 2147483647},
                        Case{-2147483647 - 1, 2147483647, 1.0f / 60.0f, -0.5}}) {
    int after = WalletDisplayStep(c.shown, c.target, c.frame_time);
    double gap = std::max(0.0, static_cast<double>(c.target) - c.shown);
    double precision = gap * 1e-6;
    std::string what = std::to_string(c.shown) + " -> " + std::to_string(c.target) + " in " +
                       std::to_string(c.frame_time);
    EXPECT_GE(after, c.ideal - precision) << what;
    EXPECT_LE(after, c.ideal + 1.0 + precision) << what << ": rounded up by less than one";
    EXPECT_LE(after, c.target) << what << ": never past the target";
    if (c.target > c.shown) {
      EXPECT_GT(after, c.shown) << what << ": always moves";
    }
  }
}

TEST(WalletDisplay, ReachesTheTargetExactlyWithinAFewFrames) {
  int shown = 0;
  int frames = 0;
  while (shown != 123456789 && frames < 100) {
    int next = WalletDisplayStep(shown, 123456789, 1.0f / 60.0f);
    ASSERT_GT(next, shown);
    ASSERT_LE(next, 123456789);
    shown = next;
    ++frames;
  }
  EXPECT_EQ(shown, 123456789);
  EXPECT_LT(frames, 40);
}

TEST(RewardBurst, EachIconCarriesAShareAndTheLastTheRest) {
  struct Case {
    int total;
    int icons;
    std::vector<int> parts;
  };
  for (const Case& c : {Case{10, 3, {3, 3, 4}}, Case{10, 1, {10}}, Case{2, 5, {0, 0, 0, 0, 2}},
                        Case{0, 2, {0, 0}}, Case{7, 0, {}}, Case{1000, 4, {250, 250, 250, 250}}}) {
    std::vector<int> parts = SplitBurst(c.total, c.icons);
    EXPECT_EQ(parts, c.parts) << c.total << " over " << c.icons;
    if (c.icons > 0) {
      EXPECT_EQ(std::accumulate(parts.begin(), parts.end(), 0), c.total);
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
