/*
 * Keeps a JSON tree in SQL tables: each object is a row with its scalar children packed inside,
 * and its object children are rows naming its id as parent. Set inserts and deletes rows at once
 * but gathers leaf changes in _edits and index changes in _touched. Flush writes those, index
 * entries last because some are worked out by rereading the tree; the destructor, Get and Query
 * call it. Query then takes a key range, an index range or a scan of the children, and ObjectsJson
 * turns the chosen rows into text.
 */
#include "server/tree_table.h"

#include <algorithm>
#include <charconv>
#include <exception>
#include <limits>
#include <unordered_map>
#include <unordered_set>

#include "server/packed_leaves.h"

namespace vantrel::server {

// Each statement can run again on a database that already has the tables: tables are made if
// absent, and the seed rows go in only where there are none. Ids start at 1 because 0 is the
// root's. The list ends with nullptr.
const char* const TreeTable::kSchema[] = {
    // One row per object, in (parent, key) order so that a node's children lie together. The
    // root is the row of id 0.
    "CREATE TABLE IF NOT EXISTS tree(parent INTEGER NOT NULL, key TEXT NOT NULL,"
    " id INTEGER NOT NULL, leaves BLOB NOT NULL, PRIMARY KEY(parent, key)) WITHOUT ROWID",
    "INSERT INTO tree SELECT -1, '', 0, x'00' WHERE NOT EXISTS (SELECT 1 FROM tree WHERE "
    "parent=-1)",
    // The declared orderings: for each node an index covers (owner), every child's key in the
    // order of the value it is ordered by (kind, then the value), ties in key order.
    "CREATE TABLE IF NOT EXISTS tree_order(owner INTEGER NOT NULL, ordering INTEGER NOT NULL,"
    " kind INTEGER NOT NULL, val NOT NULL, key TEXT NOT NULL,"
    " PRIMARY KEY(owner, ordering, kind, val, key)) WITHOUT ROWID",
    "CREATE TABLE IF NOT EXISTS tree_leaves(id INTEGER PRIMARY KEY, leaves BLOB NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tree_index(id INTEGER PRIMARY KEY, pattern TEXT NOT NULL,"
    " child TEXT NOT NULL)",
    // Row ids are handed out from here: rows are kept by place, so the largest id is no lookup.
    "CREATE TABLE IF NOT EXISTS tree_next(id INTEGER NOT NULL)",
    "INSERT INTO tree_next SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM tree_next)", nullptr};

// The same on PostgreSQL, which types its columns: an index entry's value is its kind, its
// number and its bytes (a string's first kStringIndexed bytes, since an index entry has a size
// limit; strings that agree in those are ordered by key).
const char* const TreeTable::kPostgresSchema[] = {
    "CREATE TABLE IF NOT EXISTS tree(parent BIGINT NOT NULL, key TEXT COLLATE \"C\" NOT NULL,"
    " id BIGINT NOT NULL, leaves BYTEA NOT NULL, PRIMARY KEY(parent, key))",
    "INSERT INTO tree SELECT -1, '', 0, '\\x00'::bytea"
    " WHERE NOT EXISTS (SELECT 1 FROM tree WHERE parent=-1)",
    "CREATE TABLE IF NOT EXISTS tree_order(owner BIGINT NOT NULL, ordering BIGINT NOT NULL,"
    " kind SMALLINT NOT NULL, num NUMERIC NOT NULL, str BYTEA NOT NULL,"
    " key TEXT COLLATE \"C\" NOT NULL, PRIMARY KEY(owner, ordering, kind, num, str, key))",
    "CREATE TABLE IF NOT EXISTS tree_leaves(id BIGINT PRIMARY KEY, leaves BYTEA NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tree_index(id BIGINT PRIMARY KEY, pattern TEXT NOT NULL,"
    " child TEXT NOT NULL)",
    "CREATE TABLE IF NOT EXISTS tree_next(id BIGINT NOT NULL)",
    "INSERT INTO tree_next SELECT 1 WHERE NOT EXISTS (SELECT 1 FROM tree_next)",
    nullptr};

namespace {

// The root row has this id and sits under parent -1, so the top-level keys are the rows whose
// parent is 0.
constexpr std::int64_t kRoot = 0;
constexpr int kBeyondAll = 6;  // a kind above every stored one: an open upper bound
// Bound to LIMIT when a query sets no limit, so that the statement keeps the same shape either
// way.
constexpr std::int64_t kNoLimit = std::numeric_limits<std::int64_t>::max();
// IndexRange also uses this to tell when a string read back from an entry may have been cut.
constexpr std::size_t kStringIndexed = 1024;
// Rows per multi-row INSERT and parents per IN list. A full batch of index entries binds 64 * 6 =
// 384 parameters on PostgreSQL and 64 * 5 = 320 on SQLite.
constexpr std::size_t kPerStatement = 64;
// Longer packed leaves go to a table of their own (a row of the tree's table is read whole
// whenever a lookup passes it).
constexpr std::size_t kInlineLeaves = 512;
constexpr char kIntKey = '\x01';  // starts a stored key that reads as an integer

// Keys are stored so that their bytes sort in answer order: a key that reads as a 32-bit
// integer as kIntKey and eight hex digits of the number moved to unsigned, others as they are
// (a key holds no control characters, so none starts with kIntKey).
std::string StoredKey(std::string_view key) {
  auto n = KeyAsInt(key);
  if (!n) return std::string(key);
  // Flipping the top bit moves the signed range onto the unsigned one in order: -1 becomes
  // 7fffffff, 0 becomes 80000000 and 5 becomes 80000005, so negative numbers sort first as text
  // too.
  auto u = static_cast<std::uint32_t>(*n) ^ 0x80000000u;
  static const char hex[] = "0123456789abcdef";
  // All nine bytes start as the mark; the loop fills positions 8 down to 1 with digits, lowest
  // first, and leaves the mark at position 0. The fixed width is what makes byte order the same as
  // number order.
  std::string out(9, kIntKey);
  for (int i = 8; i >= 1; --i, u >>= 4)
    out[static_cast<std::size_t>(i)] = hex[u & 15];
  return out;
}

// Turns a stored key back into the key a client sees, undoing StoredKey: the mark followed by
// 80000005 is read as hex, has its top bit flipped back and gives "5". Keys without the mark pass
// through unchanged.
std::string KeyOf(std::string_view stored) {
  if (stored.empty() || stored[0] != kIntKey) return std::string(stored);
  std::uint32_t u = 0;
  std::from_chars(stored.data() + 1, stored.data() + stored.size(), u, 16);
  return std::to_string(static_cast<std::int32_t>(u ^ 0x80000000u));
}

// A $key bound as stored bytes that compare with stored keys as the bound compares with keys.
// Bounds may be any string: one below every key that is no integer ("", control characters)
// becomes kIntKey + 1, which sorts between the two groups.
std::string StoredBound(const std::string& bound) {
  // An integer bound takes the stored form of an integer key, so it falls at its place among the
  // numbers.
  if (KeyAsInt(bound)) return StoredKey(bound);
  // The bound is cut at its first NUL; without one, find gives npos and the whole string is kept.
  std::string b = bound.substr(0, bound.find('\0'));
  // "ab", NUL, "c" becomes "ab" and \x01: above the key "ab" and below "abc". Keys hold no control
  // characters, so no key lies between the two forms of the bound.
  if (b.size() < bound.size()) b += '\x01';  // beyond the same text without the NUL and on
  // The bound "" thus becomes "\x02", which is above each stored integer, as those start with
  // \x01, and below the other keys.
  if (b.empty() || static_cast<unsigned char>(b[0]) <= static_cast<unsigned char>(kIntKey))
    return std::string(1, kIntKey + 1);
  return b;
}

// A number as PostgreSQL's NUMERIC reads it, exactly: a decimal keeps a point.
std::string NumericText(const SortValue& v) {
  if (v.is_int) return std::to_string(v.i);
  // Long enough for a double in fixed notation: the largest has 309 digits before the point, and
  // 5e-324 takes 326 characters. Should the conversion fail, the JSON text is used instead.
  char buffer[400];
  auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, v.d, std::chars_format::fixed);
  std::string text = ec == std::errc() ? std::string(buffer, end) : nlohmann::json(v.d).dump();
  // Fixed notation writes 3.0 as "3". The added ".0" keeps a decimal apart from the integer 3 when
  // the entry is read back.
  if (text.find('.') == std::string::npos) text += ".0";
  return text;
}

// Gives a leaf as JSON. Integers stay integers, so 3 is not answered as 3.0; kinds that are no
// scalar give null.
nlohmann::json JsonOf(const SortValue& v) {
  switch (v.kind) {
    case ValueKind::False:
      return false;
    case ValueKind::True:
      return true;
    case ValueKind::Number:
      if (v.is_int) return v.i;
      return v.d;
    case ValueKind::String:
      return v.s;
    default:
      return nullptr;
  }
}

// An object takes part in an ordering by its kind alone. BindSort stores 0 in place of a value, so
// objects tie and their keys decide.
SortValue ObjectValue() {
  SortValue v;
  v.kind = ValueKind::Object;
  return v;
}

// "?first,?first+1,..." for n parameters.
std::string Placeholders(std::size_t n, int first) {
  // Three parameters from 1 give "?1,?2,?3".
  std::string out;
  for (std::size_t i = 0; i < n; ++i)
    out += (i ? ",?" : "?") + std::to_string(first + static_cast<int>(i));
  return out;
}

bool SameValue(const std::optional<SortValue>& a, const std::optional<SortValue>& b) {
  if (a.has_value() != b.has_value()) return false;
  if (!a) return true;
  return a->kind == b->kind && a->is_int == b->is_int && CompareSortValues(*a, *b) == 0;
}

// Whether a write at path can change the value at child below the child of the index's node
// (path[from] on): one of the two paths lies inside the other.
bool Crosses(const DbPath& child, const DbPath& path, std::size_t from) {
  // Compares only the keys both paths have. With child a/b and from = 2, a write at users/u1/a
  // crosses (it replaces what holds b), and so does users/u1/a/b/c (it changes what is below), but
  // users/u1/c does not.
  for (std::size_t i = 0; i < child.size() && from + i < path.size(); ++i) {
    if (child[i] != path[from + i]) return false;
  }
  return true;
}

// Packs an object's own scalar children. Object children only set the flag, since each gets a row
// of its own from Insert, and a null child is dropped because null means absent.
std::string Packed(const nlohmann::json& object) {
  std::vector<std::pair<std::string, SortValue>> leaves;
  bool objects = false;
  for (const auto& [key, child] : object.items()) {
    if (child.is_object()) {
      objects = true;
      continue;
    }
    SortValue v = SortValueOf(child);
    if (v.kind != ValueKind::Null) leaves.emplace_back(key, std::move(v));
  }
  // The JSON object holds them by bytes, which is key order unless a key reads as an integer.
  if (std::any_of(leaves.begin(), leaves.end(), [](const auto& l) { return KeyAsInt(l.first); })) {
    // By bytes "10" comes before "9"; in key order 9 comes first. The readers merge leaves with
    // rows and rely on this order.
    std::sort(leaves.begin(), leaves.end(),
              [](const auto& a, const auto& b) { return CompareKeys(a.first, b.first) < 0; });
  }
  // The flag says "may": deleting the last object child leaves it set. With the flag set a reader
  // still has to query for rows; without it the query is skipped.
  std::string packed = PackedLeaves::Empty(objects ? PackedLeaves::kMayHaveObjects : 0);
  for (const auto& [key, v] : leaves)
    PackedLeaves::Append(packed, key, v);
  return packed;
}

}  // namespace

