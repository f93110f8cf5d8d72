// Writes: what PUT, PATCH and DELETE store, all-or-nothing updates, and bad input refused with
// nothing stored.
#include <atomic>
#include <thread>
#include <vector>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

class DbWriteTest : public BackendTest {};

TEST_F(DbWriteTest, PutPatchAndDeleteStoreWhatTheTreeMeans) {
  // Nulls and empty objects are not stored; arrays become objects keyed by index.
  auto r = Call("PUT", "/db/w.json", R"({"a": null, "b": {}, "c": [1, 2], "d": {"e": null}})",
                kOperatorToken);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(r.Json(), json::parse(R"({"c": {"0": 1, "1": 2}})"));
  EXPECT_EQ(Stored("w"), json::parse(R"({"c": {"0": 1, "1": 2}})"));

  // A value under a leaf turns the leaf into an object.
  ASSERT_EQ(Put("/db/w/x.json", 1, Operator()).status, 200);
  ASSERT_EQ(Put("/db/w/x/y.json", 2, Operator()).status, 200);
  EXPECT_EQ(Stored("w/x"), json({{"y", 2}}));

  // Deleting the last child removes the emptied parent too.
  EXPECT_EQ(Call("DELETE", "/db/w/c/0.json", {}, kOperatorToken).body, "null");
  EXPECT_EQ(Stored("w/c"), json({{"1", 2}}));
  ASSERT_EQ(Call("DELETE", "/db/w/c/1.json", {}, kOperatorToken).status, 200);
  EXPECT_TRUE(Stored("w/c").is_null());
  EXPECT_EQ(Stored("w"), json({{"x", {{"y", 2}}}}));
  EXPECT_EQ(Call("DELETE", "/db/never/there.json", {}, kOperatorToken).status, 200);

  // PATCH merges children (paths allowed), null removes one.
  r = Call("PATCH", "/db/w.json", R"({"x/z": 3, "n": "s", "m": {"k": true}})", kOperatorToken);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(Stored("w"), json::parse(R"({"x": {"y": 2, "z": 3}, "n": "s", "m": {"k": true}})"));
  ASSERT_EQ(Call("PATCH", "/db/w.json", R"({"n": null, "m/k": null})", kOperatorToken).status, 200);
  EXPECT_EQ(Stored("w"), json::parse(R"({"x": {"y": 2, "z": 3}})"));

  // Numbers keep their kind and precision; text is stored as sent.
  std::string record = R"({"big":9007199254740993,"f":2.5,"i":5,"neg":-3,"t":"say \"hi\"\né☃"})";
  ASSERT_EQ(Call("PUT", "/db/w/n.json", record, kOperatorToken).status, 200);
  EXPECT_EQ(Get("/db/w/n.json", Operator()).body, record);
  EXPECT_EQ(Get("/db/w/n/f.json", Operator()).body, "2.5");
  // Integers beyond 64-bit signed are kept as the nearest decimal, and the answer to the write
  // says so, not the digits sent; the edge of the range stays an integer.
  for (const auto& [sent, kept] : std::vector<std::pair<std::string, std::string>>{
           {"9223372036854775807", "9223372036854775807"},
           {"-9223372036854775808", "-9223372036854775808"},
           {"9223372036854775808", "9.223372036854776e+18"},
           {"18446744073709551615", "1.8446744073709552e+19"},
           {"123456789012345678901234", "1.2345678901234569e+23"}}) {
    auto echo = Call("PUT", "/db/w/u.json", sent, kOperatorToken);
    EXPECT_EQ(echo.body, kept) << sent;
    EXPECT_EQ(Get("/db/w/u.json", Operator()).body, kept) << sent;
    echo = Call("PATCH", "/db/w.json", R"({"v/deep": )" + sent + "}", kOperatorToken);
    EXPECT_EQ(echo.body, R"({"v/deep":)" + kept + "}") << sent;
    EXPECT_EQ(Get("/db/w/v/deep.json", Operator()).body, kept) << sent;
  }
  ASSERT_EQ(Call("DELETE", "/db/w/u.json", {}, kOperatorToken).status, 200);
  ASSERT_EQ(Call("DELETE", "/db/w/v.json", {}, kOperatorToken).status, 200);

  // The root holds an object; print=silent answers no body.
  EXPECT_EQ(Call("PUT", "/db/.json", "5", kOperatorToken).status, 400);
  EXPECT_EQ(Call("PUT", "/db/w/q.json?print=silent", "7", kOperatorToken).status, 204);
  EXPECT_EQ(Stored("w/q"), 7);

  // What was acknowledged is still there after a restart.
  Restart();
  EXPECT_EQ(Get("/db/w/n.json", Operator()).body, record);
}

