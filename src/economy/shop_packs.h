#pragma once

#include <array>
#include <string>
#include <string_view>

namespace vantrel {

class PreferenceStore;

// What the shop sells. Coin packs cost gems, and hold more coins as the player's prestige level
// (without the ad boost, so a pack bought during a boost is worth what it was before it) rises.
// Gem packs cost real money through the platform's store; a store order is credited exactly
// once, however often the store reports it (a restart, a restore, a repeated event).
class ShopPacks {
 public:
  static constexpr int COIN_PACKS_COUNT = 4;
  static constexpr std::array<int, COIN_PACKS_COUNT> BuyCoinsCost{300, 500, 1200, 4000};
  // Coins at a coin value of 1.
  static constexpr std::array<int, COIN_PACKS_COUNT> BuyCoinsBase{4000, 10000, 30000, 120000};

  // The gem price of coin pack `index`; 0 outside the table.
  static int CoinPackCost(int index);
  // Coins of pack `index` for the player now: BuyCoinsBase × the coin value of the total prestige
  // level without the boost, held to the 32-bit range; 0 outside the table.
  static int BuyCoinsEarn(const PreferenceStore& prefs, int index);

  struct GemPack {
    std::string_view product_id;  // the store's identifier
    int gems;
  };
  static constexpr int GEM_PACKS_COUNT = 4;
  static constexpr std::array<GemPack, GEM_PACKS_COUNT> GemPacks{{
      {"vantrel.gems.small", 500},
      {"vantrel.gems.medium", 1200},
      {"vantrel.gems.large", 2600},
      {"vantrel.gems.huge", 7000},
  }};
  // The pack a store product is, or -1.
  static int GemPackIndex(std::string_view product_id);

  enum class CreditResult {
    Credited,         // the gems were added and the order remembered; the store is saved
    AlreadyCredited,  // this order was paid out before: nothing changed
    UnknownProduct    // not a gem pack of ours: nothing changed
  };
  // Pays out a store order that the store reports as paid. The order's id is kept with the gems
  // in the same save, so a crash between the two cannot pay twice or lose the gems.
  static CreditResult CreditGemOrder(PreferenceStore& prefs, std::string_view order_id,
                                     std::string_view product_id);
  static bool OrderCredited(const PreferenceStore& prefs, std::string_view order_id);

  // How many order ids are kept: enough for any store's redelivery window.
  static constexpr int KEPT_ORDERS = 64;
};

}  // namespace vantrel
