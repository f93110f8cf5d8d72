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
#include "server/tree_query.h"
#include "server/tree_value.h"

namespace vantrel::server {

// The JSON tree stored one node a row, kept in (parent, key) order: interior nodes are objects,
// leaves hold a value. Every row also names its grandparent, so the children of a node ordered by
// one of their own children (replays of a level by "elo_rating") are an index range scan. Used
// through one connection inside a transaction the caller holds, on SQLite or PostgreSQL.
class TreeTable {
 public:
  static const char* const kSchema[];  // on SQLite
  static const char* const kPostgresSchema[];

  explicit TreeTable(SqlConnection& connection);
  // Writes the counts it kept back, unless it ends by an exception (whose write is undone).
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

 private:
  struct Row {
    std::int64_t id = 0;
    std::string key;
    ValueKind kind = ValueKind::Null;
    nlohmann::json leaf;  // the value of a leaf
  };
  struct Entry {
    Row row;
    SortValue sort;
  };

  std::optional<Row> Child(std::int64_t parent, const std::string& key);
  std::optional<Row> Find(const DbPath& path);
  nlohmann::json Value(const Row& row);
  // The same value written straight out as JSON text.
  void AppendJson(const Row& row, std::string& out);
  // The JSON text of each of the objects, by id, their children read a few statements at a time.
  std::unordered_map<std::int64_t, std::string> ObjectsJson(const std::vector<std::int64_t>& ids);
  std::vector<Row> Children(std::int64_t parent);
  // Where a new row goes: its parent, the parent's parent and the parent's key.
  struct Place {
    std::int64_t parent;
    std::int64_t gparent;
    std::string parent_key;
  };
  // Inserts a value (an empty object too) and returns its row id, 0 for null. counted: adds
  // it to its parent's count of children (false when the caller counts a batch at once).
  std::int64_t Insert(const Place& at, const std::string& key, const nlohmann::json& value,
                      bool counted = true);
  struct NewRow {
    Place at;
    std::string key;
    SortValue value;
    std::int64_t id;
  };
  // Inserts the rows, many in each statement.
  void InsertRows(const std::vector<NewRow>& rows);
  void AddToTally(std::int64_t gparent, std::string_view key, std::int64_t n);
  void FlushTally();
  // Row ids are allocated here (the table keeps rows by parent and key, not by id); only the
  // one writer inserts, inside its transaction, through one table at a time.
  std::int64_t NextId();
  void DeleteSubtree(std::int64_t id);
  bool HasChildren(std::int64_t id);
  SortValue ChildSortValue(const Row& row, const DbPath& child);
  // The answer from an index when one serves the query, in order; nullopt when the children
  // must be read and sorted.
  std::optional<std::vector<Entry>> IndexedRange(const Row& node, const TreeQuery& query);
  std::optional<std::vector<Entry>> KeyRange(const Row& node, const TreeQuery& query);
  // Whether a child of node lacks the given child (it then sorts as null).
  bool HasChildrenWithout(const Row& node, const std::string& child);
  std::vector<Entry> ScanChildren(const Row& node, const TreeQuery& query);

  // The columns of a row (id, key, kind, value) as SQL; the value as one column.
  std::string RowColumns() const;
  // The columns a value sorts by, and one column that holds what it sorts by.
  const char* SortColumns() const;
  std::string SortValueColumn() const;
  // Parameters ?first, ... for the sort columns; BindSort fills them and answers the next.
  std::string SortParams(int first) const;
  int BindSort(SqlStatement& st, int first, const SortValue& v) const;

  SqlConnection& _c;
  const bool _pg;             // PostgreSQL's typed columns rather than SQLite's one value column
  std::int64_t _next_id = 0;  // the next free row id, once known
  std::map<std::pair<std::int64_t, std::string>, std::int64_t> _pending_tally;
  int _uncaught;  // exceptions under way when the table was made
  // Objects this table found or made by path, until anything is deleted (a value replaced is
  // deleted first).
  std::map<DbPath, std::int64_t> _objects;
};

}  // namespace vantrel::server
