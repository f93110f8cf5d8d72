#include "server/sqlite_db.h"

#include <mutex>

namespace vantrel::server {

namespace {

[[noreturn]] void Fail(sqlite3* db, const char* what) {
  throw SqlError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

}  // namespace

SqliteStatement::SqliteStatement(sqlite3* db, std::string_view sql) : _db(db) {
  if (sqlite3_prepare_v3(db, sql.data(), static_cast<int>(sql.size()), SQLITE_PREPARE_PERSISTENT,
                         &_stmt, nullptr) != SQLITE_OK) {
    Fail(db, "prepare");
  }
}

SqliteStatement::~SqliteStatement() {
  sqlite3_finalize(_stmt);
}

void SqliteStatement::Bind(int index, std::int64_t value) {
  if (sqlite3_bind_int64(_stmt, index, value) != SQLITE_OK) Fail(_db, "bind");
}

void SqliteStatement::Bind(int index, double value) {
  if (sqlite3_bind_double(_stmt, index, value) != SQLITE_OK) Fail(_db, "bind");
}

void SqliteStatement::Bind(int index, std::string_view text) {
  if (sqlite3_bind_text(_stmt, index, text.data(), static_cast<int>(text.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Fail(_db, "bind");
  }
}

void SqliteStatement::BindBlob(int index, std::string_view bytes) {
  if (sqlite3_bind_blob(_stmt, index, bytes.data(), static_cast<int>(bytes.size()),
                        SQLITE_TRANSIENT) != SQLITE_OK) {
    Fail(_db, "bind");
  }
}

void SqliteStatement::BindNull(int index) {
  if (sqlite3_bind_null(_stmt, index) != SQLITE_OK) Fail(_db, "bind");
}

bool SqliteStatement::Step() {
  int rc = sqlite3_step(_stmt);
  if (rc == SQLITE_ROW) return true;
  if (rc == SQLITE_DONE) return false;
  Fail(_db, "step");
}

void SqliteStatement::Reset() {
  sqlite3_reset(_stmt);
  sqlite3_clear_bindings(_stmt);
}

std::string_view SqliteStatement::View(int col) const {
  const auto* p = sqlite3_column_type(_stmt, col) == SQLITE_BLOB
                      ? static_cast<const char*>(sqlite3_column_blob(_stmt, col))
                      : reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
  int n = sqlite3_column_bytes(_stmt, col);
  return p ? std::string_view(p, static_cast<std::size_t>(n)) : std::string_view();
}

SqliteConnection::SqliteConnection(const std::filesystem::path& file, bool read_only) {
  // SQLite's memory statistics take one process-wide lock on every allocation, which serialises
  // readers on different threads. This must come before SQLite's first use; if something else
  // in the process already started SQLite, the call is refused and nothing changes.
  static std::once_flag configured;
  std::call_once(configured, [] { sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0); });
  int flags = SQLITE_OPEN_NOMUTEX |
              (read_only ? SQLITE_OPEN_READONLY : SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
  if (sqlite3_open_v2(file.c_str(), &_db, flags, nullptr) != SQLITE_OK) {
    std::string message = _db ? sqlite3_errmsg(_db) : "out of memory";
    sqlite3_close(_db);
    _db = nullptr;
    throw SqlError("open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(_db, 10000);
  sqlite3_extended_result_codes(_db, 1);
  if (!read_only) {
    // WAL with a full sync on every commit: a write is on disk before it is acknowledged.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    // Checkpoints every 64 MiB of log rather than 4: a bulk fill writes each page back far less
    // often.
    Exec("PRAGMA wal_autocheckpoint=16384");
  }
  Exec("PRAGMA foreign_keys=OFF");
  // Readers share the file's pages through the system's page cache instead of each copying
  // them into a cache of its own.
  Exec(read_only ? "PRAGMA mmap_size=4294967296" : "PRAGMA cache_size=-65536");
}

SqliteConnection::~SqliteConnection() {
  _cache.clear();
  sqlite3_close(_db);
}

void SqliteConnection::Exec(const char* sql) {
  char* message = nullptr;
  if (sqlite3_exec(_db, sql, nullptr, nullptr, &message) != SQLITE_OK) {
    std::string text = message ? message : sqlite3_errmsg(_db);
    sqlite3_free(message);
    throw SqlError(std::string("exec: ") + text);
  }
}

SqlStatement& SqliteConnection::Cached(std::string_view sql) {
  auto it = _cache.find(std::string(sql));
  if (it != _cache.end()) return *it->second;
  auto st = std::make_unique<SqliteStatement>(_db, sql);
  auto& ref = *st;
  _cache.emplace(std::string(sql), std::move(st));
  return ref;
}

}  // namespace vantrel::server
