#pragma once

#include <filesystem>
#include <string>

namespace vantrel::testing {

// A private PostgreSQL server in a fresh temporary folder, reached only through a socket in that
// folder, for the tests of the server's PostgreSQL store. It runs as an unprivileged user when
// the tests run as root (PostgreSQL refuses root) and is stopped and removed at the end.
class PostgresCluster {
 public:
  // The cluster shared by the tests of this process, started on first use; nullptr when
  // PostgreSQL is not installed or does not start (why() tells).
  static PostgresCluster* Shared();
  static const std::string& why();

  ~PostgresCluster();
  PostgresCluster(const PostgresCluster&) = delete;
  PostgresCluster& operator=(const PostgresCluster&) = delete;

  // A new empty database of its own; its postgresql:// address.
  std::string NewDatabase();
  // The address of an existing database.
  std::string Address(const std::string& database) const;
  // Stops the server (every connection to it is cut) and starts it again.
  bool Restart();
  // Where the server keeps its files.
  const std::filesystem::path& folder() const { return _folder; }

 private:
  PostgresCluster() = default;
  bool Start(std::string& why);
  bool Control(const char* action);  // pg_ctl start, restart, ...

  std::filesystem::path _folder;
  std::filesystem::path _bin;
  std::string _user;  // the system user the server runs as; empty: this one
  bool _running = false;
  int _databases = 0;
};

// Whether the server tests of this run use PostgreSQL (VANTREL_TEST_STORE=postgresql) rather
// than the SQLite file.
bool TestsUsePostgres();

}  // namespace vantrel::testing
