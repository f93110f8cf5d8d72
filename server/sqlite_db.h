/*
 * Wraps the SQLite C API behind the SQL interfaces of the server. A source holds only a file path
 * and opens connections on it, each connection owns its database handle and a map of prepared
 * statements keyed by SQL text, and a statement binds values, steps and reads columns of the
 * current row. A cached statement is shared by later users of the same SQL, so leftover rows and
 * bindings are a concern for whoever takes it next.
 */
#pragma once

#include <sqlite3.h>

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>

#include "server/sql_connection.h"

namespace vantrel::server {

class SqliteStatement : public SqlStatement {
 public:
  SqliteStatement(sqlite3* db, std::string_view sql);
  ~SqliteStatement() override;
  // A copy would share the raw sqlite3_stmt handle, which can be finalized only once.
  SqliteStatement(const SqliteStatement&) = delete;
  SqliteStatement& operator=(const SqliteStatement&) = delete;

  void Bind(int index, std::int64_t value) override;
  void Bind(int index, double value) override;
  void Bind(int index, std::string_view text) override;
  void BindBlob(int index, std::string_view bytes) override;
  void BindNull(int index) override;
  bool Step() override;
  void Reset() override;

  // Ask this before Int or Double: SQLite reads a NULL column as 0 through both, so the number
  // alone cannot tell them apart.
  bool IsNull(int col) const override { return sqlite3_column_type(_stmt, col) == SQLITE_NULL; }
  bool IsInteger(int col) const override {
    return sqlite3_column_type(_stmt, col) == SQLITE_INTEGER;
  }
  std::int64_t Int(int col) const override { return sqlite3_column_int64(_stmt, col); }
  double Double(int col) const override { return sqlite3_column_double(_stmt, col); }
  std::string_view View(int col) const override;

 private:
  sqlite3* _db;
  sqlite3_stmt* _stmt = nullptr;
};

class SqliteConnection : public SqlConnection {
 public:
  SqliteConnection(const std::filesystem::path& file, bool read_only);
  ~SqliteConnection() override;
  SqliteConnection(const SqliteConnection&) = delete;
  SqliteConnection& operator=(const SqliteConnection&) = delete;

  SqlDialect dialect() const override { return SqlDialect::Sqlite; }
  void Exec(const char* sql) override;
  SqlStatement& Cached(std::string_view sql) override;
  std::int64_t Changes() const override { return sqlite3_changes(_db); }

 private:
  sqlite3* _db = nullptr;
  // SQLite will not fully close a database while prepared statements remain, so these must be
  // finalized before _db is closed.
  std::unordered_map<std::string, std::unique_ptr<SqliteStatement>> _cache;
};

// One SQLite file in WAL mode with a full sync on every commit.
class SqliteSource : public SqlSource {
 public:
  explicit SqliteSource(std::filesystem::path file) : _file(std::move(file)) {}
  SqlDialect dialect() const override { return SqlDialect::Sqlite; }
  // The flag flips on the way: a writer asks for read_only = false.
  std::unique_ptr<SqlConnection> Open(bool writer) const override {
    return std::make_unique<SqliteConnection>(_file, !writer);
  }
  std::string name() const override { return _file.string(); }

 private:
  std::filesystem::path _file;
};

}  // namespace vantrel::server
