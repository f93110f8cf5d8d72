#pragma once

#include <map>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/access_rules.h"
#include "server/auth_service.h"
#include "server/database.h"
#include "server/db_path.h"
#include "server/run_records.h"
#include "server/server_limits.h"
#include "server/tree_indexes.h"
#include "server/tree_query.h"

namespace vantrel::server {

class TreeTable;
class WriteIndex;

// The database's REST operations with their access checks. A write checks every path it touches
// and changes the tree in the same transaction, so a write is applied whole or not at all and a
// create-only rule cannot be raced.
class DbService {
 public:
  struct Answer {
    int status = 200;
    std::string body;  // JSON text
  };

  // runs, when given, checks every record of a raced run a player writes.
  DbService(Database& db, const TreeIndexes& indexes, const AccessRules& rules,
            const ServerLimits& limits, RunRecords* runs = nullptr)
      : _db(db), _indexes(indexes), _rules(rules), _limits(limits), _runs(runs) {}

  Answer Read(const DbPath& path, const TreeQuery& query, const Identity& who);
  // value: the request body, not yet normalized. Null deletes.
  Answer Put(const DbPath& path, nlohmann::json value, const Identity& who);
  // children: an object whose keys are child paths relative to path.
  Answer Patch(const DbPath& path, const nlohmann::json& children, const Identity& who);

 private:
  using Writes = std::vector<std::pair<DbPath, nlohmann::json>>;
  Answer Apply(const Writes& writes, const Identity& who, std::string echo);
  // The refusal of a write that leaves a friends or team record in a shape or state the game
  // never makes (TeamRecords), checked in the writer's transaction.
  std::optional<Answer> RefuseTeamRecord(TreeTable& table, const Writes& writes,
                                         const WriteIndex& index, const Identity& who);
  // Whether the rules allow every write; reads, when given, receives the stored values the
  // conditions read.
  bool Allowed(TreeTable& table, const Writes& writes, const WriteIndex& index, const Identity& who,
               std::map<DbPath, nlohmann::json>* reads);

  Database& _db;
  const TreeIndexes& _indexes;
  const AccessRules& _rules;
  const ServerLimits& _limits;
  RunRecords* _runs;
};

}  // namespace vantrel::server
