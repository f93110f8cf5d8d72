/*
 * Exercises the test store from purchase to delivery, including what survives in its orders file.
 * A purchase puts up a sheet, AnswerSheet decides it, and the result arrives as an event that the
 * game polls; a paid order is reported again until Consume is called with its id. Restarts are
 * imitated by destroying one OpenStore and opening another on the same file. Opening already
 * queues events, so tests drain or count those before going on.
 */
#include "platform/store.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/files.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

using Kind = StoreEvent::Kind;
using Answer = TestStore::Answer;

// "gems.gone" is left out on purpose: OpenStore asks for it, and one test tries to buy it.
std::vector<StoreProduct> Catalogue() {
  return {{"gems.small", "500 Gems", "€0.99"}, {"gems.big", "7000 Gems", "€9.99"}};
}

// A store as the game opens it: its catalogue set and the products asked for.
struct OpenStore {
  explicit OpenStore(const std::filesystem::path& file) : store(file) {
    store.SetCatalogue(Catalogue());
    store.QueryProducts({"gems.small", "gems.big", "gems.gone"});
  }
  // Empties the queue, so each call returns just what has happened since the previous one.
  std::vector<StoreEvent> Events() {
    std::vector<StoreEvent> out;
    while (auto e = store.PollEvent())
      out.push_back(*e);
    return out;
  }
  TestStore store;
};

TEST(TestStore, SellsItsCatalogueAndReportsEachAnswerOfTheSheet) {
  TempDir dir;
  OpenStore s(dir.path() / "orders.json");
  auto events = s.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Products);
  ASSERT_EQ(s.store.products().size(), 2u) << "only what the catalogue holds";
  EXPECT_EQ(s.store.products()[1].price, "€9.99");

  struct Case {
    Answer answer;
    Kind kind;
    bool order;  // an order id comes with it
  };
  // The three answers run against one store, so each must also clear the sheet for the next
  // purchase.
  for (const Case& c :
       {Case{Answer::Cancel, Kind::Cancelled, false}, Case{Answer::Decline, Kind::Failed, false},
        Case{Answer::Pay, Kind::Purchased, true}}) {
    s.store.Purchase("gems.big");
    ASSERT_TRUE(s.store.sheet());
    EXPECT_EQ(s.store.sheet()->product.title, "7000 Gems");
    EXPECT_TRUE(s.store.purchase_in_progress());
    EXPECT_TRUE(s.Events().empty()) << "nothing happens until the player answers";
    s.store.AnswerSheet(c.answer);
    EXPECT_FALSE(s.store.sheet());
    events = s.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, c.kind);
    EXPECT_EQ(events[0].product_id, "gems.big");
    EXPECT_EQ(!events[0].order_id.empty(), c.order);
    // Only a failure carries a message; a cancelled purchase has none.
    EXPECT_EQ(events[0].message.empty(), c.kind != Kind::Failed);
  }
  // A purchase while the sheet is up, or of something the store does not sell, fails at once.
  s.store.Purchase("gems.small");
  s.store.Purchase("gems.big");
  s.store.Purchase("gems.gone");
  // The first purchase raised no event, as it waits on its sheet, so the two events belong to the
  // refused ones.
  events = s.Events();
  ASSERT_EQ(events.size(), 2u);
  EXPECT_EQ(events[0].kind, Kind::Failed);
  EXPECT_EQ(events[1].kind, Kind::Failed);
  EXPECT_EQ(s.store.sheet()->product.id, "gems.small") << "the first purchase still waits";
}

// Paid orders stay with the store until the game has delivered them, across a restart.
TEST(TestStore, APaidOrderComesBackUntilItIsConsumed) {
  TempDir dir;
  auto file = dir.path() / "orders.json";
  std::string order;
  {
    OpenStore s(file);
    s.Events();
    s.store.Purchase("gems.small");
    s.store.AnswerSheet(Answer::Pay);
    auto events = s.Events();
    ASSERT_EQ(events.size(), 1u);
    order = events[0].order_id;
    // The game is killed here, before it delivered the gems.
  }
  {
    OpenStore s(file);
    auto events = s.Events();
    // The unpaid-out order comes first, ahead of the product list, without the game asking for it.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].kind, Kind::Purchased);
    EXPECT_EQ(events[0].order_id, order);
    s.store.Restore();
    events = s.Events();
    ASSERT_EQ(events.size(), 1u) << "a restore reports it again";
    // From here on Restore no longer reports the order.
    s.store.Consume(order);
    s.store.Restore();
    EXPECT_TRUE(s.Events().empty());
    // A new order never reuses a delivered one's id.
    s.store.Purchase("gems.small");
    s.store.AnswerSheet(Answer::Pay);
    events = s.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_NE(events[0].order_id, order);
    s.store.Consume(events[0].order_id);
  }
  OpenStore s(file);
  ASSERT_EQ(s.Events().size(), 1u) << "only the product list: every order was delivered";
}

TEST(TestStore, APendingPaymentIsPaidLaterEvenAfterARestart) {
  TempDir dir;
  auto file = dir.path() / "orders.json";
  {
    OpenStore s(file);
    s.Events();
    // An hour's delay keeps the payment from falling due during the first SettleDuePayments.
    s.store.pay_later_seconds = 3600;
    s.store.Purchase("gems.small");
    s.store.AnswerSheet(Answer::PayLater);
    auto events = s.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Pending);
    s.store.SettleDuePayments();
    EXPECT_TRUE(s.Events().empty()) << "not paid yet";
  }
  // Later the payment has gone through (its time is moved into the past, as a clock would).
  auto text = Files::ReadAllBytes(file).value_or("");
  auto at = text.find("\"complete_at\":");
  ASSERT_NE(at, std::string::npos) << text;
  // The value ends at the next comma, brace or line break. Key and number are replaced together,
  // and a time of 1 is long past by any clock.
  auto end = text.find_first_of(",}\n", at);
  text.replace(at, end - at, "\"complete_at\": 1");
  ASSERT_TRUE(Files::WriteAllBytes(file, text));
  OpenStore s(file);
  // Clears the events of opening, so that the purchase below can come only from settling.
  s.Events();
  s.store.SettleDuePayments();
  auto events = s.Events();
  ASSERT_EQ(events.size(), 1u);
  EXPECT_EQ(events[0].kind, Kind::Purchased);
  s.store.SettleDuePayments();
  EXPECT_TRUE(s.Events().empty()) << "reported once";
}

TEST(TestStore, AnUnreadableOrdersFileStartsEmpty) {
  // Entries of the wrong kind, text that is cut off, and bytes that are not JSON at all.
  for (const char* bytes :
       {"{\"orders\": [{\"id\": 5}, \"x\"], \"next_order\": -3}", "{\"orders\": [", "\x89PNG"}) {
    SCOPED_TRACE(bytes);
    TempDir dir;
    auto file = dir.path() / "orders.json";
    ASSERT_TRUE(Files::WriteAllBytes(file, bytes));
    OpenStore s(file);
    // The single event is the product list.
    EXPECT_EQ(s.Events().size(), 1u) << "nothing to hand over";
    s.store.Purchase("gems.small");
    s.store.AnswerSheet(Answer::Pay);
    auto events = s.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, Kind::Purchased);
    // Numbering starts at 1 in each case, even where the file held a next_order of -3.
    EXPECT_EQ(events[0].order_id, "TEST-1");
  }
}

}  // namespace
}  // namespace vantrel::testing