// Answer order rather than byte order, so "9" comes before "10".
bool TreeTable::KeyLess::operator()(const std::string& a, const std::string& b) const {
  return CompareKeys(a, b) < 0;
}

// Two changes to the same child of the same node under the same index compare equal, which is how
// TouchChild finds the earlier one.
bool TreeTable::TouchKey::operator<(const TouchKey& o) const {
  if (ordering != o.ordering) return ordering < o.ordering;
  if (owner != o.owner) return owner < o.owner;
  return key < o.key;
}

// The count of exceptions in flight is taken here so that the destructor can tell one thrown
// during this table's life from one that was already unwinding when the table was made.
TreeTable::TreeTable(SqlConnection& connection, const TreeIndexes& indexes)
    : _c(connection),
      _indexes(indexes),
      _pg(connection.dialect() == SqlDialect::Postgres),
      _uncaught(std::uncaught_exceptions()) {}

// Destructors are noexcept by default, and an SqlError out of Flush would then end the process.
// Flush is left out while a new exception unwinds, since a second one thrown at that point would
// do the same.
TreeTable::~TreeTable() noexcept(false) {
  // A write that fails is undone whole; one that ends keeps what it kept in memory.
  if (std::uncaught_exceptions() == _uncaught) Flush();
}

const char* TreeTable::SortColumns() const {
  return _pg ? "kind, num, str" : "kind, val";
}

// The parameters for one sort value: SortParams(3) gives "?3, ?4, ?5" on PostgreSQL and "?3, ?4"
// otherwise. BindSort has to bind exactly as many.
std::string TreeTable::SortParams(int first) const {
  std::string out;
  for (int i = 0; i < (_pg ? 3 : 2); ++i)
    out += (i ? ", ?" : "?") + std::to_string(first + i);
  return out;
}

// Binds the sort columns from parameter first on and returns the next free number. Inserts,
// deletes and range bounds all go through here, so a value takes the same stored form in each of
// them.
int TreeTable::BindSort(SqlStatement& st, int first, const SortValue& v) const {
  st.Bind(first, static_cast<std::int64_t>(v.kind));
  if (_pg) {
    st.Bind(first + 1,
            v.kind == ValueKind::Number ? std::string_view(NumericText(v)) : std::string_view("0"));
    std::string_view bytes;
    // The cut happens here for stored entries and for bounds alike, so a long string still finds
    // its own entry.
    if (v.kind == ValueKind::String) bytes = std::string_view(v.s).substr(0, kStringIndexed);
    st.BindBlob(first + 2, bytes);
    return first + 3;
  }
  if (v.kind == ValueKind::Number) {
    if (v.is_int) {
      st.Bind(first + 1, v.i);
    } else {
      st.Bind(first + 1, v.d);
    }
  } else if (v.kind == ValueKind::String) {
    st.Bind(first + 1, std::string_view(v.s));
  } else {
    // The value column is NOT NULL and part of the primary key, so kinds without a value store a
    // fixed 0, which DeleteEntry can match again.
    st.Bind(first + 1, std::int64_t{0});
  }
  return first + 2;
}

// ---- reading rows

std::optional<TreeTable::Obj> TreeTable::LoadRow(std::int64_t parent, const std::string& skey) {
  // The key is expected in its stored form. The leaves come back as the row holds them: pending
  // edits are not in them, and for a long object they are only a marker, so read them through
  // Leaves.
  StatementUse st(_c, "SELECT id, leaves FROM tree WHERE parent=?1 AND key=?2");
  st->Bind(1, parent);
  st->Bind(2, std::string_view(skey));
  if (!st->Step()) return std::nullopt;
  return Obj{st->Int(0), parent, skey, st->Text(1)};
}

// The root is cached under the empty path. Its row comes with the schema and a write of the whole
// tree spares it, so its absence is an error and not an empty tree.
TreeTable::Obj TreeTable::Root() {
  if (auto it = _objects.find(DbPath{}); it != _objects.end()) return it->second;
  auto root = LoadRow(-1, "");
  if (!root) throw SqlError("the tree's root row is missing");
  _objects.emplace(DbPath{}, *root);
  return *root;
}

// Loads all object children of a node at once. Stored keys sort in answer order, so the rows need
// no further sorting.
std::vector<TreeTable::Obj> TreeTable::RowsOf(std::int64_t parent) {
  std::vector<Obj> rows;
  StatementUse st(_c, "SELECT key, id, leaves FROM tree WHERE parent=?1 ORDER BY key");
  st->Bind(1, parent);
  while (st->Step())
    rows.push_back(Obj{st->Int(1), parent, st->Text(0), st->Text(2)});
  return rows;
}

// An Obj is a copy and may be older than a change made by this same write, so a pending edit has
// the last word. kLeavesApart is masked out because it tells where the leaves are stored and
// nothing about the object.
std::uint8_t TreeTable::FlagsOf(const Obj& o) {
  if (auto it = _edits.find(o.id); it != _edits.end()) return it->second.flags;
  return PackedLeaves::Flags(o.leaves) & ~PackedLeaves::kLeavesApart;
}

// Returns the leaves as last written, without pending edits: LeafIn and IsEmpty look in _edits
// first, and the reading methods flush beforehand. The view points into o or into _apart, so it
// must not outlive o or an erase of that cache entry.
std::string_view TreeTable::Leaves(const Obj& o) {
  if (!(PackedLeaves::Flags(o.leaves) & PackedLeaves::kLeavesApart)) return o.leaves;
  if (auto it = _apart.find(o.id); it != _apart.end()) return it->second;
  StatementUse st(_c, "SELECT leaves FROM tree_leaves WHERE id=?1");
  st->Bind(1, o.id);
  if (!st->Step()) throw SqlError("an object's leaves are missing");
  return _apart.emplace(o.id, st->Text(0)).first->second;
}

// Decides where packed leaves live and returns what belongs in the tree row. Up to 512 bytes they
// stay in the row, and a separate copy from before is deleted; from 513 on they go to tree_leaves.
std::string TreeTable::Placed(SqlConnection& c, std::int64_t id, std::string packed,
                              bool was_apart) {
  if (packed.size() <= kInlineLeaves) {
    if (was_apart) {
      StatementUse st(c, "DELETE FROM tree_leaves WHERE id=?1");
      st->Bind(1, id);
      st->Step();
    }
    return packed;
  }
  // An object that was already long has a row here, so the insert turns into an update.
  StatementUse st(c,
                  "INSERT INTO tree_leaves(id, leaves) VALUES (?1, ?2)"
                  " ON CONFLICT(id) DO UPDATE SET leaves=excluded.leaves");
  st->Bind(1, id);
  st->BindBlob(2, packed);
  st->Step();
  // The tree row keeps the flags and no leaves. kLeavesApart sends Leaves to the other table,
  // while kMayHaveObjects can still be read without going there.
  return PackedLeaves::Empty(PackedLeaves::Flags(packed) | PackedLeaves::kLeavesApart);
}

