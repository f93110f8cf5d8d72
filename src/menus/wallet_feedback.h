#pragma once

#include "platform/component.h"

namespace vantrel {

class App;

// What every screen does when the player is short of coins or gems: the error sound, the
// wallet's get-more picture for that currency ("buy_more_image1" coins, "buy_more_image2" gems)
// shakes with the wallet brought to the front, and the "GetMore" dialog offers the shop.
enum class Currency { Coins, Gems };
void NotEnoughFunds(App& app, Currency currency);

// Closes every dialog and shows the shop tab.
void OpenShop();

// The buttons that lead to the shop: the "GetMore" dialog's and the wallet's get-more pictures.
class GetMoreScript : public Component {
 public:
  void ShopClicked();
  void CloseClicked();
};

}  // namespace vantrel