TEST_F(DbWriteTest, PatchAppliesWhollyOrNotAtAll) {
  Player a = SignIn();
  Player b = SignIn();
  ASSERT_EQ(Put("/db/users/" + a.uid + "/user_data.json", {{"name", "a"}}, a).status, 200);
  ASSERT_EQ(Put("/db/users/" + b.uid + "/user_data.json", {{"name", "b"}}, b).status, 200);
  json before = Stored("users");

  struct Case {
    std::string target;
    std::string body;
    int status;
  };
  const std::vector<Case> refused = {
      // One child the player may not write spoils the whole update.
      {"/db/.json",
       R"({"users/)" + a.uid + R"(/user_data/name": "new", "users/)" + b.uid +
           R"(/user_data/name": "hacked"})",
       403},
      // One malformed child value or path spoils it too.
      {"/db/users/" + a.uid + ".json", R"({"user_data/name": "new", "bad": {"a.b": 1}})", 400},
      {"/db/users/" + a.uid + ".json", R"({"user_data/name": "new", "x//y": 1})", 400},
      {"/db/users/" + a.uid + ".json", R"({"user_data": {"name": "n"}, "user_data/skin": 1})", 400},
      {"/db/users/" + a.uid + ".json", R"(["not", "an", "object"])", 400},
  };
  for (const auto& c : refused) {
    auto r = Call("PATCH", c.target, c.body, a.token);
    EXPECT_EQ(r.status, c.status) << c.body << ": " << r.body;
  }
  EXPECT_EQ(Stored("users"), before);

  auto r =
      Call("PATCH", "/db/users/" + a.uid + ".json",
           R"({"user_data/name": "new", "user_data/skin": 4, "notes/x": {"time": 3}})", a.token);
  ASSERT_EQ(r.status, 200) << r.body;
  EXPECT_EQ(Stored("users/" + a.uid), json::parse(R"({"user_data": {"name": "new", "skin": 4},
                            "notes": {"x": {"time": 3}}})"));
}

TEST_F(DbWriteTest, CreateOnlyRecordsCannotBeRaced) {
  std::vector<Player> players;
  for (int i = 0; i < 12; ++i)
    players.push_back(SignIn());
  std::atomic<int> created{0}, refused{0};
  std::vector<std::thread> threads;
  for (int i = 0; i < 12; ++i) {
    threads.emplace_back([&, i] {
      auto r = Put("/db/feedback/feedback_same.json", {{"text", "p" + std::to_string(i)}},
                   players[static_cast<std::size_t>(i)]);
      (r.status == 200 ? created : refused)++;
    });
  }
  for (auto& t : threads)
    t.join();
  EXPECT_EQ(created.load(), 1);
  EXPECT_EQ(refused.load(), 11);
}

TEST_F(DbWriteTest, BadInputIsRefusedAndNothingChanges) {
  Player a = SignIn();
  std::string mine = "/db/users/" + a.uid;
  ASSERT_EQ(Put(mine + "/user_data.json", {{"name", "a"}}, a).status, 200);
  json before = Stored("");

  std::string deep;
  for (int i = 0; i < 33; ++i)
    deep += "/k";
  json deep_body = 1;
  for (int i = 0; i < 40; ++i)
    deep_body = json({{"k", deep_body}});
  // Nested far deeper than any tree holds, within the size limit: copying or walking such a
  // value recursively would overflow the server's stack.
  const std::string nested = std::string(100000, '[') + std::string(100000, ']');
  std::string large = "\"" + std::string(1024 * 1024, 'x') + "\"";
  struct Case {
    std::string method;
    std::string target;
    std::string body;
    int status;
  };
  const std::vector<Case> cases = {
      {"PUT", mine + "/user_data.json", "{\"name\": ", 400},
      {"PUT", mine + "/user_data.json", "{\"name\": \"\xff\xfe\"}", 400},
      {"PUT", mine + "/a.b.json", "1", 400},
      {"PUT", mine + "/a$b.json", "1", 400},
      {"PUT", mine + "/a%23b.json", "1", 400},
      {"PUT", mine + "/a%5Bb%5D.json", "1", 400},
      {"PUT", mine + "/a%01b.json", "1", 400},
      {"PUT", mine + "/a%C3.json", "1", 400},
      {"PUT", mine + "//x.json", "1", 400},
      {"PUT", mine + "/" + std::string(769, 'k') + ".json", "1", 400},
      {"PUT", "/db" + deep + ".json", "1", 400},
      {"PUT", mine + "/x.json", R"({"a.b": 1})", 400},
      {"PUT", mine + "/x.json", R"({"": 1})", 400},
      {"PUT", mine + "/x.json", deep_body.dump(), 400},
      {"PUT", mine + "/x.json", nested, 400},
      {"PATCH", mine + ".json", "{\"x\": " + nested + "}", 400},
      {"POST", "/analytics", "{\"events\": " + nested + "}", 400},
      {"POST", "/links", "{\"long_link\": " + nested + "}", 400},
      {"PUT", mine + "/x.json", large, 413},
      {"PUT", mine + "/x.json", std::string(11 * 1024 * 1024, ' '), 413},
      {"PUT", mine + "/x", "1", 404},
      {"GET", "/db", "", 404},
      {"POST", mine + "/x.json", "1", 405},
      {"GET", "/nothing", "", 404},
      {"GET", "/db2/x.json", "", 404},
      {"DELETE", "/files/replays/R_1", "", 404},
  };
  for (const auto& c : cases) {
    auto r = Call(c.method, c.target, c.body, a.token);
    EXPECT_EQ(r.status, c.status) << c.method << " " << c.target.substr(0, 80) << ": "
                                  << r.body.substr(0, 200);
    EXPECT_TRUE(r.Json().contains("error")) << c.target.substr(0, 80) << ": " << r.body;
  }
  EXPECT_EQ(Stored(""), before);
  EXPECT_EQ(Call("GET", "/health").body, "ok");
}

}  // namespace
}  // namespace vantrel::testing