// Takes the plain key, not the stored one. Where the object has an edit, a key missing there is
// gone, even if the row on disk still holds it.
std::optional<SortValue> TreeTable::LeafIn(const Obj& o, const std::string& key) {
  if (auto it = _edits.find(o.id); it != _edits.end()) {
    auto leaf = it->second.leaves.find(key);
    if (leaf == it->second.leaves.end()) return std::nullopt;
    return leaf->second;
  }
  LeafReader r(Leaves(o));
  while (r.Next()) {
    if (r.key() == key) return r.Sort();
  }
  return std::nullopt;
}

// Unpacks an object's leaves into memory on the first change; later calls return the same edit.
// The caller sets dirty once it changes something, because Flush passes over edits without it.
TreeTable::Edit& TreeTable::EditOf(const Obj& o) {
  if (auto it = _edits.find(o.id); it != _edits.end()) return it->second;
  Edit e;
  // Only the row's address is kept; its leaves are now those in e.leaves.
  e.at = Obj{o.id, o.parent, o.skey, {}};
  e.flags = PackedLeaves::Flags(o.leaves) & ~PackedLeaves::kLeavesApart;
  e.apart = PackedLeaves::Flags(o.leaves) & PackedLeaves::kLeavesApart;
  LeafReader r(Leaves(o));
  // Packed leaves are in key order, so each one belongs at the end of the map and the hint holds.
  while (r.Next())
    e.leaves.emplace_hint(e.leaves.end(), std::string(r.key()), r.Sort());
  return _edits.emplace(o.id, std::move(e)).first->second;
}

// Walks the path from the root and returns an object, a leaf or nothing. Rows met on the way are
// cached by their path, so later lookups of the same write or read start from them.
std::optional<TreeTable::Found> TreeTable::Find(const DbPath& path) {
  // When not even the first row of a longer path is cached, the whole chain is fetched with a
  // single statement.
  if (path.size() >= 2 && !_objects.count(DbPath{path[0]})) return FindAtOnce(path);
  Obj cur = Root();
  DbPath prefix;
  for (std::size_t i = 0; i < path.size(); ++i) {
    prefix.push_back(path[i]);
    if (auto known = _objects.find(prefix); known != _objects.end()) {
      cur = known->second;
      continue;
    }
    std::optional<Obj> row;
    // Without the flag there is no child row to find, and the query is saved.
    if (FlagsOf(cur) & PackedLeaves::kMayHaveObjects) row = LoadRow(cur.id, StoredKey(path[i]));
    if (row) {
      cur = std::move(*row);
      _objects.emplace(prefix, cur);
      continue;
    }
    // A key that is no row can at best be a leaf, and a leaf has nothing below it. Only the last
    // key of the path may therefore end on one.
    if (i + 1 < path.size()) return std::nullopt;
    auto leaf = LeafIn(cur, path[i]);
    if (!leaf) return std::nullopt;
    return Found{false, {}, std::move(*leaf)};
  }
  // The root row exists even for an empty tree, so emptiness has to be checked here for it to read
  // as absent. Other objects lose their row when a delete empties them.
  if (path.empty() && IsEmpty(cur)) return std::nullopt;
  return Found{true, std::move(cur), {}};
}

std::optional<TreeTable::Found> TreeTable::FindAtOnce(const DbPath& path) {
  // The rows along the path in one statement (a round trip less per key on PostgreSQL).
  const std::size_t n = path.size();
  // For a/b this becomes SELECT t1.id, t1.leaves, t2.id, t2.leaves FROM tree t1 LEFT JOIN tree t2
  // ON t2.parent=t1.id AND t2.key=?2 WHERE t1.parent=0 AND t1.key=?1. The left joins let a path
  // that ends early still return the rows it has.
  std::string sql = "SELECT ";
  for (std::size_t i = 1; i <= n; ++i) {
    std::string t = "t" + std::to_string(i);
    sql += (i > 1 ? ", " : "") + t + ".id, " + t + ".leaves";
  }
  sql += " FROM tree t1";
  for (std::size_t i = 2; i <= n; ++i) {
    std::string t = "t" + std::to_string(i);
    sql += " LEFT JOIN tree " + t + " ON " + t + ".parent=t" + std::to_string(i - 1) + ".id AND " +
           t + ".key=?" + std::to_string(i);
  }
  sql += " WHERE t1.parent=0 AND t1.key=?1";
  std::vector<Obj> chain;
  {
    StatementUse st(_c, sql);
    std::vector<std::string> keys;
    for (std::size_t i = 0; i < n; ++i) {
      keys.push_back(StoredKey(path[i]));
      st->Bind(static_cast<int>(i + 1), std::string_view(keys.back()));
    }
    if (st->Step()) {
      // Row i has its id in column 2i and its leaves in column 2i+1. The first NULL id marks where
      // the path stops being rows; a missing first row gives no result at all and an empty chain.
      for (std::size_t i = 0; i < n && !st->IsNull(static_cast<int>(2 * i)); ++i) {
        chain.push_back(Obj{st->Int(static_cast<int>(2 * i)),
                            chain.empty() ? kRoot : chain.back().id, keys[i],
                            st->Text(static_cast<int>(2 * i + 1))});
      }
    }
  }
  DbPath prefix;
  // The rows found are cached even if the path goes no further, since a Set on the same path will
  // walk them again.
  for (const auto& row : chain) {
    prefix.push_back(path[prefix.size()]);
    _objects.emplace(prefix, row);
  }
  if (chain.size() == n) return Found{true, std::move(chain.back()), {}};
  // For a path of three keys, three rows mean an object, two mean the last key may be a leaf of
  // the second row, and one or none mean there is nothing.
  if (chain.size() + 1 < n) return std::nullopt;
  auto leaf = LeafIn(chain.empty() ? Root() : chain.back(), path.back());
  if (!leaf) return std::nullopt;
  return Found{false, {}, std::move(*leaf)};
}

// A leaf has no children, so ordering by a child path sees null; the empty path, which is ordering
// by value, sees the leaf itself.
SortValue TreeTable::ValueInLeaf(const SortValue& leaf, const DbPath& child) {
  return child.empty() ? leaf : SortValue{};
}

// The value an index or a query orders this child by. A path that leads nowhere gives the null
// kind, not an error: such a child still has its place in the ordering.
SortValue TreeTable::ValueInObj(const Obj& record, const DbPath& child) {
  if (child.empty()) return ObjectValue();
  Obj cur = record;
  for (std::size_t i = 0; i < child.size(); ++i) {
    bool last = i + 1 == child.size();
    if (last) {
      // The last key may name a leaf or an object. Leaves are at hand, so they are tried before a
      // row is looked up.
      if (auto leaf = LeafIn(cur, child[i])) return *leaf;
    }
    if (!(FlagsOf(cur) & PackedLeaves::kMayHaveObjects)) return {};
    auto row = LoadRow(cur.id, StoredKey(child[i]));
    if (!row) return {};
    if (last) return ObjectValue();
    cur = std::move(*row);
  }
  return {};
}

// Does for a value about to be written what ValueInObj does for a stored one. The two have to
// agree: an entry made from this result is later deleted by a value read back from the tree.
SortValue TreeTable::ValueInJson(const nlohmann::json& record, const DbPath& child) {
  const nlohmann::json* v = &record;
  for (const auto& key : child) {
    if (!v->is_object()) return {};
    auto it = v->find(key);
    if (it == v->end()) return {};
    v = &*it;
  }
  if (v->is_object()) return ObjectValue();
  return SortValueOf(*v);
}

// nullopt means that the child does not exist and has no entry. A null SortValue means that it
// exists without the ordered value, and then it does have one.
std::optional<SortValue> TreeTable::RecordValue(const DbPath& record, const DbPath& child) {
  auto found = Find(record);
  if (!found) return std::nullopt;
  return found->object ? ValueInObj(found->obj, child) : ValueInLeaf(found->leaf, child);
}

// Checks the leaves first, pending ones included, as they are mostly in memory already. The flag
// may be left over from children since removed, so a set flag is confirmed by looking for one row.
bool TreeTable::IsEmpty(const Obj& o) {
  if (auto it = _edits.find(o.id); it != _edits.end()) {
    if (!it->second.leaves.empty()) return false;
  } else {
    LeafReader r(Leaves(o));
    if (r.Next()) return false;
  }
  if (!(FlagsOf(o) & PackedLeaves::kMayHaveObjects)) return true;
  StatementUse st(_c, "SELECT 1 FROM tree WHERE parent=?1 LIMIT 1");
  st->Bind(1, o.id);
  return !st->Step();
}

// ---- writing

