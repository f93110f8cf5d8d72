#include "server/db_service.h"

#include <map>
#include <set>

#include "server/tree_table.h"

namespace vantrel::server {

namespace {

DbService::Answer Error(int status, const std::string& message) {
  return {status, nlohmann::json({{"error", message}}).dump()};
}

const nlohmann::json* Navigate(const nlohmann::json& value, const DbPath& rel, std::size_t from) {
  const nlohmann::json* v = &value;
  for (std::size_t i = from; i < rel.size(); ++i) {
    if (!v->is_object()) return nullptr;
    auto it = v->find(rel[i]);
    if (it == v->end()) return nullptr;
    v = &*it;
  }
  return v;
}

// Sets (or, for null, removes) the value at rel[from..] inside root; empty objects vanish.
void SetInside(nlohmann::json& root, const DbPath& rel, std::size_t from,
               const nlohmann::json& value) {
  if (from == rel.size()) {
    root = value;
    return;
  }
  if (!root.is_object()) {
    if (value.is_null()) return;
    root = nlohmann::json::object();
  }
  auto& child = root[rel[from]];
  SetInside(child, rel, from + 1, value);
  if (child.is_null()) root.erase(rel[from]);
  if (root.empty()) root = nullptr;
}

// Rule conditions read the tree through this: the stored values, and the values as the pending
// writes would leave them.
class PendingData : public RuleData {
 public:
  PendingData(TreeTable& table, const std::vector<std::pair<DbPath, nlohmann::json>>* writes)
      : _table(table), _writes(writes) {}

  nlohmann::json Current(const DbPath& path) override {
    auto it = _cache.find(path);
    if (it != _cache.end()) return it->second;
    return _cache.emplace(path, _table.Get(path)).first->second;
  }

  nlohmann::json After(const DbPath& path) override {
    if (!_writes) return Current(path);
    return ValueAfterWrites(Current(path), path, *_writes);
  }

 private:
  TreeTable& _table;
  const std::vector<std::pair<DbPath, nlohmann::json>>* _writes;
  std::map<DbPath, nlohmann::json> _cache;
};

}  // namespace

nlohmann::json ValueAfterWrites(nlohmann::json current, const DbPath& path,
                                const std::vector<std::pair<DbPath, nlohmann::json>>& writes) {
  for (const auto& [where, value] : writes) {
    if (IsPrefixOf(where, path)) {
      const auto* inside = Navigate(value, path, where.size());
      current = inside ? *inside : nlohmann::json();
    } else if (IsPrefixOf(path, where)) {
      SetInside(current, where, path.size(), value);
    }
  }
  return current;
}

DbService::Answer DbService::Read(const DbPath& path, const TreeQuery& query, const Identity& who) {
  return _db.Read([&](SqliteConnection& c) {
    TreeTable table(c);
    if (!who.is_operator) {
      PendingData data(table, nullptr);
      if (!_rules.CanRead(path, who.uid, data)) return Error(403, "permission denied");
    }
    return Answer{200, table.Query(path, query)};
  });
}

DbService::Answer DbService::Put(const DbPath& path, nlohmann::json value, const Identity& who) {
  std::string error;
  if (!NormalizeValue(value, _limits.max_depth - static_cast<int>(path.size()),
                      _limits.max_key_bytes, error)) {
    return Error(400, error);
  }
  if (path.empty() && !value.is_null() && !value.is_object()) {
    return Error(400, "the root holds an object");
  }
  std::string echo = value.dump();
  return Apply({{path, std::move(value)}}, who, std::move(echo));
}

DbService::Answer DbService::Patch(const DbPath& path, const nlohmann::json& children,
                                   const Identity& who) {
  if (!children.is_object()) return Error(400, "a PATCH body is a JSON object");
  Writes writes;
  nlohmann::json echo = nlohmann::json::object();
  for (const auto& [key, child] : children.items()) {
    DbPath rel;
    std::string error;
    if (!ParseDbPath(key, _limits.max_key_bytes, _limits.max_depth, rel, error) || rel.empty()) {
      return Error(400, "invalid child path \"" + key + "\"");
    }
    DbPath full = path;
    full.insert(full.end(), rel.begin(), rel.end());
    if (static_cast<int>(full.size()) > _limits.max_depth)
      return Error(400, "invalid path: too deep");
    nlohmann::json value = child;
    if (!NormalizeValue(value, _limits.max_depth - static_cast<int>(full.size()),
                        _limits.max_key_bytes, error)) {
      return Error(400, error);
    }
    echo[key] = value;
    writes.emplace_back(std::move(full), std::move(value));
  }
  for (std::size_t i = 0; i < writes.size(); ++i) {
    for (std::size_t j = 0; j < writes.size(); ++j) {
      if (i != j && IsPrefixOf(writes[i].first, writes[j].first)) {
        return Error(400, "PATCH paths overlap");
      }
    }
  }
  return Apply(writes, who, echo.dump());
}

DbService::Answer DbService::Apply(const Writes& writes, const Identity& who, std::string echo) {
  Answer answer{200, std::move(echo)};
  _db.Write([&](SqliteConnection& c) {
    TreeTable table(c);
    if (!who.is_operator) {
      PendingData data(table, &writes);
      for (const auto& [path, value] : writes) {
        if (!_rules.CanWrite(path, who.uid, data)) {
          answer = Error(403, "permission denied");
          return false;
        }
      }
    }
    for (const auto& [path, value] : writes)
      table.Set(path, value);
    return true;
  });
  return answer;
}

}  // namespace vantrel::server
