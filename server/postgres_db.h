#pragma once

#include <libpq-fe.h>

#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "server/sql_connection.h"

namespace vantrel::server {

// A statement prepared on a PostgreSQL connection. Values travel as text, byte strings as
// binary; all rows of a run are fetched at once (the store's statements return few).
class PostgresStatement : public SqlStatement {
 public:
  PostgresStatement(PGconn* conn, std::string name, int params, std::int64_t& changes);
  ~PostgresStatement() override;
  PostgresStatement(const PostgresStatement&) = delete;
  PostgresStatement& operator=(const PostgresStatement&) = delete;

  void Bind(int index, std::int64_t value) override;
  void Bind(int index, double value) override;
  void Bind(int index, std::string_view text) override;
  void BindBlob(int index, std::string_view bytes) override;
  void BindNull(int index) override;
  bool Step() override;
  void Reset() override;

  bool IsNull(int col) const override;
  bool IsInteger(int col) const override;
  std::int64_t Int(int col) const override;
  double Double(int col) const override;
  std::string_view View(int col) const override;

 private:
  void Set(int index, std::string value, int format);

  PGconn* _conn;
  std::string _name;
  std::vector<std::string> _values;
  std::vector<char> _null;
  std::vector<int> _formats;
  std::int64_t& _changes;
  PGresult* _result = nullptr;
  int _row = -1;
  mutable std::vector<std::string> _decoded;  // byte strings of the current row, by column
  mutable std::vector<int> _decoded_row;
};

class PostgresConnection : public SqlConnection {
 public:
  PostgresConnection(const std::string& url, bool writer);
  ~PostgresConnection() override;
  PostgresConnection(const PostgresConnection&) = delete;
  PostgresConnection& operator=(const PostgresConnection&) = delete;

  SqlDialect dialect() const override { return SqlDialect::Postgres; }
  void Exec(const char* sql) override;
  SqlStatement& Cached(std::string_view sql) override;
  std::int64_t Changes() const override { return _changes; }
  bool Broken() const override { return PQstatus(_conn) == CONNECTION_BAD; }

 private:
  PGconn* _conn = nullptr;
  std::unordered_map<std::string, std::unique_ptr<PostgresStatement>> _cache;
  std::int64_t _changes = 0;
};

// A PostgreSQL database given by its address (postgresql://USER:PASSWORD@HOST:PORT/NAME?...).
class PostgresSource : public SqlSource {
 public:
  explicit PostgresSource(std::string url) : _url(std::move(url)) {}
  SqlDialect dialect() const override { return SqlDialect::Postgres; }
  std::unique_ptr<SqlConnection> Open(bool writer) const override {
    return std::make_unique<PostgresConnection>(_url, writer);
  }
  std::string name() const override;

  // Whether the text names a PostgreSQL database rather than a SQLite file.
  static bool IsAddress(std::string_view text);

 private:
  std::string _url;
};

}  // namespace vantrel::server
