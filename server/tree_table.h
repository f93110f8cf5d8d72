#pragma once

#include <cstdint>
#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/database.h"
#include "server/db_path.h"
#include "server/tree_indexes.h"
#include "server/tree_query.h"
#include "server/tree_value.h"

namespace vantrel::server {

// The JSON tree stored one row per object, kept in (parent, key) order, each row holding the
// object's leaves packed (PackedLeaves): a run record or a profile is one row. Keys are kept in
// the order answers use (keys that read as integers first), so "$key" queries are ranges of the
// table. The orderings the store declares (TreeIndexes) have one entry per child of each node
// they cover, kept by every write, so those queries are ranges of the index. Used through one
// connection inside a transaction the caller holds, on SQLite or PostgreSQL.
class TreeTable {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];

  // indexes: numbered by SyncIndexes for this store.
  TreeTable(SqlConnection& connection, const TreeIndexes& indexes);
  // Writes back what it kept in memory, unless it ends by an exception (whose write is undone).
  ~TreeTable() noexcept(false);
  TreeTable(const TreeTable&) = delete;
  TreeTable& operator=(const TreeTable&) = delete;

  // The value at path, null when absent.
  nlohmann::json Get(const DbPath& path);
  // Replaces the value at path with a normalized value (null deletes it and then any ancestor
  // left empty). Objects on the way are created; a leaf on the way becomes an object.
  void Set(const DbPath& path, const nlohmann::json& value);
  // The answer to a read with query parameters, as JSON text in the answer's order.
  std::string Query(const DbPath& path, const TreeQuery& query);

  // On the writer: numbers the indexes as the store knows them, fills the indexes the store did
  // not have yet and drops those no longer declared.
  static void SyncIndexes(SqlConnection& connection, TreeIndexes& indexes);
  // On the writer, after the schema: brings a store of layout 1 or 2 (a row per value) into this
  // layout, every value kept, and drops the old tables.
  static void Upgrade(SqlConnection& connection, int from);

 private:
  // An object's row: its id, its place (parent id and stored key) and its packed leaves.
  struct Obj {
    std::int64_t id = 0;
    std::int64_t parent = -1;
    std::string skey;
    std::string leaves;
  };
  // What a path names: an object, or a leaf of its parent.
  struct Found {
    bool object = false;
    Obj obj;
    SortValue leaf;
  };
  struct KeyLess {
    bool operator()(const std::string& a, const std::string& b) const;
  };
  // An object's leaves being changed by this write, written back at the end.
  struct Edit {
    Obj at;  // leaves unused
    std::map<std::string, SortValue, KeyLess> leaves;
    std::uint8_t flags = 0;
    bool apart = false;  // the stored leaves are in tree_leaves
    bool dirty = false;
  };
  // A child of an indexed node whose index entry may change: its entry before the write
  // (none: it had none) and, when known, after.
  struct TouchKey {
    std::int64_t ordering;
    std::int64_t owner;
    std::string key;
    bool operator<(const TouchKey& o) const;
  };
  struct Touch {
    Obj owner;  // leaves unused
    const TreeIndex* index;
    std::optional<SortValue> before;
    bool known = false;
    std::optional<SortValue> after;
  };
  // One child in an answer.
  struct Entry {
    std::string key;
    bool object = false;
    Obj obj;
    SortValue value;  // a leaf's value
    SortValue sort;   // what it is ordered by
  };

  std::optional<Obj> LoadRow(std::int64_t parent, const std::string& skey);
  Obj Root();
  std::vector<Obj> RowsOf(std::int64_t parent);
  // The leaf key of the object, this write's changes included.
  std::optional<SortValue> LeafIn(const Obj& o, const std::string& key);
  std::uint8_t FlagsOf(const Obj& o);
  // The object's packed leaves as stored, read from their own table when they are kept apart.
  std::string_view Leaves(const Obj& o);
  // What the row's leaves column holds for packed leaves: them, or for long ones a mark, the
  // leaves going to their own table (was_apart: they were there before).
  static std::string Placed(SqlConnection& c, std::int64_t id, std::string packed, bool was_apart);
  Edit& EditOf(const Obj& o);
  std::optional<Found> Find(const DbPath& path);
  std::optional<Found> FindAtOnce(const DbPath& path);
  // The value a child would be ordered by in index: of an object row, of a leaf, of JSON.
  SortValue ValueInObj(const Obj& record, const DbPath& child);
  static SortValue ValueInLeaf(const SortValue& leaf, const DbPath& child);
  static SortValue ValueInJson(const nlohmann::json& record, const DbPath& child);
  // The entry the child at record's path has now in index (none when the child is absent).
  std::optional<SortValue> RecordValue(const DbPath& record, const DbPath& child);

  std::int64_t NextId();
  // only_if_new: inserts nothing, and answers false, when the place holds a row.
  bool InsertRow(const Obj& o, bool only_if_new = false);
  // Inserts an object (a normalized, non-empty JSON object) below parent at path.
  bool Insert(const Obj& parent, const std::string& key, const nlohmann::json& value,
              const DbPath& path, bool only_if_new = false);
  void MarkHasObjects(const Obj& o);
  void DeleteSubtree(const Obj& o, const DbPath& path);
  void DeleteRow(const Obj& o);
  bool IsEmpty(const Obj& o);
  void TouchChild(const TreeIndex& index, const Obj& owner, const std::string& key,
                  std::optional<SortValue> before, bool known, std::optional<SortValue> after);
  // Writes the changed leaves, the next id and the index entries back.
  void Flush();
  struct IndexRow {
    std::int64_t owner;
    std::int64_t ordering;
    SortValue value;
    std::string skey;
  };
  void InsertEntries(std::vector<IndexRow>& rows);
  void DeleteEntry(const IndexRow& row);
  // Every entry of index, made from the tree.
  void BuildIndex(const TreeIndex& index);

  nlohmann::json Value(const Obj& o);
  // The JSON text of each object, by id; objects below are read a few statements per depth.
  std::unordered_map<std::int64_t, std::string> ObjectsJson(const std::vector<const Obj*>& objs);
  std::vector<Entry> KeyRange(const Obj& node, const TreeQuery& query);
  std::vector<Entry> IndexRange(const Obj& node, const TreeIndex& index, const TreeQuery& query);
  std::vector<Entry> ScanChildren(const Obj& node, const TreeQuery& query);

  // The value columns of an index entry as SQL, and their parameters from first on.
  const char* SortColumns() const;
  std::string SortParams(int first) const;
  int BindSort(SqlStatement& st, int first, const SortValue& v) const;

  SqlConnection& _c;
  const TreeIndexes& _indexes;
  const bool _pg;             // PostgreSQL's typed columns rather than SQLite's one value column
  std::int64_t _next_id = 0;  // the next free row id, once read
  std::int64_t _stored_next = 0;  // the one the store holds
  int _uncaught;                  // exceptions under way when the table was made
  // Objects found or made by path, until a write changes rows (a value replaced is deleted
  // first) or leaves are written back.
  std::map<DbPath, Obj> _objects;
  std::unordered_map<std::int64_t, Edit> _edits;
  std::unordered_map<std::int64_t, std::string> _apart;  // leaves read from their own table
  std::map<TouchKey, Touch> _touched;
};

}  // namespace vantrel::server
