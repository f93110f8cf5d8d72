#include "server/tree_table.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <unordered_map>
#include <unordered_set>

namespace vantrel::server {

const char* const TreeTable::kSchema[] = {
    // Rows are kept in (parent, key) order, so a node's children sit together on disk. pkey is
    // the parent's key: with it the index below lists equal values in key order.
    "CREATE TABLE IF NOT EXISTS node(parent INTEGER NOT NULL, key TEXT NOT NULL,"
    " id INTEGER NOT NULL, gparent INTEGER NOT NULL, pkey TEXT NOT NULL, kind INTEGER NOT NULL,"
    " val, PRIMARY KEY(parent, key)) WITHOUT ROWID",
    "CREATE UNIQUE INDEX IF NOT EXISTS node_id ON node(id)",
    // Children of a node ordered by one of their children: (grandparent, child key, value).
    "CREATE INDEX IF NOT EXISTS node_by_child_value ON node(gparent, key, kind, val, pkey)",
    // Counts that let a query open below know, without reading the children, whether some of
    // them lack the child it orders by: (id, '') counts the children of node id, (id, key) the
    // leaves named key among its grandchildren.
    "CREATE TABLE IF NOT EXISTS tally(gparent INTEGER NOT NULL, key TEXT NOT NULL,"
    " n INTEGER NOT NULL, PRIMARY KEY(gparent, key)) WITHOUT ROWID",
    // A file written before the counts existed gets them once.
    "INSERT INTO tally(gparent, key, n) SELECT g, k, c FROM ("
    " SELECT parent AS g, '' AS k, count(*) AS c FROM node GROUP BY parent UNION ALL"
    " SELECT gparent, key, count(*) FROM node WHERE kind<>5 GROUP BY gparent, key)"
    " WHERE NOT EXISTS (SELECT 1 FROM tally)",
    nullptr};

// The same tree on PostgreSQL, which types its columns: a value is its kind, its number and its
// bytes (a string's, or empty), in that order. Only the first kStringIndexed bytes of a string
// are indexed (an index entry has a size limit); the rest of a longer one is kept in tail.
const char* const TreeTable::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS node(parent BIGINT NOT NULL, key TEXT COLLATE \"C\" NOT NULL,"
    " id BIGINT NOT NULL, gparent BIGINT NOT NULL, pkey TEXT COLLATE \"C\" NOT NULL,"
    " kind SMALLINT NOT NULL, num NUMERIC NOT NULL, str BYTEA NOT NULL, tail BYTEA NOT NULL,"
    " PRIMARY KEY(parent, key))",
    "CREATE UNIQUE INDEX IF NOT EXISTS node_id ON node(id)",
    "CREATE INDEX IF NOT EXISTS node_by_child_value ON node(gparent, key, kind, num, str, pkey)",
    "CREATE TABLE IF NOT EXISTS tally(gparent BIGINT NOT NULL, key TEXT COLLATE \"C\" NOT NULL,"
    " n BIGINT NOT NULL, PRIMARY KEY(gparent, key))",
    nullptr};

namespace {

constexpr std::int64_t kRoot = 0;
constexpr int kBeyondAll = 6;  // a kind above every stored one: an open upper bound

constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
constexpr std::size_t kStringIndexed = 1024;

// A number as PostgreSQL's NUMERIC reads it, exactly: a decimal keeps a point, so that it is
// told from an integer when read back.
std::string NumericText(const SortValue& v) {
  if (v.is_int) return std::to_string(v.i);
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.d, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : nlohmann::json(v.d).dump();
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

nlohmann::json DecodeLeaf(ValueKind kind, const SqlStatement& st, int col) {
  switch (kind) {
    case ValueKind::False:
      return false;
    case ValueKind::True:
      return true;
    case ValueKind::Number:
      if (st.IsInteger(col)) return st.Int(col);
      return st.Double(col);
    case ValueKind::String:
      return st.Text(col);
    default:
      return nullptr;
  }
}

SortValue DecodeSort(ValueKind kind, const SqlStatement& st, int col) {
  if (kind == ValueKind::Object) {
    SortValue v;
    v.kind = ValueKind::Object;
    return v;
  }
  return SortValueOf(DecodeLeaf(kind, st, col));
}

// Binds a value as (kind, val) at two parameter positions.
void BindSqliteSort(SqlStatement& st, int kind_index, const SortValue& v) {
  st.Bind(kind_index, static_cast<std::int64_t>(v.kind));
  switch (v.kind) {
    case ValueKind::Number:
      if (v.is_int) {
        st.Bind(kind_index + 1, v.i);
      } else {
        st.Bind(kind_index + 1, v.d);
      }
      break;
    case ValueKind::String:
      st.Bind(kind_index + 1, std::string_view(v.s));
      break;
    default:
      st.Bind(kind_index + 1, std::int64_t{0});
      break;
  }
}

// JSON text of a string, escaped as the JSON library writes it (UTF-8 kept as it is).
void AppendQuoted(std::string& out, std::string_view text) {
  static const char hex[] = "0123456789abcdef";
  out += '"';
  std::size_t run = 0;  // start of the characters not yet copied
  for (std::size_t i = 0; i < text.size(); ++i) {
    auto c = static_cast<unsigned char>(text[i]);
    if (c >= 0x20 && c != '"' && c != '\\') continue;
    out.append(text.data() + run, i - run);
    run = i + 1;
    switch (c) {
      case '"':
        out += "\\\"";
        break;
      case '\\':
        out += "\\\\";
        break;
      case '\b':
        out += "\\b";
        break;
      case '\f':
        out += "\\f";
        break;
      case '\n':
        out += "\\n";
        break;
      case '\r':
        out += "\\r";
        break;
      case '\t':
        out += "\\t";
        break;
      default:
        out += "\\u00";
        out += hex[c >> 4];
        out += hex[c & 15];
    }
  }
  out.append(text.data() + run, text.size() - run);
  out += '"';
}

// JSON text of the leaf in the current row of st (kind and value at columns kind_col, +1).
void AppendLeaf(std::string& out, ValueKind kind, const SqlStatement& st, int col) {
  switch (kind) {
    case ValueKind::False:
      out += "false";
      break;
    case ValueKind::True:
      out += "true";
      break;
    case ValueKind::Number:
      if (st.IsInteger(col)) {
        char buffer[24];
        auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, st.Int(col));
        out.append(buffer, end);
      } else {
        out += nlohmann::json(st.Double(col)).dump();
      }
      break;
    case ValueKind::String:
      AppendQuoted(out, st.View(col));
      break;
    default:
      out += "null";
  }
}

int CompareEntries(TreeQuery::Order order, const std::string& ka, const SortValue& va,
                   const std::string& kb, const SortValue& vb) {
  if (order != TreeQuery::Order::Key) {
    int c = CompareSortValues(va, vb);
    if (c != 0) return c;
  }
  return CompareKeys(ka, kb);
}

}  // namespace

TreeTable::TreeTable(SqlConnection& connection)
    : _c(connection),
      _pg(connection.dialect() == SqlDialect::Postgres),
      _uncaught(std::uncaught_exceptions()) {}

std::string TreeTable::RowColumns() const {
  return _pg ? "id, key, kind, CASE WHEN kind=4 THEN str || tail"
               " ELSE convert_to(num::text, 'UTF8') END"
             : "id, key, kind, val";
}

const char* TreeTable::SortColumns() const {
  return _pg ? "kind, num, str" : "kind, val";
}

std::string TreeTable::SortValueColumn() const {
  return _pg ? "CASE WHEN kind=4 THEN str ELSE convert_to(num::text, 'UTF8') END" : "val";
}

std::string TreeTable::SortParams(int first) const {
  std::string out;
  for (int i = 0; i < (_pg ? 3 : 2); ++i)
    out += (i ? ", ?" : "?") + std::to_string(first + i);
  return out;
}

int TreeTable::BindSort(SqlStatement& st, int first, const SortValue& v) const {
  if (!_pg) {
    BindSqliteSort(st, first, v);
    return first + 2;
  }
  st.Bind(first, static_cast<std::int64_t>(v.kind));
  st.Bind(first + 1,
          v.kind == ValueKind::Number ? std::string_view(NumericText(v)) : std::string_view("0"));
  std::string_view bytes;
  if (v.kind == ValueKind::String) bytes = std::string_view(v.s).substr(0, kStringIndexed);
  st.BindBlob(first + 2, bytes);
  return first + 3;
}

std::optional<TreeTable::Row> TreeTable::Child(std::int64_t parent, const std::string& key) {
  StatementUse st(_c, "SELECT " + RowColumns() + " FROM node WHERE parent=?1 AND key=?2");
  st->Bind(1, parent);
  st->Bind(2, std::string_view(key));
  if (!st->Step()) return std::nullopt;
  Row row;
  row.id = st->Int(0);
  row.key = st->Text(1);
  row.kind = static_cast<ValueKind>(st->Int(2));
  row.leaf = DecodeLeaf(row.kind, *st, 3);
  return row;
}

std::optional<TreeTable::Row> TreeTable::Find(const DbPath& path) {
  Row row;
  row.id = kRoot;
  row.kind = ValueKind::Object;
  DbPath prefix;
  for (const auto& key : path) {
    if (row.kind != ValueKind::Object) return std::nullopt;
    prefix.push_back(key);
    // Objects found before on the way (the records a PATCH checks share their parents).
    if (auto known = _objects.find(prefix); known != _objects.end()) {
      row = Row{known->second, key, ValueKind::Object, nullptr};
      continue;
    }
    auto next = Child(row.id, key);
    if (!next) return std::nullopt;
    row = std::move(*next);
    if (row.kind == ValueKind::Object) _objects.emplace(prefix, row.id);
  }
  if (row.id == kRoot && !HasChildren(kRoot)) return std::nullopt;
  return row;
}

std::vector<TreeTable::Row> TreeTable::Children(std::int64_t parent) {
  std::vector<Row> rows;
  StatementUse st(_c, "SELECT " + RowColumns() + " FROM node WHERE parent=?1");
  st->Bind(1, parent);
  while (st->Step()) {
    Row row;
    row.id = st->Int(0);
    row.key = st->Text(1);
    row.kind = static_cast<ValueKind>(st->Int(2));
    row.leaf = DecodeLeaf(row.kind, *st, 3);
    rows.push_back(std::move(row));
  }
  return rows;
}

bool TreeTable::HasChildren(std::int64_t id) {
  StatementUse st(_c, "SELECT 1 FROM node WHERE parent=?1 LIMIT 1");
  st->Bind(1, id);
  return st->Step();
}

nlohmann::json TreeTable::Value(const Row& row) {
  if (row.kind != ValueKind::Object) return row.leaf;
  nlohmann::json root = nlohmann::json::object();
  // Objects still to fill; std::map keeps the addresses of the values already placed.
  std::vector<std::pair<std::int64_t, nlohmann::json*>> pending{{row.id, &root}};
  while (!pending.empty()) {
    auto [id, target] = pending.back();
    pending.pop_back();
    StatementUse st(_c, "SELECT " + RowColumns() + " FROM node WHERE parent=?1");
    st->Bind(1, id);
    while (st->Step()) {
      auto kind = static_cast<ValueKind>(st->Int(2));
      auto& slot = (*target)[st->Text(1)];
      if (kind == ValueKind::Object) {
        slot = nlohmann::json::object();
        pending.emplace_back(st->Int(0), &slot);
      } else {
        slot = DecodeLeaf(kind, *st, 3);
      }
    }
  }
  return root;
}

void TreeTable::AppendJson(const Row& row, std::string& out) {
  if (row.kind != ValueKind::Object) {
    out += row.leaf.dump();
    return;
  }
  out += ObjectsJson({row.id})[row.id];
}

std::unordered_map<std::int64_t, std::string> TreeTable::ObjectsJson(
    const std::vector<std::int64_t>& ids) {
  // The children come in key order, the order the JSON library writes objects in. Objects
  // among them are written afterwards, all of one depth together, into the places kept.
  constexpr std::size_t kPerStatement = 64;
  std::unordered_map<std::int64_t, std::string> texts;
  std::vector<std::pair<std::int64_t, std::size_t>> holes;  // in whose text, where
  std::vector<std::int64_t> inner;                          // the object for each hole
  for (std::size_t first = 0; first < ids.size(); first += kPerStatement) {
    std::size_t n = std::min(kPerStatement, ids.size() - first);
    std::string sql = "SELECT parent, " + RowColumns() + " FROM node WHERE parent IN (";
    for (std::size_t i = 0; i < n; ++i)
      sql += (i ? ",?" : "?") + std::to_string(i + 1);
    sql += ") ORDER BY parent, key";
    StatementUse st(_c, sql);
    for (std::size_t i = 0; i < n; ++i)
      st->Bind(static_cast<int>(i + 1), ids[first + i]);
    while (st->Step()) {
      std::int64_t parent = st->Int(0);
      std::string& out = texts[parent];
      out += out.empty() ? '{' : ',';
      AppendQuoted(out, st->View(2));
      out += ':';
      auto kind = static_cast<ValueKind>(st->Int(3));
      if (kind == ValueKind::Object) {
        holes.emplace_back(parent, out.size());
        inner.push_back(st->Int(1));
      } else {
        AppendLeaf(out, kind, *st, 4);
      }
    }
  }
  for (std::int64_t id : ids) {
    std::string& out = texts[id];
    out += out.empty() ? "{}" : "}";
  }
  if (holes.empty()) return texts;
  auto filled = ObjectsJson(inner);
  // From the last place back, so the earlier places of the same text stay where they were.
  for (std::size_t i = holes.size(); i-- > 0;)
    texts[holes[i].first].insert(holes[i].second, filled[inner[i]]);
  return texts;
}

nlohmann::json TreeTable::Get(const DbPath& path) {
  auto row = Find(path);
  if (!row) return nullptr;
  return Value(*row);
}

std::int64_t TreeTable::Insert(const Place& at, const std::string& key, const nlohmann::json& value,
                               bool counted) {
  SortValue v;
  if (value.is_object()) {
    v.kind = ValueKind::Object;
  } else {
    v = SortValueOf(value);
    if (v.kind == ValueKind::Null) return 0;
  }
  std::int64_t id = NextId();
  std::vector<NewRow> rows;
  rows.push_back({at, key, std::move(v), id});
  if (counted) AddToTally(at.parent, "", 1);
  if (!value.is_object()) {
    AddToTally(at.gparent, key, 1);
    InsertRows(rows);
    return id;
  }
  // The leaves among its children go in with it, in one statement; objects after it.
  Place inside{id, at.parent, key};
  std::int64_t children = 0;
  std::vector<std::pair<std::string, const nlohmann::json*>> objects;
  for (const auto& [child_key, child] : value.items()) {
    if (child.is_object()) {
      objects.emplace_back(child_key, &child);
      continue;
    }
    SortValue cv = SortValueOf(child);
    if (cv.kind == ValueKind::Null) continue;
    rows.push_back({inside, child_key, std::move(cv), NextId()});
    AddToTally(at.parent, child_key, 1);
    ++children;
  }
  InsertRows(rows);
  for (const auto& [child_key, child] : objects) {
    // The children's own count goes in once for all of them.
    if (Insert(inside, child_key, *child, false)) ++children;
  }
  if (children) AddToTally(id, "", children);
  return id;
}

void TreeTable::InsertRows(const std::vector<NewRow>& rows) {
  constexpr std::size_t kRowsPerStatement = 64;
  const int columns = _pg ? 9 : 7;
  for (std::size_t first = 0; first < rows.size(); first += kRowsPerStatement) {
    std::size_t n = std::min(kRowsPerStatement, rows.size() - first);
    std::string sql = _pg ? "INSERT INTO node(parent, gparent, key, kind, num, str, pkey, id, tail)"
                            " VALUES "
                          : "INSERT INTO node(parent, gparent, key, kind, val, pkey, id) VALUES ";
    for (std::size_t r = 0; r < n; ++r) {
      sql += r ? ",(" : "(";
      for (int c = 1; c <= columns; ++c) {
        sql += (c > 1 ? ",?" : "?") + std::to_string(static_cast<int>(r) * columns + c);
      }
      sql += ')';
    }
    StatementUse st(_c, sql);
    for (std::size_t r = 0; r < n; ++r) {
      const NewRow& row = rows[first + r];
      int at = static_cast<int>(r) * columns + 1;
      st->Bind(at, row.at.parent);
      st->Bind(at + 1, row.at.gparent);
      st->Bind(at + 2, std::string_view(row.key));
      int next = BindSort(*st, at + 3, row.value);
      st->Bind(next, std::string_view(row.at.parent_key));
      st->Bind(next + 1, row.id);
      if (_pg) {
        std::string_view tail;
        if (row.value.kind == ValueKind::String && row.value.s.size() > kStringIndexed)
          tail = std::string_view(row.value.s).substr(kStringIndexed);
        st->BindBlob(next + 2, tail);
      }
    }
    st->Step();
  }
}

std::int64_t TreeTable::NextId() {
  // Asked once per table: within the one write it serves, only it inserts.
  if (_next_id == 0) {
    StatementUse st(_c, "SELECT coalesce(max(id), 0) + 1 FROM node");
    st->Step();
    _next_id = st->Int(0);
  }
  return _next_id++;
}

void TreeTable::AddToTally(std::int64_t gparent, std::string_view key, std::int64_t n) {
  // Kept until the write ends (or a statement reads the counts): a PATCH of many records adds
  // to the same few counts thousands of times, and PostgreSQL makes each update of a row within
  // one transaction slower than the last.
  _pending_tally[{gparent, std::string(key)}] += n;
}

void TreeTable::FlushTally() {
  for (const auto& [at, n] : _pending_tally) {
    if (n == 0) continue;
    StatementUse st(_c,
                    "INSERT INTO tally(gparent, key, n) VALUES (?1,?2,?3)"
                    " ON CONFLICT(gparent, key) DO UPDATE SET n=tally.n+excluded.n");
    st->Bind(1, at.first);
    st->Bind(2, std::string_view(at.second));
    st->Bind(3, n);
    st->Step();
  }
  _pending_tally.clear();
}

TreeTable::~TreeTable() noexcept(false) {
  // A write that fails is undone whole, counts and all; one that ends keeps its counts.
  if (std::uncaught_exceptions() == _uncaught) FlushTally();
}

void TreeTable::DeleteSubtree(std::int64_t id) {
  _objects.clear();
  std::int64_t parent = 0, gparent = 0;
  std::string key;
  bool leaf = false;
  {
    StatementUse st(_c, "SELECT parent, gparent, key, kind FROM node WHERE id=?1");
    st->Bind(1, id);
    if (!st->Step()) return;
    parent = st->Int(0);
    gparent = st->Int(1);
    key = st->Text(2);
    leaf = static_cast<ValueKind>(st->Int(3)) != ValueKind::Object;
  }
  AddToTally(parent, "", -1);
  if (leaf) {
    AddToTally(gparent, key, -1);
  } else {
    // The leaves among its children were counted under its parent; what was counted under the
    // rows that go goes with them.
    FlushTally();
    {
      StatementUse st(_c,
                      "UPDATE tally SET n=n-1 WHERE gparent=?1 AND key IN"
                      " (SELECT key FROM node WHERE parent=?2 AND kind<>5)");
      st->Bind(1, parent);
      st->Bind(2, id);
      st->Step();
    }
    StatementUse st(_c,
                    "WITH RECURSIVE sub(id) AS (SELECT CAST(?1 AS BIGINT) UNION ALL"
                    " SELECT n.id FROM node n JOIN sub ON n.parent=sub.id AND n.kind=5)"
                    " DELETE FROM tally WHERE gparent IN (SELECT id FROM sub)");
    st->Bind(1, id);
    st->Step();
  }
  StatementUse st(_c,
                  "WITH RECURSIVE sub(id) AS (SELECT CAST(?1 AS BIGINT) UNION ALL"
                  " SELECT n.id FROM node n JOIN sub ON n.parent=sub.id)"
                  " DELETE FROM node WHERE id IN (SELECT id FROM sub)");
  st->Bind(1, id);
  st->Step();
}

void TreeTable::Set(const DbPath& path, const nlohmann::json& value) {
  bool remove = value.is_null();
  if (path.empty()) {
    _objects.clear();
    _c.Exec("DELETE FROM node");
    _pending_tally.clear();
    _c.Exec("DELETE FROM tally");
    if (value.is_object()) {
      for (const auto& [key, child] : value.items())
        Insert(Place{kRoot, -1, ""}, key, child);
    }
    return;
  }
  std::vector<std::int64_t> chain{kRoot};
  Place at{kRoot, -1, ""};
  DbPath prefix;
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    prefix.push_back(path[i]);
    // The objects on the way of the writes before (a PATCH's records share their parents).
    if (auto known = _objects.find(prefix); known != _objects.end()) {
      at = Place{known->second, chain.back(), path[i]};
      chain.push_back(known->second);
      continue;
    }
    auto row = Child(chain.back(), path[i]);
    if (!row) {
      if (remove) return;
      Row made;
      made.id = Insert(at, path[i], nlohmann::json::object());
      made.kind = ValueKind::Object;
      row = std::move(made);
    } else if (row->kind != ValueKind::Object) {
      if (remove) return;
      {
        StatementUse st(_c, _pg ? "UPDATE node SET kind=?2, num=0, str='', tail='' WHERE id=?1"
                                : "UPDATE node SET kind=?2, val=0 WHERE id=?1");
        st->Bind(1, row->id);
        st->Bind(2, static_cast<std::int64_t>(ValueKind::Object));
        st->Step();
      }
      AddToTally(at.gparent, path[i], -1);  // no longer a leaf
    }
    at = Place{row->id, chain.back(), path[i]};
    chain.push_back(row->id);
    _objects.emplace(prefix, row->id);
  }
  if (auto existing = Child(chain.back(), path.back())) DeleteSubtree(existing->id);
  if (!remove) {
    Insert(at, path.back(), value);
    return;
  }
  // A node without children does not exist: remove the ancestors this delete left empty.
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    if (HasChildren(chain[i])) break;
    DeleteSubtree(chain[i]);
  }
}

