#pragma once

#include <sqlite3.h>

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace vantrel::server {

// Any failure of SQLite itself (disk full, I/O error, corrupt file). Requests that meet one
// answer 500 and change nothing, because the transaction they ran in is rolled back.
class SqliteError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// A prepared statement. Rows are read with Step(); a statement in use by a StatementUse is reset
// and its bindings cleared when the use ends.
class SqliteStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement();
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void Bind(int index, std::int64_t value);
  void Bind(int index, double value);
  void Bind(int index, std::string_view text);
  void BindBlob(int index, std::string_view bytes);
  void BindNull(int index);
  // True when a row is ready; false when done. Throws SqliteError on failure.
  bool Step();
  void Reset();

  int ColumnType(int col) const { return sqlite3_column_type(_stmt, col); }
  std::int64_t Int(int col) const { return sqlite3_column_int64(_stmt, col); }
  double Double(int col) const { return sqlite3_column_double(_stmt, col); }
  std::string Text(int col) const;
  int Bytes(int col) const { return sqlite3_column_bytes(_stmt, col); }
  sqlite3_stmt* handle() const { return _stmt; }

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

// One connection with its cache of prepared statements. Not thread-safe: the Database hands a
// connection to one thread at a time.
class SqliteConnection {
 public:
  SqliteConnection(const std::filesystem::path& file, bool read_only);
  ~SqliteConnection();
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  void Exec(const char* sql);
  // Runs one statement without results through the statement cache (no parsing each time).
  void Run(std::string_view sql);
  SqliteStatement& Cached(std::string_view sql);
  sqlite3* handle() { return _db; }
  std::int64_t LastInsertId() const { return sqlite3_last_insert_rowid(_db); }
  int Changes() const { return sqlite3_changes(_db); }

 private:
  sqlite3* _db = nullptr;
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> _cache;
};

// Scoped use of a cached statement: resets it when the scope ends, also on an exception.
class StatementUse {
 public:
  StatementUse(SqliteConnection& c, std::string_view sql) : _st(c.Cached(sql)) {}
  ~StatementUse() { _st.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  SqliteStatement* operator->() { return &_st; }
  SqliteStatement& operator*() { return _st; }

 private:
  SqliteStatement& _st;
};

// The server's one SQLite file in WAL mode: a single writer and a pool of readers that each see
// one consistent snapshot per call.
//
// Writes are committed in groups: writes that arrive while a commit is on its way to disk wait,
// then go together into the next transaction, each inside its own savepoint, and share one sync.
// Each write still applies whole or not at all, sees the writes before it, and returns only
// once its commit is on disk.
class Database {
 public:
  // Opens (creating when missing) the file and runs schema on the writer connection. The file
  // carries its layout's version: a file of an older version from upgradable_from on is brought
  // up to date by the schema (which must do so), one of any other version is refused
  // (SqliteError) rather than misread.
  Database(const std::filesystem::path& file, int readers, const std::vector<const char*>& schema,
           int version, int upgradable_from = 0);
  ~Database();

  // fn(connection) inside one read transaction. version, when given, receives a version of the
  // database no newer than the snapshot fn saw (compare it with WriterVersion()).
  template <typename F>
  auto Read(F&& fn, std::uint64_t* version = nullptr) {
    Lease lease(*this);
    if (version) *version = _committed.load(std::memory_order_acquire);
    // The snapshot is taken at fn's first read, after the version was.
    Txn txn(lease.connection(), "BEGIN");
    auto result = fn(lease.connection());
    txn.Commit();
    return result;
  }

  // fn(connection) as one write: kept and committed (durably) when fn returns true, undone when
  // it returns false or throws (the exception reaches the caller). fn may run on another
  // caller's thread and must not itself call Write.
  template <typename F>
  bool Write(F&& fn) {
    WriteJob job;
    job.fn = [&fn](SqliteConnection& c) { return static_cast<bool>(fn(c)); };
    Submit(job);
    if (job.error) std::rethrow_exception(job.error);
    return job.kept;
  }

  const std::filesystem::path& file() const { return _file; }

  // Inside a Write's fn: the number of writes kept before this one. Equal to a Read's version
  // when nothing was written since that read's snapshot.
  std::uint64_t WriterVersion() const { return _committed.load() + _kept_in_group; }

 private:
  struct WriteJob {
    std::function<bool(SqliteConnection&)> fn;
    bool kept = false;
    bool done = false;
    std::exception_ptr error;
  };
  void Submit(WriteJob& job);
  void CommitGroup(std::vector<WriteJob*>& jobs);

  class Txn {
   public:
    Txn(SqliteConnection& c, const char* begin) : _c(c) { _c.Run(begin); }
    ~Txn();
    void Commit() {
      _c.Run("COMMIT");
      _done = true;
    }

   private:
    SqliteConnection& _c;
    bool _done = false;
  };
  class Lease {
   public:
    explicit Lease(Database& db);
    ~Lease();
    SqliteConnection& connection() { return *_c; }

   private:
    Database& _db;
    std::unique_ptr<SqliteConnection> _c;
  };

  std::filesystem::path _file;
  std::unique_ptr<SqliteConnection> _writer;
  std::mutex _queue_mutex;
  std::condition_variable _queue_cv;
  std::vector<WriteJob*> _queue;
  bool _committing = false;
  std::atomic<std::uint64_t> _committed{0};  // writes kept and committed
  std::uint64_t _kept_in_group = 0;          // writes kept in the transaction being built
  std::mutex _pool_mutex;
  struct Waiter {
    std::condition_variable cv;
    std::unique_ptr<SqliteConnection> connection;
  };
  std::vector<std::unique_ptr<SqliteConnection>> _idle;
  std::deque<Waiter*> _waiting;
  int _readers_total;
  int _readers_made = 0;
};

}  // namespace vantrel::server