std::int64_t TreeTable::NextId() {
  // The counter is read once and then counted in memory; Flush stores it again. 0 can stand for
  // "not read yet" because stored ids start at 1.
  if (_next_id == 0) {
    StatementUse st(_c, "SELECT id FROM tree_next");
    if (!st->Step()) throw SqlError("the tree's next row id is missing");
    _next_id = _stored_next = st->Int(0);
  }
  return _next_id++;
}

// With only_if_new a row already under that parent and key stays untouched and the result is
// false. Without it such a row is an SQL error, so the caller has to know that the place is free.
bool TreeTable::InsertRow(const Obj& o, bool only_if_new) {
  StatementUse st(_c, only_if_new ? "INSERT INTO tree(parent, key, id, leaves) VALUES"
                                    " (?1, ?2, ?3, ?4) ON CONFLICT(parent, key) DO NOTHING"
                                  : "INSERT INTO tree(parent, key, id, leaves) VALUES"
                                    " (?1, ?2, ?3, ?4)");
  st->Bind(1, o.parent);
  st->Bind(2, std::string_view(o.skey));
  st->Bind(3, o.id);
  st->BindBlob(4, o.leaves);
  st->Step();
  return !only_if_new || _c.Changes() == 1;
}

// Has to follow the insertion of a child row: readers skip the row lookup when the flag is clear,
// and the child would not be found. The edit is made only when the flag really changes.
void TreeTable::MarkHasObjects(const Obj& o) {
  if (FlagsOf(o) & PackedLeaves::kMayHaveObjects) return;
  Edit& e = EditOf(o);
  e.flags |= PackedLeaves::kMayHaveObjects;
  e.dirty = true;
}

// Writes an object and everything below it as new rows. The path is the node's full path and
// serves to match index patterns. Returns false, with nothing written, if only_if_new meets an
// existing row; the id taken for it is then simply skipped.
bool TreeTable::Insert(const Obj& parent, const std::string& key, const nlohmann::json& value,
                       const DbPath& path, bool only_if_new) {
  std::int64_t id = NextId();
  std::string packed = Packed(value);
  bool apart = packed.size() > kInlineLeaves;
  Obj o{id, parent.id, StoredKey(key),
        apart ? PackedLeaves::Empty(PackedLeaves::Flags(packed) | PackedLeaves::kLeavesApart)
              : packed};
  // The row goes in before any separate leaves, so a refused insert leaves nothing behind in
  // tree_leaves.
  if (!InsertRow(o, only_if_new)) return false;
  if (apart) Placed(_c, id, std::move(packed), false);
  for (const auto& [child_key, child] : value.items()) {
    if (!child.is_object()) continue;
    DbPath below = path;
    below.push_back(child_key);
    Insert(o, child_key, child, below);
  }
  // The new node's own children, where an index covers it.
  for (const auto& index : _indexes.all()) {
    // Only an index whose pattern is as long as the path can have this node as its owner. Deeper
    // nodes are matched in their own Insert calls above.
    if (index.pattern.size() != path.size() ||
        !TreeIndexes::Matches(index.pattern, path, path.size())) {
      continue;
    }
    for (const auto& [child_key, child] : value.items())
      TouchChild(index, o, child_key, std::nullopt, true, ValueInJson(child, index.child));
  }
  return true;
}

// Notes that a child's index entry may change, without touching the database. With known false the
// after value is still open, and Flush reads it from the tree once that is written.
void TreeTable::TouchChild(const TreeIndex& index, const Obj& owner, const std::string& key,
                           std::optional<SortValue> before, bool known,
                           std::optional<SortValue> after) {
  TouchKey k{index.id, owner.id, key};
  auto it = _touched.find(k);
  if (it == _touched.end()) {
    _touched.emplace(std::move(k), Touch{Obj{owner.id, owner.parent, owner.skey, {}}, &index,
                                         std::move(before), known, std::move(after)});
    return;
  }
  // The entry before this table's first change stays; the latest write decides the rest.
  it->second.known = known;
  // A child that goes from 1 to 2 to 3 in one write keeps before = 1 and ends with after = 3.
  // Flush then removes the entry for 1 and adds one for 3; 2 was never stored.
  it->second.after = std::move(after);
}

// Removes one row, its separate leaves and its pending edit, but neither its children nor index
// entries. The cache goes as a whole because it is keyed by path, and only the row is known here.
void TreeTable::DeleteRow(const Obj& o) {
  _objects.clear();
  auto edit = _edits.find(o.id);
  // Read before the edit is erased, since the edit holds the answer when there is one.
  bool apart = edit != _edits.end() ? edit->second.apart
                                    : (PackedLeaves::Flags(o.leaves) & PackedLeaves::kLeavesApart);
  if (edit != _edits.end()) _edits.erase(edit);
  _apart.erase(o.id);
  if (apart) {
    StatementUse st(_c, "DELETE FROM tree_leaves WHERE id=?1");
    st->Bind(1, o.id);
    st->Step();
  }
  StatementUse st(_c, "DELETE FROM tree WHERE parent=?1 AND key=?2");
  st->Bind(1, o.parent);
  st->Bind(2, std::string_view(o.skey));
  st->Step();
}

// Removes an object with everything below it, including the index entries owned by nodes inside.
// The entry for the object itself belongs to its parent, and Set takes care of that one.
void TreeTable::DeleteSubtree(const Obj& o, const DbPath& path) {
  _objects.clear();
  // Nodes an index covers inside it lose their entries with them.
  bool owners = std::any_of(_indexes.all().begin(), _indexes.all().end(), [&](const auto& index) {
    // True if an index may cover this node or one beneath it: for path users/u1 the pattern
    // users/$u/posts counts, while the shorter pattern users does not.
    return index.pattern.size() >= path.size() &&
           TreeIndexes::Matches(index.pattern, path, path.size());
  });
  if (FlagsOf(o) & PackedLeaves::kMayHaveObjects) {
    // Lists the object's id and those of all its descendants. The cast gives the parameter the
    // type of tree.id, which PostgreSQL requires of the first part of a recursive query.
    const std::string sub =
        "WITH RECURSIVE sub(id) AS (SELECT CAST(?1 AS BIGINT) UNION ALL"
        " SELECT t.id FROM tree t JOIN sub ON t.parent=sub.id) ";
    if (owners) {
      // Their entries go in one statement; what this write kept in memory for them goes too.
      std::unordered_set<std::int64_t> ids;
      {
        StatementUse st(_c, sub + "SELECT id FROM sub");
        st->Bind(1, o.id);
        while (st->Step())
          ids.insert(st->Int(0));
      }
      // Touched children of owners that go must be forgotten, or Flush would work on entries of
      // nodes that no longer exist.
      std::erase_if(_edits, [&](const auto& e) { return ids.count(e.first) != 0; });
      std::erase_if(_touched, [&](const auto& t) { return ids.count(t.first.owner) != 0; });
      StatementUse st(_c, sub + "DELETE FROM tree_order WHERE owner IN (SELECT id FROM sub)");
      st->Bind(1, o.id);
      st->Step();
    }
    // Changed leaves of the rows that go are written to no row (the write names the id).
    {
      // The list of ids is found by walking the tree's rows, so this has to run while they are
      // still there.
      StatementUse st(_c, sub + "DELETE FROM tree_leaves WHERE id IN (SELECT id FROM sub)");
      st->Bind(1, o.id);
      st->Step();
    }
    // Selecting by parent takes the descendants and leaves the object's own row, which DeleteRow
    // removes at the end.
    StatementUse st(_c, sub + "DELETE FROM tree WHERE parent IN (SELECT id FROM sub)");
    st->Bind(1, o.id);
    st->Step();
  } else if (owners) {
    StatementUse st(_c, "DELETE FROM tree_order WHERE owner=?1");
    st->Bind(1, o.id);
    st->Step();
    std::erase_if(_touched, [&](const auto& t) { return t.first.owner == o.id; });
  }
  DeleteRow(o);
}

