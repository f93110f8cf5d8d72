/*
 * Runs whole games against a local HTTP server to check how database results are kept and how
 * reads take turns at a gate. Callers poll: a read returns false until a result has arrived, and
 * frames must run between polls for it to arrive. The tests look straight into the server object's
 * list of query entries and at the game's _db_query_status, to see how far an entry has come and
 * whether the gate is Ready again. One fixture has a working backend, the other a server that
 * answers 500 or leaves requests hanging.
 */
#include <gtest/gtest.h>

#include "online/online_game.h"
#include "support/local_http_server.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using Status = ServerData::QUERY_INFO_STATUS;
using Gate = GameData::DB_QUERY_STATUS;

TEST(QueryManager, TheKeyIsTheNodePathFromTheLeafUpWithoutOrderingOrLimits) {
  DatabaseReference root;
  // Each name from the leaf up is followed by an underscore, and the root adds one more:
  // user_data_, A_, users_, then _.
  EXPECT_EQ(ServerData::QueryPath(root.Child("users/A/user_data")), "user_data_A_users__");
  // Order and limit are not part of the key, so a ranking and its whole node fall on the same
  // entry.
  EXPECT_EQ(ServerData::QueryPath(root.Child("teams").OrderByChild("trophies").LimitToLast(50)),
            ServerData::QueryPath(root.Child("teams")));
  EXPECT_EQ(ServerData::QueryPath(root), "_");
}

// A game on a shared server with a virtual clock of a quarter second a frame, so minutes of game
// time pass in a few hundred frames.
class QueryManagerOnServer : public ::testing::Test {
 protected:
  // Declared before the game, whose constructor needs the URL; destruction runs the other way
  // round, so the game ends before its server.
  TestBackend backend;
  OnlineGame o{backend.url(), {}, 0.25};
  void SetUp() override { ASSERT_TRUE(o.SignedIn()); }
  DatabaseReference Node(const std::string& path) {
    return o.server()._database_reference.Child(path);
  }
  // Searches by key, so queries that differ just in order or limit find the same entry; null if
  // none is registered. The pointer leads into the list itself, so look it up again after frames
  // have run.
  ServerData::DatabaseQueryInfo* Entry(const DatabaseQuery& q) {
    for (auto& info : o.server()._database_querie_infos) {
      if (info._query_path == ServerData::QueryPath(q)) return &info;
    }
    return nullptr;
  }
  // The cast drops a part of a frame and the extra frame makes up for it: 290 s gives 1161 frames,
  // or 290.25 s.
  void GameSeconds(double seconds) { o.game.Frames(static_cast<int>(seconds / 0.25) + 1); }
};

TEST_F(QueryManagerOnServer, AResultIsReusedForFiveMinutesThenFetchedAgain) {
  ASSERT_EQ(backend.Put("teams/T1", {{"team_name", "Old"}, {"trophies", 5}}), 200);
  DatabaseQuery team = Node("teams/T1");
  std::optional<TeamData> record;
  LogCapture log;
  EXPECT_FALSE(o.server().GetQueryFromDatabase(team, record)) << "the first call registers it";
  EXPECT_TRUE(log.Contains("New Query T1_teams__"));
  record = o.Query<TeamData>(team);
  ASSERT_TRUE(record);
  EXPECT_EQ(record->team_name, "Old");

  // The server changes; the kept result is what callers get for five minutes.
  ASSERT_EQ(backend.Put("teams/T1/team_name", "New"), 200);
  // Stays short of the 300 s limit, with some room for the time since the result came in.
  GameSeconds(290);
  ASSERT_TRUE(o.server().GetQueryFromDatabase(team, record));
  EXPECT_EQ(record->team_name, "Old");
  float received = o.server().LastReceivedQuery(team);
  EXPECT_GT(received, 0.0f);

  // Another 15.25 s brings the total to 305.5 s, past the limit.
  GameSeconds(15);
  EXPECT_TRUE(log.Contains("Removing query T1_teams__"));
  EXPECT_FALSE(o.server().GetQueryFromDatabase(team, record)) << "expired: registered again";
  record = o.Query<TeamData>(team);
  EXPECT_EQ(record->team_name, "New");
  EXPECT_GT(o.server().LastReceivedQuery(team), received);
}

