/*
 * Connects the gem packs to the platform's store. Awake finds the store, fills the catalogue of a
 * test store and asks for the products; Purchase only starts an order, and its outcome comes back
 * as an event that Update polls. A paid order goes through Delivered, which credits the gems
 * before it consumes the order, so an order met again after an interruption is recognised instead
 * of paid twice. Update also keeps the test store's sheet in step with its popup.
 */
#include "menus/gem_store_script.h"

#include <vector>

#include "economy/shop_packs.h"
#include "menus/main_menu_script.h"
#include "menus/shop_panel_script.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene.h"
#include "platform/store.h"
#include "platform/ui/text.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"

namespace vantrel {

GemStoreScript* GemStoreScript::_gem_store = nullptr;

namespace {

constexpr std::string_view SHEET = "TestStore";

// What the test store sells: the prices a store console would hold for our packs.
std::vector<StoreProduct> TestCatalogue() {
  // A price belongs to the pack at the same index, so a change to the number or order of the packs
  // needs the matching change here.
  const char* prices[ShopPacks::GEM_PACKS_COUNT] = {"€0.99", "€1.99", "€3.99", "€9.99"};
  std::vector<StoreProduct> products;
  for (int i = 0; i < ShopPacks::GEM_PACKS_COUNT; ++i) {
    const ShopPacks::GemPack& pack = ShopPacks::GemPacks[static_cast<std::size_t>(i)];
    products.push_back(
        {std::string(pack.product_id), std::to_string(pack.gems) + " Gems", prices[i]});
  }
  return products;
}

GameAudioScript* Sounds() {
  GameData* g = GameData::game_data;
  return g ? g->_audio_script : nullptr;
}

void Message(const std::string& text, bool error) {
  if (GameData* g = GameData::game_data) g->OpenDialogBox(text, error);
}

}  // namespace

void GemStoreScript::Awake() {
  _gem_store = this;
  _store = &Store::Of(app());
  // The catalogue has to be in place before QueryProducts asks for it. For any other kind of store
  // the cast gives null and this step is skipped.
  if (auto* test = dynamic_cast<TestStore*>(_store)) test->SetCatalogue(TestCatalogue());
  std::vector<std::string> ids;
  for (const auto& pack : ShopPacks::GemPacks)
    ids.emplace_back(pack.product_id);
  _store->QueryProducts(ids);
}

void GemStoreScript::OnDestroy() {
  if (_gem_store == this) _gem_store = nullptr;
}

void GemStoreScript::Purchase(int pack) {
  // The pack number indexes GemPacks directly, so anything outside 0 to GEM_PACKS_COUNT - 1 is
  // dropped here.
  if (!_store || pack < 0 || pack >= ShopPacks::GEM_PACKS_COUNT) return;
  _store->Purchase(ShopPacks::GemPacks[static_cast<std::size_t>(pack)].product_id);
  // Brings up the test store's sheet at once instead of at the next Update.
  UpdateSheet();
}

void GemStoreScript::Restore() {
  if (_store) _store->Restore();
}

void GemStoreScript::AnswerSheet(int answer) {
  auto* test = dynamic_cast<TestStore*>(_store);
  // The number is cast straight to TestStore::Answer, so only 0 to 3 may pass.
  if (!test || answer < 0 || answer > 3) return;
  test->AnswerSheet(static_cast<TestStore::Answer>(answer));
  UpdateSheet();
}

void GemStoreScript::Delivered(const std::string& order_id, const std::string& product_id) {
  PreferenceStore& prefs = app().prefs();
  // The index is used only after a Credited result, to name the number of gems in the message.
  int pack = ShopPacks::GemPackIndex(product_id);
  switch (ShopPacks::CreditGemOrder(prefs, order_id, product_id)) {
    case ShopPacks::CreditResult::Credited:
      if (auto* s = Sounds()) s->Purchase();
      if (GameData* g = GameData::game_data) {
        if (g->_update_money) g->_update_money();
        g->AnalyticsEvent(GameData::AnalyticsType::Complete, "BuyGems", product_id, 0);
      }
      Message("Thank you! " +
                  std::to_string(ShopPacks::GemPacks[static_cast<std::size_t>(pack)].gems) +
                  " gems were added to your wallet.",
              false);
      break;
    // An order seen again brings no gems and no message, but still reaches Consume below, so the
    // store learns that it was delivered.
    case ShopPacks::CreditResult::AlreadyCredited:
      break;
    case ShopPacks::CreditResult::UnknownProduct:
      // Not ours to deliver: left with the store, never consumed unpaid.
      Log::Warn("Store order {} for unknown product {}", order_id, product_id);
      return;
  }
  // Consumed only once the gems are on disk.
  _store->Consume(order_id);
}

// Brings two states together: whether the store is asking and whether the popup is open.
// _sheet_shown tells a popup not opened yet from one the player closed: asking with the popup
// closed opens it when the flag is false and cancels the purchase when it is true. When the store
// no longer asks, an open popup is closed.
void GemStoreScript::UpdateSheet() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  auto* test = dynamic_cast<TestStore*>(_store);
  if (!menu || !test) return;
  Scene& scene = app().scenes().active_scene();
  GameObject* sheet = scene.Find("SubMenus/TestStore");
  if (!sheet) return;
  bool open = sheet->active_self();
  if (test->sheet()) {
    if (_sheet_shown && !open) {
      // Closed by Escape or the close button: the player walked away from the purchase.
      test->AnswerSheet(TestStore::Answer::Cancel);
      _sheet_shown = false;
      return;
    }
    if (!open) {
      const StoreProduct& p = test->sheet()->product;
      // The product line is filled in before the popup opens, so the sheet never appears with the
      // text of an earlier purchase.
      if (GameObject* o = scene.Find("SubMenus/TestStore/Board/Product")) {
        if (auto* t = o->GetComponent<Text>()) t->text = p.title + "   " + p.price;
      }
      menu->OpenPopup(SHEET, "PopupDrop", false);
    }
    _sheet_shown = true;
  } else {
    if (open) menu->ClosePopup(SHEET, false);
    _sheet_shown = false;
  }
}

void GemStoreScript::Update() {
  UpdateSheet();
  if (!_store) return;
  // Takes every waiting event in one frame, so several finished orders do not need a frame each.
  while (auto event = _store->PollEvent()) {
    switch (event->kind) {
      case StoreEvent::Kind::Products:
        // The shop panel may not exist when the products arrive; the answer is then simply passed
        // over.
        if (ShopPanelScript* shop = ShopPanelScript::_shop_panel) shop->ShowGemPrices();
        break;
      case StoreEvent::Kind::Purchased:
        Delivered(event->order_id, event->product_id);
        break;
      case StoreEvent::Kind::Pending:
        Message("Your purchase is waiting for the payment. The gems arrive as soon as it is paid.",
                false);
        break;
      case StoreEvent::Kind::Cancelled:
        // The player chose to stop, so a sound is enough and no dialog opens.
        if (auto* s = Sounds()) s->Popup();
        break;
      case StoreEvent::Kind::Failed:
        Log::Info("Store purchase failed error={}", event->message);
        Message("The purchase did not go through: " + event->message, true);
        break;
    }
  }
}

VANTREL_REGISTER_COMPONENT(GemStoreScript,
                           [](auto& t) { t.Method("AnswerSheet", &GemStoreScript::AnswerSheet); });

}  // namespace vantrel