// Writes value at path, replacing what was there; null deletes. Missing objects on the way are
// created, and a delete also removes the ancestors it empties. Rows change at once, while leaves
// and index entries wait for Flush.
void TreeTable::Set(const DbPath& path, const nlohmann::json& value) {
  const bool remove = value.is_null();
  if (path.empty()) {
    _objects.clear();
    _edits.clear();
    _touched.clear();
    // The condition spares the root's row, without which Root would throw.
    _c.Exec("DELETE FROM tree WHERE parent <> -1");
    _c.Exec("DELETE FROM tree_order");
    _c.Exec("DELETE FROM tree_leaves");
    _apart.clear();
    Obj root = Root();
    Edit& e = EditOf(root);
    e.leaves.clear();
    e.flags = 0;
    e.apart = false;
    e.dirty = true;
    if (value.is_object()) {
      for (const auto& [key, child] : value.items()) {
        if (child.is_object()) {
          Insert(root, key, child, {key});
          MarkHasObjects(root);
        } else if (SortValue v = SortValueOf(child); v.kind != ValueKind::Null) {
          e.leaves[key] = std::move(v);
        }
      }
      for (const auto& index : _indexes.all()) {
        // Only an index on the root itself is handled here; Insert has dealt with the nodes below
        // it.
        if (!index.pattern.empty()) continue;
        for (const auto& [key, child] : value.items())
          TouchChild(index, root, key, std::nullopt, true, ValueInJson(child, index.child));
      }
    }
    return;
  }

  // Indexed nodes above the written node's parent: the entry of their child on the way changes
  // when the write reaches the value it is ordered by, makes the child or may remove it. Its
  // value before is read now, its value after at the end.
  struct Above {
    const TreeIndex* index;
    std::optional<SortValue> before;
  };
  std::vector<Above> above;
  for (const auto& index : _indexes.all()) {
    std::size_t n = index.pattern.size();
    // Takes writes that land below a child of the indexed node. For the pattern users (n = 1),
    // users/u1/age has 3 keys and counts; users/u1 has 2 and is handled further down, where its
    // old and new values are at hand.
    if (path.size() <= n + 1 || !TreeIndexes::Matches(index.pattern, path, n)) continue;
    auto before = RecordValue(DbPath(path.begin(), path.begin() + n + 1), index.child);
    // Any other write leaves the child in place with the same ordering value, so its entry needs
    // no work.
    if (remove || !before || Crosses(index.child, path, n + 1)) above.push_back({&index, before});
  }

  std::vector<Obj> chain{Root()};
  DbPath prefix;
  // Goes down to the parent of the last key, so that chain[i] is the node reached after i keys and
  // chain[0] is the root.
  for (std::size_t i = 0; i + 1 < path.size(); ++i) {
    prefix.push_back(path[i]);
    if (auto known = _objects.find(prefix); known != _objects.end()) {
      chain.push_back(known->second);
      continue;
    }
    const Obj& x = chain.back();
    std::optional<Obj> row;
    if (FlagsOf(x) & PackedLeaves::kMayHaveObjects) row = LoadRow(x.id, StoredKey(path[i]));
    if (!row) {
      // Nothing has been changed or noted yet at this point, so the delete can simply stop.
      if (remove) return;  // nothing there to delete
      Edit& e = EditOf(x);
      if (e.leaves.erase(path[i])) e.dirty = true;  // a leaf on the way becomes an object
      // The row is inserted empty and at once because the next level needs its id as parent; its
      // leaves follow through an edit.
      row = Obj{NextId(), x.id, StoredKey(path[i]), PackedLeaves::Empty()};
      InsertRow(*row);
      MarkHasObjects(x);
    }
    _objects.emplace(prefix, *row);
    chain.push_back(std::move(*row));
  }
  // Done only now because the owner's row may have been made by the loop. With pattern users, n =
  // 1: chain[1] is the row of users and path[1] is the child's key.
  for (const auto& a : above)
    TouchChild(*a.index, chain[a.index->pattern.size()], path[a.index->pattern.size()], a.before,
               false, std::nullopt);

  const Obj x = chain.back();
  const std::string& key = path.back();
  std::optional<SortValue> leaf = LeafIn(x, key);
  // Tries the insert without looking first, which saves a query for a new record. If a row exists,
  // Insert returns false and the general way below goes on. The flag is required because this way
  // returns without calling MarkHasObjects.
  if (!leaf && value.is_object() && (FlagsOf(x) & PackedLeaves::kMayHaveObjects) &&
      Insert(x, key, value, path, true)) {
    // A new child (a new record, the common write): no row or leaf of that name before.
    for (const auto& index : _indexes.all()) {
      std::size_t n = index.pattern.size();
      if (n + 1 == path.size() && TreeIndexes::Matches(index.pattern, path, n))
        TouchChild(index, x, key, std::nullopt, true, ValueInJson(value, index.child));
    }
    return;
  }
  // A key is either a leaf or a row, so the row is looked up only when no leaf was found.
  std::optional<Obj> existing;
  if (!leaf && (FlagsOf(x) & PackedLeaves::kMayHaveObjects))
    existing = LoadRow(x.id, StoredKey(key));
  // The written node is a child of an indexed node: its entry, before and after, is known here.
  for (const auto& index : _indexes.all()) {
    std::size_t n = index.pattern.size();
    if (n + 1 != path.size() || !TreeIndexes::Matches(index.pattern, path, n)) continue;
    std::optional<SortValue> before;
    if (existing) {
      before = ValueInObj(*existing, index.child);
    } else if (leaf) {
      before = ValueInLeaf(*leaf, index.child);
    }
    std::optional<SortValue> after;
    // For a delete, after stays empty, which tells Flush to leave no entry.
    if (!remove) after = ValueInJson(value, index.child);
    TouchChild(index, x, key, std::move(before), true, std::move(after));
  }
  // The old values have been read above, because after this the rows they came from are gone. The
  // touches made there survive: their owner is x, which lies outside the deleted subtree.
  if (existing) DeleteSubtree(*existing, path);
  if (leaf) {
    Edit& e = EditOf(x);
    e.leaves.erase(key);
    e.dirty = true;
  }
  if (!remove) {
    if (value.is_object()) {
      Insert(x, key, value, path);
      MarkHasObjects(x);
    } else {
      Edit& e = EditOf(x);
      e.leaves[key] = SortValueOf(value);
      e.dirty = true;
    }
    return;
  }
  // A node without children does not exist: remove the ancestors this delete left empty.
  for (std::size_t i = chain.size() - 1; i > 0; --i) {
    // Goes from the written key's parent upwards and stops at the first node that still has a
    // child, since that node keeps all those above it. Index 0 is left out: the root row stays
    // even when empty.
    if (!IsEmpty(chain[i])) break;
    DeleteRow(chain[i]);
  }
}

// ---- keeping the index entries

void TreeTable::InsertEntries(std::vector<IndexRow>& rows) {
  // In index order, so that the entries land near each other.
  std::sort(rows.begin(), rows.end(), [](const IndexRow& a, const IndexRow& b) {
    if (a.owner != b.owner) return a.owner < b.owner;
    if (a.ordering != b.ordering) return a.ordering < b.ordering;
    int c = CompareSortValues(a.value, b.value);
    if (c != 0) return c < 0;
    return a.skey < b.skey;
  });
  const int columns = _pg ? 6 : 5;
  // 150 entries go out as statements of 64, 64 and 22 rows.
  for (std::size_t first = 0; first < rows.size(); first += kPerStatement) {
    std::size_t n = std::min(kPerStatement, rows.size() - first);
    std::string sql = _pg ? "INSERT INTO tree_order(owner, ordering, kind, num, str, key) VALUES "
                          : "INSERT INTO tree_order(owner, ordering, kind, val, key) VALUES ";
    for (std::size_t r = 0; r < n; ++r) {
      sql += r ? ",(" : "(";
      // Row r starts at parameter r * columns + 1: with six columns the second row takes ?7 to
      // ?12. The binding below uses the same sum.
      for (int c = 1; c <= columns; ++c)
        sql += (c > 1 ? ",?" : "?") + std::to_string(static_cast<int>(r) * columns + c);
      sql += ')';
    }
    StatementUse st(_c, sql);
    for (std::size_t r = 0; r < n; ++r) {
      const IndexRow& row = rows[first + r];
      int at = static_cast<int>(r) * columns + 1;
      st->Bind(at, row.owner);
      st->Bind(at + 1, row.ordering);
      int next = BindSort(*st, at + 2, row.value);
      st->Bind(next, std::string_view(row.skey));
    }
    st->Step();
  }
}

// Names the whole primary key, so the value has to be the one the entry was made with. A different
// one matches nothing and raises no error; the stale entry would stay.
void TreeTable::DeleteEntry(const IndexRow& row) {
  StatementUse st(_c, _pg ? "DELETE FROM tree_order WHERE owner=?1 AND ordering=?2 AND kind=?3"
                            " AND num=?4 AND str=?5 AND key=?6"
                          : "DELETE FROM tree_order WHERE owner=?1 AND ordering=?2 AND kind=?3"
                            " AND val=?4 AND key=?5");
  st->Bind(1, row.owner);
  st->Bind(2, row.ordering);
  int next = BindSort(*st, 3, row.value);
  st->Bind(next, std::string_view(row.skey));
  st->Step();
}

