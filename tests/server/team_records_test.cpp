// Friendship entries, teams and team battles over HTTP: every write the game makes is
// accepted, and the holes a player could use against others are closed.
#include <ctime>
#include <map>
#include <vector>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

// Plays one long script of writes by several players against a single world and checks the status
// of each. The operator first stores four teams; then a table of cases runs in order, each acting
// on the tree the earlier ones left, so a case added or moved in the middle can change the outcome
// of those after it. Letters stand for players, and placeholders in paths and bodies are filled in
// just before sending. A refused write must leave the whole tree as it was.
class TeamRecordsTest : public BackendTest {};

TEST_F(TeamRecordsTest, FriendsTeamsAndBattlesTakeOnlyTheGamesOwnWrites) {
  // A leads T1 (with D), C leads T2 (with B), E leads T3; T4 is full; F has no team.
  std::map<char, Player> who = {{'A', SignIn()},   {'B', SignIn()}, {'C', SignIn()},
                                {'D', SignIn()},   {'E', SignIn()}, {'F', SignIn()},
                                {'O', Operator()}, {'N', {"", ""}}};
  auto now = static_cast<long long>(std::time(nullptr));
  // Values for the placeholders. END lies 172800 seconds, two days, ahead, so a battle is still
  // open; PAST lies ten seconds back, so it is over. LONG and JUNK are texts too big for the
  // fields they are put in.
  std::map<std::string, std::string> id = {{"NOW", std::to_string(now)},
                                           {"END", std::to_string(now + 172800)},
                                           {"PAST", std::to_string(now - 10)},
                                           {"LONG", std::string(10000, 'n')},
                                           {"JUNK", std::string(4000, 'j')}};
  // The players' uids go in under their letters, so {A} is A's uid. O and N get no entry and
  // cannot be used as placeholders.
  for (char c : std::string("ABCDEF"))
    id[std::string(1, c)] = who[c].uid;
  // Replaces every {name} that id knows and leaves other braces, such as those of the JSON, alone.
  // The 2 added to the size covers the braces: {END} is 3 + 2 = 5 characters. A value that held
  // its own placeholder would keep the inner loop running for ever.
  auto subst = [&](std::string text) {
    for (const auto& [name, value] : id) {
      for (std::size_t at; (at = text.find("{" + name + "}")) != std::string::npos;)
        text.replace(at, name.size() + 2, value);
    }
    return text;
  };
  nlohmann::json full = nlohmann::json::object();
  full[who['F'].uid] = {{"is_co_leader", true}};
  // Starts at 1 because F is already in: 1 + 29 makes the 30 members of a full team.
  for (int i = 1; i < 30; ++i)
    full["member" + std::to_string(i)] = {{"is_co_leader", false}};
  auto world = nlohmann::json::parse(subst(R"({
    "users": {"{A}": {"user_data": {"name": "a"}}, "{B}": {"user_data": {"name": "b"}},
              "{C}": {"user_data": {"name": "c"}}},
    "teams": {"T1": {"team_name": "one", "team_leader": "{A}", "trophies": 40,
                     "members": {"{A}": {"is_co_leader": true}, "{D}": {"is_co_leader": false}}},
              "T2": {"team_name": "two", "team_leader": "{C}", "trophies": 60,
                     "members": {"{C}": {"is_co_leader": true}, "{B}": {"is_co_leader": false}}},
              "T3": {"team_name": "three", "team_leader": "{E}",
                     "members": {"{E}": {"is_co_leader": true}}}},
    "server_data": {"battle_version": 1}})"));
  // Added after the parse, since its member list is built in code and not written out in the text.
  world["teams"]["T4"] = {{"team_name", "four"}, {"team_leader", who['F'].uid}, {"members", full}};
  // The cases rest on this world, so the test stops here if it is not stored.
  ASSERT_EQ(Put("/db/.json", world, Operator()).status, 200);

  // One PATCH at the root whose keys are paths: it creates the battle, takes both teams off the
  // waiting list with null and points both at X1. LEVELS is filled in by with_levels, and {END}
  // later by subst.
  const char* pairing = R"({"team_battles/battles/X1": {"team_id1": "T1", "team_id2": "T2",
      "team_trophies1": 40, "team_trophies2": 60, "finish_time": {END}, "battle_type": 1,
      "battle_type_arg": "LEVELS"},
      "team_battles/waiting_list/T1": null, "team_battles/waiting_list/T2": null,
      "teams/T1/battle_id": "X1", "teams/T2/battle_id": "X1"})";
  auto with_levels = [&](const std::string& levels) {
    std::string text = pairing;
    text.replace(text.find("LEVELS"), 6, levels);
    return text;
  };
  // Level 3 twice and a level 0, in a write that is otherwise the same as the good one.
  std::string bad_levels = with_levels("3,3,0");
  std::string good_levels = with_levels("3,7,12");
  struct Case {
    char actor;
    const char* method;
    // Relative to the root of the tree, without /db/ and .json; an empty path is the root itself.
    const char* path;
    std::string body;
    int status;
  };
  // T1 and T2 wait with their own 40 and 60 trophies, A's PATCH pairs them, and from then on
  // joining and waiting are refused. The operator then moves finish_time into the past, after
  // which the leaders can close. T2 leads by 3000 to 2500, so T1 closes at 0 and T2 at 120, twice
  // its 60. Later changes to either total are refused.
  const std::vector<Case> cases = {
      // Friendship entries: both directions of a link, nothing else.
      {'A', "PUT", "users/{A}/friends/{B}", R"({"time": 1})", 200},
      {'A', "PUT", "users/{B}/friends/{A}", R"({"time": 1})", 200},
      {'A', "PUT", "users/{B}/friends/{A}", R"({"time": 1, "junk": "{JUNK}"})", 422},
      {'A', "PUT", "users/{B}/friends/{A}", R"("{JUNK}")", 422},
      {'A', "PUT", "users/{A}/friends/{A}", R"({"time": 1})", 422},
      {'A', "PUT", "users/{A}/friends/nobody", R"({"time": 1})", 422},
      {'N', "PUT", "users/{A}/friends/{B}", R"({"time": 1})", 401},
      {'A', "PUT", "users/{A}/user_data", R"({"name": "a", "skin": 1, "junk": "{JUNK}"})", 422},
      {'A', "PUT", "users/{A}/user_data", R"({"name": "{LONG}"})", 422},
      // Team creation: checked texts, no duplicate names, a fresh start.
      {'F', "PUT", "teams/T9", R"({"team_name": "<b>bold</b>", "team_leader": "{F}",
          "members": {"{F}": {"is_co_leader": true}}})",
       422},
      {'F', "PUT", "teams/T9", R"({"team_name": "{LONG}", "team_leader": "{F}",
          "members": {"{F}": {"is_co_leader": true}}})",
       422},
      {'F', "PUT", "teams/T9", R"({"team_name": "one", "team_leader": "{F}",
          "members": {"{F}": {"is_co_leader": true}}})",
       422},
      {'F', "PUT", "teams/T9", R"({"team_name": "nine", "team_leader": "{F}", "trophies": 500,
          "members": {"{F}": {"is_co_leader": true}}})",
       422},
      {'F', "PUT", "teams/T9", R"({"team_name": "nine", "team_leader": "{F}", "trophies": 0,
          "members": {"{F}": {"is_co_leader": true}, "{B}": {"is_co_leader": false}}})",
       422},
      {'F', "PUT", "teams/T9", R"({"team_name": "say \"hi\"", "team_description": "we swing",
          "team_leader": "{F}", "trophies": 0, "members": {"{F}": {"is_co_leader": true}}})",
       200},
      {'F', "DELETE", "teams/T9", "", 200},
      // Membership: a player joins himself, never a full team, and makes nobody co-leader.
      {'D', "PUT", "teams/T1/members/{D}", R"({"is_co_leader": true})", 422},
      {'D', "PUT", "teams/T1/members/{B}", R"({"is_co_leader": false})", 403},
      {'A', "PUT", "teams/T1/members/{F}", R"({"is_co_leader": false})", 422},
      {'E', "PUT", "teams/T4/members/{E}", R"({"is_co_leader": false})", 422},
      {'E', "PUT", "teams/T1/members/{E}", R"({"is_co_leader": false})", 200},
      {'E', "DELETE", "teams/T1/members/{E}", "", 200},
      {'A', "PUT", "teams/T1/trophies", "5000", 422},
      {'D', "PUT", "teams/T1/team_name", R"("mine")", 403},
      // The waiting list: leaders only, with the team's own trophies.
      {'D', "PUT", "team_battles/waiting_list/T1", R"({"trophies": 40, "time": {NOW}})", 403},
      {'A', "PUT", "team_battles/waiting_list/T1", R"({"trophies": 999, "time": {NOW}})", 422},
      {'A', "PUT", "team_battles/waiting_list/T1", R"({"trophies": 40, "time": {NOW}})", 200},
      {'C', "PUT", "team_battles/waiting_list/T2", R"({"trophies": 60, "time": {NOW}})", 200},
      // Pairing: two waiting teams, one write that also takes both off the list.
      {'E', "PUT", "team_battles/battles/X2", R"({"team_id1": "T3", "team_id2": "T1"})", 403},
      {'A', "PUT", "team_battles/battles/X1", R"({"team_id1": "T1", "team_id2": "T2",
          "team_trophies1": 40, "team_trophies2": 60, "finish_time": {END}, "battle_type": 1,
          "battle_type_arg": "3,7,12"})",
       422},
      {'A', "PATCH", "", bad_levels, 422},
      {'D', "PATCH", "", good_levels, 403},
      {'A', "PATCH", "", good_levels, 200},
      {'A', "PUT", "team_battles/battles/X1/finish_time", "1", 403},
      // A team in a battle: no second battle, no waiting, no new members.
      {'C', "PUT", "teams/T2/battle_id", R"("X9")", 422},
      {'A', "PUT", "team_battles/waiting_list/T1", R"({"trophies": 40, "time": {NOW}})", 422},
      {'E', "PUT", "teams/T1/members/{E}", R"({"is_co_leader": false})", 422},
      // Scores: one's own, for one's own team, within what three levels can give.
      {'B', "PUT", "team_battles/battles/X1/scores/{B}", R"({"score": -100000, "team_id": "T2"})",
       422},
      {'B', "PUT", "team_battles/battles/X1/scores/{B}", R"({"score": 99999, "team_id": "T2"})",
       422},
      {'B', "PUT", "team_battles/battles/X1/scores/{B}", R"({"score": 3000, "team_id": "T1"})",
       403},
      {'E', "PUT", "team_battles/battles/X1/scores/{E}", R"({"score": 1, "team_id": "T1"})", 403},
      {'B', "PUT", "team_battles/battles/X1/scores/{B}", R"({"score": 3000, "team_id": "T2"})",
       200},
      {'A', "PUT", "team_battles/battles/X1/scores/{A}", R"({"score": 2500, "team_id": "T1"})",
       200},
      // Closing: not before the end; then once, by the battle's result.
      {'A', "PATCH", "teams/T1", R"({"battle_id": null, "trophies": 0})", 422},
      {'A', "DELETE", "teams/T1/battle_id", "", 422},
      {'O', "PUT", "team_battles/battles/X1/finish_time", "{PAST}", 200},
      {'D', "PATCH", "teams/T1", R"({"battle_id": null, "trophies": 0})", 403},
      {'A', "PATCH", "teams/T1", R"({"battle_id": null, "trophies": 41})", 422},
      {'A', "PATCH", "teams/T1", R"({"battle_id": null, "trophies": 0})", 200},
      {'A', "PUT", "teams/T1/battle_id", R"("X1")", 422},
      {'A', "PUT", "teams/T1/trophies", "100", 422},
      {'C', "PATCH", "teams/T2", R"({"battle_id": null, "trophies": 120})", 200},
      {'C', "PATCH", "teams/T2", R"({"trophies": 240})", 422},
  };
  for (const auto& c : cases) {
    std::string path = subst(c.path);
    std::string body = subst(c.body);
    // Made from the text before subst and cut to 80 characters, so a failure shows letters instead
    // of uids and no flood of filler.
    std::string label =
        std::string(1, c.actor) + " " + c.method + " " + c.path + " " + c.body.substr(0, 80);
    nlohmann::json before = Stored("");
    // who[...] would add an empty Player for a letter it does not know, and the case would then
    // run like N, without a token.
    auto r = Call(c.method, "/db/" + path + ".json", body, who[c.actor].token);
    // The loop goes on after a failure, but later cases build on this one, so the first failure
    // reported is the one to look at.
    EXPECT_EQ(r.status, c.status) << label << ": " << r.body;
    if (c.status != 200) {
      EXPECT_EQ(Stored(""), before) << label << " changed the tree";
    }
  }
  // The totals set at closing still stand, so the refused attempts at 100 and 240 changed nothing.
  EXPECT_EQ(Stored("teams/T1/trophies"), 0);
  EXPECT_EQ(Stored("teams/T2/trophies"), 120);
  EXPECT_TRUE(Stored("teams/T1/battle_id").is_null());
  // Pairing removed both entries, and a list with nothing left in it reads as null.
  EXPECT_TRUE(Stored("team_battles/waiting_list").is_null());
}

}  // namespace
}  // namespace vantrel::testing