SortValue TreeTable::ChildSortValue(const Row& row, const DbPath& child) {
  if (row.kind != ValueKind::Object) return {};
  std::int64_t id = row.id;
  for (std::size_t i = 0; i < child.size(); ++i) {
    auto next = Child(id, child[i]);
    if (!next) return {};
    if (i + 1 == child.size()) {
      if (next->kind == ValueKind::Object) {
        SortValue v;
        v.kind = ValueKind::Object;
        return v;
      }
      return SortValueOf(next->leaf);
    }
    if (next->kind != ValueKind::Object) return {};
    id = next->id;
  }
  return {};
}

std::vector<TreeTable::Entry> TreeTable::ScanChildren(const Row& node, const TreeQuery& query) {
  std::vector<Entry> entries;
  for (auto& row : Children(node.id)) {
    Entry e;
    if (query.order == TreeQuery::Order::Value) {
      e.sort = SortValueOf(row.leaf);
      if (row.kind == ValueKind::Object) e.sort.kind = ValueKind::Object;
    } else if (query.order == TreeQuery::Order::Child) {
      e.sort = ChildSortValue(row, query.child);
    }
    e.row = std::move(row);
    entries.push_back(std::move(e));
  }
  auto bound_cmp = [&](const Entry& e, const nlohmann::json& bound) {
    if (query.order == TreeQuery::Order::Key)
      return CompareKeys(e.row.key, bound.get<std::string>());
    return CompareSortValues(e.sort, SortValueOf(bound));
  };
  std::erase_if(entries, [&](const Entry& e) {
    if (query.equal_to) return bound_cmp(e, *query.equal_to) != 0;
    if (query.start_at && bound_cmp(e, *query.start_at) < 0) return true;
    if (query.end_at && bound_cmp(e, *query.end_at) > 0) return true;
    return false;
  });
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return CompareEntries(query.order, a.row.key, a.sort, b.row.key, b.sort) < 0;
  });
  return entries;
}

