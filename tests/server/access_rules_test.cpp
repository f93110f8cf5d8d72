// Every access rule of the built-in table, allowed and denied, over HTTP, in the order the
// game's flows use them (the team battles' in team_records_test.cpp).
#include <fstream>
#include <map>
#include <vector>

#include "server/access_rules.h"
#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

class AccessRulesTest : public BackendTest {};

TEST_F(AccessRulesTest, EveryRuleAllowsTheGamesFlowsAndNothingWider) {
  // A leads team T1; C leads team T2, of which B is a member; A lists B as a friend.
  std::map<char, Player> who = {{'A', SignIn()},   {'B', SignIn()}, {'C', SignIn()},
                                {'O', Operator()}, {'N', {"", ""}}, {'X', {"", "not-a-token"}}};
  std::map<std::string, std::string> id = {
      {"A", who['A'].uid}, {"B", who['B'].uid}, {"C", who['C'].uid}};
  // Run records name files their writer stored, of honest runs; B stores a file of his own and
  // A one he never makes a record of.
  for (const char* name : {"R_new", "R_p1", "R_p2", "R_p3", "R_mine"})
    id[std::string("run ") + name] = StoreHonestRun("replays", name, who['A']).dump();
  id["run R_b"] = StoreHonestRun("replays", "R_b", who['B']).dump();
  nlohmann::json taken = StoreHonestRun("replays", "R_b2", who['B']);
  taken["uid"] = who['A'].uid;  // B's file, in A's name
  id["run R_b2 as A"] = taken.dump();
  nlohmann::json stolen = nlohmann::json::parse(id["run R_mine"]);
  stolen["uid"] = who['B'].uid;  // A's file, in B's name
  id["run R_mine as B"] = stolen.dump();
  id["run R_1"] = StoreHonestRun("challenge_friends", "R_1", who['A']).dump();
  id["run R_a"] = StoreHonestRun("replays_team_battles", "R_a", who['A'], 3).dump();
  auto subst = [&](std::string text) {
    for (const auto& [name, uid] : id) {
      for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;) {
        text.replace(at, name.size() + 2, uid);
      }
    }
    return text;
  };
  auto world = nlohmann::json::parse(subst(R"({
    "users": {"{A}": {"user_data": {"name": "a"}, "friends": {"{B}": {"time": 1}}},
              "{B}": {"user_data": {"name": "b"}, "daily_challenge_5": {"seconds": 30.5}}},
    "users_stats": {"{A}": {"games_played": 1}},
    "replays": {"level2": {"R_old": {"elo_rating": 1500}}},
    "teams": {"T1": {"team_name": "one", "team_leader": "{A}", "members": {"{A}": {"is_co_leader": true}}},
              "T2": {"team_name": "two", "team_leader": "{C}",
                     "members": {"{C}": {"is_co_leader": true}, "{B}": {"is_co_leader": false}}}},
    "server_data": {"battle_version": 1},
    "invites": {"PLID_1": {"uid": "{A}"}},
    "rewards": {"PLID_1": {"dev1": {"time": 1}}}})"));
  ASSERT_EQ(Put("/db/.json", world, Operator()).status, 200);

  struct Case {
    char actor;
    const char* method;
    const char* path;
    const char* body;
    int status;
  };
  const std::vector<Case> cases = {
      // A player's own node, friendship entries, friends' challenge records, profiles.
      {'A', "PUT", "users/{A}/user_data", R"({"name": "a2", "skin": 3})", 200},
      {'A', "PUT", "users/{B}/user_data", R"({"name": "x"})", 403},
      {'A', "PUT", "users/{B}/friends/{A}", R"({"time": 2})", 200},
      {'A', "PUT", "users/{B}/friends/{C}", R"({"time": 2})", 403},
      {'A', "PUT", "users/{A}/daily_challenge_5", "{run R_1}", 200},
      {'A', "GET", "users/{A}", nullptr, 200},
      {'A', "GET", "users/{B}/daily_challenge_5", nullptr, 200},
      {'C', "GET", "users/{B}/daily_challenge_5", nullptr, 403},
      {'C', "GET", "users/{B}/user_data", nullptr, 200},
      {'C', "GET", "users/{A}/friends", nullptr, 403},
      // Listing a player as one's friend opens his challenge times, not the rest of his node.
      {'A', "GET", "users/{B}", nullptr, 403},
      {'A', "GET", "users/{B}/friends", nullptr, 403},
      {'A', "GET", "users/{B}/daily_challenge_x", nullptr, 200},
      {'A', "DELETE", "users/{B}", nullptr, 403},
      {'A', "PATCH", "users/{A}", R"({"user_data/league": 4, "weekly_challenge_1": {run R_1}})",
       200},
      // Stats: written by the player, read by operators only.
      {'A', "PUT", "users_stats/{A}", R"({"games_played": 2, "coins": 10})", 200},
      {'A', "GET", "users_stats/{A}", nullptr, 403},
      {'B', "PUT", "users_stats/{A}", R"({"games_played": 0})", 403},
      {'O', "GET", "users_stats/{A}", nullptr, 200},
      // Run records: created by the runner in his own name, for a file he stored, never
      // overwritten or removed.
      {'A', "PUT", "replays/level2/R_new", "{run R_new}", 200},
      {'B', "PUT", "replays/level2/R_new", "{run R_b}", 403},
      {'A', "PUT", "replays/level2/R_new", "{run R_p3}", 403},
      {'B', "PUT", "replays/level2/R_b2", "{run R_b2 as A}", 403},
      {'B', "PUT", "replays/level2/R_mine", "{run R_mine as B}", 403},
      {'A', "DELETE", "replays/level2/R_old", nullptr, 403},
      {'A', "PUT", "replays/level2", R"({"R_all": {run R_new}})", 403},
      {'A', "PATCH", "replays/level2", R"({"R_p1": {run R_p1}, "R_p2": {run R_p2}})", 200},
      {'A', "PATCH", "replays/level2", R"({"R_p3": {run R_p3}, "R_old": {run R_p3}})", 403},
      {'B', "GET", "replays/level2", nullptr, 200},
      // Operators' settings.
      {'A', "GET", "server_data", nullptr, 200},
      {'A', "PUT", "server_data/battle_version", "2", 403},
      {'O', "PUT", "server_data/battle_version", "2", 200},
      // Feedback and invitation rewards: create-only.
      {'A', "PUT", "feedback/feedback12345", R"({"text": "hi \"there\"\nbye", "time": 5})", 200},
      {'B', "PUT", "feedback/feedback12345", R"({"text": "replaced", "time": 6})", 403},
      {'A', "GET", "feedback", nullptr, 403},
      {'A', "PUT", "feedback", R"({"feedback1": {"text": "x"}})", 403},
      // A claim names the claimant's own sign-in, once, for an invitation another player
      // registered: never for one's own, never twice, never in another's name.
      {'B', "PUT", "rewards/PLID_1/{B}", R"({"time": 7})", 200},
      {'B', "PUT", "rewards/PLID_1/{B}", R"({"time": 8})", 403},
      {'C', "PUT", "rewards/PLID_1/{B}", R"({"time": 9})", 403},
      {'C', "PUT", "rewards/PLID_1/dev2", R"({"time": 9})", 403},
      {'A', "PUT", "rewards/PLID_1/{A}", R"({"time": 9})", 403},
      {'C', "PUT", "rewards/PLID_7/{C}", R"({"time": 9})", 403},
      {'C', "PUT", "rewards/PLID_1/{C}", R"({"other": 9})", 403},
      {'A', "GET", "rewards/PLID_1", nullptr, 200},
      {'A', "DELETE", "rewards/PLID_1/dev1", nullptr, 403},
      // Invitation ids: registered once by their owner.
      {'C', "PUT", "invites/PLID_7", R"({"uid": "{C}"})", 200},
      {'B', "PUT", "invites/PLID_7", R"({"uid": "{B}"})", 403},
      {'B', "PUT", "invites/PLID_8", R"({"uid": "{C}"})", 403},
      {'B', "GET", "invites/PLID_7", nullptr, 200},
      // Teams: created by their leader, changed by him, joined and left by the member himself.
      {'B', "PUT", "teams/T3", R"({"team_name": "three", "team_leader": "{B}", "trophies": 0,
                                  "members": {"{B}": {"is_co_leader": true}}})",
       200},
      {'A', "PUT", "teams/T4", R"({"team_name": "four", "team_leader": "{B}",
                                  "members": {"{B}": {"is_co_leader": true}}})",
       403},
      {'A', "PUT", "teams/T5", R"({"team_name": "five", "team_leader": "{A}"})", 403},
      {'A', "PUT", "teams/T1/team_description", R"("we swing")", 200},
      {'B', "PUT", "teams/T1/team_name", R"("mine")", 403},
      {'B', "PUT", "teams/T1/members/{B}", R"({"is_co_leader": false})", 200},
      {'B', "PUT", "teams/T1/members/{A}", R"({"is_co_leader": false})", 403},
      {'B', "DELETE", "teams/T1/members/{B}", nullptr, 200},
      {'A', "PUT", "teams/NOPE/members/{A}", R"({"is_co_leader": false})", 403},
      {'B', "DELETE", "teams/T1", nullptr, 403},
      {'C', "GET", "teams", nullptr, 200},
      // A leader deletes his team; nothing outside the table is open.
      {'A', "DELETE", "teams/T1", nullptr, 200},
      {'A', "GET", "", nullptr, 403},
      {'A', "PUT", "elsewhere/x", "1", 403},
      {'A', "GET", "elsewhere", nullptr, 403},
      {'N', "GET", "replays/level2", nullptr, 401},
      {'X', "GET", "replays/level2", nullptr, 401},
      {'X', "PUT", "users/{A}/user_data", R"({"name": "x"})", 401},
  };
  for (const auto& c : cases) {
    std::string path = subst(c.path);
    std::string body = c.body ? subst(c.body) : std::string();
    std::string label = std::string(1, c.actor) + " " + c.method + " " + c.path;
    nlohmann::json before = Stored(path);
    auto r = Call(c.method, "/db/" + path + ".json", body, who[c.actor].token);
    EXPECT_EQ(r.status, c.status) << label << ": " << r.body;
    if (std::string(c.method) == "GET") continue;
    nlohmann::json after = Stored(path);
    if (c.status != 200) {
      EXPECT_EQ(after, before) << label << " changed the tree although refused";
    } else if (std::string(c.method) == "PUT") {
      EXPECT_EQ(after, nlohmann::json::parse(body)) << label;
    } else if (std::string(c.method) == "DELETE") {
      EXPECT_TRUE(after.is_null()) << label;
    }
  }
}

