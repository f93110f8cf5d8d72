// Reads with query parameters: ordering of mixed types, ranges, limits and the errors.
#include <vector>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

using ordered = nlohmann::ordered_json;

// Checks ordered, filtered and limited reads through HTTP requests rather than by calling the
// query code. Before a test, SetUp writes two trees, "mixed" and "values", with operator rights;
// tests needing other data PUT or PATCH their own. A read's body then goes through Keys, which
// turns it into a list of keys in the order the server wrote them, so that one comparison covers
// both which children were chosen and their order. The larger tests are tables of a query string
// and the keys expected for it.
class DbQueryTest : public BackendTest {
 protected:
  void SetUp() override {
    // The base fixture goes first because the PUTs below already talk to the backend. A failed
    // ASSERT in SetUp keeps the test body from running on half-written data.
    BackendTest::SetUp();
    // One child of each kind under "v", ties on 5 with integer-looking and plain keys, a child
    // without "v" and a leaf child (both sort as null).
    auto mixed = nlohmann::json::parse(R"({
      "a": {"other": 1}, "b": {"v": false}, "c": {"v": true}, "d": {"v": 5}, "e": {"v": -2.5},
      "f": {"v": "apple"}, "g": {"v": "Banana"}, "h": {"v": {"x": 1}}, "i": {"v": 5},
      "10": {"v": 5}, "9": {"v": 5.0}, "j": "leaf"})");
    ASSERT_EQ(Put("/db/mixed.json", mixed, Operator()).status, 200);
    auto values = nlohmann::json::parse(R"({"x": 3, "y": "s", "z": true, "w": 1, "k": {"n": 1}})");
    ASSERT_EQ(Put("/db/values.json", values, Operator()).status, 200);
  }

  // The keys of the answer in the order the server wrote them.
  std::vector<std::string> Keys(const std::string& body) {
    // The body is parsed as ordered_json since plain nlohmann::json sorts its keys and would hide
    // the server's order. With exceptions off, a body that isn't JSON comes back as a discarded
    // value, which is not an object either. Both cases answer a marker key holding the body
    // instead of an empty list, so "null" or an error text can't pass for a query that rightly
    // matched nothing, whose answer must be {}.
    std::vector<std::string> keys;
    auto j = ordered::parse(body, nullptr, false);
    if (!j.is_object()) return {"<not an object: " + body + ">"};
    for (auto& [k, v] : j.items())
      keys.push_back(k);
    return keys;
  }
};

TEST_F(DbQueryTest, OrdersMixedTypesFiltersAndLimits) {
  struct Case {
    std::string query;
    std::vector<std::string> keys;
  };
  // %22 is a URL-encoded double quote: orderBy takes a JSON string, so the server sees "v" with
  // its quotes.
  const std::string v = "orderBy=%22v%22";
  // The order is null, false, true, numbers, strings, objects, with ties settled by key. Bounds
  // cut this one sequence across types: startAt=1000 passes all numbers yet keeps the strings and
  // the object (g, f, h), and endAt=0 keeps the nulls and booleans before -2.5. Strings compare by
  // bytes, so "Banana" precedes "apple" and falls below startAt="a". Under $value the objects tie
  // with each other, leaving key order after the one string, j.
  const std::vector<Case> cases = {
      {v, {"a", "j", "b", "c", "e", "9", "10", "d", "i", "g", "f", "h"}},
      {v + "&startAt=5", {"9", "10", "d", "i", "g", "f", "h"}},
      {v + "&startAt=5&endAt=5", {"9", "10", "d", "i"}},
      {v + "&equalTo=5", {"9", "10", "d", "i"}},
      {v + "&equalTo=5&limitToFirst=2", {"9", "10"}},
      {v + "&equalTo=5&limitToLast=3", {"10", "d", "i"}},
      {v + "&startAt=5&limitToLast=2", {"f", "h"}},
      {v + "&endAt=5&limitToLast=2", {"d", "i"}},
      {v + "&startAt=false&endAt=true", {"b", "c"}},
      {v + "&startAt=%22a%22", {"f", "h"}},
      {v + "&equalTo=%22apple%22", {"f"}},
      {v + "&endAt=0", {"a", "j", "b", "c", "e"}},
      {v + "&startAt=null&endAt=null", {"a", "j"}},
      {v + "&startAt=6&endAt=4", {}},
      {v + "&startAt=1000", {"g", "f", "h"}},
      {"orderBy=%22v/x%22&startAt=1", {"h"}},
      {"orderBy=%22$key%22", {"9", "10", "a", "b", "c", "d", "e", "f", "g", "h", "i", "j"}},
      {"orderBy=%22$key%22&startAt=%22c%22&endAt=%22f%22", {"c", "d", "e", "f"}},
      {"orderBy=%22$key%22&limitToFirst=3", {"9", "10", "a"}},
      {"orderBy=%22$key%22&limitToLast=1", {"j"}},
      {"orderBy=%22$key%22&equalTo=%2210%22", {"10"}},
      {"orderBy=%22$value%22", {"j", "9", "10", "a", "b", "c", "d", "e", "f", "g", "h", "i"}},
  };
  for (const auto& c : cases) {
    auto r = Get("/db/mixed.json?" + c.query, Operator());
    // A status other than 200 ends the test here, while a wrong key list is only recorded and the
    // remaining cases still run.
    ASSERT_EQ(r.status, 200) << c.query << ": " << r.body;
    EXPECT_EQ(Keys(r.body), c.keys) << c.query;
  }
}

