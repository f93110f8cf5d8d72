#include "support/postgres_cluster.h"

#include <fcntl.h>
#include <libpq-fe.h>
#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>
#include <vector>

namespace vantrel::testing {

namespace {

constexpr const char* kRole = "vantrel";

// Where initdb and pg_ctl are: the Debian packages keep them out of the PATH.
std::filesystem::path FindBin() {
  std::vector<std::filesystem::path> candidates;
  std::error_code ec;
  for (const auto& entry : std::filesystem::directory_iterator("/usr/lib/postgresql", ec))
    candidates.push_back(entry.path() / "bin");
  candidates.emplace_back("/usr/local/bin");
  candidates.emplace_back("/usr/bin");
  for (const auto& dir : candidates) {
    if (std::filesystem::exists(dir / "initdb") && std::filesystem::exists(dir / "pg_ctl"))
      return dir;
  }
  return {};
}

// Runs a program (as user when given) and waits; true when it exits with 0.
bool Run(const std::vector<std::string>& args, const std::string& user,
         const std::filesystem::path& log) {
  pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    if (!user.empty()) {
      const passwd* pw = ::getpwnam(user.c_str());
      if (!pw || ::setgid(pw->pw_gid) != 0 || ::setuid(pw->pw_uid) != 0) ::_exit(126);
    }
    FILE* out = std::fopen(log.c_str(), "a");
    if (out) {
      ::dup2(::fileno(out), STDOUT_FILENO);
      ::dup2(::fileno(out), STDERR_FILENO);
    }
    std::vector<char*> argv;
    for (const auto& a : args)
      argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    ::execv(argv[0], argv.data());
    ::_exit(127);
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

std::string& Why() {
  static std::string why;
  return why;
}

}  // namespace

bool TestsUsePostgres() {
  const char* store = std::getenv("VANTREL_TEST_STORE");
  return store && std::string(store) == "postgresql";
}

const std::string& PostgresCluster::why() {
  return Why();
}

PostgresCluster* PostgresCluster::Shared() {
  static std::unique_ptr<PostgresCluster> cluster = [] {
    std::unique_ptr<PostgresCluster> c(new PostgresCluster());
    if (!c->Start(Why())) c.reset();
    return c;
  }();
  return cluster.get();
}

bool PostgresCluster::Start(std::string& why) {
  _bin = FindBin();
  if (_bin.empty()) {
    why = "PostgreSQL is not installed (no initdb and pg_ctl; scripts/install-deps installs them)";
    return false;
  }
  char pattern[] = "/tmp/vantrel-pg-XXXXXX";
  if (!::mkdtemp(pattern)) {
    why = "cannot make a temporary folder";
    return false;
  }
  _folder = pattern;
  if (::geteuid() == 0) {
    // PostgreSQL refuses to run as root: the folder goes to an unprivileged user.
    for (const char* name : {"postgres", "nobody"}) {
      if (const passwd* pw = ::getpwnam(name)) {
        _user = name;
        if (::chown(_folder.c_str(), pw->pw_uid, pw->pw_gid) != 0) _user.clear();
        break;
      }
    }
    if (_user.empty()) {
      why = "running as root and no unprivileged user to run PostgreSQL as";
      return false;
    }
  }
  auto data = _folder / "data";
  auto log = _folder / "setup.log";
  // Durability of the test cluster against power cuts does not matter: without fsync it is
  // fast, and a killed vantrel-server still loses nothing PostgreSQL has committed.
  if (!Run({(_bin / "initdb").string(), "-D", data.string(), "-U", kRole, "-A", "trust", "-E",
            "UTF8", "--locale=C", "--no-sync"},
           _user, log)) {
    why = "initdb failed (see " + log.string() + ")";
    return false;
  }
  // A test program that aborts runs no destructor: a watcher of its own stops the server and
  // removes the folder once the program is gone, however it ended (its end closes the pipe the
  // watcher reads). The watcher is a shell, so nothing of this program runs after the fork.
  std::string stop = (_user.empty() ? "" : "runuser -u " + _user + " -- ") + "'" +
                     (_bin / "pg_ctl").string() + "' -D '" + (_folder / "data").string() +
                     "' -m immediate -w stop";
  std::string watch =
      "cat >/dev/null; " + stop + " >/dev/null 2>&1; rm -rf '" + _folder.string() + "'";
  int alive[2];
  if (::pipe(alive) == 0) {
    pid_t watcher = ::fork();
    if (watcher == 0) {
      ::dup2(alive[0], STDIN_FILENO);
      ::close(alive[0]);
      ::close(alive[1]);
      ::setsid();  // not stopped with the test program's process group
      ::execl("/bin/sh", "sh", "-c", watch.c_str(), static_cast<char*>(nullptr));
      ::_exit(127);
    }
    ::close(alive[0]);
    // Held until this program ends; the programs the tests start do not inherit it.
    ::fcntl(alive[1], F_SETFD, FD_CLOEXEC);
  }
  if (!Control("start")) {
    why = "the PostgreSQL server did not start (see " + (_folder / "server.log").string() + ")";
    return false;
  }
  _running = true;
  return true;
}

bool PostgresCluster::Control(const char* action) {
  std::string options = "-k " + _folder.string() +
                        " -c listen_addresses='' -c fsync=off -c full_page_writes=off"
                        " -c max_connections=300 -c shared_buffers=32MB";
  return Run({(_bin / "pg_ctl").string(), "-D", (_folder / "data").string(), "-o", options, "-l",
              (_folder / "server.log").string(), "-m", "fast", "-w", "-t", "60", action},
             _user, _folder / "setup.log");
}

bool PostgresCluster::Restart() {
  return Control("restart");
}

PostgresCluster::~PostgresCluster() {
  if (_running) {
    Run({(_bin / "pg_ctl").string(), "-D", (_folder / "data").string(), "-m", "immediate", "-w",
         "stop"},
        _user, _folder / "setup.log");
  }
  std::error_code ec;
  if (!_folder.empty()) std::filesystem::remove_all(_folder, ec);
}

std::string PostgresCluster::Address(const std::string& database) const {
  return "postgresql:///" + database + "?host=" + _folder.string() + "&user=" + kRole;
}

std::string PostgresCluster::NewDatabase() {
  std::string name = "test_" + std::to_string(::getpid()) + "_" + std::to_string(++_databases);
  PGconn* conn = PQconnectdb(Address("postgres").c_str());
  std::string error;
  if (PQstatus(conn) != CONNECTION_OK) {
    error = PQerrorMessage(conn);
  } else {
    PGresult* r = PQexec(conn, ("CREATE DATABASE " + name).c_str());
    if (PQresultStatus(r) != PGRES_COMMAND_OK) error = PQresultErrorMessage(r);
    PQclear(r);
  }
  PQfinish(conn);
  if (!error.empty()) return "";
  return Address(name);
}

}  // namespace vantrel::testing
