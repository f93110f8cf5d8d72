// The embeddable server: several in one process, start and stop in any order, and a data folder
// it cannot read refused with a clear message.
#include <sqlite3.h>

#include "server/backend_fixture.h"

namespace vantrel::testing {
namespace {

server::ServerOptions Options(const std::filesystem::path& dir) {
  server::ServerOptions o;
  o.data_dir = dir;
  o.threads = 2;
  return o;
}

int Health(int port) {
  httplib::Client c("127.0.0.1", port);
  auto r = c.Get("/health");
  return r ? r->status : -1;
}

TEST(ServerLifecycleTest, ServersStartAndStopIndependently) {
  TempDir dir;
  server::BackendServer a(Options(dir / "a"));
  server::BackendServer b(Options(dir / "b"));
  int pa = a.Start();
  int pb = b.Start();
  ASSERT_GT(pa, 0);
  ASSERT_GT(pb, 0);
  EXPECT_NE(pa, pb);
  EXPECT_EQ(a.Start(), pa);  // already running
  EXPECT_EQ(a.url(), "http://127.0.0.1:" + std::to_string(pa));
  EXPECT_EQ(Health(pa), 200);
  a.Stop();
  a.Stop();
  EXPECT_FALSE(a.running());
  EXPECT_EQ(Health(pa), -1);
  EXPECT_EQ(Health(pb), 200);
  int again = a.Start();
  ASSERT_GT(again, 0);
  EXPECT_EQ(Health(again), 200);

  // A port in use is reported, not taken over.
  auto taken = Options(dir / "c");
  taken.port = pb;
  server::BackendServer c(taken);
  std::string error;
  EXPECT_EQ(c.Start(&error), -1);
  EXPECT_NE(error.find("cannot listen"), std::string::npos) << error;
}

TEST(ServerLifecycleTest, DataOfAnotherLayoutIsRefusedUntouched) {
  TempDir dir;
  std::filesystem::create_directories(dir / "data");
  auto file = dir / "data/vantrel.sqlite";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(file.c_str(), &db), SQLITE_OK);
  sqlite3_exec(db, "CREATE TABLE node(x); PRAGMA user_version=99;", nullptr, nullptr, nullptr);
  sqlite3_close(db);
  auto size = std::filesystem::file_size(file);

  server::BackendServer s(Options(dir / "data"));
  std::string error;
  EXPECT_EQ(s.Start(&error), -1);
  EXPECT_NE(error.find("layout 99"), std::string::npos) << error;
  EXPECT_EQ(std::filesystem::file_size(file), size);

  server::BackendServer none(Options(""));
  EXPECT_EQ(none.Start(&error), -1);
}

}  // namespace
}  // namespace vantrel::testing
