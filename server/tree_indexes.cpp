/*
 * Builds the list of orderings the store indexes and answers which of them fits a query. FromRules
 * starts from the game's own list and appends entries from the rule text through Add, while Find
 * compares a node's path and ordering with each entry.
 */
#include "server/tree_indexes.h"

#include <algorithm>
#include <nlohmann/json.hpp>

namespace vantrel::server {

namespace {

constexpr std::size_t kAnyKeyBytes = 768;
constexpr int kAnyDepth = 32;

}  // namespace

TreeIndexes TreeIndexes::Game() {
  TreeIndexes indexes;
  indexes.Add({"replays", "$level"}, {"elo_rating"});
  indexes.Add({"teams"}, {"team_name"});
  return indexes;
}

bool TreeIndexes::FromRules(const std::string& rules_text, TreeIndexes& out, std::string& error) {
  // On a bad entry, out keeps the game's indexes and those added before it.
  out = Game();
  auto doc = nlohmann::json::parse(rules_text, nullptr, false);
  // Text that does not parse as an object counts as declaring no indexes, not as an error.
  if (!doc.is_object() || !doc.contains("indexes")) return true;
  if (!doc["indexes"].is_array()) {
    error = "\"indexes\" must be a list";
    return false;
  }
  for (const auto& item : doc["indexes"]) {
    if (!item.is_object() || !item.contains("path") || !item["path"].is_string() ||
        !item.contains("orderBy") || !item["orderBy"].is_string()) {
      error = "an index needs a \"path\" and an \"orderBy\" string";
      return false;
    }
    DbPath pattern, child;
    std::string path = item["path"], order = item["orderBy"], why;
    // Pattern variables start with '$', which a key may not hold: check them as plain names.
    std::string plain = path;
    std::replace(plain.begin(), plain.end(), '$', 'v');
    if (!ParseDbPath(plain, kAnyKeyBytes, kAnyDepth, pattern, why)) {
      error = "index path \"" + path + "\": " + why;
      return false;
    }
    // The same keys, with their variables back.
    for (std::size_t i = 0, at = 0; i < pattern.size(); ++i) {
      // Swapping '$' for 'v' keeps every length, so offsets still fit: "scores/$level" parses to
      // "scores" and "vlevel", and substr(7, 6) gives back "$level".
      pattern[i] = path.substr(at, pattern[i].size());
      at += pattern[i].size() + 1;
    }
    if (order != "$value" &&
        (!ParseDbPath(order, kAnyKeyBytes, kAnyDepth, child, why) || child.empty())) {
      // An empty child stands for "$value", so no other orderBy may produce one.
      error = "index of \"" + path + "\": orderBy must be \"$value\" or a child path";
      return false;
    }
    // A variable matches any key, even another variable: "replays/$x" by "elo_rating" is already
    // covered by the game's index and is not added again.
    if (out.Find(pattern, child) == nullptr) out.Add(std::move(pattern), std::move(child));
  }
  return true;
}

void TreeIndexes::Add(DbPath pattern, DbPath child) {
  // The size must be read before the next line moves the pattern away.
  _deepest = std::max(_deepest, pattern.size());
  _all.push_back({std::move(pattern), std::move(child), 0});
}

bool TreeIndexes::Matches(const DbPath& pattern, const DbPath& path, std::size_t n) {
  if (n > pattern.size() || n > path.size()) return false;
  for (std::size_t i = 0; i < n; ++i) {
    if (pattern[i].empty() || pattern[i][0] != '$') {
      if (pattern[i] != path[i]) return false;
    }
  }
  return true;
}

const TreeIndex* TreeIndexes::Find(const DbPath& path, const DbPath& child) const {
  for (const auto& index : _all) {
    if (index.pattern.size() == path.size() && index.child == child &&
        Matches(index.pattern, path, path.size())) {
      return &index;
    }
  }
  return nullptr;
}

}  // namespace vantrel::server
