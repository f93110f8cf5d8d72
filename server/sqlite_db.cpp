#include "server/sqlite_db.h"

namespace vantrel::server {

namespace {

[[noreturn]] void Fail(sqlite3* db, const char* what) {
  throw SqliteError(std::string(what) + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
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

std::string SqliteStatement::Text(int col) const {
  const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(_stmt, col));
  int n = sqlite3_column_bytes(_stmt, col);
  return p ? std::string(p, static_cast<std::size_t>(n)) : std::string();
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
    throw SqliteError("open " + file.string() + ": " + message);
  }
  sqlite3_busy_timeout(_db, 10000);
  sqlite3_extended_result_codes(_db, 1);
  if (!read_only) {
    // WAL with a full sync on every commit: a write is on disk before it is acknowledged.
    Exec("PRAGMA journal_mode=WAL");
    Exec("PRAGMA synchronous=FULL");
    // Checkpoints every 64 MiB of log rather than 4: a bulk fill writes each page back far less often.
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
    throw SqliteError(std::string("exec: ") + text);
  }
}

void SqliteConnection::Run(std::string_view sql) {
  StatementUse st(*this, sql);
  st->Step();
}

SqliteStatement& SqliteConnection::Cached(std::string_view sql) {
  auto it = _cache.find(std::string(sql));
  if (it != _cache.end()) return *it->second;
  auto st = std::make_unique<SqliteStatement>(_db, sql);
  auto& ref = *st;
  _cache.emplace(std::string(sql), std::move(st));
  return ref;
}

Database::Database(const std::filesystem::path& file, int readers,
                   const std::vector<const char*>& schema, int version, int upgradable_from)
    : _file(file), _readers_total(readers < 1 ? 1 : readers) {
  _writer = std::make_unique<SqliteConnection>(file, false);
  Write([&](SqliteConnection& c) {
    std::int64_t found = 0, tables = 0;
    {
      StatementUse st(c, "PRAGMA user_version");
      if (st->Step()) found = st->Int(0);
    }
    {
      StatementUse st(c, "SELECT count(*) FROM sqlite_master");
      if (st->Step()) tables = st->Int(0);
    }
    bool upgradable = upgradable_from > 0 && found >= upgradable_from && found < version;
    if (found != version && !upgradable && (found != 0 || tables != 0)) {
      throw SqliteError(file.string() + " holds data of layout " + std::to_string(found) +
                        "; this program reads layout " + std::to_string(version));
    }
    for (const char* sql : schema)
      c.Exec(sql);
    c.Exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
    return true;
  });
}

Database::~Database() = default;

void Database::Submit(WriteJob& job) {
  std::unique_lock lock(_queue_mutex);
  _queue.push_back(&job);
  // One caller at a time commits; the others wait for it, and one of them commits whatever
  // gathered meanwhile.
  _queue_cv.wait(lock, [&] { return job.done || !_committing; });
  if (job.done) return;
  _committing = true;
  while (!_queue.empty()) {
    std::vector<WriteJob*> group;
    group.swap(_queue);
    lock.unlock();
    CommitGroup(group);
    lock.lock();
    for (WriteJob* j : group)
      j->done = true;
    _queue_cv.notify_all();
    if (job.done) break;
  }
  _committing = false;
  _queue_cv.notify_all();
}

void Database::CommitGroup(std::vector<WriteJob*>& jobs) {
  _kept_in_group = 0;
  try {
    Txn txn(*_writer, "BEGIN IMMEDIATE");
    for (WriteJob* j : jobs) {
      _writer->Run("SAVEPOINT one_write");
      try {
        j->kept = j->fn(*_writer);
      } catch (...) {
        j->kept = false;
        j->error = std::current_exception();
      }
      if (!j->kept) _writer->Run("ROLLBACK TO one_write");
      _writer->Run("RELEASE one_write");
      if (j->kept) ++_kept_in_group;
    }
    txn.Commit();
    // Counted only once on disk and visible: a reader that sees the old count has a snapshot
    // at least as new as it.
    _committed.fetch_add(_kept_in_group, std::memory_order_release);
    _kept_in_group = 0;
  } catch (...) {
    _kept_in_group = 0;
    // The group's transaction failed (disk full, I/O error): none of its writes happened.
    for (WriteJob* j : jobs) {
      if (j->kept || !j->error) j->error = std::current_exception();
      j->kept = false;
    }
  }
}

Database::Txn::~Txn() {
  if (!_done) {
    try {
      _c.Run("ROLLBACK");
    } catch (const SqliteError&) {
      // A failed commit may already have rolled back; nothing more can be done here.
    }
  }
}

Database::Lease::Lease(Database& db) : _db(db) {
  std::unique_lock lock(db._pool_mutex);
  if (!db._idle.empty() && db._waiting.empty()) {
    _c = std::move(db._idle.back());
    db._idle.pop_back();
    return;
  }
  if (db._readers_made < db._readers_total) {
    ++db._readers_made;
    lock.unlock();
    try {
      _c = std::make_unique<SqliteConnection>(db._file, true);
    } catch (...) {
      lock.lock();
      --db._readers_made;
      throw;
    }
    return;
  }
  // All readers are busy: wait in line; a reader handed back goes to the longest waiting.
  Waiter me;
  db._waiting.push_back(&me);
  me.cv.wait(lock, [&] { return me.connection != nullptr; });
  _c = std::move(me.connection);
}

Database::Lease::~Lease() {
  std::lock_guard lock(_db._pool_mutex);
  if (!_db._waiting.empty()) {
    Waiter* next = _db._waiting.front();
    _db._waiting.pop_front();
    next->connection = std::move(_c);
    next->cv.notify_one();
    return;
  }
  _db._idle.push_back(std::move(_c));
}

}  // namespace vantrel::server