std::optional<std::vector<TreeTable::Entry>> TreeTable::IndexedRange(const Row& node,
                                                                     const TreeQuery& query) {
  if (query.order == TreeQuery::Order::Key) return KeyRange(node, query);
  if (query.order != TreeQuery::Order::Child || query.child.size() != 1) return std::nullopt;
  const auto& lower = query.equal_to ? query.equal_to : query.start_at;
  const auto& upper = query.equal_to ? query.equal_to : query.end_at;
  // Children without the child sort first, as null, and have no index entry.
  bool open_below = !lower || lower->is_null();
  std::vector<Entry> entries;
  if (upper && upper->is_null()) {
    if (open_below) return std::nullopt;  // nothing but those children
    return entries;                       // the range ends before it starts
  }

  SortValue low;  // null: below every value the index holds
  if (!open_below) low = SortValueOf(*lower);
  SortValue high;
  if (upper) {
    high = SortValueOf(*upper);
  } else {
    high.kind = static_cast<ValueKind>(kBeyondAll);
  }
  bool from_end = query.limit_last.has_value();
  std::size_t limit = query.limit_first ? *query.limit_first : (from_end ? *query.limit_last : 0);

  struct Hit {
    std::int64_t parent;
    SortValue sort;
    std::string key;
  };
  std::vector<Hit> hits;
  {
    // The index lists equal values by key bytes, which is the answer's order but for keys that
    // read as integers; those are sorted below.
    std::string columns = SortColumns();
    std::string order = from_end ? (_pg ? "kind DESC, num DESC, str DESC, pkey DESC"
                                        : "kind DESC, val DESC, pkey DESC")
                                 : columns + ", pkey";
    int high_at = _pg ? 6 : 5, limit_at = _pg ? 9 : 7;
    StatementUse st(_c, "SELECT parent, kind, " + SortValueColumn() +
                            ", pkey FROM node WHERE gparent=?1 AND key=?2 AND (" + columns +
                            ") >= (" + SortParams(3) + ") AND (" + columns + ") <= (" +
                            SortParams(high_at) + ") ORDER BY " + order + " LIMIT ?" +
                            std::to_string(limit_at));
    st->Bind(1, node.id);
    st->Bind(2, std::string_view(query.child[0]));
    BindSort(*st, 3, low);
    BindSort(*st, high_at, high);
    st->Bind(limit_at, limit ? static_cast<std::int64_t>(limit) : kNoLimit);
    while (st->Step()) {
      auto kind = static_cast<ValueKind>(st->Int(1));
      hits.push_back({st->Int(0), DecodeSort(kind, *st, 2), st->Text(3)});
    }
  }
  // Where the limit cuts a group of equal values, keys that may read as integers (and the few
  // that sort below them by bytes) can belong on the other side of the cut: all of them lie
  // below ':' by bytes, so that part of the group is added and the sort below decides.
  if (limit && hits.size() == limit) {
    SortValue edge = hits.back().sort;
    std::unordered_set<std::int64_t> seen;
    for (const auto& h : hits)
      seen.insert(h.parent);
    StatementUse st(_c, _pg ? "SELECT parent, pkey FROM node WHERE gparent=?1 AND key=?2"
                              " AND kind=?3 AND num=?4 AND str=?5 AND pkey < ':'"
                            : "SELECT parent, pkey FROM node WHERE gparent=?1 AND key=?2"
                              " AND kind=?3 AND val=?4 AND pkey < ':'");
    st->Bind(1, node.id);
    st->Bind(2, std::string_view(query.child[0]));
    BindSort(*st, 3, edge);
    while (st->Step()) {
      if (seen.insert(st->Int(0)).second) hits.push_back({st->Int(0), edge, st->Text(1)});
    }
  }
  // From the top, a full set of hits leaves no room for the children that sort as null;
  // otherwise they take part unless there are none.
  bool full_from_top = from_end && limit && hits.size() >= limit;
  if (open_below && !full_from_top && HasChildrenWithout(node, query.child[0])) {
    return std::nullopt;
  }
  // A row with children is an object; its key came with the index entry.
  for (auto& hit : hits) {
    Entry e;
    e.row.id = hit.parent;
    e.row.key = std::move(hit.key);
    e.row.kind = ValueKind::Object;
    e.sort = std::move(hit.sort);
    entries.push_back(std::move(e));
  }
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    return CompareEntries(query.order, a.row.key, a.sort, b.row.key, b.sort) < 0;
  });
  return entries;
}

