/*
 * Prices the coin packs and pays out gem orders. A coin pack's yield is worked out from the
 * player's prestige at the time of the call. A gem order is matched to a pack, looked up in the
 * stored list of credited ids, and then gems and list are changed together and saved once.
 */
#include "economy/shop_packs.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <sstream>
#include <vector>

#include "platform/preference_store.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

// The credited order ids, newest last, one a line.
std::vector<std::string> CreditedOrders(const PreferenceStore& prefs) {
  // A missing key gives an empty list, and blank lines are dropped.
  std::vector<std::string> orders;
  std::istringstream in(prefs.GetString(PrefKeys::STORE_CREDITED_ORDERS, ""));
  for (std::string line; std::getline(in, line);) {
    if (!line.empty()) orders.push_back(line);
  }
  return orders;
}

}  // namespace

int ShopPacks::CoinPackCost(int index) {
  if (index < 0 || index >= COIN_PACKS_COUNT) return 0;
  return BuyCoinsCost[static_cast<std::size_t>(index)];
}

int ShopPacks::BuyCoinsEarn(const PreferenceStore& prefs, int index) {
  if (index < 0 || index >= COIN_PACKS_COUNT) return 0;
  std::int64_t value = GameData::CoinNumberValue(GameData::TotalPrestigeLevelWithoutBoost(prefs));
  std::int64_t coins =
      BuyCoinsBase[static_cast<std::size_t>(index)] * std::max<std::int64_t>(value, 0);
  // The product is formed in 64 bits and then cut to the int range: pack 3 at a coin value of
  // 20000 would be 2,400,000,000 and is returned as 2,147,483,647.
  return static_cast<int>(std::min<std::int64_t>(coins, std::numeric_limits<int>::max()));
}

int ShopPacks::GemPackIndex(std::string_view product_id) {
  for (int i = 0; i < GEM_PACKS_COUNT; ++i) {
    if (GemPacks[static_cast<std::size_t>(i)].product_id == product_id) return i;
  }
  return -1;
}

bool ShopPacks::OrderCredited(const PreferenceStore& prefs, std::string_view order_id) {
  std::vector<std::string> orders = CreditedOrders(prefs);
  return std::find(orders.begin(), orders.end(), order_id) != orders.end();
}

ShopPacks::CreditResult ShopPacks::CreditGemOrder(PreferenceStore& prefs, std::string_view order_id,
                                                  std::string_view product_id) {
  int pack = GemPackIndex(product_id);
  // The list is stored one id a line, so an id holding a newline would be read back as two and not
  // be recognised again; an empty id would be skipped on reading.
  if (pack < 0 || order_id.empty() || order_id.find('\n') != std::string_view::npos) {
    return CreditResult::UnknownProduct;
  }
  std::vector<std::string> orders = CreditedOrders(prefs);
  if (std::find(orders.begin(), orders.end(), order_id) != orders.end()) {
    return CreditResult::AlreadyCredited;
  }
  // Added in 64 bits so that a balance near the int limit stops at the limit instead of wrapping
  // to a negative one.
  std::int64_t gems = static_cast<std::int64_t>(prefs.GetInt(PrefKeys::GEMS, 0)) +
                      GemPacks[static_cast<std::size_t>(pack)].gems;
  prefs.SetInt(PrefKeys::GEMS,
               static_cast<int>(std::min<std::int64_t>(gems, std::numeric_limits<int>::max())));
  orders.emplace_back(order_id);
  // The oldest ids go first: with 65 in the list, the one at the front is dropped.
  if (orders.size() > static_cast<std::size_t>(KEPT_ORDERS)) {
    orders.erase(orders.begin(), orders.end() - KEPT_ORDERS);
  }
  std::string joined;
  for (const std::string& o : orders)
    joined += o + "\n";
  prefs.SetString(PrefKeys::STORE_CREDITED_ORDERS, joined);
  prefs.Save();
  return CreditResult::Credited;
}

}  // namespace vantrel
