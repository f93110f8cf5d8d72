// A vantrel-server process killed in the middle of a write storm loses no write it has
// acknowledged, and its database and files come back whole.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <fstream>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/backend_fixture.h"
#include "server/postgres_db.h"
#include "server/sqlite_db.h"
#include "support/command.h"
#include "support/postgres_cluster.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

constexpr const char* kToken = "crash-test-operator";

// The store the programs of a test use: "" for the SQLite file in the data folder, or a fresh
// PostgreSQL database when the tests run on PostgreSQL; why tells when there is none.
std::string StoreForTest(std::string& why) {
  if (!TestsUsePostgres()) return "";
  PostgresCluster* cluster = PostgresCluster::Shared();
  if (!cluster) {
    why = "PostgreSQL store not tested: " + PostgresCluster::why();
    return "";
  }
  std::string database = cluster->NewDatabase();
  if (database.empty()) why = "cannot make a test database";
  return database;
}

std::unique_ptr<server::SqlConnection> OpenStore(const std::filesystem::path& data,
                                                 const std::string& database, bool writer) {
  if (!database.empty()) return server::PostgresSource(database).Open(writer);
  return server::SqliteSource(data / "vantrel.sqlite").Open(writer);
}

// One vantrel-server program on a free port.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& data, const std::string& database) {
    int out[2];
    if (::pipe(out) != 0) return;
    _pid = ::fork();
    if (_pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::setenv("VANTREL_OPERATOR_TOKEN", kToken, 1);
      std::string program = ProgramPath("vantrel-server");
      if (!database.empty()) ::setenv("VANTREL_DATABASE", database.c_str(), 1);
      ::execl(program.c_str(), program.c_str(), "--port", "0", "--data", data.c_str(), "--threads",
              "16", static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(out[1]);
    // The program's first line names its address: "vantrel-server listening on http://...".
    std::string line;
    char c;
    while (::read(out[0], &c, 1) == 1 && c != '\n')
      line += c;
    ::close(out[0]);
    auto colon = line.rfind(':');
    if (line.find("listening on") != std::string::npos && colon != std::string::npos) {
      _port = std::atoi(line.c_str() + colon + 1);
    }
  }
  ~ServerProcess() {
    if (_pid > 0) Stop(SIGKILL);
  }
  int port() const { return _port; }
  // Sends the signal and waits; the exit code, or -signal when killed.
  int Stop(int signal) {
    ::kill(_pid, signal);
    int status = 0;
    ::waitpid(_pid, &status, 0);
    _pid = -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -WTERMSIG(status);
  }

 private:
  pid_t _pid = -1;
  int _port = 0;
};

struct Client {
  explicit Client(int port) : http("127.0.0.1", port) {
    http.set_connection_timeout(2, 0);
    http.set_read_timeout(5, 0);
    http.set_keep_alive(true);
  }
  httplib::Client http;
};