bool TreeTable::HasChildrenWithout(const Row& node, const std::string& child) {
  // The children, against those whose child is a leaf (counted) or an object (rare, so few
  // index entries).
  FlushTally();
  StatementUse st(_c,
                  "SELECT coalesce((SELECT n FROM tally WHERE gparent=?1 AND key=''), 0) >"
                  " coalesce((SELECT n FROM tally WHERE gparent=?1 AND key=?2), 0) +"
                  " (SELECT count(*) FROM node WHERE gparent=?1 AND key=?2 AND kind=5)");
  st->Bind(1, node.id);
  st->Bind(2, std::string_view(child));
  return st->Step() && st->Int(0) != 0;
}

std::optional<std::vector<TreeTable::Entry>> TreeTable::KeyRange(const Row& node,
                                                                 const TreeQuery& query) {
  // Keys that read as integers come first, in number order; the table keeps bytes order. Such
  // keys start with '-' or a digit, which lie together below ':'; only without them do the two
  // orders agree.
  {
    StatementUse st(_c, "SELECT 1 FROM node WHERE parent=?1 AND key >= '-' AND key < ':' LIMIT 1");
    st->Bind(1, node.id);
    if (st->Step()) return std::nullopt;
  }
  const auto& lower = query.equal_to ? query.equal_to : query.start_at;
  const auto& upper = query.equal_to ? query.equal_to : query.end_at;
  std::vector<Entry> entries;
  // A bound that reads as an integer lies below every key here.
  std::optional<std::string> low, high;
  if (lower && !KeyAsInt(lower->get<std::string>())) low = lower->get<std::string>();
  if (upper) {
    if (KeyAsInt(upper->get<std::string>())) return entries;
    high = upper->get<std::string>();
  }
  bool from_end = query.limit_last.has_value();
  std::size_t limit = query.limit_first ? *query.limit_first : (from_end ? *query.limit_last : 0);
  std::string sql = "SELECT " + RowColumns() + " FROM node WHERE parent=?1";
  // Parameters are numbered as they come: every one must appear in the statement.
  int next = 2, low_at = 0, high_at = 0;
  if (low) {
    low_at = next++;
    sql += " AND key >= ?" + std::to_string(low_at);
  }
  if (high) {
    high_at = next++;
    sql += " AND key <= ?" + std::to_string(high_at);
  }
  sql += (from_end ? " ORDER BY key DESC LIMIT ?" : " ORDER BY key LIMIT ?") + std::to_string(next);
  StatementUse st(_c, sql);
  st->Bind(1, node.id);
  if (low) st->Bind(low_at, std::string_view(*low));
  if (high) st->Bind(high_at, std::string_view(*high));
  st->Bind(next, limit ? static_cast<std::int64_t>(limit) : kNoLimit);
  while (st->Step()) {
    Entry e;
    e.row.id = st->Int(0);
    e.row.key = st->Text(1);
    e.row.kind = static_cast<ValueKind>(st->Int(2));
    e.row.leaf = DecodeLeaf(e.row.kind, *st, 3);
    entries.push_back(std::move(e));
  }
  if (from_end) std::reverse(entries.begin(), entries.end());
  return entries;
}

