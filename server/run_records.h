#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/auth_service.h"
#include "server/db_path.h"

namespace vantrel {
class RunCheck;
}

namespace vantrel::server {

class FileStore;

// The database records that stand for a raced run, and the one score made of runs:
//
//   replays/level<n>/<file>                            a multiplayer run (ReplayDB)
//   users/<uid>/daily_challenge_<d>, weekly_challenge_<w>   a challenge time (ChallengeData)
//   team_battles/battles/<b>/replays/level<n>/<team>/<uid>   a team-battle run (TeamBattleReplay)
//   team_battles/battles/<b>/scores/<uid>              a team-battle score (UserBattleScore)
//
// A run's record is believed only when it belongs to the signed-in player writing it, names a
// file that player stored in the run's folder, and that file holds a run that can have been
// raced on its level as the record says (RunCheck: time, frame count, start, finish, speed,
// walls). A challenge names no level: its run must pass on one of the levels this server knows.
// A score is kept within what the battle's levels can give. Operators are believed.
class RunRecords {
 public:
  struct Refusal {
    int status = 422;  // 403: somebody else's file or name; 422: a run that cannot be believed
    std::string reason;
  };
  // The value a path holds as the write would leave it.
  using Reader = std::function<nlohmann::json(const DbPath&)>;

  // asset_roots: the folders whose levels/level<n>.tmj are the levels runs are raced on.
  RunRecords(FileStore& files, std::vector<std::filesystem::path> asset_roots);
  ~RunRecords();

  // The records a write touches, each once: the written path's own record, or every record
  // inside the written value.
  static std::vector<DbPath> Touched(const std::vector<std::pair<DbPath, nlohmann::json>>& writes);

  // Whether the record at path may hold what after reads there; nothing when it may (a record
  // removed is not checked here).
  std::optional<Refusal> Check(const DbPath& path, const Identity& who, const Reader& after);

  // The levels with a level file, in number order.
  const std::vector<int>& known_levels() const { return _levels; }

  // The team-battle score of one level at a finishing time: 1000 above 90 s, and 50 more for
  // every second under it.
  static constexpr int MAX_LEVEL_SCORE = 5500;

 private:
  std::shared_ptr<const RunCheck> LevelCheck(int level);
  // The refusal of the run in folder/name by who, for a record claiming frames and seconds.
  std::optional<Refusal> CheckRun(const std::string& folder, const std::string& name,
                                  const Identity& who, std::optional<int> level,
                                  std::optional<int> frames, std::optional<float> seconds,
                                  std::optional<std::string> player_name);

  FileStore& _files;
  std::vector<std::filesystem::path> _asset_roots;
  std::vector<int> _levels;
  std::mutex _mutex;
  std::map<int, std::shared_ptr<const RunCheck>> _checks;
};

}  // namespace vantrel::server
