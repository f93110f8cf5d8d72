#pragma once

#include <deque>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine_system.h"

namespace vantrel {

class App;

// An app store's in-app purchases, as the game sees every store: a product list with the store's
// own prices, a purchase that the store asks the player to confirm and then reports as paid,
// pending (paid later), cancelled or failed, and paid orders that stay with the store until the
// game says it has delivered them (`Consume`); an order not yet consumed is reported again after
// a restart or a `Restore`, so a purchase is never lost, and the game must deliver each order id
// once. Everything is reported through `PollEvent`, on the main thread.
struct StoreProduct {
  std::string id;
  std::string title;
  std::string price;  // as the store shows it, currency included
};

struct StoreEvent {
  enum class Kind { Products, Purchased, Pending, Cancelled, Failed };
  Kind kind = Kind::Failed;
  std::string product_id;
  std::string order_id;  // Purchased and Pending
  std::string message;   // Failed: why, for the player
};

class Store : public EngineSystem {
 public:
  // The app's store, made on first use: on desktop the only one is the test store.
  static Store& Of(App& app);

  virtual bool is_test_store() const = 0;
  // Asks for the products; a Products event follows, then `products()` holds those it sells.
  virtual void QueryProducts(const std::vector<std::string>& product_ids) = 0;
  virtual const std::vector<StoreProduct>& products() const = 0;
  virtual void Purchase(std::string_view product_id) = 0;
  virtual void Consume(std::string_view order_id) = 0;
  virtual void Restore() = 0;
  virtual std::optional<StoreEvent> PollEvent() = 0;
  // True from a Purchase until the store has answered it.
  virtual bool purchase_in_progress() const = 0;
};

// The stand-in store of a desktop build. It sells the products of its catalogue (what a store's
// console would hold), charges nothing, and asks through a sheet that the game shows, marked as
// the test store's, how the purchase goes: paid, paid later (pending, paid after
// `pay_later_seconds`), declined (a failure) or cancelled. Its unfinished orders live in a file
// of their own, written before each event is reported, so a game killed mid-purchase finds them
// again.
class TestStore final : public Store {
 public:
  enum class Answer { Pay, PayLater, Decline, Cancel };
  struct Sheet {
    StoreProduct product;
  };

  explicit TestStore(std::filesystem::path orders_file);

  void SetCatalogue(std::vector<StoreProduct> catalogue) { _catalogue = std::move(catalogue); }
  double pay_later_seconds = 5.0;

  // The purchase waiting for the player's answer, if any.
  const std::optional<Sheet>& sheet() const { return _sheet; }
  void AnswerSheet(Answer answer);

  bool is_test_store() const override { return true; }
  void QueryProducts(const std::vector<std::string>& product_ids) override;
  const std::vector<StoreProduct>& products() const override { return _products; }
  void Purchase(std::string_view product_id) override;
  void Consume(std::string_view order_id) override;
  void Restore() override;
  std::optional<StoreEvent> PollEvent() override;
  bool purchase_in_progress() const override { return _sheet.has_value(); }

  // Pays the pending orders whose time has come; run at the start of each frame.
  void SettleDuePayments();
  void BeginFrame(App&) override { SettleDuePayments(); }

 private:
  struct Order {
    std::string id;
    std::string product_id;
    bool paid = false;       // false: pending
    double complete_at = 0;  // pending: Unix seconds when it is paid
  };
  void Load();
  bool Save();
  void Emit(StoreEvent::Kind kind, const Order& order, std::string message = {});
  static double Now();

  std::filesystem::path _file;
  std::vector<StoreProduct> _catalogue;
  std::vector<StoreProduct> _products;
  std::vector<Order> _orders;
  std::deque<StoreEvent> _events;
  std::optional<Sheet> _sheet;
  long long _next_order = 1;
};

}  // namespace vantrel