// Brings the database up to date with what is held in memory: first the changed leaves, then the
// id counter, then the index entries. It can be called repeatedly; what has been written is not
// written again.
void TreeTable::Flush() {
  bool wrote = false;
  for (auto& [id, e] : _edits) {
    if (!e.dirty) continue;
    std::string packed = PackedLeaves::Empty(e.flags);
    for (const auto& [key, v] : e.leaves)
      PackedLeaves::Append(packed, key, v);
    // The cached copy of separate leaves is older than the edit being written.
    _apart.erase(id);
    if (packed.size() > kInlineLeaves || e.apart) {
      // Leaves kept apart are written only for an object still there (this write may have
      // removed it since).
      StatementUse st(_c, "SELECT 1 FROM tree WHERE parent=?1 AND key=?2 AND id=?3");
      // The id is part of the test because another object may have been made under the same parent
      // and key since.
      st->Bind(1, e.at.parent);
      st->Bind(2, std::string_view(e.at.skey));
      st->Bind(3, id);
      if (!st->Step()) continue;
    }
    StatementUse st(_c, "UPDATE tree SET leaves=?1 WHERE parent=?2 AND key=?3 AND id=?4");
    st->BindBlob(1, Placed(_c, id, std::move(packed), e.apart));
    st->Bind(2, e.at.parent);
    st->Bind(3, std::string_view(e.at.skey));
    st->Bind(4, id);
    st->Step();
    wrote = true;
  }
  // Cached objects carry the leaves they were loaded with, which are now out of date.
  if (wrote) _objects.clear();
  // Has to come before the index work: LeafIn answers from an edit if there is one, and the values
  // below should come from the written rows.
  _edits.clear();
  // Written only if ids were handed out, so a plain read causes no update here.
  if (_next_id != _stored_next) {
    StatementUse st(_c, "UPDATE tree_next SET id=?1");
    st->Bind(1, _next_id);
    st->Step();
    _stored_next = _next_id;
  }
  if (_touched.empty()) return;
  auto touched = std::move(_touched);
  _touched.clear();
  std::vector<IndexRow> added;
  for (auto& [k, t] : touched) {
    std::optional<SortValue> after = t.after;
    if (!t.known) {
      // Read again now that the tree is written: the child, in its node's row or its own.
      after.reset();
      // The child may be a row or a leaf of its owner. The owner is loaded again because the touch
      // keeps it without leaves, and its id is compared because a different node may now stand at
      // that place. If neither is found, the child has no entry any more.
      std::string skey = StoredKey(k.key);
      if (auto row = LoadRow(t.owner.id, skey)) {
        after = ValueInObj(*row, t.index->child);
      } else if (auto owner = LoadRow(t.owner.parent, t.owner.skey);
                 owner && owner->id == t.owner.id) {
        if (auto leaf = LeafIn(*owner, k.key)) after = ValueInLeaf(*leaf, t.index->child);
      }
    }
    // Most writes to a record leave its ordering value as it was, and then the entry is not
    // touched.
    if (SameValue(t.before, after)) continue;
    if (t.before) DeleteEntry({k.owner, k.ordering, *t.before, StoredKey(k.key)});
    if (after) added.push_back({k.owner, k.ordering, std::move(*after), StoredKey(k.key)});
  }
  InsertEntries(added);
}

// Fills a new index from the tree as it stands. The entries go in by plain INSERT, so none may
// exist under this index's id yet.
void TreeTable::BuildIndex(const TreeIndex& index) {
  std::vector<Obj> owners{Root()};
  for (const auto& step : index.pattern) {
    std::vector<Obj> next;
    for (const auto& o : owners) {
      if (!(PackedLeaves::Flags(o.leaves) & PackedLeaves::kMayHaveObjects)) continue;
      // Each step of the pattern replaces the list of nodes by the next level down: a step
      // starting with $ takes every object child, any other the child of that name. Leaves drop
      // out, as they cannot own children.
      if (step[0] == '$') {
        for (auto& row : RowsOf(o.id))
          next.push_back(std::move(row));
      } else if (auto row = LoadRow(o.id, StoredKey(step))) {
        next.push_back(std::move(*row));
      }
    }
    owners = std::move(next);
  }
  for (const auto& o : owners) {
    // Leaf children get entries as well. Under an index on a child path their value is null, but a
    // query through the index still has to find them.
    std::vector<IndexRow> rows;
    LeafReader r(Leaves(o));
    while (r.Next())
      rows.push_back({o.id, index.id, ValueInLeaf(r.Sort(), index.child), StoredKey(r.key())});
    if (PackedLeaves::Flags(o.leaves) & PackedLeaves::kMayHaveObjects) {
      // Read as they come: a node may hold a million children.
      StatementUse st(_c, "SELECT key, id, leaves FROM tree WHERE parent=?1");
      st->Bind(1, o.id);
      while (st->Step()) {
        Obj row{st->Int(1), o.id, st->Text(0), st->Text(2)};
        // Braced values are evaluated left to right, so the row is read in full before its key is
        // moved out.
        rows.push_back({o.id, index.id, ValueInObj(row, index.child), std::move(row.skey)});
      }
    }
    InsertEntries(rows);
  }
}

// Brings the stored indexes in line with the declared ones, matched by the text of pattern and
// child. A match keeps its id and entries, a new one gets an id and is built, and one no longer
// declared loses its entries and its row.
void TreeTable::SyncIndexes(SqlConnection& connection, TreeIndexes& indexes) {
  struct Stored {
    std::int64_t id;
    std::string pattern, child;
    bool kept = false;
  };
  std::vector<Stored> stored;
  {
    StatementUse st(connection, "SELECT id, pattern, child FROM tree_index");
    while (st->Step())
      stored.push_back({st->Int(0), st->Text(1), st->Text(2)});
  }
  std::int64_t next = 1;
  // Starts above every stored id, including those about to be dropped, so a new index cannot share
  // an id with older entries.
  for (const auto& s : stored)
    next = std::max(next, s.id + 1);
  std::vector<TreeIndex*> fresh;
  for (auto& index : indexes.all()) {
    std::string pattern = JoinDbPath(index.pattern);
    // An index on the children's own values has an empty child path and is stored under this name.
    std::string child = index.child.empty() ? "$value" : JoinDbPath(index.child);
    auto it = std::find_if(stored.begin(), stored.end(), [&](const Stored& s) {
      return s.pattern == pattern && s.child == child;
    });
    if (it != stored.end()) {
      index.id = it->id;
      it->kept = true;
      continue;
    }
    index.id = next++;
    StatementUse st(connection, "INSERT INTO tree_index(id, pattern, child) VALUES (?1, ?2, ?3)");
    st->Bind(1, index.id);
    st->Bind(2, std::string_view(pattern));
    st->Bind(3, std::string_view(child));
    st->Step();
    fresh.push_back(&index);
  }
  for (const auto& s : stored) {
    if (s.kept) continue;
    for (const char* sql :
         {"DELETE FROM tree_order WHERE ordering=?1", "DELETE FROM tree_index WHERE id=?1"}) {
      StatementUse st(connection, sql);
      st->Bind(1, s.id);
      st->Step();
    }
  }
  // Made after the loop above because building needs the ids given there.
  TreeTable table(connection, indexes);
  for (TreeIndex* index : fresh)
    table.BuildIndex(*index);
}

// Turns the older layout, with a row in node for each child, into one row per object. The new
// tables and their seed rows have to exist already, since the root's row and the id counter are
// updated and not inserted.
void TreeTable::Upgrade(SqlConnection& c, int from) {
  (void)from;  // layouts 1 and 2 hold the same rows; 2 added counts, which go
  const bool pg = c.dialect() == SqlDialect::Postgres;
  // Each object's children lie together in the old table: its leaves become its packed row.
  struct Old {
    std::string key;
    ValueKind kind;
    SortValue value;
  };
  // -1 means that no object has been gathered yet; finish does nothing then.
  std::int64_t group = -1;
  std::vector<Old> leaves;
  bool objects = false;
  // Writes the object whose children were just gathered and clears the lists for the next one.
  auto finish = [&]() {
    if (group < 0) return;
    // The old table's order need not be the order packed leaves are kept in, where keys that read
    // as integers sort as numbers.
    std::sort(leaves.begin(), leaves.end(),
              [](const Old& a, const Old& b) { return CompareKeys(a.key, b.key) < 0; });
    std::string packed = PackedLeaves::Empty(objects ? PackedLeaves::kMayHaveObjects : 0);
    for (const auto& leaf : leaves)
      PackedLeaves::Append(packed, leaf.key, leaf.value);
    packed = Placed(c, group, std::move(packed), false);
    // The root has no row in the old table to take a parent and key from, and its new row is
    // already there.
    if (group == kRoot) {
      StatementUse st(c, "UPDATE tree SET leaves=?1 WHERE parent=-1");
      st->BindBlob(1, packed);
      st->Step();
    } else {
      std::int64_t parent = 0;
      std::string key;
      {
        StatementUse st(c, "SELECT parent, key FROM node WHERE id=?1");
        st->Bind(1, group);
        if (!st->Step()) throw SqlError("layout upgrade: an object's row is missing");
        parent = st->Int(0);
        key = st->Text(1);
      }
      StatementUse st(c, "INSERT INTO tree(parent, key, id, leaves) VALUES (?1, ?2, ?3, ?4)");
      st->Bind(1, parent);
      st->Bind(2, std::string_view(StoredKey(key)));
      st->Bind(3, group);
      st->BindBlob(4, packed);
      st->Step();
    }
    leaves.clear();
    objects = false;
  };
  {
    // Sorting by parent brings an object's children together. On PostgreSQL the value is put
    // together as bytes in both branches, because a CASE has a single type: a string from its two
    // parts, a number as its text.
    StatementUse st(c, pg ? "SELECT parent, key, kind, CASE WHEN kind=4 THEN str || tail"
                            " ELSE convert_to(num::text, 'UTF8') END FROM node"
                            " ORDER BY parent, key"
                          : "SELECT parent, key, kind, val FROM node ORDER BY parent, key");
    while (st->Step()) {
      std::int64_t parent = st->Int(0);
      // A new parent means that the previous object is complete.
      if (parent != group) {
        finish();
        group = parent;
      }
      auto kind = static_cast<ValueKind>(st->Int(2));
      if (kind == ValueKind::Object) {
        objects = true;
        continue;
      }
      SortValue v;
      v.kind = kind;
      if (kind == ValueKind::Number) {
        v.is_int = st->IsInteger(3);
        v.d = st->Double(3);
        if (v.is_int) {
          v.i = st->Int(3);
          v.d = static_cast<double>(v.i);
        }
      } else if (kind == ValueKind::String) {
        v.s = st->Text(3);
      }
      leaves.push_back({st->Text(1), kind, std::move(v)});
    }
    // The last object has no row after it to close it.
    finish();
  }
  {
    // The next id lies above the largest in use; coalesce makes it 1 for an empty table.
    StatementUse st(c, "UPDATE tree_next SET id=(SELECT coalesce(max(id), 0) + 1 FROM node)");
    st->Step();
  }
  c.Exec("DROP TABLE IF EXISTS tally");
  // Last, since both the rows and the id counter are taken from it.
  c.Exec("DROP TABLE node");
}

