#pragma once

#include <cstdint>
#include <memory>
#include <stdexcept>
#include <string>
#include <string_view>

namespace vantrel::server {

// Any failure of the store itself (disk full, I/O error, corrupt file, lost server). Requests
// that meet one answer 500 and change nothing, because the transaction they ran in is rolled
// back.
class SqlError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// The SQL engines the store runs on. Statements are written once where both understand them;
// the few that differ (column types, value columns) are chosen by this.
enum class SqlDialect { Sqlite, Postgres };

// A prepared statement; parameters are numbered ?1, ?2, ... Rows are read with Step(); a
// statement in use by a StatementUse is reset and its bindings cleared when the use ends.
class SqlStatement {
 public:
  virtual ~SqlStatement() = default;

  virtual void Bind(int index, std::int64_t value) = 0;
  virtual void Bind(int index, double value) = 0;
  virtual void Bind(int index, std::string_view text) = 0;
  virtual void BindBlob(int index, std::string_view bytes) = 0;
  virtual void BindNull(int index) = 0;
  // True when a row is ready; false when done. Throws SqlError on failure.
  virtual bool Step() = 0;
  virtual void Reset() = 0;

  virtual bool IsNull(int col) const = 0;
  // Whether a number column holds an integer rather than a decimal.
  virtual bool IsInteger(int col) const = 0;
  virtual std::int64_t Int(int col) const = 0;
  virtual double Double(int col) const = 0;
  // The bytes of a text or blob column, valid until the next Step or Reset.
  virtual std::string_view View(int col) const = 0;
  std::string Text(int col) const { return std::string(View(col)); }
};

// One connection with its cache of prepared statements. Not thread-safe: the Database hands a
// connection to one thread at a time.
class SqlConnection {
 public:
  virtual ~SqlConnection() = default;

  virtual SqlDialect dialect() const = 0;
  // Runs SQL text without parameters (several statements allowed).
  virtual void Exec(const char* sql) = 0;
  virtual SqlStatement& Cached(std::string_view sql) = 0;
  // Rows changed by the last statement that changed any.
  virtual std::int64_t Changes() const = 0;
  // True once the connection is lost for good (a database server gone): it is replaced.
  virtual bool Broken() const { return false; }
  // Runs one statement without results through the statement cache (no parsing each time).
  void Run(std::string_view sql);
};

// Scoped use of a cached statement: resets it when the scope ends, also on an exception.
class StatementUse {
 public:
  StatementUse(SqlConnection& c, std::string_view sql) : _st(c.Cached(sql)) {}
  ~StatementUse() { _st.Reset(); }
  StatementUse(const StatementUse&) = delete;
  StatementUse& operator=(const StatementUse&) = delete;
  SqlStatement* operator->() { return &_st; }
  SqlStatement& operator*() { return _st; }

 private:
  SqlStatement& _st;
};

inline void SqlConnection::Run(std::string_view sql) {
  StatementUse st(*this, sql);
  st->Step();
}

// Where a store lives: a SQLite file or a PostgreSQL database. Opens its connections.
class SqlSource {
 public:
  virtual ~SqlSource() = default;
  virtual SqlDialect dialect() const = 0;
  // writer: the connection that writes (the others only read).
  virtual std::unique_ptr<SqlConnection> Open(bool writer) const = 0;
  // For messages: the file, or the database address without its password.
  virtual std::string name() const = 0;
};

}  // namespace vantrel::server
