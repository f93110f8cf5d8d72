// Team record writes.
#include "online/server_data.h"
#include "shell/game_data.h"

namespace vantrel {

// Sends the whole record in one write, with the player as both leader and first member. Having no
// signed-in player, or a key that makes ChildKey throw, is reported through Failed, so the caller
// handles one kind of result and no exception.
std::shared_ptr<PendingHttp> ServerData::CreateTeam(const std::string& team_id,
                                                    const std::string& team_name,
                                                    const std::string& team_description) {
  std::string me = _game_data.UserID();
  if (me.empty()) return Failed("not signed in");
  // The order the team's record is read in: name, description, leader, trophies, members.
  nlohmann::ordered_json team = nlohmann::ordered_json::object();
  team["team_name"] = team_name;
  team["team_description"] = team_description;
  team["team_leader"] = me;
  team["trophies"] = 0;
  // Members are keyed by user id, so the same player cannot be listed twice.
  team["members"][me] = RecordToJson(TeamMemberData{true});
  try {
    return RestPut(_database_reference.Child("teams").ChildKey(team_id), team.dump());
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
    return Failed(e.what());
  }
}

std::shared_ptr<PendingHttp> ServerData::RestPatch(const DatabaseReference& node,
                                                   const nlohmann::ordered_json& children) {
  if (!_client || !node.has_backend()) return Failed("there is no backend");
  // Shared by the caller and the callback from Fill, so the answer has somewhere to go even if the
  // caller drops its copy.
  auto pending = std::make_shared<PendingHttp>();
  node.UpdateChildrenAsync(children, HttpClient::Fill(pending), http_write_timeout());
  return pending;
}

std::shared_ptr<PendingHttp> ServerData::RestDelete(const DatabaseReference& node) {
  if (!_client || !node.has_backend()) return Failed("there is no backend");
  auto pending = std::make_shared<PendingHttp>();
  node.RemoveValueAsync(HttpClient::Fill(pending), http_write_timeout());
  return pending;
}

}  // namespace vantrel
