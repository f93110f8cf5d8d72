#pragma once

#include <cstdint>
#include <functional>
#include <nlohmann/json.hpp>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "server/auth_service.h"
#include "server/db_path.h"

namespace vantrel::server {

// The records players write about each other, kept to the shapes and moves the game makes, as
// the access rules alone cannot say it:
//
//   users/<uid>/user_data                 the public profile: name, skin, league, trophies
//   users/<uid>/friends/<friend>          {"time": n}, only for a player who has a profile
//   teams/<team>                          name and description by the team text rules, a
//                                         leader who is a member, trophies moved only by
//                                         closing an ended battle with its Elo result, a
//                                         battle taken only as it is created
//   teams/<team>/members/<uid>            {"is_co_leader": b}: co-leader only the leader; a
//                                         player joins himself, never a full team or one
//                                         in a battle
//   team_battles/waiting_list/<team>      the team's own trophies and the time, no battle
//   team_battles/battles/<battle>         two different waiting teams, paired in one write
//                                         that takes both off the list and gives both the
//                                         battle; their stored trophies, 48 hours, three
//                                         different challenge levels
//
// Each check reads the tree before the write and as the write would leave it. Operators are
// believed.
class TeamRecords {
 public:
  struct Refusal {
    int status = 422;
    std::string reason;
  };
  using Reader = std::function<nlohmann::json(const DbPath&)>;
  // The ids of the teams named exactly so (before the write).
  using NameFinder = std::function<std::vector<std::string>(const std::string&)>;

  static constexpr int BATTLE_SECONDS = 172800;
  static constexpr int BATTLE_LEVELS = 3;
  // How far a client's server time may stray from this server's clock.
  static constexpr int CLOCK_SLACK_SECONDS = 3600;
  static constexpr std::size_t MAX_PLAYER_NAME_BYTES = 64;
  static constexpr std::size_t MAX_ID_BYTES = 64;

  // The records a write touches, each once.
  static std::vector<DbPath> Touched(const std::vector<std::pair<DbPath, nlohmann::json>>& writes);

  // Whether the record at path may go from before to after; nothing when it may.
  static std::optional<Refusal> Check(const DbPath& path, const Identity& who, const Reader& before,
                                      const Reader& after, const NameFinder& teams_named,
                                      std::int64_t now);
};

}  // namespace vantrel::server
