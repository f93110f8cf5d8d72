#include "server/postgres_db.h"

#include <charconv>
#include <cstdlib>

namespace vantrel::server {

namespace {

// Type numbers of the columns read specially (fixed in every PostgreSQL).
constexpr Oid kBool = 16;
constexpr Oid kBytes = 17;
constexpr Oid kNumeric = 1700;

// Throws SqlError naming what failed unless result is a success; the result is freed then.
void Check(PGconn* conn, PGresult* result, const char* what) {
  auto status = PQresultStatus(result);
  if (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK) return;
  const char* message = result ? PQresultErrorMessage(result) : nullptr;
  if (!message || !*message) message = PQerrorMessage(conn);
  std::string text = message ? message : "";
  PQclear(result);
  while (!text.empty() && (text.back() == '\n' || text.back() == ' '))
    text.pop_back();
  throw SqlError(std::string(what) + ": " + text);
}

// The statement text with ?N parameters written as PostgreSQL's $N, and the highest N.
std::string Numbered(std::string_view sql, int& params) {
  std::string out;
  out.reserve(sql.size());
  params = 0;
  bool quoted = false;
  for (std::size_t i = 0; i < sql.size(); ++i) {
    char c = sql[i];
    if (c == '\'') quoted = !quoted;
    if (c == '?' && !quoted && i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9') {
      out += '$';
      int n = 0;
      while (i + 1 < sql.size() && sql[i + 1] >= '0' && sql[i + 1] <= '9')
        n = n * 10 + (sql[++i] - '0');
      out += std::to_string(n);
      if (n > params) params = n;
      continue;
    }
    out += c;
  }
  return out;
}

int HexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return 0;
}

}  // namespace

PostgresStatement::PostgresStatement(PGconn* conn, std::string name, int params,
                                     std::int64_t& changes)
    : _conn(conn),
      _name(std::move(name)),
      _values(static_cast<std::size_t>(params)),
      _null(static_cast<std::size_t>(params), 1),
      _formats(static_cast<std::size_t>(params), 0),
      _changes(changes) {}

PostgresStatement::~PostgresStatement() {
  PQclear(_result);
}

void PostgresStatement::Set(int index, std::string value, int format) {
  if (index < 1 || index > static_cast<int>(_values.size())) {
    throw SqlError("bind: no parameter " + std::to_string(index));
  }
  auto i = static_cast<std::size_t>(index - 1);
  _values[i] = std::move(value);
  _null[i] = 0;
  _formats[i] = format;
}

void PostgresStatement::Bind(int index, std::int64_t value) {
  Set(index, std::to_string(value), 0);
}

void PostgresStatement::Bind(int index, double value) {
  char buffer[32];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
  Set(index, std::string(buffer, end), 0);
}

void PostgresStatement::Bind(int index, std::string_view text) {
  Set(index, std::string(text), 0);
}

void PostgresStatement::BindBlob(int index, std::string_view bytes) {
  Set(index, std::string(bytes), 1);
}

void PostgresStatement::BindNull(int index) {
  Set(index, {}, 0);
  _null[static_cast<std::size_t>(index - 1)] = 1;
}

bool PostgresStatement::Step() {
  if (!_result) {
    std::vector<const char*> values(_values.size());
    std::vector<int> lengths(_values.size());
    for (std::size_t i = 0; i < _values.size(); ++i) {
      values[i] = _null[i] ? nullptr : _values[i].data();
      lengths[i] = static_cast<int>(_values[i].size());
    }
    PGresult* result = PQexecPrepared(_conn, _name.c_str(), static_cast<int>(values.size()),
                                      values.data(), lengths.data(), _formats.data(), 0);
    Check(_conn, result, "step");
    _result = result;
    const char* changed = PQcmdTuples(_result);
    if (changed && *changed) _changes = std::atoll(changed);
    _row = -1;
    _decoded.assign(static_cast<std::size_t>(PQnfields(_result)), {});
    _decoded_row.assign(_decoded.size(), -1);
  }
  return ++_row < PQntuples(_result);
}

void PostgresStatement::Reset() {
  PQclear(_result);
  _result = nullptr;
  _row = -1;
  std::fill(_null.begin(), _null.end(), 1);
}

