#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

// The purchase confirmation dialog ("SubMenus/ConfirmBuy") every gem purchase goes through: what
// is bought, its picture and price; Buy takes the gems after the purchase action has run (both
// saved in one write, so a crash cannot keep one without the other), a tap beside the buttons or
// the close button cancels. With too few gems it stays open and points at the shop. Once a
// purchase has run the dialog takes no further Buy until it is opened again, so a double tap
// pays once.
class ConfirmBuyScript : public Component {
 public:
  enum class CostType { Diamonds = 0 };

  static ConfirmBuyScript* _confirm_buy;

  CostType _cost_type = CostType::Diamonds;
  std::string _cost_value;  // the price as the dialog shows it
  std::function<void()> _confirmed_buy_function;

  // Opens the dialog. Callers may then fill "CoinImage", "DiamondImage" and "EarnText".
  // The menu's dialog, also before it was first opened.
  static ConfirmBuyScript* Dialog();
  static void ConfirmBuy(std::string_view buy_text, CostType cost_type, int cost_value,
                         std::string_view item_sprite,
                         std::function<void()> confirmed_buy_function);
  void ConfirmedBuyButtonPressed();
  void CancelClicked();
  bool is_open() const;

 protected:
  void Awake() override;
  void OnDestroy() override;

 private:
  void Open(std::string_view buy_text, CostType cost_type, int cost_value,
            std::string_view item_sprite, std::function<void()> confirmed_buy_function);
  GameObject* Board(std::string_view path) const;
};

// On the dialog's backdrop: a tap there cancels the purchase. It takes presses, not clicks, so
// the arrow keys never land on the backdrop instead of the dialog's buttons.
class ConfirmBuyCancelScript : public Component,
                               public IPointerDownHandler,
                               public IPointerUpHandler {
 public:
  void Clicked();
  void OnPointerDown(PointerEventData& e) override;
  void OnPointerUp(PointerEventData& e) override;

 private:
  bool _pressed = false;
};

}  // namespace vantrel
