#include "server/db_service.h"

#include <algorithm>
#include <map>

#include <ctime>

#include "server/team_records.h"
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

}  // namespace

// The writes of one request by path, so that the value a path will hold is found from the
// writes at or above it and the writes below it, never by walking every write.
class WriteIndex {
 public:
  explicit WriteIndex(const std::vector<std::pair<DbPath, nlohmann::json>>& writes) {
    for (const auto& [path, value] : writes)
      _by_path.emplace(path, &value);
  }

  // The requests' writes never overlap (PATCH refuses overlapping paths, PUT is one write).
  nlohmann::json After(nlohmann::json current, const DbPath& path) const {
    DbPath prefix;
    for (std::size_t n = 0; n <= path.size(); ++n) {
      if (n > 0) prefix.push_back(path[n - 1]);
      auto it = _by_path.find(prefix);
      if (it == _by_path.end()) continue;
      const auto* inside = Navigate(*it->second, path, n);
      return inside ? *inside : nlohmann::json();
    }
    for (auto it = _by_path.upper_bound(path); it != _by_path.end() && IsPrefixOf(path, it->first);
         ++it) {
      SetInside(current, it->first, path.size(), *it->second);
    }
    return current;
  }

 private:
  std::map<DbPath, const nlohmann::json*> _by_path;
};

namespace {

// Rule conditions read the tree through this: the stored values, and the values as the pending
// writes would leave them. Every stored value read is kept, so that a check made on a snapshot
// can be confirmed later by reading those values again.
class PendingData : public RuleData {
 public:
  PendingData(TreeTable& table, const WriteIndex* writes) : _table(table), _writes(writes) {}

  nlohmann::json Current(const DbPath& path) override {
    auto it = _reads.find(path);
    if (it != _reads.end()) return it->second;
    return _reads.emplace(path, _table.Get(path)).first->second;
  }

  nlohmann::json After(const DbPath& path) override {
    if (!_writes) return Current(path);
    return _writes->After(Current(path), path);
  }

  std::map<DbPath, nlohmann::json> TakeReads() { return std::move(_reads); }

 private:
  TreeTable& _table;
  const WriteIndex* _writes;
  std::map<DbPath, nlohmann::json> _reads;
};

}  // namespace

DbService::Answer DbService::Read(const DbPath& path, const TreeQuery& query, const Identity& who) {
  return _db.Read([&](SqlConnection& c) {
    TreeTable table(c, _indexes);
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
  // In sorted order a path is followed at once by the paths below it, so neighbours tell.
  std::vector<const DbPath*> sorted;
  sorted.reserve(writes.size());
  for (const auto& w : writes)
    sorted.push_back(&w.first);
  std::sort(sorted.begin(), sorted.end(), [](const DbPath* a, const DbPath* b) { return *a < *b; });
  for (std::size_t i = 1; i < sorted.size(); ++i) {
    if (IsPrefixOf(*sorted[i - 1], *sorted[i])) return Error(400, "PATCH paths overlap");
  }
  return Apply(writes, who, echo.dump());
}

std::optional<DbService::Answer> DbService::RefuseTeamRecord(TreeTable& table, const Writes& writes,
                                                             const WriteIndex& index,
                                                             const Identity& who) {
  std::vector<DbPath> records = TeamRecords::Touched(writes);
  if (records.empty()) return std::nullopt;
  TeamRecords::Reader before = [&](const DbPath& path) { return table.Get(path); };
  TeamRecords::Reader after = [&](const DbPath& path) {
    return index.After(table.Get(path), path);
  };
  TeamRecords::NameFinder teams_named = [&](const std::string& name) {
    TreeQuery query;
    query.order = TreeQuery::Order::Child;
    query.child = {"team_name"};
    query.equal_to = name;
    std::vector<std::string> ids;
    nlohmann::json found = nlohmann::json::parse(table.Query({"teams"}, query), nullptr, false);
    if (found.is_object()) {
      for (const auto& item : found.items())
        ids.push_back(item.key());
    }
    return ids;
  };
  auto now = static_cast<std::int64_t>(std::time(nullptr));
  for (const DbPath& path : records) {
    if (auto refusal = TeamRecords::Check(path, who, before, after, teams_named, now)) {
      return Error(refusal->status, refusal->reason);
    }
  }
  return std::nullopt;
}

bool DbService::Allowed(TreeTable& table, const Writes& writes, const WriteIndex& index,
                        const Identity& who, std::map<DbPath, nlohmann::json>* reads) {
  PendingData data(table, &index);
  for (const auto& [path, value] : writes) {
    if (!_rules.CanWrite(path, who.uid, data)) return false;
  }
  if (reads) *reads = data.TakeReads();
  return true;
}

DbService::Answer DbService::Apply(const Writes& writes, const Identity& who, std::string echo) {
  Answer answer{200, std::move(echo)};
  WriteIndex index(writes);
  // The rules are checked on a snapshot, outside the single writer, so a large write does not
  // hold up everybody else's while its conditions are evaluated. The writer then only confirms
  // that what the conditions read is unchanged (nothing at all was written since the snapshot,
  // or the same values read again), and checks again itself when it is not.
  std::map<DbPath, nlohmann::json> reads;
  std::uint64_t seen = 0;
  // Records of raced runs are checked the same way, on the values the write would leave; their
  // files are read and checked on the snapshot too.
  std::vector<DbPath> runs;
  if (_runs && !who.is_operator) runs = RunRecords::Touched(writes);
  std::map<DbPath, nlohmann::json> run_reads;
  auto refuse_run = [&](TreeTable& table,
                        std::map<DbPath, nlohmann::json>* log) -> std::optional<Answer> {
    RunRecords::Reader after = [&](const DbPath& path) {
      nlohmann::json value = index.After(table.Get(path), path);
      if (log) (*log)[path] = value;
      return value;
    };
    for (const DbPath& path : runs) {
      if (auto refusal = _runs->Check(path, who, after)) {
        return Error(refusal->status, refusal->reason);
      }
    }
    return std::nullopt;
  };
  if (!who.is_operator) {
    std::optional<Answer> refused;
    bool allowed = _db.Read(
        [&](SqlConnection& c) {
          TreeTable table(c, _indexes);
          if (!Allowed(table, writes, index, who, &reads)) return false;
          refused = refuse_run(table, &run_reads);
          return true;
        },
        &seen);
    if (!allowed) return Error(403, "permission denied");
    if (refused) return *refused;
  }
  _db.Write([&](SqlConnection& c) {
    TreeTable table(c, _indexes);
    if (!who.is_operator && _db.WriterVersion() != seen) {
      bool same = std::all_of(reads.begin(), reads.end(), [&](const auto& read) {
        return table.Get(read.first) == read.second;
      });
      if (!same && !Allowed(table, writes, index, who, nullptr)) {
        answer = Error(403, "permission denied");
        return false;
      }
      bool same_runs = std::all_of(run_reads.begin(), run_reads.end(), [&](const auto& read) {
        return index.After(table.Get(read.first), read.first) == read.second;
      });
      if (!same_runs) {
        if (auto refused = refuse_run(table, nullptr)) {
          answer = *refused;
          return false;
        }
      }
    }
    if (!who.is_operator) {
      if (auto refused = RefuseTeamRecord(table, writes, index, who)) {
        answer = *refused;
        return false;
      }
    }
    for (const auto& [path, value] : writes)
      table.Set(path, value);
    return true;
  });
  return answer;
}

}  // namespace vantrel::server