TEST_F(DbQueryTest, EqualValuesAtALimitAreCutInKeyOrder) {
  // Integer-looking keys come first, then the rest by bytes, even "!x", which bytes put first.
  auto ties = nlohmann::json::parse(R"({"R_b": {"r": 1}, "!x": {"r": 1}, "R_a": {"r": 1},
                                        "7": {"r": 1}, "-5": {"r": 1}, "z": {"r": 2}})");
  ASSERT_EQ(Put("/db/ties.json", ties, Operator()).status, 200);
  struct Case {
    std::string limit;
    std::vector<std::string> keys;
  };
  // The full tie reads -5, 7, !x, R_a, R_b. limitToLast counts from its end but still answers in
  // ascending order: 3 gives !x, R_a, R_b.
  const std::vector<Case> cases = {
      {"limitToFirst=2", {"-5", "7"}},
      {"limitToFirst=3", {"-5", "7", "!x"}},
      {"limitToFirst=5", {"-5", "7", "!x", "R_a", "R_b"}},
      {"limitToLast=2", {"R_a", "R_b"}},
      {"limitToLast=3", {"!x", "R_a", "R_b"}},
      {"limitToLast=4", {"7", "!x", "R_a", "R_b"}},
  };
  for (const auto& c : cases) {
    // Both bounds at 1 leave out z, whose 2 would otherwise take the last place in the limitToLast
    // cases.
    auto r = Get("/db/ties.json?orderBy=%22r%22&startAt=1&endAt=1&" + c.limit, Operator());
    EXPECT_EQ(Keys(r.body), c.keys) << c.limit;
  }
}