TEST(CrashTest, KilledDuringAWriteStormLosesNoAcknowledgedWrite) {
  TempDir dir;
  std::string why;
  std::string database = StoreForTest(why);
  if (!why.empty()) GTEST_SKIP() << why;
  auto server = std::make_unique<ServerProcess>(dir / "data", database);
  ASSERT_GT(server->port(), 0);
  int port = server->port();

  constexpr int kWriters = 8;
  std::vector<std::pair<std::string, std::string>> players;  // uid, token
  {
    Client c(port);
    for (int i = 0; i < kWriters; ++i) {
      auto r = c.http.Post("/auth/anonymous", "", "application/json");
      ASSERT_TRUE(r && r->status == 200);
      auto j = json::parse(r->body);
      players.emplace_back(j["uid"], j["token"]);
    }
  }

  // Each writer stores records, PATCHes pairs of them and uploads files, remembering every write
  // the server acknowledged, until the server is gone.
  std::mutex mutex;
  std::map<std::string, json> acked_records;       // path -> value
  std::map<std::string, std::string> acked_files;  // name -> bytes
  std::atomic<int> acks{0};
  std::vector<std::thread> writers;
  for (int w = 0; w < kWriters; ++w) {
    writers.emplace_back([&, w] {
      Client c(port);
      httplib::Headers auth = {{"Authorization", "Bearer " + players[w].second}};
      std::string base = "/db/users/" + players[w].first + "/storm/";
      for (int i = 0; i < 20000; ++i) {
        std::string key = "k" + std::to_string(i);
        json value = {{"i", i}, {"w", w}, {"pad", std::string(200, static_cast<char>('a' + w))}};
        std::map<std::string, json> written;
        std::string file;
        auto send = [&] {
          if (i % 10 == 9) {
            file = "R_" + std::to_string(w) + "_" + std::to_string(i);
            return c.http.Put(("/files/replays/" + file).c_str(), auth, std::string(5000 + i, 'f'),
                              "application/octet-stream");
          }
          if (i % 3 == 0) {
            json patch = {{key + "a", value}, {key + "b", value}};
            written = {{base + key + "a", value}, {base + key + "b", value}};
            return c.http.Patch((base.substr(0, base.size() - 1) + ".json").c_str(), auth,
                                patch.dump(), "application/json");
          }
          written = {{base + key, value}};
          return c.http.Put((base + key + ".json").c_str(), auth, value.dump(), "application/json");
        };
        httplib::Result r = send();
        if (!r) break;  // the server is gone
        if (r->status != 200) continue;
        std::lock_guard lock(mutex);
        if (!file.empty()) acked_files[file] = std::string(5000 + i, 'f');
        for (auto& [path, v] : written)
          acked_records[path] = v;
        ++acks;
      }
    });
  }
  while (acks.load() < 200)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  EXPECT_EQ(server->Stop(SIGKILL), -SIGKILL);
  for (auto& t : writers)
    t.join();
  ASSERT_GE(acked_records.size(), 150u);

  // The file is consistent and every acknowledged write is there.
  if (database.empty()) {
    auto c = OpenStore(dir / "data", database, false);
    server::StatementUse st(*c, "PRAGMA integrity_check");
    ASSERT_TRUE(st->Step());
    EXPECT_EQ(st->Text(0), "ok");
  }
  server = std::make_unique<ServerProcess>(dir / "data", database);
  ASSERT_GT(server->port(), 0);
  auto c = std::make_unique<Client>(server->port());
  httplib::Headers op = {{"Authorization", std::string("Bearer ") + kToken}};
  std::map<std::string, json> stored_by_user;
  for (const auto& [uid, token] : players) {
    auto r = c->http.Get(("/db/users/" + uid + "/storm.json").c_str(), op);
    ASSERT_TRUE(r && r->status == 200);
    stored_by_user[uid] = json::parse(r->body);
  }
  std::size_t lost = 0;
  for (const auto& [path, value] : acked_records) {
    // path: /db/users/UID/storm/KEY.json without the suffix
    auto parts = path.substr(std::string("/db/users/").size());
    auto slash = parts.find('/');
    std::string uid = parts.substr(0, slash);
    std::string key = parts.substr(parts.rfind('/') + 1);
    const json& stored = stored_by_user[uid];
    if (!stored.is_object() || !stored.contains(key) || stored[key] != value) ++lost;
  }
  EXPECT_EQ(lost, 0u) << "of " << acked_records.size() << " acknowledged records";
  for (const auto& [name, bytes] : acked_files) {
    auto r = c->http.Get(("/files/replays/" + name).c_str(), op);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << name;
    EXPECT_EQ(r->body == bytes, true) << name;
  }
  // A polite stop ends the program cleanly.
  c.reset();
  EXPECT_EQ(server->Stop(SIGTERM), 0);
}

std::pair<std::string, std::string> SignIn(int port) {  // uid, token
  Client c(port);
  auto r = c.http.Post("/auth/anonymous", "", "application/json");
  if (!r || r->status != 200) return {};
  auto j = json::parse(r->body);
  return {j["uid"], j["token"]};
}

// Every file in the folder has its owner recorded, and it is uid.
void ExpectEveryFileOwnedBy(const std::filesystem::path& data, const std::string& database,
                            const std::string& uid) {
  auto c = OpenStore(data, database, false);
  for (const auto& entry : std::filesystem::directory_iterator(data / "files/replays")) {
    std::string name = entry.path().filename().string();
    if (name[0] == '.') continue;  // a write that was never renamed into place
    server::StatementUse st(*c, "SELECT owner FROM stored_file WHERE folder='replays' AND name=?1");
    st->Bind(1, std::string_view(name));
    ASSERT_TRUE(st->Step()) << name << " has no owner";
    EXPECT_EQ(st->Text(0), uid);
  }
}