// ---- answering

nlohmann::json TreeTable::Value(const Obj& o) {
  // Builds the whole subtree by recursion, with one query for each object that may have object
  // children. It reads rows and not edits, so Flush has to come first.
  nlohmann::json out = nlohmann::json::object();
  LeafReader r(Leaves(o));
  while (r.Next())
    out[std::string(r.key())] = r.Json();
  if (PackedLeaves::Flags(o.leaves) & PackedLeaves::kMayHaveObjects) {
    for (const auto& row : RowsOf(o.id))
      out[KeyOf(row.skey)] = Value(row);
  }
  return out;
}

nlohmann::json TreeTable::Get(const DbPath& path) {
  // Find would see pending edits, but Value reads the written rows.
  Flush();
  auto found = Find(path);
  if (!found) return nullptr;
  if (!found->object) return JsonOf(found->leaf);
  return Value(found->obj);
}

std::unordered_map<std::int64_t, std::string> TreeTable::ObjectsJson(
    const std::vector<const Obj*>& objs) {
  // Each object's leaves and its rows, both in key order, merged; the rows' own texts come
  // first, all of one depth together.
  std::vector<std::int64_t> parents;
  // Gathers the objects that may have child rows, so that each level of the tree costs one
  // statement per 64 parents instead of one per object.
  for (const Obj* o : objs) {
    if (PackedLeaves::Flags(o->leaves) & PackedLeaves::kMayHaveObjects) parents.push_back(o->id);
  }
  std::unordered_map<std::int64_t, std::vector<Obj>> rows;
  for (std::size_t first = 0; first < parents.size(); first += kPerStatement) {
    std::size_t n = std::min(kPerStatement, parents.size() - first);
    StatementUse st(_c, "SELECT parent, key, id, leaves FROM tree WHERE parent IN (" +
                            Placeholders(n, 1) + ") ORDER BY parent, key");
    for (std::size_t i = 0; i < n; ++i)
      st->Bind(static_cast<int>(i + 1), parents[first + i]);
    while (st->Step())
      rows[st->Int(0)].push_back(Obj{st->Int(2), st->Int(0), st->Text(1), st->Text(3)});
  }
  std::unordered_map<std::int64_t, std::string> inner;
  // The pointers go into the lists in rows, which do not change from here on. The recursion ends
  // at the level where no rows come back.
  if (!rows.empty()) {
    std::vector<const Obj*> below;
    for (const auto& [parent, list] : rows) {
      for (const auto& row : list)
        below.push_back(&row);
    }
    inner = ObjectsJson(below);
  }
  std::unordered_map<std::int64_t, std::string> texts;
  for (const Obj* o : objs) {
    std::string& out = texts[o->id];
    out += '{';
    LeafReader r(Leaves(*o));
    bool more = r.Next();
    const std::vector<Obj>* list = nullptr;
    if (auto it = rows.find(o->id); it != rows.end()) list = &it->second;
    std::size_t next_row = 0;
    std::size_t n_rows = list ? list->size() : 0;
    bool any = false;
    while (more || next_row < n_rows) {
      if (any) out += ',';
      any = true;
      std::string row_key = next_row < n_rows ? KeyOf((*list)[next_row].skey) : std::string();
      // Takes the leaf if no rows are left or its key comes first. Leaves 2 and b with rows 10 and
      // a give 2, 10, a, b. The key is written out before Next moves the reader on.
      if (more && (next_row == n_rows || CompareKeys(r.key(), row_key) < 0)) {
        AppendQuoted(out, r.key());
        out += ':';
        r.AppendJson(out);
        more = r.Next();
      } else {
        AppendQuoted(out, row_key);
        out += ':';
        out += inner[(*list)[next_row].id];
        ++next_row;
      }
    }
    out += '}';
  }
  return texts;
}

// Answers an ordering by key without an index, because the tree's primary key already has that
// order. The bounds have to be JSON strings; get<std::string> throws for any other type.
std::vector<TreeTable::Entry> TreeTable::KeyRange(const Obj& node, const TreeQuery& query) {
  // An equality is a range whose two ends are the same.
  const auto& lower = query.equal_to ? query.equal_to : query.start_at;
  const auto& upper = query.equal_to ? query.equal_to : query.end_at;
  bool from_end = query.limit_last.has_value();
  // 0 stands for no limit here; Query applies the exact limit afterwards.
  std::size_t limit = query.limit_first ? *query.limit_first : (from_end ? *query.limit_last : 0);
  auto in_range = [&](std::string_view key) {
    if (lower && CompareKeys(key, lower->get<std::string>()) < 0) return false;
    if (upper && CompareKeys(key, upper->get<std::string>()) > 0) return false;
    return true;
  };
  // The node's leaves in the range, then its rows in the range, both in key order.
  std::vector<Entry> leaves, rows;
  LeafReader r(Leaves(node));
  while (r.Next()) {
    if (!in_range(r.key())) continue;
    leaves.push_back(Entry{std::string(r.key()), false, {}, r.Sort(), {}});
  }
  if (PackedLeaves::Flags(node.leaves) & PackedLeaves::kMayHaveObjects) {
    std::string sql = "SELECT key, id, leaves FROM tree WHERE parent=?1";
    // Parameter numbers depend on which bounds are given: with an upper bound alone, ?1 is the
    // parent, ?2 the bound and ?3 the limit.
    int next = 2, low_at = 0, high_at = 0;
    if (lower) {
      low_at = next++;
      sql += " AND key >= ?" + std::to_string(low_at);
    }
    if (upper) {
      high_at = next++;
      sql += " AND key <= ?" + std::to_string(high_at);
    }
    // The limit counts rows alone, so together with the leaves there may be more entries than
    // asked for, and Query trims them. No entry is lost: a row beyond the limit has enough rows
    // nearer to the chosen end. For the last n, the rows are read backwards and turned round
    // below.
    sql +=
        (from_end ? " ORDER BY key DESC LIMIT ?" : " ORDER BY key LIMIT ?") + std::to_string(next);
    StatementUse st(_c, sql);
    st->Bind(1, node.id);
    if (lower) st->Bind(low_at, std::string_view(StoredBound(lower->get<std::string>())));
    if (upper) st->Bind(high_at, std::string_view(StoredBound(upper->get<std::string>())));
    st->Bind(next, limit ? static_cast<std::int64_t>(limit) : kNoLimit);
    while (st->Step()) {
      Obj o{st->Int(1), node.id, st->Text(0), st->Text(2)};
      // The key is read before the object is moved, as braced values are evaluated left to right.
      rows.push_back(Entry{KeyOf(o.skey), true, std::move(o), {}, {}});
    }
    if (from_end) std::reverse(rows.begin(), rows.end());
  }
  std::vector<Entry> entries;
  entries.reserve(leaves.size() + rows.size());
  // Both lists have to be in key order at this point for the merge to keep it.
  std::merge(std::make_move_iterator(leaves.begin()), std::make_move_iterator(leaves.end()),
             std::make_move_iterator(rows.begin()), std::make_move_iterator(rows.end()),
             std::back_inserter(entries),
             [](const Entry& a, const Entry& b) { return CompareKeys(a.key, b.key) < 0; });
  return entries;
}