bool PostgresStatement::IsNull(int col) const {
  return PQgetisnull(_result, _row, col) != 0;
}

bool PostgresStatement::IsInteger(int col) const {
  Oid type = PQftype(_result, col);
  if (type != kNumeric && type != kBytes) return type != 700 && type != 701;  // not a float
  // A decimal is stored with its point; an integer has none.
  std::string_view text = View(col);
  return !text.empty() && text.find_first_of(".eE") == std::string_view::npos;
}

std::int64_t PostgresStatement::Int(int col) const {
  std::string_view text = View(col);
  if (PQftype(_result, col) == kBool) return text == "t" ? 1 : 0;
  std::int64_t value = 0;
  std::from_chars(text.data(), text.data() + text.size(), value);
  return value;
}

double PostgresStatement::Double(int col) const {
  std::string text(View(col));
  return std::strtod(text.c_str(), nullptr);
}

std::string_view PostgresStatement::View(int col) const {
  if (PQgetisnull(_result, _row, col)) return {};
  const char* p = PQgetvalue(_result, _row, col);
  auto n = static_cast<std::size_t>(PQgetlength(_result, _row, col));
  if (PQftype(_result, col) != kBytes) return std::string_view(p, n);
  // Byte strings come as text in hex: \x0a1b...
  auto c = static_cast<std::size_t>(col);
  if (_decoded_row[c] != _row) {
    std::string& out = _decoded[c];
    out.clear();
    for (std::size_t i = 2; i + 1 < n; i += 2)
      out += static_cast<char>(HexDigit(p[i]) * 16 + HexDigit(p[i + 1]));
    _decoded_row[c] = _row;
  }
  return _decoded[c];
}

PostgresConnection::PostgresConnection(const std::string& url, bool writer) {
  _conn = PQconnectdb(url.c_str());
  if (!_conn || PQstatus(_conn) != CONNECTION_OK) {
    std::string message = _conn ? PQerrorMessage(_conn) : "out of memory";
    PQfinish(_conn);
    _conn = nullptr;
    while (!message.empty() && message.back() == '\n')
      message.pop_back();
    throw SqlError("cannot connect to PostgreSQL: " + message);
  }
  // Notices ("already exists, skipping") are no news to anybody.
  PQsetNoticeProcessor(
      _conn, [](void*, const char*) {}, nullptr);
  Exec("SET client_encoding TO 'UTF8'");
  // A write is answered only once its commit is on disk, whatever the server's own default.
  if (writer) Exec("SET synchronous_commit TO on");
}

PostgresConnection::~PostgresConnection() {
  _cache.clear();
  PQfinish(_conn);
}

void PostgresConnection::Exec(const char* sql) {
  PGresult* result = PQexec(_conn, sql);
  Check(_conn, result, "exec");
  PQclear(result);
}

SqlStatement& PostgresConnection::Cached(std::string_view sql) {
  auto it = _cache.find(std::string(sql));
  if (it != _cache.end()) return *it->second;
  int params = 0;
  std::string text = Numbered(sql, params);
  std::string name = "v" + std::to_string(_cache.size() + 1);
  PGresult* result = PQprepare(_conn, name.c_str(), text.c_str(), 0, nullptr);
  Check(_conn, result, "prepare");
  PQclear(result);
  auto st = std::make_unique<PostgresStatement>(_conn, name, params, _changes);
  auto& ref = *st;
  _cache.emplace(std::string(sql), std::move(st));
  return ref;
}

std::string PostgresSource::name() const {
  // postgresql://user:password@host/...: the password is left out.
  std::string shown = _url;
  auto scheme = shown.find("://");
  auto at = shown.find('@');
  if (scheme != std::string::npos && at != std::string::npos && at > scheme) {
    auto colon = shown.find(':', scheme + 3);
    if (colon != std::string::npos && colon < at) shown.replace(colon, at - colon, ":***");
  }
  auto password = shown.find("password=");
  if (password != std::string::npos) {
    auto end = shown.find_first_of("& ", password);
    shown.replace(password, (end == std::string::npos ? shown.size() : end) - password,
                  "password=***");
  }
  return shown;
}

bool PostgresSource::IsAddress(std::string_view text) {
  return text.starts_with("postgresql://") || text.starts_with("postgres://");
}

}  // namespace vantrel::server
