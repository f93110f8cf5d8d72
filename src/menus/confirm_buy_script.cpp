/*
 * Runs a gem purchase from question to payment. ConfirmBuy finds the dialog, and Open fills the
 * board and stores the price and the caller's action. ConfirmedBuyButtonPressed then checks the
 * gems, runs the action and takes the payment, while CancelClicked drops the action. The stored
 * action marks a pending purchase: while it is empty, Buy does nothing.
 */
#include "menus/confirm_buy_script.h"

#include <charconv>

#include "menus/main_menu_script.h"
#include "menus/wallet_feedback.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

ConfirmBuyScript* ConfirmBuyScript::_confirm_buy = nullptr;

namespace {
constexpr std::string_view POPUP = "ConfirmBuy";
}

void ConfirmBuyScript::Awake() {
  _confirm_buy = this;
}

void ConfirmBuyScript::OnDestroy() {
  // Clears the pointer only if it still names this dialog, so destroying an old one does not
  // unhook a newer one that has already woken.
  if (_confirm_buy == this) _confirm_buy = nullptr;
}

GameObject* ConfirmBuyScript::Board(std::string_view path) const {
  return game_object().Find("Board/" + std::string(path));
}

bool ConfirmBuyScript::is_open() const {
  return game_object().active_self();
}

ConfirmBuyScript* ConfirmBuyScript::Dialog() {
  // The pointer is set in Awake, so before that the dialog has to be looked up through the menu.
  if (_confirm_buy) return _confirm_buy;
  return MainMenuScript::MenuComponent<ConfirmBuyScript>("SubMenus/ConfirmBuy");
}

void ConfirmBuyScript::ConfirmBuy(std::string_view buy_text, CostType cost_type, int cost_value,
                                  std::string_view item_sprite,
                                  std::function<void()> confirmed_buy_function) {
  if (ConfirmBuyScript* dialog = Dialog()) {
    dialog->Open(buy_text, cost_type, cost_value, item_sprite, std::move(confirmed_buy_function));
  }
}

void ConfirmBuyScript::Open(std::string_view buy_text, CostType cost_type, int cost_value,
                            std::string_view item_sprite,
                            std::function<void()> confirmed_buy_function) {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!menu) return;
  _cost_type = cost_type;
  // The price is kept as text and parsed again when Buy is pressed, so this string, not the label
  // on the button, decides what is charged.
  _cost_value = std::to_string(cost_value);
  // Both pictures and EarnText are reset on each opening, so what one caller filled in does not
  // show up in the next purchase.
  for (const char* hidden : {"CoinImage", "DiamondImage"}) {
    if (GameObject* o = Board(hidden)) o->SetActive(false);
  }
  auto set_text = [this](std::string_view path, const std::string& value) {
    if (GameObject* o = Board(path)) {
      if (auto* t = o->GetComponent<Text>()) t->text = value;
    }
  };
  set_text("EarnText", "");
  set_text("BuyCoinsDiamondsText", std::string(buy_text));
  set_text("BuyButton/DiamondCostText", _cost_value);
  if (GameObject* o = Board("BuyButton/DiamondImage")) o->SetActive(true);
  if (GameObject* o = Board("BuyButton/DiamondCostText")) o->SetActive(true);
  if (GameObject* o = Board("BuyButton/CostText")) o->SetActive(false);
  if (GameObject* o = Board("ItemImage")) {
    if (auto* image = o->GetComponent<UIImage>()) image->sprite = std::string(item_sprite);
  }
  // Replaces any action left from an earlier opening, so Buy runs only the latest one.
  _confirmed_buy_function = std::move(confirmed_buy_function);
  menu->OpenPopup(POPUP, "PopupDrop", true);
}

void ConfirmBuyScript::ConfirmedBuyButtonPressed() {
  if (!is_open() || !_confirmed_buy_function) return;
  int cost = 0;
  auto [end, ec] =
      std::from_chars(_cost_value.data(), _cost_value.data() + _cost_value.size(), cost);
  // Text that is not a number, one too large for int, or a negative price such as "-5" ends here,
  // before the action runs or gems are taken.
  if (ec != std::errc() || cost < 0) return;
  PreferenceStore& prefs = app().prefs();
  GameData* g = GameData::game_data;
  // Checked before the action is moved out, so after a shortage the same purchase is still pending
  // and Buy can be pressed again.
  if (prefs.GetInt(PrefKeys::GEMS, 0) < cost) {
    Log::Line("Not enough gems!!");
    NotEnoughFunds(app(), Currency::Gems);
    return;
  }
  if (g && g->_audio_script) g->_audio_script->Purchase();
  // Taken before it runs: a second tap, or a tap while it runs, finds nothing to buy.
  std::function<void()> purchase = std::move(_confirmed_buy_function);
  // A moved-from std::function has no specified content, so it is emptied explicitly for the test
  // at the top to work.
  _confirmed_buy_function = nullptr;
  purchase();
  // The gems and what the action stored go to disk in the one save of BuyWithDiamonds.
  if (g) {
    g->BuyWithDiamonds(cost);
  } else {
    // Without the game-wide state the payment is made directly on the preferences.
    GameData::BuyWithDiamonds(prefs, cost);
  }
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup(POPUP, false);
}

void ConfirmBuyScript::CancelClicked() {
  // Dropped before closing, so a later press on Buy finds nothing to run.
  _confirmed_buy_function = nullptr;
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup(POPUP, true);
}

void ConfirmBuyCancelScript::Clicked() {
  if (ConfirmBuyScript* dialog = ConfirmBuyScript::Dialog()) dialog->CancelClicked();
}

void ConfirmBuyCancelScript::OnPointerDown(PointerEventData&) {
  _pressed = true;
}

void ConfirmBuyCancelScript::OnPointerUp(PointerEventData& e) {
  // Lifted where it went down, as a tap is.
  bool tap = _pressed && e.pointer_enter == &game_object();
  // Cleared on every release, including one that ended elsewhere, so each tap needs a press of its
  // own.
  _pressed = false;
  if (tap) Clicked();
}

VANTREL_REGISTER_COMPONENT(ConfirmBuyScript, [](auto& t) {
  t.Method("ConfirmedBuyButtonPressed", &ConfirmBuyScript::ConfirmedBuyButtonPressed)
      .Method("CancelClicked", &ConfirmBuyScript::CancelClicked);
});

VANTREL_REGISTER_COMPONENT(ConfirmBuyCancelScript,
                           [](auto& t) { t.Method("Clicked", &ConfirmBuyCancelScript::Clicked); });

}  // namespace vantrel
