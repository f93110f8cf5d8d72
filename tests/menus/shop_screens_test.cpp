#include <gtest/gtest.h>

#include <string>

#include "economy/shop_packs.h"
#include "menus/menu_driver.h"
#include "platform/files.h"
#include "platform/preference_store.h"
#include "platform/store.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using Names = std::vector<std::string>;
const std::string SHOP = "Panels/ShopPanel/Board/Content/";
const std::string CONFIRM = "SubMenus/ConfirmBuy/Board/";

TEST(Shop, CoinPacksCostGemsOnceAndReachTheDiskAtOnce) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("ShopButton"));
  EXPECT_EQ(menu.Panel(), "ShopPanel");
  EXPECT_EQ(menu.TextOf(SHOP + "buy_coins1/EarnText"), "4000");
  EXPECT_EQ(menu.TextOf(SHOP + "buy_coins1/Price/CostText"), "300");
  EXPECT_EQ(menu.TextOf(SHOP + "buy_coins4/EarnText"), "120K");
  EXPECT_EQ(menu.TextOf(SHOP + "buy_coins4/Price/CostText"), "4000");

  ASSERT_TRUE(menu.Tap("buy_coins1"));
  EXPECT_EQ(menu.Popups(), Names{"ConfirmBuy"});
  EXPECT_EQ(menu.TextOf(CONFIRM + "BuyCoinsDiamondsText"), "Buy Coins?");
  EXPECT_EQ(menu.TextOf(CONFIRM + "BuyButton/DiamondCostText"), "300");
  EXPECT_EQ(menu.TextOf(CONFIRM + "EarnText"), "4000");
  EXPECT_TRUE(menu.Shown(CONFIRM + "CoinImage"));
  // A double tap on Buy pays once.
  std::string why;
  auto buy = ui_view::FindTapTarget(game.app(), "BuyButton", &why);
  ASSERT_TRUE(buy) << why;
  menu.TapAt(buy->center, 0);
  menu.TapAt(buy->center, 20);
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 200);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 4000);
  EXPECT_EQ(menu.OnDisk(PrefKeys::GEMS), 200) << "a crash now keeps the purchase";
  EXPECT_EQ(menu.OnDisk(PrefKeys::MONEY), 4000);

  // Too few gems: the dialog stays, nothing is paid and the shop is offered.
  auto before = prefs.ToJson();
  ASSERT_TRUE(menu.Tap("buy_coins1"));
  ASSERT_TRUE(menu.Tap("BuyButton"));
  EXPECT_EQ(menu.Popups(), (Names{"ConfirmBuy", "GetMore"}));
  EXPECT_EQ(menu.TextOf("SubMenus/GetMore/Board/Text"), "Not enough gems! Get more in the shop.");
  ASSERT_TRUE(menu.Tap("Close"));
  // Back leaves the purchase; so does a tap beside the dialog.
  menu.Press(Key::Escape);
  EXPECT_TRUE(menu.Popups().empty());
  ASSERT_TRUE(menu.Tap("buy_coins2"));
  menu.TapAt({5, 5});
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.ToJson(), before);

  // By keys: the arrows reach Buy, Return presses it.
  prefs.SetInt(PrefKeys::GEMS, 300);
  ASSERT_TRUE(menu.Tap("buy_coins1"));
  menu.Press(Key::Down);
  menu.Press(Key::Return);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 0);
  EXPECT_EQ(prefs.GetInt(PrefKeys::MONEY, 0), 8000);
  EXPECT_TRUE(menu.Popups().empty());

  // The packs grow with prestige: coin value 5 at two bought levels.
  prefs.SetInt(PrefKeys::PRESTIGE, 2);
  ASSERT_TRUE(menu.Tap("ArenaButton"));
  ASSERT_TRUE(menu.Tap("ShopButton"));
  EXPECT_EQ(menu.TextOf(SHOP + "buy_coins4/EarnText"), "600K");
}

