#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <exception>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "server/sql_connection.h"

namespace vantrel::server {

// The server's store: a single writer and a pool of readers that each see one consistent
// snapshot per call. On SQLite the file in WAL mode; on PostgreSQL one database that several
// server processes may share, their writers taking turns through one lock of the database.
//
// Writes are committed in groups: writes that arrive while a commit is on its way to disk wait,
// then go together into the next transaction, each inside its own savepoint, and share one sync.
// Each write still applies whole or not at all, sees the writes before it, and returns only
// once its commit is on disk.
class Database {
 public:
  // Opens (creating when missing) the store and runs schema on the writer connection. The store
  // carries its layout's version: one of an older version from upgradable_from on is brought up
  // to date by the schema and then upgrade(connection, its version), in the same transaction;
  // one of any other version is refused (SqlError) rather than misread.
  using Upgrade = std::function<void(SqlConnection&, int from)>;
  Database(std::unique_ptr<SqlSource> source, int readers, const std::vector<const char*>& schema,
           int version, int upgradable_from = 0, const Upgrade& upgrade = {});
  // A SQLite file.
  Database(const std::filesystem::path& file, int readers, const std::vector<const char*>& schema,
           int version, int upgradable_from = 0, const Upgrade& upgrade = {});
  ~Database();

  SqlDialect dialect() const { return _source->dialect(); }

  // fn(connection) inside one read transaction. version, when given, receives a version of the
  // store no newer than the snapshot fn saw (compare it with WriterVersion()).
  template <typename F>
  auto Read(F&& fn, std::uint64_t* version = nullptr) {
    Lease lease(*this);
    std::uint64_t seen = BeginRead(lease.connection(), version != nullptr);
    if (version) *version = seen;
    Txn txn(lease.connection());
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
    job.fn = [&fn](SqlConnection& c) { return static_cast<bool>(fn(c)); };
    Submit(job);
    if (job.error) std::rethrow_exception(job.error);
    return job.kept;
  }

  // Inside a Write's fn: the number of writes kept before this one (by every process sharing
  // the store). Equal to a Read's version when nothing was written since that read's snapshot.
  std::uint64_t WriterVersion() const { return _group_base + _kept_in_group; }

 private:
  struct WriteJob {
    std::function<bool(SqlConnection&)> fn;
    bool kept = false;
    bool done = false;
    std::exception_ptr error;
  };
  void Setup(const std::vector<const char*>& schema, int version, int upgradable_from,
             const Upgrade& upgrade);
  // Starts a read transaction and, when versioned, answers the version its snapshot has at
  // least (on PostgreSQL that costs a statement).
  std::uint64_t BeginRead(SqlConnection& c, bool versioned);
  // Starts the writer's transaction, the others' writers shut out; answers the writes kept.
  std::uint64_t BeginWrite();
  void Submit(WriteJob& job);
  void CommitGroup(std::vector<WriteJob*>& jobs);

  // Ends the transaction begun on the connection: COMMIT, or ROLLBACK when not committed.
  class Txn {
   public:
    explicit Txn(SqlConnection& c) : _c(c) {}
    ~Txn();
    void Commit() {
      _c.Run("COMMIT");
      _done = true;
    }

   private:
    SqlConnection& _c;
    bool _done = false;
  };
  class Lease {
   public:
    explicit Lease(Database& db);
    ~Lease();
    SqlConnection& connection() { return *_c; }

   private:
    // Opens a connection for a place in the pool already counted; gives the place up on failure.
    void OpenInPlace(std::unique_lock<std::mutex>& lock);

    Database& _db;
    std::unique_ptr<SqlConnection> _c;
  };

  std::unique_ptr<SqlSource> _source;
  std::unique_ptr<SqlConnection> _writer;
  std::mutex _queue_mutex;
  std::condition_variable _queue_cv;
  std::vector<WriteJob*> _queue;
  bool _committing = false;
  std::atomic<std::uint64_t> _committed{0};  // writes kept and committed by this process
  std::uint64_t _group_base = 0;             // writes kept before the group being built
  std::uint64_t _kept_in_group = 0;          // writes kept in the transaction being built
  std::mutex _pool_mutex;
  struct Waiter {
    std::condition_variable cv;
    std::unique_ptr<SqlConnection> connection;
    bool open_own = false;  // handed a place instead of a connection
  };
  std::vector<std::unique_ptr<SqlConnection>> _idle;
  std::deque<Waiter*> _waiting;
  int _readers_total;
  int _readers_made = 0;
};

}  // namespace vantrel::server