TEST_F(QueryManagerOnServer, ARefreshFetchesAgainAndQueriesOfOneNodeShareTheirEntry) {
  ASSERT_EQ(backend.Put("teams/T1", {{"team_name", "A"}, {"trophies", 5}}), 200);
  ASSERT_EQ(backend.Put("teams/T2", {{"team_name", "B"}, {"trophies", 9}}), 200);
  // The limit of one makes the two queries tell apart by count: 1 child for the ranking, 2 for the
  // whole node.
  DatabaseQuery ranking = Node("teams").OrderByChild("trophies").LimitToLast(1);
  DataSnapshot snapshot;
  ASSERT_TRUE(
      o.Until([&] { return o.server().GetQueryFromDatabaseAsSnapshot(ranking, snapshot); }));
  EXPECT_EQ(snapshot.ChildrenCount(), 1u) << "the first query registered on the node runs";
  // The whole node is another query on the same key: it gets the ranking's result.
  DataSnapshot whole;
  EXPECT_TRUE(o.server().GetQueryFromDatabaseAsSnapshot(Node("teams"), whole));
  EXPECT_EQ(whole.ChildrenCount(), 1u);
  EXPECT_EQ(o.server()._database_querie_infos.size(), 1u);

  // A refresh of the node refreshes the ranking too.
  ASSERT_EQ(backend.Put("teams/T3", {{"team_name", "C"}, {"trophies", 99}}), 200);
  o.server().RefreshServerData(Node("teams"));
  // Frames run before the next read so that the refresh has taken effect by then.
  o.game.Frames(2);
  EXPECT_FALSE(o.server().GetQueryFromDatabaseAsSnapshot(Node("teams"), whole))
      << "after a refresh the next read registers the query again";
  ASSERT_TRUE(
      o.Until([&] { return o.server().GetQueryFromDatabaseAsSnapshot(Node("teams"), whole); }));
  EXPECT_EQ(whole.ChildrenCount(), 3u) << "now the whole node was registered first";
}

TEST_F(QueryManagerOnServer, AMissingNodeIsTrueWithNothingAndARefreshWhileRunningLetsItFinish) {
  std::optional<UserData> profile;
  DatabaseQuery missing = Node("users/nobody/user_data");
  // Filled beforehand, so that an empty profile afterwards shows the call cleared it.
  profile = UserData{"x"};
  EXPECT_TRUE(o.Until([&] { return o.server().GetQueryFromDatabase(missing, profile); }));
  EXPECT_FALSE(profile) << "true with none: the record does not exist";

  // Not a record of the asked type: none too, with a log line.
  ASSERT_EQ(backend.Put("users/odd/user_data", {{"name", 12}}), 200);
  LogCapture log;
  profile = o.Query<UserData>(Node("users/odd/user_data"));
  EXPECT_FALSE(profile);
  EXPECT_TRUE(log.Contains("DB Error parsing11 "));

  ASSERT_EQ(backend.Put("users/ann/user_data", {{"name", "Ann"}}), 200);
  DatabaseQuery ann = Node("users/ann/user_data");
  EXPECT_FALSE(o.server().GetQueryFromDatabase(ann, profile));
  // Registering does not start the read at once. The refresh below must meet a read already under
  // way, so the test waits for Running first.
  ASSERT_TRUE(o.Until([&] { return Entry(ann)->_status == Status::Running; }));
  o.server().RefreshServerData();
  EXPECT_EQ(Entry(ann)->_status, Status::Running) << "a running query is not marked";
  profile = o.Query<UserData>(ann);
  ASSERT_TRUE(profile);
  EXPECT_EQ(profile->name, "Ann") << "its result is stored and used";
}

// The gate against servers that fail, hang and go away. Reads time out after half a second.
struct FailingServer : ::testing::Test {
  // Looked up at each request, so a test can switch the behaviour while the server runs.
  enum class Mode { Fail, Hold } mode = Mode::Fail;
  LocalHttpServer server{LocalHttpServer::Backend([this](const LocalHttpServer::Request&) {
    LocalHttpServer::Reply reply;
    if (mode == Mode::Fail) {
      reply.status = 500;
      reply.body = R"({"error":"internal error"})";
    } else {
      reply.hold = true;
    }
    return reply;
  })};
  // Runs after the test body, when the game declared there is already gone. The test that stops
  // the server itself gets a second Stop here.
  void TearDown() override { server.Stop(); }
};