std::string TreeTable::Query(const DbPath& path, const TreeQuery& query) {
  auto node = Find(path);
  if (!node) return "null";
  if (node->kind != ValueKind::Object) return node->leaf.dump();
  if (query.shallow) {
    nlohmann::json out = nlohmann::json::object();
    for (auto& row : Children(node->id)) {
      out[row.key] = row.kind == ValueKind::Object ? nlohmann::json(true) : row.leaf;
    }
    return out.dump();
  }
  if (!query.Filters()) {
    std::string out;
    AppendJson(*node, out);
    return out;
  }

  auto indexed = IndexedRange(*node, query);
  std::vector<Entry> entries = indexed ? std::move(*indexed) : ScanChildren(*node, query);
  if (query.limit_first && entries.size() > *query.limit_first) {
    entries.resize(*query.limit_first);
  } else if (query.limit_last && entries.size() > *query.limit_last) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(*query.limit_last));
  }
  // The records' values are read together rather than one by one.
  std::vector<std::int64_t> objects;
  for (const auto& e : entries) {
    if (e.row.kind == ValueKind::Object) objects.push_back(e.row.id);
  }
  auto texts = ObjectsJson(objects);
  std::string out = "{";
  for (const auto& e : entries) {
    if (out.size() > 1) out += ',';
    AppendQuoted(out, e.row.key);
    out += ':';
    if (e.row.kind == ValueKind::Object) {
      out += texts[e.row.id];
    } else {
      out += e.row.leaf.dump();
    }
  }
  out += '}';
  return out;
}

}  // namespace vantrel::server