// Reads a range of an index's entries and joins each to its child. The entries come back in value
// order, ties by key, even when they were read from the end.
std::vector<TreeTable::Entry> TreeTable::IndexRange(const Obj& node, const TreeIndex& index,
                                                    const TreeQuery& query) {
  const auto& lower = query.equal_to ? query.equal_to : query.start_at;
  const auto& upper = query.equal_to ? query.equal_to : query.end_at;
  SortValue low;  // null: below every value
  if (lower) low = SortValueOf(*lower);
  SortValue high;
  if (upper) {
    high = SortValueOf(*upper);
  } else {
    high.kind = static_cast<ValueKind>(kBeyondAll);
  }
  bool from_end = query.limit_last.has_value();
  std::size_t limit = query.limit_first ? *query.limit_first : (from_end ? *query.limit_last : 0);
  std::vector<std::string> keys;
  // Under "$value" a leaf child's value is its entry's, when the entry holds all of it.
  std::unordered_map<std::string, SortValue> exact;
  // The children that are rows come with their entries, in the same statement.
  std::unordered_map<std::string, Obj> rows;
  {
    std::string columns = _pg ? "o.kind, o.num, o.str" : "o.kind, o.val";
    // DESC applies to a single column, so each one needs its own for the whole order to turn
    // round.
    std::string order = from_end ? (_pg ? "o.kind DESC, o.num DESC, o.str DESC, o.key DESC"
                                        : "o.kind DESC, o.val DESC, o.key DESC")
                                 : columns + ", o.key";
    // Owner and ordering are ?1 and ?2. PostgreSQL's three sort columns put the lower bound at 3
    // to 5, the upper at 6 to 8 and the limit at 9; with two they are at 3 and 4, 5 and 6, and 7.
    // row_at is the result column of t.id, after the key and the sort columns.
    int high_at = _pg ? 6 : 5, limit_at = _pg ? 9 : 7;
    const int row_at = _pg ? 4 : 3;
    // The join is a left one because a leaf child has no row in tree; its entry comes with NULLs.
    // The bounds compare the value without the key, so all children tied at a bound are in the
    // range.
    StatementUse st(_c, "SELECT o.key, " + columns +
                            ", t.id, t.leaves FROM tree_order o LEFT JOIN tree t"
                            " ON t.parent=o.owner AND t.key=o.key"
                            " WHERE o.owner=?1 AND o.ordering=?2 AND (" +
                            columns + ") >= (" + SortParams(3) + ") AND (" + columns + ") <= (" +
                            SortParams(high_at) + ") ORDER BY " + order + " LIMIT ?" +
                            std::to_string(limit_at));
    st->Bind(1, node.id);
    st->Bind(2, index.id);
    BindSort(*st, 3, low);
    BindSort(*st, high_at, high);
    st->Bind(limit_at, limit ? static_cast<std::int64_t>(limit) : kNoLimit);
    while (st->Step()) {
      keys.push_back(st->Text(0));
      if (!st->IsNull(row_at)) {
        rows.emplace(keys.back(), Obj{st->Int(row_at), node.id, keys.back(), st->Text(row_at + 1)});
        continue;
      }
      auto kind = static_cast<ValueKind>(st->Int(1));
      // Under an index on a child path the entry holds a value from inside the child, not the
      // child's own, so a leaf has to be fetched from the node.
      if (!index.child.empty() || kind == ValueKind::Object || kind == ValueKind::Null) continue;
      SortValue v;
      v.kind = kind;
      if (kind == ValueKind::Number) {
        v.is_int = st->IsInteger(2);
        v.i = v.is_int ? st->Int(2) : 0;
        v.d = v.is_int ? static_cast<double>(v.i) : st->Double(2);
      } else if (kind == ValueKind::String) {
        v.s = st->Text(_pg ? 3 : 2);
        // A string of exactly 1024 bytes may be whole, but it looks the same as one that was cut,
        // so it is read from the node's leaves.
        if (_pg && v.s.size() >= kStringIndexed) continue;  // cut to the indexed bytes
      }
      exact.emplace(keys.back(), std::move(v));
    }
  }
  if (from_end) std::reverse(keys.begin(), keys.end());
  std::unordered_map<std::string, SortValue> leaves;
  // Each key is in rows, in exact or in neither, so the sizes show whether any child is still
  // open. The node's leaves are unpacked only then.
  if (rows.size() + exact.size() < keys.size()) {
    LeafReader r(Leaves(node));
    while (r.Next())
      leaves.emplace(StoredKey(r.key()), r.Sort());
  }
  std::vector<Entry> entries;
  for (auto& skey : keys) {
    if (auto row = rows.find(skey); row != rows.end()) {
      entries.push_back(Entry{KeyOf(skey), true, std::move(row->second), {}, {}});
    } else if (auto known = exact.find(skey); known != exact.end()) {
      entries.push_back(Entry{KeyOf(skey), false, {}, std::move(known->second), {}});
    } else if (auto leaf = leaves.find(skey); leaf != leaves.end()) {
      entries.push_back(Entry{KeyOf(skey), false, {}, std::move(leaf->second), {}});
    } else {
      // Entries and tree are written together, so an entry without its child means that they are
      // out of step. The read fails rather than leaving the child out.
      throw SqlError("an index entry names a child that does not exist");
    }
  }
  return entries;
}

// The way without an index: loads all children, then filters and sorts them in memory, so the cost
// grows with the node and not with the answer.
std::vector<TreeTable::Entry> TreeTable::ScanChildren(const Obj& node, const TreeQuery& query) {
  std::vector<Entry> entries;
  LeafReader r(Leaves(node));
  while (r.Next()) {
    Entry e{std::string(r.key()), false, {}, r.Sort(), {}};
    // Under an ordering by child path a leaf keeps the default null as its sort value, having
    // nothing below it.
    if (query.order == TreeQuery::Order::Value) e.sort = e.value;
    entries.push_back(std::move(e));
  }
  if (PackedLeaves::Flags(node.leaves) & PackedLeaves::kMayHaveObjects) {
    for (auto& row : RowsOf(node.id)) {
      Entry e{KeyOf(row.skey), true, std::move(row), {}, {}};
      if (query.order == TreeQuery::Order::Value) e.sort = ObjectValue();
      // May take further queries for each child when the path goes through nested objects.
      if (query.order == TreeQuery::Order::Child) e.sort = ValueInObj(e.obj, query.child);
      entries.push_back(std::move(e));
    }
  }
  auto bound_cmp = [&](const Entry& e, const nlohmann::json& bound) {
    if (query.order == TreeQuery::Order::Key) return CompareKeys(e.key, bound.get<std::string>());
    return CompareSortValues(e.sort, SortValueOf(bound));
  };
  // An equality decides alone; otherwise both ends of the range are inclusive.
  std::erase_if(entries, [&](const Entry& e) {
    if (query.equal_to) return bound_cmp(e, *query.equal_to) != 0;
    if (query.start_at && bound_cmp(e, *query.start_at) < 0) return true;
    if (query.end_at && bound_cmp(e, *query.end_at) > 0) return true;
    return false;
  });
  std::sort(entries.begin(), entries.end(), [&](const Entry& a, const Entry& b) {
    if (query.order != TreeQuery::Order::Key) {
      int c = CompareSortValues(a.sort, b.sort);
      if (c != 0) return c < 0;
    }
    return CompareKeys(a.key, b.key) < 0;
  });
  return entries;
}

// Answers a read as JSON text. The ordering decides the way: by key over the tree's rows, by value
// or child over an index that covers the path, or else by a scan. A missing node is "null", and a
// leaf ignores the query's filters.
std::string TreeTable::Query(const DbPath& path, const TreeQuery& query) {
  Flush();
  auto found = Find(path);
  if (!found) return "null";
  if (!found->object) return JsonOf(found->leaf).dump();
  const Obj& node = found->obj;
  // Leaves appear with their values and object children as true. Only the keys of the child rows
  // are read, so the size of what lies below them does not matter.
  if (query.shallow) {
    nlohmann::json out = nlohmann::json::object();
    LeafReader r(Leaves(node));
    while (r.Next())
      out[std::string(r.key())] = r.Json();
    if (PackedLeaves::Flags(node.leaves) & PackedLeaves::kMayHaveObjects) {
      StatementUse st(_c, "SELECT key FROM tree WHERE parent=?1");
      st->Bind(1, node.id);
      while (st->Step())
        out[KeyOf(st->View(0))] = true;
    }
    return out.dump();
  }
  if (!query.Filters()) return ObjectsJson({&node})[node.id];

  std::vector<Entry> entries;
  const TreeIndex* index = nullptr;
  if (query.order == TreeQuery::Order::Value) index = _indexes.Find(path, {});
  if (query.order == TreeQuery::Order::Child) index = _indexes.Find(path, query.child);
  if (query.order == TreeQuery::Order::Key) {
    entries = KeyRange(node, query);
  } else if (index) {
    entries = IndexRange(node, *index, query);
  } else {
    entries = ScanChildren(node, query);
  }
  // The exact limit for all three ways, since KeyRange can return more than asked for and
  // ScanChildren applies no limit. With five entries and the last two wanted, the first three are
  // erased.
  if (query.limit_first && entries.size() > *query.limit_first) {
    entries.resize(*query.limit_first);
  } else if (query.limit_last && entries.size() > *query.limit_last) {
    entries.erase(entries.begin(), entries.end() - static_cast<std::ptrdiff_t>(*query.limit_last));
  }
  // The pointers go into entries, which must not be changed after this.
  std::vector<const Obj*> objects;
  for (const auto& e : entries) {
    if (e.object) objects.push_back(&e.obj);
  }
  auto texts = ObjectsJson(objects);
  std::string out = "{";
  for (const auto& e : entries) {
    // Anything beyond the opening brace means that an entry has already been written.
    if (out.size() > 1) out += ',';
    AppendQuoted(out, e.key);
    out += ':';
    if (e.object) {
      out += texts[e.obj.id];
    } else {
      out += JsonOf(e.value).dump();
    }
  }
  out += '}';
  return out;
}

}  // namespace vantrel::server
