// Several servers on one PostgreSQL database serve one world: a player signed up on one is known
// to the others, what one stores the others answer, and a create-only record raced from two
// servers at once goes to exactly one player. A database of another layout is refused untouched.
#include <libpq-fe.h>

#include <atomic>
#include <thread>
#include <vector>

#include "server/backend_fixture.h"
#include "support/postgres_cluster.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

// Starts servers on a PostgreSQL database and checks over HTTP what they share, keep and refuse.
// Each test takes a new database from the shared cluster, or is skipped when there is none, and
// builds its servers from OnDatabase. Requests go through Send, which turns each outcome into an
// Answer; a status of -1 means that no response came. The race calls Send from two threads and
// reads their results after joining them.
struct Answer {
  int status = -1;
  std::string body;
};

// Opens a new client for each call, so the racing threads share no connection and a cut one is not
// carried into the next request. Methods other than PUT and POST go out as GET, without the body.
Answer Send(int port, const std::string& method, const std::string& target, const std::string& body,
            const std::string& token) {
  httplib::Client c("127.0.0.1", port);
  c.set_read_timeout(10, 0);
  httplib::Headers h;
  if (!token.empty()) h.emplace("Authorization", "Bearer " + token);
  httplib::Result r = method == "PUT"    ? c.Put(target.c_str(), h, body, "application/json")
                      : method == "POST" ? c.Post(target.c_str(), h, body, "application/json")
                                         : c.Get(target.c_str(), h);
  // Without a response there is no status to read: the default Answer, -1 and an empty body, lets
  // a loop count the failure and go on.
  if (!r) return {};
  return {r->status, r->body};
}

// Limits are set far above what a test sends, because all its requests come from 127.0.0.1. The 4
// threads are part of the sum 4 + 1 in the restart test, so the two change together.
server::ServerOptions OnDatabase(const std::string& database, const std::filesystem::path& files) {
  server::ServerOptions o;
  o.database = database;
  o.data_dir = files;
  o.threads = 4;
  o.operator_token = "op";
  o.limits.signup_burst = 1000;
  o.limits.request_burst = 100000;
  return o;
}

TEST(PostgresStoreTest, TwoServersOnOneDatabaseServeOneWorld) {
  PostgresCluster* cluster = PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL store not tested: " << PostgresCluster::why();
  std::string database = cluster->NewDatabase();
  ASSERT_FALSE(database.empty());
  TempDir dir;  // the file folder both share
  server::BackendServer a(OnDatabase(database, dir / "shared"));
  server::BackendServer b(OnDatabase(database, dir / "shared"));
  std::string error;
  int pa = a.Start(&error);
  ASSERT_GT(pa, 0) << error;
  int pb = b.Start(&error);
  ASSERT_GT(pb, 0) << error;

  auto signup = Send(pa, "POST", "/auth/anonymous", "", "");
  ASSERT_EQ(signup.status, 200) << signup.body;
  auto player = json::parse(signup.body);
  std::string uid = player["uid"], token = player["token"];
  std::string profile = "/db/users/" + uid + "/user_data.json";
  ASSERT_EQ(Send(pa, "PUT", profile, R"({"name":"Ana"})", token).status, 200);
  auto seen = Send(pb, "GET", profile, "", token);
  EXPECT_EQ(seen.status, 200) << "a token from the other server";
  EXPECT_EQ(json::parse(seen.body), json({{"name", "Ana"}}));

  // Each record is raced by two players, one on each server, at the same moment.
  auto other = json::parse(Send(pb, "POST", "/auth/anonymous", "", "").body);
  std::vector<std::string> tokens = {token, other["token"]};
  constexpr int kRecords = 40;
  std::atomic<int> ready{0};
  std::vector<std::vector<int>> status(2, std::vector<int>(kRecords));
  std::vector<std::thread> racers;
  for (int side = 0; side < 2; ++side) {
    racers.emplace_back([&, side] {
      int port = side == 0 ? pa : pb;
      for (int i = 0; i < kRecords; ++i) {
        ++ready;
        // A barrier for each record: both sides add one and wait for 2 * (i + 1), so 2 before
        // record 0 and 4 before record 1. The comparison is <, because the faster side may already
        // have added its step for the next record.
        while (ready.load() < 2 * (i + 1))
          std::this_thread::yield();
        json record = {{"stars", 1500 + i}, {"by", side}};
        // Each thread fills its own row of status, so the rows need no lock; they are read after
        // the join.
        status[side][i] = Send(port, "PUT", "/db/feedback/" + std::to_string(10000 + i) + ".json",
                               record.dump(), tokens[side])
                              .status;
      }
    });
  }
  for (auto& t : racers)
    t.join();
  auto stored = json::parse(Send(pa, "GET", "/db/feedback.json", "", "op").body);
  for (int i = 0; i < kRecords; ++i) {
    int won = (status[0][i] == 200) + (status[1][i] == 200);
    EXPECT_EQ(won, 1) << "record " << i << ": " << status[0][i] << " and " << status[1][i];
    // With one 200, the sum of 603 leaves 403 for the loser, so a lost connection (200 - 1 = 199)
    // does not pass for a refusal.
    EXPECT_EQ(status[0][i] + status[1][i], 200 + 403) << "record " << i;
    int winner = status[0][i] == 200 ? 0 : 1;
    EXPECT_EQ(stored[std::to_string(10000 + i)]["by"], winner) << "record " << i;
  }

  // One server's query answers what the other stored, in order.
  auto top = Send(pb, "GET", "/db/feedback.json?orderBy=%22stars%22&startAt=1530&limitToFirst=3",
                  "", "op");
  ASSERT_EQ(top.status, 200) << top.body;
  std::vector<std::string> keys;
  json answer = json::parse(top.body);
  for (const auto& [key, value] : answer.items())
    keys.push_back(key);
  // stars is 1500 + i, so startAt=1530 begins at i = 30, key 10030, and the limit of 3 ends at
  // 10032.
  EXPECT_EQ(keys, (std::vector<std::string>{"10030", "10031", "10032"}));
}