TEST_F(FailingServer, AFailedReadIsAnErrorRetriedEveryTenSecondsWhileSomebodyAsks) {
  LogCapture log;
  OnlineGame o(server.url(), {}, 0.25);
  ASSERT_TRUE(o.SignedIn());
  DatabaseQuery q = o.server()._database_reference.Child("teams/T1");
  DataSnapshot snapshot;
  EXPECT_FALSE(o.server().GetQueryFromDatabaseAsSnapshot(q, snapshot));
  ASSERT_TRUE(o.Until([&] {
    return o.server()._database_querie_infos[0]._status == ServerData::QUERY_INFO_STATUS::Error;
  }));
  EXPECT_TRUE(log.Contains("DB query error=HTTP 500: internal error"));
  EXPECT_EQ(o.g()._db_query_status, Gate::Ready) << "the reader handed the gate back";
  EXPECT_EQ(server.Count("/db/teams/T1.json"), 1);
  // 36 frames of a quarter second stay under the ten seconds between tries, so the count is still
  // 1.
  o.game.Frames(36);  // 9 s
  EXPECT_EQ(server.Count("/db/teams/T1.json"), 1);
  ASSERT_TRUE(o.Until([&] { return server.Count("/db/teams/T1.json") == 2; }));
  EXPECT_FALSE(o.server().GetQueryFromDatabaseAsSnapshot(q, snapshot));
}

TEST_F(FailingServer, AHangingReadIsGivenUpAtItsTimeOutAndTheGateOpensAgain) {
  mode = Mode::Hold;
  LogCapture log;
  OnlineGame o(server.url(), {"db_read_timeout=0.5"});
  ASSERT_TRUE(o.SignedIn());
  DataSnapshot snapshot;
  o.server().GetQueryFromDatabaseAsSnapshot(o.server()._database_reference.Child("teams"),
                                            snapshot);
  ASSERT_TRUE(o.Until([&] { return o.g()._db_query_status == Gate::Running; }));
  ASSERT_TRUE(o.Until([&] { return log.Contains("DB QUERY STATUS WAIT TOO LONG 11"); }));
  EXPECT_EQ(o.server()._database_querie_infos[0]._status, ServerData::QUERY_INFO_STATUS::Error);
  EXPECT_EQ(o.g()._db_query_status, Gate::Ready);
  // The late end of the given-up read must not disturb the next reader.
  mode = Mode::Fail;
  server.ReleaseHeld();
  o.game.Frames(20);
  EXPECT_EQ(o.g()._db_query_status, Gate::Ready);
}

TEST_F(FailingServer, AServerThatStopsMidReadEndsTheReadInErrorBeforeItsTimeOut) {
  mode = Mode::Hold;
  LogCapture log;
  // The default time-out of 30 s; away from the menu, whose settings read would come first.
  OnlineGame o(server.url(), {}, 1.0 / 60.0, {}, OnlineGame::QUIET_SCENE);
  ASSERT_TRUE(o.SignedIn());
  // Starts as true, so that false at the end can only come from the routine.
  bool success = true;
  bool done = false;
  // Everything comes in as parameters, which the coroutine keeps in its own frame; captures would
  // vanish with the temporary lambda at the first suspension.
  o.g().StartRoutine([](ServerData& s, bool& success, bool& done) -> Routine {
    auto answer = std::make_shared<std::optional<DataSnapshot>>();
    co_await s.ReadBehindGate(s._database_reference.Child("server_data"), 2, answer);
    success = answer->has_value();
    done = true;
  }(o.server(), success, done));
  // Held beside the profile the sign-in pushes.
  ASSERT_TRUE(
      o.Until([&] { return server.held() >= 1 && o.g()._db_query_status == Gate::Running; }));
  server.Stop();
  // Five seconds is far below the 30 s time-out, so finishing in time means the broken connection
  // ended the read.
  ASSERT_TRUE(o.Until([&] { return done; }, 5.0));
  EXPECT_FALSE(success);
  EXPECT_TRUE(log.Contains("DB query error="));
  EXPECT_FALSE(log.Contains("WAIT TOO LONG"));
  EXPECT_EQ(o.g()._db_query_status, Gate::Ready);
}

}  // namespace
}  // namespace vantrel::testing
