#include "server/database.h"

#include "server/sqlite_db.h"

namespace vantrel::server {

namespace {

// The lock of a PostgreSQL database that its writers hold in turn (any fixed number shared by
// every vantrel-server process of one world).
constexpr const char* kWriterLock = "SELECT pg_advisory_xact_lock(7261746)";

std::int64_t One(SqlConnection& c, std::string_view sql) {
  StatementUse st(c, sql);
  return st->Step() ? st->Int(0) : 0;
}

// fn() inside the transaction just begun on c, which is rolled back when fn throws.
template <typename F>
auto OrRollBack(SqlConnection& c, F&& fn) {
  try {
    return fn();
  } catch (...) {
    try {
      c.Run("ROLLBACK");
    } catch (const SqlError&) {
      // The connection is lost: it is replaced before its next use.
    }
    throw;
  }
}

}  // namespace

Database::Database(std::unique_ptr<SqlSource> source, int readers,
                   const std::vector<const char*>& schema, int version, int upgradable_from,
                   const Upgrade& upgrade)
    : _source(std::move(source)), _readers_total(readers < 1 ? 1 : readers) {
  _writer = _source->Open(true);
  Setup(schema, version, upgradable_from, upgrade);
}

Database::Database(const std::filesystem::path& file, int readers,
                   const std::vector<const char*>& schema, int version, int upgradable_from,
                   const Upgrade& upgrade)
    : Database(std::make_unique<SqliteSource>(file), readers, schema, version, upgradable_from,
               upgrade) {}

Database::~Database() = default;

void Database::Setup(const std::vector<const char*>& schema, int version, int upgradable_from,
                     const Upgrade& upgrade) {
  SqlConnection& c = *_writer;
  bool postgres = dialect() == SqlDialect::Postgres;
  _group_base = BeginWrite();
  Txn txn(c);
  std::int64_t found = 0, tables = 0;
  if (postgres) {
    if (One(c,
            "SELECT count(*) FROM pg_tables WHERE tablename='store_layout'"
            " AND schemaname=current_schema()")) {
      found = One(c, "SELECT version FROM store_layout");
    }
    tables = One(c, "SELECT count(*) FROM pg_tables WHERE schemaname=current_schema()");
  } else {
    found = One(c, "PRAGMA user_version");
    tables = One(c, "SELECT count(*) FROM sqlite_master");
  }
  bool upgradable = upgradable_from > 0 && found >= upgradable_from && found < version;
  if (found != version && !upgradable && (found != 0 || tables != 0)) {
    throw SqlError(_source->name() + " holds data of layout " + std::to_string(found) +
                   "; this program reads layout " + std::to_string(version));
  }
  for (const char* sql : schema)
    c.Exec(sql);
  if (upgradable && upgrade) upgrade(c, static_cast<int>(found));
  if (postgres) {
    // The layout's version, and the count of writes kept that tells every process sharing the
    // database whether anything was written since a snapshot.
    c.Exec(
        "CREATE TABLE IF NOT EXISTS store_layout(version INTEGER NOT NULL,"
        " writes BIGINT NOT NULL)");
    c.Exec("INSERT INTO store_layout SELECT 0, 0 WHERE NOT EXISTS (SELECT 1 FROM store_layout)");
    c.Exec(("UPDATE store_layout SET version=" + std::to_string(version)).c_str());
  } else {
    c.Exec(("PRAGMA user_version=" + std::to_string(version)).c_str());
  }
  txn.Commit();
}

std::uint64_t Database::BeginRead(SqlConnection& c, bool versioned) {
  if (c.dialect() == SqlDialect::Sqlite) {
    // Taken before the snapshot, which starts at the first read.
    std::uint64_t seen = _committed.load(std::memory_order_acquire);
    c.Run("BEGIN");
    return seen;
  }
  c.Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY");
  if (!versioned) return 0;
  // The snapshot starts with this statement, so the count is exactly the snapshot's.
  return OrRollBack(
      c, [&] { return static_cast<std::uint64_t>(One(c, "SELECT writes FROM store_layout")); });
}

std::uint64_t Database::BeginWrite() {
  SqlConnection& c = *_writer;
  if (c.dialect() == SqlDialect::Sqlite) {
    c.Run("BEGIN IMMEDIATE");
    return _committed.load();
  }
  c.Run("BEGIN");
  return OrRollBack(c, [&]() -> std::uint64_t {
    c.Run(kWriterLock);
    // Missing only while the store is first set up.
    if (!One(c,
             "SELECT count(*) FROM pg_tables WHERE tablename='store_layout'"
             " AND schemaname=current_schema()")) {
      return 0;
    }
    return static_cast<std::uint64_t>(One(c, "SELECT writes FROM store_layout"));
  });
}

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
    if (_writer->Broken()) _writer = _source->Open(true);
    _group_base = BeginWrite();
    Txn txn(*_writer);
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
    if (_kept_in_group && dialect() == SqlDialect::Postgres) {
      StatementUse st(*_writer, "UPDATE store_layout SET writes=writes+?1");
      st->Bind(1, static_cast<std::int64_t>(_kept_in_group));
      st->Step();
    }
    txn.Commit();
    // Counted only once on disk and visible: a reader that sees the old count has a snapshot
    // at least as new as it.
    _committed.fetch_add(_kept_in_group, std::memory_order_release);
    _kept_in_group = 0;
  } catch (...) {
    _kept_in_group = 0;
    // The group's transaction failed (disk full, I/O error, lost server): none of its writes
    // happened.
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
    } catch (const SqlError&) {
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
    OpenInPlace(lock);
    return;
  }
  // All readers are busy: wait in line; a reader handed back goes to the longest waiting.
  Waiter me;
  db._waiting.push_back(&me);
  me.cv.wait(lock, [&] { return me.connection != nullptr || me.open_own; });
  if (me.connection) {
    _c = std::move(me.connection);
    return;
  }
  // The connection handed back was lost: its place is this reader's, to open anew.
  OpenInPlace(lock);
}

void Database::Lease::OpenInPlace(std::unique_lock<std::mutex>& lock) {
  lock.unlock();
  try {
    _c = _db._source->Open(false);
  } catch (...) {
    lock.lock();
    --_db._readers_made;
    throw;
  }
}

Database::Lease::~Lease() {
  std::unique_ptr<SqlConnection> lost;
  std::lock_guard lock(_db._pool_mutex);
  if (_c->Broken()) {
    // A lost connection is not handed on: the next in line opens a new one in its place.
    lost = std::move(_c);
    if (_db._waiting.empty()) {
      --_db._readers_made;
      return;
    }
    Waiter* next = _db._waiting.front();
    _db._waiting.pop_front();
    next->open_own = true;
    next->cv.notify_one();
    return;
  }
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