// Gem packs go through the store: every answer of its sheet, Back on it, and a payment that
// comes later.
TEST(Shop, GemPacksArePaidThroughTheStoreExactlyOnce) {
  HeadlessGame game;
  MenuDriver menu(game);
  menu.Returning();
  PreferenceStore& prefs = game.app().prefs();
  game.Frames(40);
  ASSERT_TRUE(menu.Tap("ShopButton"));
  EXPECT_EQ(menu.TextOf(SHOP + "buy_gems1/Price/CostText"), "€0.99");
  EXPECT_EQ(menu.TextOf(SHOP + "buy_gems4/EarnText"), "7000");
  EXPECT_TRUE(menu.Shown("Panels/ShopPanel/Board/TestStoreNote"));
  auto* store = dynamic_cast<TestStore*>(&Store::Of(game.app()));
  ASSERT_NE(store, nullptr);

  ASSERT_TRUE(menu.Tap("buy_gems1"));
  EXPECT_EQ(menu.Popups(), Names{"TestStore"});
  EXPECT_EQ(menu.TextOf("SubMenus/TestStore/Board/Product"), "500 Gems   €0.99");
  ASSERT_TRUE(menu.Tap("Cancel"));
  EXPECT_TRUE(menu.Popups().empty());
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 500);

  ASSERT_TRUE(menu.Tap("buy_gems2"));
  ASSERT_TRUE(menu.Tap("Decline card"));
  EXPECT_NE(menu.Message().find("declined"), std::string::npos) << menu.Message();
  menu.CloseMessage();
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 500);

  ASSERT_TRUE(menu.Tap("buy_gems3"));
  menu.Press(Key::Escape);
  game.Frames(5);
  EXPECT_FALSE(store->purchase_in_progress()) << "Back cancels the purchase";
  EXPECT_TRUE(menu.Popups().empty());

  ASSERT_TRUE(menu.Tap("buy_gems1"));
  ASSERT_TRUE(menu.Tap("Pay"));
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1000);
  EXPECT_EQ(menu.OnDisk(PrefKeys::GEMS), 1000);
  EXPECT_NE(menu.Message().find("500 gems"), std::string::npos) << menu.Message();
  menu.CloseMessage();
  store->Restore();
  game.Frames(5);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1000) << "a restore pays nothing twice";

  store->pay_later_seconds = 4.0;
  ASSERT_TRUE(menu.Tap("buy_gems4"));
  ASSERT_TRUE(menu.Tap("Pay later"));
  EXPECT_NE(menu.Message().find("waiting"), std::string::npos) << menu.Message();
  menu.CloseMessage();
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 1000);
  ASSERT_TRUE(game.FramesUntil([&] { return prefs.GetInt(PrefKeys::GEMS, 0) == 8000; }, 10.0));
  game.Frames(30);
  EXPECT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 8000);
}

// The game killed after the store took the money but before the gems were saved, or after they
// were saved but before the store heard so: the next start settles it, once.
TEST(Shop, AGemPackPaidBeforeTheGameWasKilledArrivesOnceAtTheNextStart) {
  TempDir data;
  ASSERT_TRUE(Files::WriteAllBytes(data.path() / "test_store.json",
                                   R"({"next_order": 8, "orders": [
            {"id": "TEST-6", "product": "vantrel.gems.small", "paid": true, "complete_at": 0},
            {"id": "TEST-7", "product": "vantrel.gems.large", "paid": true, "complete_at": 0}]})"));
  {
    PreferenceStore prefs(data.path(), false);
    prefs.SetInt(PrefKeys::GEMS, 100);
    // TEST-6 was paid out already; its delivery was never confirmed to the store.
    ShopPacks::CreditGemOrder(prefs, "TEST-6", "vantrel.gems.small");
    ASSERT_EQ(prefs.GetInt(PrefKeys::GEMS, 0), 600);
  }
  for (int start = 0; start < 2; ++start) {
    SCOPED_TRACE(start);
    HeadlessGame game(data.path());
    MenuDriver menu(game);
    menu.Returning();
    game.Frames(40);
    EXPECT_EQ(game.app().prefs().GetInt(PrefKeys::GEMS, 0), 600 + 2600);
    game.app().prefs().Save();
  }
  auto orders = Files::ReadAllBytes(data.path() / "test_store.json").value_or("");
  EXPECT_EQ(orders.find("TEST-"), std::string::npos) << "both delivered: " << orders;
}

}  // namespace
}  // namespace vantrel::testing
