#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "server/db_path.h"

namespace vantrel::server {

// One ordering the store keeps an index of: the children of every node whose path matches
// pattern ("$name" matches any key), ordered by the value at child below each of them (an empty
// child: by the children's own values, as orderBy="$value"). Queries in that ordering are
// answered from the index; others read the node's children.
struct TreeIndex {
  DbPath pattern;
  DbPath child;
  std::int64_t id = 0;  // its number in the store, given by TreeTable::SyncIndexes
};

// The indexes of one store: the game's own, and those an operator declares in the rule file.
class TreeIndexes {
 public:
  // The orderings the game queries: the runs of a level by rating, teams by name.
  static TreeIndexes Game();
  // The game's, and those of the rule file's "indexes" list ({"path": "scores/$level",
  // "orderBy": "points"}, "$value" for the children's own values). False with *error on a bad
  // entry.
  static bool FromRules(const std::string& rules_text, TreeIndexes& out, std::string& error);

  void Add(DbPath pattern, DbPath child);
  std::vector<TreeIndex>& all() { return _all; }
  const std::vector<TreeIndex>& all() const { return _all; }
  // The longest pattern, so a write deeper than it can own no index entries below it.
  std::size_t deepest() const { return _deepest; }
  // The index ordering the children of the node at path by child (empty: by value), if any.
  const TreeIndex* Find(const DbPath& path, const DbPath& child) const;
  // Whether path[0, n) matches pattern[0, n).
  static bool Matches(const DbPath& pattern, const DbPath& path, std::size_t n);

 private:
  std::vector<TreeIndex> _all;
  std::size_t _deepest = 0;
};

}  // namespace vantrel::server