TEST_F(AccessRulesTest, RuleFilesAreCheckedWhenLoaded) {
  std::string error;
  ASSERT_NE(server::AccessRules::Parse(server::AccessRules::BuiltInText(), error), nullptr)
      << error;
  const std::vector<std::string> bad = {
      "not json",
      R"({"rules": {}})",
      R"({"rules": [{"read": "true"}]})",
      R"({"rules": [{"path": "a/$x", "read": "$y == auth.uid"}]})",
      R"({"rules": [{"path": "a/$x/$x", "read": "true"}]})",
      R"({"rules": [{"path": "a.b", "read": "true"}]})",
      R"({"rules": [{"path": "a", "read": "data == "}]})",
      R"({"rules": [{"path": "a", "read": "(true"}]})",
      R"({"rules": [{"path": "a", "read": "secret == 1"}]})",
      R"({"rules": [{"path": "a", "write": "root/{data"}]})",
      R"({"rules": [{"path": "a", "write": "'open"}]})",
      R"({"rules": [{"path": "a", "write": 1}]})",
  };
  for (const auto& text : bad) {
    error.clear();
    EXPECT_EQ(server::AccessRules::Parse(text, error), nullptr) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

TEST_F(AccessRulesTest, AnOperatorsRuleFileReplacesTheBuiltInOne) {
  auto file = _dir / "rules.json";
  std::ofstream(file) << R"({"rules": [{"path": "open/$uid", "read": "true",
                                        "write": "$uid == auth.uid && newData/n != 13"}]})";
  _options.rules_file = file;
  Restart();
  Player a = SignIn();
  EXPECT_EQ(Put("/db/open/" + a.uid + ".json", {{"n", 1}}, a).status, 200);
  EXPECT_EQ(Put("/db/open/" + a.uid + ".json", {{"n", 13}}, a).status, 403);
  EXPECT_EQ(Get("/db/open/" + a.uid + ".json", a).Json(), nlohmann::json({{"n", 1}}));
  EXPECT_EQ(Get("/db/open.json", a).status, 403);
  EXPECT_EQ(Get("/db/server_data.json", a).status, 403);

  _options.rules_file = _dir / "missing.json";
  server::BackendServer broken(_options);
  std::string error;
  EXPECT_EQ(broken.Start(&error), -1);
  EXPECT_NE(error.find("rule file"), std::string::npos) << error;
}