// Ranges open below and ranges by key, answered from the index while no child sorts as null
// and no key reads as an integer, and by reading every child once one does: the same answers.
TEST_F(DbQueryTest, OpenRangesAndKeyRangesAnswerInTheSameOrderEitherWay) {
  struct Case {
    std::string query;
    std::vector<std::string> keys;
  };
  // The ASSERT inside returns from this lambda alone, so a bad status skips the rest of its table
  // but not the later calls. It also requires the lambda to return void.
  auto check = [&](const std::string& node, const std::vector<Case>& cases) {
    for (const auto& c : cases) {
      auto r = Get("/db/" + node + ".json?" + c.query, Operator());
      ASSERT_EQ(r.status, 200) << c.query << ": " << r.body;
      EXPECT_EQ(Keys(r.body), c.keys) << node << "?" << c.query;
    }
  };
  auto ranked = nlohmann::json::parse(R"({"R_b": {"r": 1}, "!x": {"r": 1}, "7": {"r": 1},
      "R_a": {"r": 2}, "z": {"r": "s"}, "y": {"r": true}, "w": {"r": {"q": 1}}})");
  ASSERT_EQ(Put("/db/ranked.json", ranked, Operator()).status, 200);
  const std::string r = "orderBy=%22r%22";
  // By "r" the children run y (true), then 7, !x, R_b (all 1), R_a (2), z (string), w (object).
  // None is null, so endAt=null matches nothing and startAt=null cuts nothing.
  check("ranked", {
                      {r + "&limitToFirst=2", {"y", "7"}},
                      {r + "&limitToFirst=3", {"y", "7", "!x"}},
                      {r + "&endAt=1&limitToLast=2", {"!x", "R_b"}},
                      {r + "&endAt=1&limitToLast=10", {"y", "7", "!x", "R_b"}},
                      {r + "&limitToLast=1", {"w"}},
                      {r + "&startAt=null&limitToFirst=1", {"y"}},
                      {r + "&endAt=true", {"y"}},
                      {r + "&endAt=null", {}},
                  });
  // A leaf child and a child without "r" both sort as null, first.
  ASSERT_EQ(
      Call("PATCH", "/db/ranked.json", R"({"a": 5, "b": {"other": 1}})", kOperatorToken).status,
      200);
  // The same queries now meet a and b at the front. limitToLast=10 finds only six children up to 1
  // and answers them all, while limitToLast=2 is unchanged because the nulls lie at the far end.
  check("ranked", {
                      {r + "&limitToFirst=3", {"a", "b", "y"}},
                      {r + "&endAt=1&limitToLast=10", {"a", "b", "y", "7", "!x", "R_b"}},
                      {r + "&endAt=1&limitToLast=2", {"!x", "R_b"}},
                      {r + "&endAt=null", {"a", "b"}},
                  });

  auto named = nlohmann::json::parse(R"({"b": 1, "!x": 2, "a": 3, "c": {"d": 1}, "ab": 4})");
  ASSERT_EQ(Put("/db/named.json", named, Operator()).status, 200);
  const std::string k = "orderBy=%22$key%22";
  // A bound that reads as an integer sorts before every plain key, even though "!" is a lower byte
  // than "5". So startAt="5" begins at !x, and endAt="5" matches nothing.
  check("named", {
                     {k, {"!x", "a", "ab", "b", "c"}},
                     {k + "&limitToFirst=2", {"!x", "a"}},
                     {k + "&limitToLast=2", {"b", "c"}},
                     {k + "&startAt=%22a%22&endAt=%22b%22", {"a", "ab", "b"}},
                     {k + "&startAt=%22aa%22&limitToFirst=1", {"ab"}},
                     {k + "&endAt=%22ab%22&limitToLast=2", {"a", "ab"}},
                     {k + "&equalTo=%22c%22", {"c"}},
                     {k + "&startAt=%225%22&limitToFirst=1", {"!x"}},
                     {k + "&endAt=%225%22", {}},
                     {k + "&equalTo=%225%22", {}},
                 });
  EXPECT_EQ(Get("/db/named.json?" + k + "&equalTo=%22c%22", Operator()).Json(),
            nlohmann::json::parse(R"({"c": {"d": 1}})"));
  // Keys that read as integers come first, in number order.
  ASSERT_EQ(Call("PATCH", "/db/named.json", R"({"10": 0, "9": 0, "07": 0})", kOperatorToken).status,
            200);
  // "07" does not count as an integer because of its leading zero. It sorts by bytes among the
  // plain keys, after !x and before a, whereas 9 and 10 compare as numbers. endAt="5" stays empty
  // as 9 is already above it.
  check("named", {
                     {k + "&limitToFirst=3", {"9", "10", "!x"}},
                     {k + "&limitToLast=2", {"b", "c"}},
                     {k + "&startAt=%2210%22&limitToFirst=3", {"10", "!x", "07"}},
                     {k + "&endAt=%225%22", {}},
                 });
}

TEST_F(DbQueryTest, OrdersByValueAndAnswersWholeChildren) {
  auto r = Get("/db/values.json?orderBy=%22$value%22", Operator());
  ASSERT_EQ(r.status, 200);
  EXPECT_EQ(Keys(r.body), (std::vector<std::string>{"z", "w", "x", "y", "k"}));
  // Ordering by value must still return an object child whole, not just its key.
  EXPECT_EQ(ordered::parse(r.body)["k"], ordered({{"n", 1}}));

  r = Get("/db/mixed.json?orderBy=%22v%22&equalTo=-2.5", Operator());
  EXPECT_EQ(r.Json(), nlohmann::json::parse(R"({"e": {"v": -2.5}})"));
}

