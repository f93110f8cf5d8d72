#pragma once

#include <string>
#include <vector>

#include "platform/component.h"
#include "shell/backend_record_types.h"

namespace vantrel {

class GameObject;

// The team information pop-up ("SubMenus/TeamInfo"): name, description, trophies and members
// of one team, read through the query manager, with JOIN or LEAVE. Leaving asks first
// ("SubMenus/LeaveTeam"); a leader's leaving deletes the team.
class TeamInfoSubMenuScript : public Component {
 public:
  static TeamInfoSubMenuScript* _team_info;
  static constexpr const char* PATH = "SubMenus/TeamInfo/Board";

  std::string _team_id;
  std::vector<UserData> _members_user_data;
  std::vector<std::string> _members_user_ids;
  bool _in_team = false;
  bool _is_leader = false;
  std::string _battle_id;  // the team's battle while it has one

  // Opens the pop-up for the team of a ranking row (its parent's TeamInfoProperties).
  void TeamInfoButtonClicked(GameObject& row_button);
  void SetTeamInfo(const std::string& team_id);
  void DrawTeamInfo();
  void JoinTeam();
  void LeaveTeamYesClicked();
  void LeaveTeamNoClicked();
  void CloseThisMenu();

 protected:
  void Awake() override;
  void Update() override;
  void OnDestroy() override;
};

}  // namespace vantrel