// The moment between recording the owner and storing the file, made long: another process holds
// the database's write lock while an upload is under way, and the server is killed then.
TEST(CrashTest, KilledBetweenOwnerAndFileLeavesNoFileWithoutItsOwner) {
  TempDir dir;
  std::string why;
  std::string database = StoreForTest(why);
  if (!why.empty()) GTEST_SKIP() << why;
  auto data = dir / "data";
  auto server = std::make_unique<ServerProcess>(data, database);
  ASSERT_GT(server->port(), 0);
  auto uploader = SignIn(server->port());
  ASSERT_FALSE(uploader.first.empty());

  // SQLite's write lock, or the lock every PostgreSQL writer of the world takes in turn.
  auto lock = OpenStore(data, database, true);
  lock->Exec(database.empty() ? "BEGIN IMMEDIATE" : "SELECT pg_advisory_lock(7261746)");
  std::thread upload([&] {
    Client c(server->port());
    httplib::Headers auth = {{"Authorization", "Bearer " + uploader.second}};
    c.http.Put("/files/replays/R_held", auth, std::string(50000, 'r'), "application/octet-stream");
  });
  // Long enough for the file to land if it came first.
  auto file = data / "files/replays/R_held";
  for (int i = 0; i < 100 && !std::filesystem::exists(file); ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  EXPECT_EQ(server->Stop(SIGKILL), -SIGKILL);
  upload.join();
  lock.reset();

  EXPECT_FALSE(std::filesystem::exists(file)) << "the file was stored before its owner";
  ExpectEveryFileOwnedBy(data, database, uploader.first);
}

// Files uploaded while the server is killed again and again: a file that is there always has
// its owner recorded (nobody else may replace it), every acknowledged upload is there whole, and
// the temporary files of cut-off writes are cleared when the server starts.
TEST(CrashTest, KilledDuringUploadsKeepsEveryAcknowledgedFileAndItsOwner) {
  TempDir dir;
  std::string why;
  std::string database = StoreForTest(why);
  if (!why.empty()) GTEST_SKIP() << why;
  auto data = dir / "data";
  std::pair<std::string, std::string> uploader, other;  // uid, token
  std::map<std::string, std::string> acked;             // name -> bytes
  constexpr int kRounds = 4, kUploaders = 4;
  for (int round = 0; round < kRounds; ++round) {
    ServerProcess server(data, database);
    ASSERT_GT(server.port(), 0);
    if (round == 0) {
      uploader = SignIn(server.port());
      other = SignIn(server.port());
      ASSERT_FALSE(other.first.empty());
    }
    std::mutex mutex;
    std::atomic<int> acks{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < kUploaders; ++t) {
      threads.emplace_back([&, t] {
        Client c(server.port());
        httplib::Headers auth = {{"Authorization", "Bearer " + uploader.second}};
        for (int i = 0;; ++i) {
          std::string name =
              "R_" + std::to_string(round) + "_" + std::to_string(t) + "_" + std::to_string(i);
          std::string bytes(20000 + 37 * i, static_cast<char>('a' + (i + t) % 26));
          auto r = c.http.Put(("/files/replays/" + name).c_str(), auth, bytes,
                              "application/octet-stream");
          if (!r) return;
          if (r->status != 200) continue;
          std::lock_guard lock(mutex);
          acked[name] = bytes;
          ++acks;
        }
      });
    }
    // Killed at a different moment each round.
    while (acks.load() < 10 + 7 * round)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(server.Stop(SIGKILL), -SIGKILL);
    for (auto& t : threads)
      t.join();
    ExpectEveryFileOwnedBy(data, database, uploader.first);
  }

  // A write cut off at any point before its rename.
  { std::ofstream(data / "files/replays/.R_cut.tmp") << "half a fi"; }
  ServerProcess server(data, database);
  ASSERT_GT(server.port(), 0);
  Client c(server.port());
  httplib::Headers mine = {{"Authorization", "Bearer " + uploader.second}};
  httplib::Headers theirs = {{"Authorization", "Bearer " + other.second}};
  for (const auto& [name, bytes] : acked) {
    auto r = c.http.Get(("/files/replays/" + name).c_str(), mine);
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 200) << name;
    EXPECT_TRUE(r->body == bytes) << name;
    r = c.http.Put(("/files/replays/" + name).c_str(), theirs, "evil", "application/octet-stream");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->status, 403) << name;
  }
  for (const auto& entry : std::filesystem::directory_iterator(data / "files/replays")) {
    EXPECT_NE(entry.path().filename().string()[0], '.') << entry.path();
  }
}

}  // namespace
}  // namespace vantrel::testing