TEST_F(DbQueryTest, ShallowAbsentAndLeafReads) {
  // A shallow read keeps leaves as they are and replaces an object with true, so k looks the same
  // as the real boolean z.
  auto r = Get("/db/values.json?shallow=true", Operator());
  EXPECT_EQ(r.Json(), nlohmann::json::parse(R"({"x": 3, "y": "s", "z": true, "w": 1, "k": true})"));
  EXPECT_EQ(Get("/db/absent/node.json", Operator()).body, "null");
  EXPECT_EQ(Get("/db/replays/level99.json", SignIn()).body, "null");
  // A query on an absent node answers null, unlike a query on a present node that matches no
  // child, which answers {}.
  EXPECT_EQ(Get("/db/absent.json?orderBy=%22v%22&limitToFirst=1", Operator()).body, "null");
  EXPECT_EQ(Get("/db/values/y.json", Operator()).body, "\"s\"");
  // Ordering a leaf has no children to sort, so the leaf itself is answered.
  EXPECT_EQ(Get("/db/values/x.json?orderBy=%22$key%22", Operator()).body, "3");
  EXPECT_EQ(Get("/db/values.json?print=silent", Operator()).status, 204);
}

TEST_F(DbQueryTest, MalformedQueriesAnswer400WithAJsonError) {
  // The groups are: limits or bounds without orderBy, orderBy values that are unquoted, empty or
  // not allowed as a path, bounds of the wrong type (a key bound must be a string, and objects and
  // arrays are refused), limits that aren't positive integers, parameters that exclude each other
  // or repeat, and unknown values for shallow and print.
  const std::vector<std::string> bad = {
      "limitToFirst=2",
      "startAt=1",
      "orderBy=v",
      "orderBy=%22$priority%22",
      "orderBy=%22a.b%22",
      "orderBy=%22%22",
      "orderBy=%22$key%22&startAt=5",
      "orderBy=%22v%22&startAt=abc",
      "orderBy=%22v%22&startAt=%7B%22a%22:1%7D",
      "orderBy=%22v%22&endAt=%5B1%5D",
      "orderBy=%22v%22&limitToFirst=0",
      "orderBy=%22v%22&limitToFirst=-1",
      "orderBy=%22v%22&limitToFirst=two",
      "orderBy=%22v%22&limitToFirst=1&limitToLast=1",
      "orderBy=%22v%22&equalTo=1&startAt=0",
      "orderBy=%22v%22&orderBy=%22w%22",
      "shallow=true&orderBy=%22$key%22",
      "shallow=yes",
      "print=loud",
  };
  for (const auto& q : bad) {
    auto r = Get("/db/mixed.json?" + q, Operator());
    EXPECT_EQ(r.status, 400) << q << ": " << r.body;
    EXPECT_TRUE(r.Json().contains("error")) << q << ": " << r.body;
  }
}

TEST_F(DbQueryTest, RatingWindowQueryOfTheGame) {
  // Forty runs of level 7 with ratings 1300, 1310, ... and one of level 8 in the window.
  Player runner = SignIn();
  nlohmann::json level = nlohmann::json::object();
  for (int i = 0; i < 40; ++i) {
    std::string name = "R_" + std::to_string(1000 + i);
    // 7 and 40 share no factor, so (i * 7) % 40 takes each value from 0 to 39 once and the ratings
    // are distinct but out of key order. For example, i = 30 gives 210 % 40 = 10, so R_1030 has
    // 1400, while R_1013 has 1410.
    level[name] = {{"player_name", "p" + std::to_string(i)},
                   {"level", 7},
                   {"file_name", name},
                   {"elo_rating", 1300 + 10 * ((i * 7) % 40)}};
  }
  ASSERT_EQ(Put("/db/replays/level7.json", level, Operator()).status, 200);
  ASSERT_EQ(Put("/db/replays/level8/R_x.json", {{"elo_rating", 1450}}, Operator()).status, 200);

  // The game's own address, with its extra "level" parameter.
  auto r =
      Get("/db/replays/level7.json?orderBy=%22elo_rating%22&limitToFirst=5&startAt=1400&endAt=1600"
          "&level=7",
          runner);
  // The unknown "level" parameter must not turn the request into a 400.
  ASSERT_EQ(r.status, 200) << r.body;
  auto answer = ordered::parse(r.body);
  std::vector<int> ratings;
  for (auto& [key, record] : answer.items()) {
    ratings.push_back(record["elo_rating"].get<int>());
    // Each record repeats its key in file_name, which shows that records stay with their own keys
    // after sorting.
    EXPECT_EQ(record["file_name"], key);
  }
  EXPECT_EQ(ratings, (std::vector<int>{1400, 1410, 1420, 1430, 1440}));

  r = Get("/db/replays/level7.json?orderBy=%22elo_rating%22&startAt=1580&endAt=1700", runner);
  EXPECT_EQ(r.Json().size(), 12u);  // 1580 to 1690, the highest
}

}  // namespace
}  // namespace vantrel::testing
