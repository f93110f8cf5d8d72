#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "menus/team_rows.h"
#include "platform/component.h"
#include "platform/routine.h"
#include "shell/backend_record_types.h"

namespace vantrel {

struct PendingHttp;
class ServerData;

// The teams tab (on "Panels/TeamPanel/Board"): the ranking of teams, the team battle of the
// player's team, team creation, and below league 7 a locked panel. Every read goes through the
// query manager, so each sub-panel shows its loading state until its data has arrived and is built
// again (its loading flag) whenever a write may have changed it.
class TeamPanelScript : public Component {
 public:
  enum class TEAM_SUB_PANEL { Rank = 0, Race = 1, Locked = 2 };
  static TeamPanelScript* _team_panel;
  static constexpr int TEAM_BATTLE_VERSION = 1;
  static constexpr int CREATE_TEAM_COST_GEMS = 50;
  static constexpr int UNLOCK_LEAGUE = 7;
  static constexpr int RANKING_TEAMS = 50;
  static constexpr int WAITING_LIST_READ = 50;
  static constexpr double CREATE_TEAM_WAIT_SECONDS = 10.0;

  std::string _sub_panel_on = "UI/Menu/switch_on";
  std::string _sub_panel_off = "UI/Menu/switch_off";
  std::string _my_team_panel = "UI/Menu/row_mine";
  std::string _opponent_team_panel = "UI/Menu/row_theirs";
  TEAM_SUB_PANEL _team_sub_panel = TEAM_SUB_PANEL::Rank;
  std::vector<TeamRowData> _team_info_rows;
  std::vector<TeamBattlePlayerRowData> _team_battle_player_list_sorted;
  bool _sub_panel_race_loading = true;
  bool _sub_panel_rank_loading = true;

  // Reads everything again and shows both loading states: the tab opened, a team was made.
  static void Run();
  // Builds both sub-panels again: after joining or leaving.
  static void Reload();
  void ClickedRankSubPanel();
  void ClickedRaceSubPanel();
  void ClickedCreateTeam();
  void CloseCreateTeamSubMenu(bool sound);
  void CloseCreateTeamSubMenuClicked() { CloseCreateTeamSubMenu(true); }
  // Whether the player's membership is known: false while it is being read; a membership that
  // is gone (he left, or his team was deleted) frees his "Team".
  bool UpdateTeamFromServer();
  void NextBattleButtonClicked();
  void RaceBattleButtonClicked();
  void RaceEndedButtonClicked();
  // Three different challenge levels, in the order drawn, joined with ",".
  static std::string GetRandomLevels();
  // Tells the player when the server refused a write (its own reason when it gives one).
  static Routine ReportRefusal(std::shared_ptr<PendingHttp> write, std::string what);

 protected:
  void Awake() override;
  void LateUpdate() override;
  void OnDestroy() override;

 private:
  void ShowSubPanel(TEAM_SUB_PANEL panel);
  // The loading states say so when the game has no server to read from.
  void ShowOffline();
  void UpdateSubPanelRank();
  void UpdateSubPanelRace();
  void ShowRaceState(const char* state);
  Routine LoadingUntilTeamCreated(std::string team_id, std::shared_ptr<PendingHttp> write);
  // The own team's record, once read (through the manager); none while not read or absent.
  bool ReadOwnTeam(std::optional<TeamData>& team);
  GameObject* Part(const std::string& path);
  ServerData* _server = nullptr;
  bool _creating = false;
};

}  // namespace vantrel
