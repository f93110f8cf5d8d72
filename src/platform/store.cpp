/*
 * Plays the part of an app store on the desktop, keeping orders in a JSON file and reporting
 * results through an event queue. QueryProducts fills the list that Purchase sells from, Purchase
 * opens a sheet, and AnswerSheet turns the player's answer into an order or a failure. Pending
 * orders become paid in SettleDuePayments at the start of a frame. A paid order stays in the list
 * and the file until Consume removes it, so Restore can report it again.
 */
#include "platform/store.h"

#include <algorithm>
#include <chrono>
#include <memory>
#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/log.h"

namespace vantrel {

Store& Store::Of(App& app) {
  if (auto* store = app.FindSystem<Store>()) return *store;
  return app.AddSystem<Store>(
      std::make_unique<TestStore>(app.files().persistent_data_path() / "test_store.json"));
}

// Loading must come before restoring, which walks the loaded orders. The events wait in the queue
// until the game first polls.
TestStore::TestStore(std::filesystem::path orders_file) : _file(std::move(orders_file)) {
  Load();
  // Paid orders the game never confirmed are handed over again, as a store does after a crash.
  Restore();
}

// Wall-clock time rather than time since start-up, so a due time saved in the file still holds
// after a restart.
double TestStore::Now() {
  using namespace std::chrono;
  return duration<double>(system_clock::now().time_since_epoch()).count();
}

void TestStore::Load() {
  if (!Files::Exists(_file)) return;
  std::string error;
  auto bytes = Files::ReadAllBytes(_file, &error);
  // Parsing without exceptions gives a discarded value for bad JSON, and a failed read gives null;
  // neither is an object, so both end in the warning below.
  nlohmann::json j = bytes ? nlohmann::json::parse(*bytes, nullptr, false) : nlohmann::json();
  if (!j.is_object() || !j["orders"].is_array()) {
    Log::Warn("Test store: unreadable orders file {} {}", _file.string(), error);
    return;
  }
  // The counter is saved with the orders so that ids of consumed orders are not given out again
  // after a restart. It never starts below 1.
  _next_order = std::max<long long>(1, j.value("next_order", 1LL));
  for (const auto& o : j["orders"]) {
    if (!o.is_object() || !o["id"].is_string() || !o["product"].is_string()) continue;
    _orders.push_back({o["id"].get<std::string>(), o["product"].get<std::string>(),
                       o.value("paid", false), o.value("complete_at", 0.0)});
  }
}

bool TestStore::Save() {
  nlohmann::json orders = nlohmann::json::array();
  for (const Order& o : _orders) {
    orders.push_back({{"id", o.id},
                      {"product", o.product_id},
                      {"paid", o.paid},
                      {"complete_at", o.complete_at}});
  }
  nlohmann::json j = {{"next_order", _next_order}, {"orders", orders}};
  std::string error;
  if (!Files::WriteAllBytes(_file, j.dump(1), &error)) {
    Log::Error("Test store: cannot write orders error={}", error);
    return false;
  }
  return true;
}

void TestStore::Emit(StoreEvent::Kind kind, const Order& order, std::string message) {
  _events.push_back({kind, order.product_id, order.id, std::move(message)});
}

// Keeps the order of the request and drops ids the catalogue lacks. The Products event follows
// even when nothing matched, so the game is not left waiting.
void TestStore::QueryProducts(const std::vector<std::string>& product_ids) {
  _products.clear();
  for (const std::string& id : product_ids) {
    auto it = std::find_if(_catalogue.begin(), _catalogue.end(),
                           [&](const StoreProduct& p) { return p.id == id; });
    if (it != _catalogue.end()) _products.push_back(*it);
  }
  _events.push_back({StoreEvent::Kind::Products, {}, {}, {}});
}

void TestStore::Purchase(std::string_view product_id) {
  // A purchase that fails here has no order id, only the product id.
  Order order{{}, std::string(product_id)};
  if (_sheet) {
    Emit(StoreEvent::Kind::Failed, order, "Another purchase is in progress.");
    return;
  }
  // Looks in the queried products, not the catalogue: nothing can be bought before a QueryProducts
  // has found it.
  auto it = std::find_if(_products.begin(), _products.end(),
                         [&](const StoreProduct& p) { return p.id == product_id; });
  if (it == _products.end()) {
    Emit(StoreEvent::Kind::Failed, order, "This item is not available in the store.");
    return;
  }
  _sheet = Sheet{*it};
}

void TestStore::AnswerSheet(Answer answer) {
  if (!_sheet) return;
  Order order{{}, _sheet->product.id};
  // Closed before any event is queued, so purchase_in_progress() is already false when the game
  // reads the result. The product id was copied out first.
  _sheet.reset();
  switch (answer) {
    case Answer::Cancel:
      Emit(StoreEvent::Kind::Cancelled, order);
      return;
    case Answer::Decline:
      Emit(StoreEvent::Kind::Failed, order, "The payment was declined.");
      return;
    case Answer::Pay:
    case Answer::PayLater:
      break;
  }
  // Only an order that goes on to be paid gets an id.
  order.id = "TEST-" + std::to_string(_next_order++);
  order.paid = answer == Answer::Pay;
  // Paid at once needs no due time. Paying later at 1000.0 with the default 5 seconds gives
  // 1005.0.
  order.complete_at = order.paid ? 0.0 : Now() + pay_later_seconds;
  _orders.push_back(order);
  // The order is on disk before the game hears of it: a crash now still finds it.
  if (!Save()) {
    // Takes the unsaved order out again, so that neither Restore nor SettleDuePayments can report
    // a purchase the game was told had failed.
    _orders.pop_back();
    Emit(StoreEvent::Kind::Failed, order, "The store could not record the purchase.");
    return;
  }
  Emit(order.paid ? StoreEvent::Kind::Purchased : StoreEvent::Kind::Pending, order);
}

// Unknown ids and pending orders are ignored. A repeated call is harmless, as the first one
// removed the order.
void TestStore::Consume(std::string_view order_id) {
  auto it = std::find_if(_orders.begin(), _orders.end(),
                         [&](const Order& o) { return o.id == order_id && o.paid; });
  if (it == _orders.end()) return;
  _orders.erase(it);
  Save();
}

// Queues a new event on every call for each paid order still held, so the same order id can reach
// the game more than once.
void TestStore::Restore() {
  for (const Order& o : _orders) {
    if (o.paid) Emit(StoreEvent::Kind::Purchased, o);
  }
}

std::optional<StoreEvent> TestStore::PollEvent() {
  if (_events.empty()) return std::nullopt;
  StoreEvent e = std::move(_events.front());
  _events.pop_front();
  return e;
}

void TestStore::SettleDuePayments() {
  // Collects positions first so that one save covers all the payments and comes before their
  // events. Emit leaves the order list alone, so the positions stay right.
  std::vector<std::size_t> paid_now;
  double now = Now();
  for (std::size_t i = 0; i < _orders.size(); ++i) {
    Order& o = _orders[i];
    // Orders that fell due while the game was closed are also paid here, on the first frame after
    // loading.
    if (o.paid || now < o.complete_at) continue;
    o.paid = true;
    o.complete_at = 0.0;
    paid_now.push_back(i);
  }
  if (paid_now.empty()) return;
  Save();
  for (std::size_t i : paid_now)
    Emit(StoreEvent::Kind::Purchased, _orders[i]);
}

}  // namespace vantrel
