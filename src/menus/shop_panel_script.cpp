/*
 * Fills in the shop's coin and gem packs and starts their purchase. Coin packs go through the
 * confirmation dialog, which calls back to credit the coins, while gem packs are handed to the gem
 * store. Coin amounts are computed from the preferences at each redraw and again at the purchase,
 * so a displayed amount is not what gets credited.
 */
#include "menus/shop_panel_script.h"

#include <string>

#include "economy/shop_packs.h"
#include "menus/confirm_buy_script.h"
#include "menus/gem_store_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/store.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

ShopPanelScript* ShopPanelScript::_shop_panel = nullptr;

namespace {

// A missing pack, child or Text component is passed over, so a layout without one of them still
// draws the rest.
void SetChildText(GameObject* o, std::string_view child, const std::string& value) {
  GameObject* c = o ? o->Find(child) : nullptr;
  if (auto* t = c ? c->GetComponent<Text>() : nullptr) t->text = value;
}

}  // namespace

void ShopPanelScript::Awake() {
  _shop_panel = this;
}

void ShopPanelScript::OnDestroy() {
  if (_shop_panel == this) _shop_panel = nullptr;
}

// Indexes count from 0 and object names from 1: "buy_coins" with index 0 finds "buy_coins1".
GameObject* ShopPanelScript::Pack(const char* kind, int index) const {
  return game_object().Find("Board/Content/" + std::string(kind) + std::to_string(index + 1));
}

void ShopPanelScript::RunShop() {
  if (_shop_panel) _shop_panel->Run();
}

void ShopPanelScript::Run() {
  PreferenceStore& prefs = app().prefs();
  for (int i = 0; i < ShopPacks::COIN_PACKS_COUNT; ++i) {
    GameObject* pack = Pack("buy_coins", i);
    SetChildText(pack, "EarnText", GameData::IntToString(ShopPacks::BuyCoinsEarn(prefs, i), true));
    SetChildText(pack, "Price/CostText", std::to_string(ShopPacks::CoinPackCost(i)));
  }
  for (int i = 0; i < ShopPacks::GEM_PACKS_COUNT; ++i) {
    SetChildText(Pack("buy_gems", i), "EarnText",
                 std::to_string(ShopPacks::GemPacks[static_cast<std::size_t>(i)].gems));
  }
  ShowGemPrices();
}

// Can run apart from Run to refresh only the prices. A pack shows "..." while there is no store or
// the store lists no product with its id.
void ShopPanelScript::ShowGemPrices() {
  GemStoreScript* gem_store = GemStoreScript::_gem_store;
  Store* store = gem_store ? gem_store->store() : nullptr;
  for (int i = 0; i < ShopPacks::GEM_PACKS_COUNT; ++i) {
    std::string price = "...";
    if (store) {
      for (const StoreProduct& p : store->products()) {
        if (p.id == ShopPacks::GemPacks[static_cast<std::size_t>(i)].product_id) price = p.price;
      }
    }
    SetChildText(Pack("buy_gems", i), "Price/CostText", price);
  }
  if (GameObject* badge = game_object().Find("Board/TestStoreNote")) {
    // The note appears only when a store exists and reports itself as a test store.
    badge->SetActive(store && store->is_test_store());
  }
}

void ShopPanelScript::BuyClicked(bool coins, int index) {
  GameData* g = GameData::game_data;
  if (!coins) {
    // The index comes from the button, so it is checked before it is used to pick a pack.
    if (index < 0 || index >= ShopPacks::GEM_PACKS_COUNT) return;
    if (g && g->_audio_script) g->_audio_script->Popup();
    if (GemStoreScript* gem_store = GemStoreScript::_gem_store) gem_store->Purchase(index);
    return;
  }
  if (index < 0 || index >= ShopPacks::COIN_PACKS_COUNT) return;
  Log::Info("Confirming buy Coins{}", index);
  buy_coins = true;
  // Kept for the confirmation, which takes no arguments and reads the pack from here.
  _buy_index = index;
  // The callback holds `this`, so the panel has to be alive when the dialog confirms.
  ConfirmBuyScript::ConfirmBuy(
      "Buy Coins?", ConfirmBuyScript::CostType::Diamonds, ShopPacks::CoinPackCost(index),
      "UI/Menu/buy_coins" + std::to_string(index + 1), [this] { BuyItemConfirmedClicked(); });
  // Adds what the general call has no parameter for: the coins to be received and the coin
  // picture.
  if (ConfirmBuyScript* dialog = ConfirmBuyScript::Dialog()) {
    GameObject& d = dialog->game_object();
    if (GameObject* o = d.Find("Board/CoinImage")) o->SetActive(true);
    if (GameObject* o = d.Find("Board/DiamondImage")) o->SetActive(false);
    SetChildText(&d, "Board/EarnText",
                 GameData::IntToString(ShopPacks::BuyCoinsEarn(app().prefs(), index), true));
  }
}

// Runs on confirmation and only credits the coins; the gem count is not touched here.
void ShopPanelScript::BuyItemConfirmedClicked() {
  PreferenceStore& prefs = app().prefs();
  // The coins of the moment of purchase: a prestige level bought meanwhile counts.
  std::int64_t money = static_cast<std::int64_t>(prefs.GetInt(PrefKeys::MONEY, 0)) +
                       ShopPacks::BuyCoinsEarn(prefs, _buy_index);
  // The sum is made in 64 bits and capped before it is stored: 2,147,483,000 plus 1,000 would not
  // fit an int, so 2,147,483,647 is saved.
  prefs.SetInt(PrefKeys::MONEY, static_cast<int>(std::min<std::int64_t>(money, INT32_MAX)));
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Purchase();
}

void ShopPanelScript::RestoreClicked() {
  GameData* g = GameData::game_data;
  if (g && g->_audio_script) g->_audio_script->Popup();
  if (GemStoreScript* gem_store = GemStoreScript::_gem_store) gem_store->Restore();
}

// The one-argument wrappers are registered, so a button supplies just an index and the wrapper
// fixes the kind of pack.
VANTREL_REGISTER_COMPONENT(ShopPanelScript, [](auto& t) {
  t.Method("BuyCoinsClicked", &ShopPanelScript::BuyCoinsClicked)
      .Method("BuyGemsClicked", &ShopPanelScript::BuyGemsClicked)
      .Method("RestoreClicked", &ShopPanelScript::RestoreClicked);
});

}  // namespace vantrel
