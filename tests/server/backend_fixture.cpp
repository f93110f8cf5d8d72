/*
 * Runs a real backend server inside the test process and talks to it over HTTP, so a test sees
 * what a client would get. SetUp picks the store and hands over to Restart, which builds a server
 * from _options and keeps the port that Call connects to. The sign-in, stored-value and run
 * helpers all go through Call, while CountRows reads the store directly, past the server. _options
 * outlives each server, so a test can change it and call Restart.
 */
#include "server/backend_fixture.h"

#include "replays/seed_runs.h"
#include "server/postgres_db.h"
#include "server/sqlite_db.h"
#include "support/postgres_cluster.h"

namespace vantrel::testing {

void BackendTest::SetUp() {
  _options.data_dir = _dir / "data";
  _options.operator_token = kOperatorToken;
  _options.threads = 8;
  _options.limits.signup_burst = 1000;
  _options.limits.request_burst = 100000;
  if (TestsUsePostgres()) {
    PostgresCluster* cluster = PostgresCluster::Shared();
    // Skipping returns from SetUp before Restart, but gtest still runs TearDown, which is why that
    // checks _server for null.
    if (!cluster) GTEST_SKIP() << "PostgreSQL store not tested: " << PostgresCluster::why();
    _options.database = cluster->NewDatabase();
    ASSERT_FALSE(_options.database.empty()) << "cannot make a test database";
  }
  Restart();
}

std::unique_ptr<server::SqlConnection> BackendTest::OpenStore() const {
  if (!_options.database.empty()) return server::PostgresSource(_options.database).Open(false);
  return server::SqliteSource(_options.data_dir / "vantrel.sqlite").Open(false);
}

std::int64_t BackendTest::CountRows(const std::string& table) const {
  auto c = OpenStore();
  server::StatementUse st(*c, "SELECT count(*) FROM " + table);
  // count(*) yields a row even for an empty table, so 0 means empty and -1 means no row came back.
  return st->Step() ? st->Int(0) : -1;
}

std::vector<std::filesystem::path> BackendTest::StoreFiles() const {
  std::vector<std::filesystem::path> files;
  std::filesystem::path root = _options.data_dir;
  if (!_options.database.empty()) root = PostgresCluster::Shared()->folder();
  for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
    if (entry.is_regular_file()) files.push_back(entry.path());
  }
  return files;
}

void BackendTest::MoveToFreshStore(const std::filesystem::path& data_dir) {
  _options.data_dir = data_dir;
  if (!_options.database.empty()) _options.database = PostgresCluster::Shared()->NewDatabase();
}

void BackendTest::TearDown() {
  if (_server) _server->Stop();
}

void BackendTest::Restart() {
  // The assignment below destroys the old server only after the new one is constructed, so without
  // this stop both would exist on one store.
  if (_server) _server->Stop();
  _server = std::make_unique<server::BackendServer>(_options);
  std::string error;
  _port = _server->Start(&error);
  ASSERT_GT(_port, 0) << error;
}

BackendTest::Player BackendTest::SignIn() {
  Reply r = Call("POST", "/auth/anonymous");
  EXPECT_EQ(r.status, 200) << r.body;
  auto j = r.Json();
  return {j.value("uid", ""), j.value("token", "")};
}

BackendTest::Reply BackendTest::Call(const std::string& method, const std::string& target,
                                     const std::string& body, const std::string& token) {
  httplib::Client client("127.0.0.1", _port);
  client.set_read_timeout(10, 0);
  httplib::Headers headers;
  if (!token.empty()) headers.emplace("Authorization", "Bearer " + token);
  const char* type = "application/json";
  auto send = [&] {
    if (method == "GET") return client.Get(target.c_str(), headers);
    if (method == "PUT") return client.Put(target.c_str(), headers, body, type);
    if (method == "PATCH") return client.Patch(target.c_str(), headers, body, type);
    if (method == "DELETE") return client.Delete(target.c_str(), headers);
    return client.Post(target.c_str(), headers, body, type);
  };
  httplib::Result r = send();
  // A request that got no answer becomes status -1, which matches no HTTP status, with the
  // transport error as its body.
  if (!r) return {-1, httplib::to_string(r.error())};
  return {r->status, r->body};
}

nlohmann::json BackendTest::Stored(const std::string& path) {
  // A path holding nothing, such as one just deleted, still answers 200 and reads as JSON null.
  Reply r = Call("GET", "/db/" + path + ".json", {}, kOperatorToken);
  EXPECT_EQ(r.status, 200) << path << ": " << r.body;
  return r.Json();
}

nlohmann::json BackendTest::StoreHonestRun(const std::string& folder, const std::string& name,
                                           const Player& who, int level) {
  std::unique_ptr<ReplayData> run = LoadSeedRun(level);
  EXPECT_TRUE(run) << "no seed run of level " << level;
  // EXPECT only records the failure, and ASSERT cannot be used in a function returning a value, so
  // this return keeps the null run from being dereferenced.
  if (!run) return {};
  Reply stored = Call("PUT", "/files/" + folder + "/" + name, EncodeRun(*run), who.token);
  EXPECT_EQ(stored.status, 200) << stored.body;
  if (folder != "replays") return {{"seconds", run->_replay_time}, {"replay_id", name}};
  return {{"player_name", run->_player_name},
          {"level", level},
          {"rating", run->_rating},
          {"file_name", name},
          {"skin_number", run->_skin_number},
          {"rope_number", run->_rope_number},
          {"number_of_frames", run->_number_of_frames},
          {"time", 1700000000},
          {"elo_rating", run->_elo_rating},
          {"uid", who.uid}};
}

}  // namespace vantrel::testing