// PostgreSQL restarted under a running server: the requests that meet the cut connections
// fail, and the server connects again and goes on without losing what was written.
TEST(PostgresStoreTest, AServerOutlivesARestartOfPostgres) {
  PostgresCluster* cluster = PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL store not tested: " << PostgresCluster::why();
  std::string database = cluster->NewDatabase();
  ASSERT_FALSE(database.empty());
  TempDir dir;
  server::BackendServer s(OnDatabase(database, dir / "files"));
  int port = s.Start();
  ASSERT_GT(port, 0);
  auto player = json::parse(Send(port, "POST", "/auth/anonymous", "", "").body);
  std::string token = player["token"];
  std::string node = "/db/users/" + player["uid"].get<std::string>() + "/user_data/league.json";
  ASSERT_EQ(Send(port, "PUT", node, "1", token).status, 200);

  ASSERT_TRUE(cluster->Restart());
  // At most one failure for each connection the server held (a reader per thread, the writer).
  int failed = 0, value = 1;
  for (int i = 0; i < 40; ++i) {
    Answer r = i % 2 ? Send(port, "GET", node, "", token)
                     : Send(port, "PUT", node, std::to_string(value + 1), token);
    // A failed PUT counts as not stored: value stays, and the next PUT sends the same number
    // again.
    if (r.status != 200) {
      ++failed;
      continue;
    }
    // value moves after a PUT answered 200, so the GET that follows must return the last number
    // the server confirmed.
    if (i % 2 == 0) {
      ++value;
    } else {
      EXPECT_EQ(r.body, std::to_string(value)) << "request " << i;
    }
  }
  EXPECT_LE(failed, 4 + 1);
  EXPECT_EQ(Send(port, "GET", node, "", token).body, std::to_string(value));
}

TEST(PostgresStoreTest, DatabaseOfAnotherLayoutIsRefusedUntouched) {
  PostgresCluster* cluster = PostgresCluster::Shared();
  if (!cluster) GTEST_SKIP() << "PostgreSQL store not tested: " << PostgresCluster::why();
  std::string database = cluster->NewDatabase();
  ASSERT_FALSE(database.empty());
  PGconn* conn = PQconnectdb(database.c_str());
  ASSERT_EQ(PQstatus(conn), CONNECTION_OK);
  PQclear(PQexec(conn,
                 "CREATE TABLE node(x int); CREATE TABLE store_layout(version int, writes bigint);"
                 " INSERT INTO store_layout VALUES (99, 0)"));

  TempDir dir;
  server::BackendServer s(OnDatabase(database, dir / "files"));
  std::string error;
  EXPECT_EQ(s.Start(&error), -1);
  EXPECT_NE(error.find("layout 99"), std::string::npos) << error;
  // The connection opened before the start counts the tables afterwards: node and store_layout
  // make 2. The value is text owned by r, so it is compared before PQclear.
  PGresult* r = PQexec(conn, "SELECT count(*) FROM pg_tables WHERE schemaname='public'");
  EXPECT_STREQ(PQgetvalue(r, 0, 0), "2") << "tables were added";
  PQclear(r);
  PQfinish(conn);

  // A host that begins with a slash is a socket directory to libpq, so this fails without any
  // network.
  server::BackendServer away(OnDatabase("postgresql:///none?host=/nonexistent", dir / "f"));
  EXPECT_EQ(away.Start(&error), -1);
  EXPECT_NE(error.find("cannot open the database"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantrel::testing
