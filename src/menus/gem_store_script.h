#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

class Store;

// The game's side of the app store, alive as long as the menu: it hands the store its gem
// products, pays out every paid order once (gems and order id saved together, then the store is
// told the order is delivered), tells the player of pending, failed and cancelled purchases,
// and shows the test store's sheet ("SubMenus/TestStore") while it asks how a purchase goes;
// closing that sheet any other way cancels the purchase.
class GemStoreScript : public Component {
 public:
  static GemStoreScript* _gem_store;

  Store* store() const { return _store; }
  void Purchase(int pack);
  void Restore();
  // The test store sheet's buttons: 0 pay, 1 pay later, 2 decline, 3 cancel.
  void AnswerSheet(int answer);

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;

 private:
  void Delivered(const std::string& order_id, const std::string& product_id);
  void UpdateSheet();

  Store* _store = nullptr;
  bool _sheet_shown = false;
};

}  // namespace vantrel