// Orderings the rule file declares are indexed: made from the data already stored when the
// server starts with them, kept by every write, dropped when the file no longer names them, and
// a malformed one keeps the server from starting.
TEST_F(AccessRulesTest, TheRuleFileDeclaresOrderingsTheStoreIndexes) {
  Player op = Operator();
  ASSERT_EQ(Put("/db/board.json", nlohmann::json::parse(R"({
      "anna": {"score": {"best": 5}}, "bo": {"score": {"best": 3}}, "cy": {"name": "new"},
      "10": {"score": {"best": 4}}, "9": {"score": {"best": 4}}})"),
                op)
                .status,
            200);
  const std::int64_t game_indexes = CountRows("tree_index");
  auto file = _dir / "indexed.json";
  std::ofstream(file) << R"({"rules": [{"path": "board", "read": "true"}],
                             "indexes": [{"path": "board", "orderBy": "score/best"}]})";
  _options.rules_file = file;
  Restart();
  EXPECT_EQ(CountRows("tree_index"), game_indexes + 1);
  const std::string query = "/db/board.json?orderBy=%22score/best%22";
  // A missing child first, then by value, equal values in key order (number keys first).
  auto first = Get(query + "&limitToFirst=3", op);
  EXPECT_EQ(first.body,
            R"({"cy":{"name":"new"},"bo":{"score":{"best":3}},"9":{"score":{"best":4}}})");
  ASSERT_EQ(Put("/db/board/dee/score/best.json", 1, op).status, 200);
  EXPECT_EQ(Get(query + "&startAt=1&limitToFirst=1", op).body, R"({"dee":{"score":{"best":1}}})");
  EXPECT_EQ(Get(query + "&limitToLast=2", op).body,
            R"({"10":{"score":{"best":4}},"anna":{"score":{"best":5}}})");

  _options.rules_file.clear();
  Restart();
  EXPECT_EQ(CountRows("tree_index"), game_indexes);
  EXPECT_EQ(Get(query + "&limitToLast=1", op).body, R"({"anna":{"score":{"best":5}}})");

  std::ofstream(file, std::ios::trunc) << R"({"rules": [], "indexes": [{"path": "board"}]})";
  _options.rules_file = file;
  server::BackendServer broken(_options);
  std::string error;
  EXPECT_EQ(broken.Start(&error), -1);
  EXPECT_NE(error.find("orderBy"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantrel::testing
