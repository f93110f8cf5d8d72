#pragma once

#include "menus/tab_panel.h"
#include "platform/component.h"

namespace vantrel {

class GameObject;

// The shop tab ("ShopPanel"): coin packs bought with gems through the purchase dialog, their
// coins growing with the prestige level, and gem packs bought with real money through the app's
// store at the store's own prices. Pack buttons under "Content": "buy_coins1".."buy_coins4" and
// "buy_gems1".."buy_gems4", each with "EarnText" and "CostText".
class ShopPanelScript : public Component, public ITabPanel {
 public:
  static ShopPanelScript* _shop_panel;

  bool buy_coins = true;  // the kind of pack being bought
  int _buy_index = 0;

  // Redraws the packs of the shop (shared: the prestige dialog refreshes it too).
  static void RunShop();
  void Run() override;
  void BuyClicked(bool buy_coins, int index);
  void BuyCoinsClicked(int index) { BuyClicked(true, index); }
  void BuyGemsClicked(int index) { BuyClicked(false, index); }
  void BuyItemConfirmedClicked();
  void RestoreClicked();
  // The store's prices, once it has told them.
  void ShowGemPrices();

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  GameObject* Pack(const char* kind, int index) const;
};

}  // namespace vantrel
