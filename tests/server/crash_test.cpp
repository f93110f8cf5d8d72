// A vantrel-server process killed in the middle of a write storm loses no write it has
// acknowledged, and its database comes back whole.
#include <fcntl.h>
#include <signal.h>
#include <sqlite3.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "server/backend_fixture.h"
#include "support/command.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

constexpr const char* kToken = "crash-test-operator";

// One vantrel-server program on a free port.
class ServerProcess {
 public:
  explicit ServerProcess(const std::filesystem::path& data) {
    int out[2];
    if (::pipe(out) != 0) return;
    _pid = ::fork();
    if (_pid == 0) {
      ::dup2(out[1], STDOUT_FILENO);
      ::close(out[0]);
      ::setenv("VANTREL_OPERATOR_TOKEN", kToken, 1);
      std::string program = ProgramPath("vantrel-server");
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
  auto server = std::make_unique<ServerProcess>(dir / "data");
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
  {
    sqlite3* db = nullptr;
    ASSERT_EQ(sqlite3_open((dir / "data/vantrel.sqlite").c_str(), &db), SQLITE_OK);
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(db, "PRAGMA integrity_check", -1, &st, nullptr);
    ASSERT_EQ(sqlite3_step(st), SQLITE_ROW);
    EXPECT_STREQ(reinterpret_cast<const char*>(sqlite3_column_text(st, 0)), "ok");
    sqlite3_finalize(st);
    sqlite3_close(db);
  }
  server = std::make_unique<ServerProcess>(dir / "data");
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

}  // namespace
}  // namespace vantrel::testing
