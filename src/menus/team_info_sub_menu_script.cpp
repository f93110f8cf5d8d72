/*
 * Fills a pop-up with one team's record and members, and sends the player's joining or leaving to
 * the server. SetTeamInfo stores the team id and resets the view; DrawTeamInfo then runs on each
 * frame while the pop-up is active and shows it as ready once no query is left unanswered.
 * JoinTeam decides by the flags, battle id and member ids of the last draw. Joining writes the
 * membership and the local preferences, while leaving writes only to the server and lets
 * TeamPanelScript find the membership gone.
 */
#include "menus/team_info_sub_menu_script.h"

#include "menus/main_menu_script.h"
#include "menus/panel_helpers.h"
#include "menus/scroll_list_script.h"
#include "menus/team_panel_script.h"
#include "menus/team_rows.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/reflection/component_registry.h"
#include "shell/preference_keys.h"
#include "shell/team_text_rules.h"

namespace vantrel {

TeamInfoSubMenuScript* TeamInfoSubMenuScript::_team_info = nullptr;

namespace {
using panel::SetText;
using panel::Show;

// Null stands both for missing game data and for game data without server data, so callers need
// one test.
ServerData* Server() {
  GameData* g = GameData::game_data;
  return g ? g->_server_data.get() : nullptr;
}

// Tests the state alone; the server pointer has to be checked separately, as DrawTeamInfo does.
bool BackendReady() {
  GameData* g = GameData::game_data;
  return g && g->_backend_state == GameData::BackendState::Ready;
}
}  // namespace

void TeamInfoSubMenuScript::Awake() {
  _team_info = this;
}

void TeamInfoSubMenuScript::OnDestroy() {
  // An instance destroyed after its successor's Awake must not wipe the successor's registration.
  if (_team_info == this) _team_info = nullptr;
}

void TeamInfoSubMenuScript::Update() {
  // The repetition is what turns loading into ready: DrawTeamInfo gives up at a query without an
  // answer and starts over on the next frame.
  if (game_object().ActiveInHierarchy()) DrawTeamInfo();
}

// The id comes from the button's parent, so the button must sit directly under the object that
// carries TeamInfoProperties; otherwise the click does nothing.
void TeamInfoSubMenuScript::TeamInfoButtonClicked(GameObject& row_button) {
  GameObject* row = row_button.parent();
  auto* properties = row ? row->GetComponent<TeamInfoProperties>() : nullptr;
  if (!properties) return;
  panel::Popup();
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->OpenPopup("TeamInfo", "Pop", false);
  game_object().SetActive(true);
  SetTeamInfo(properties->_team_id);
}

void TeamInfoSubMenuScript::SetTeamInfo(const std::string& team_id) {
  _team_id = team_id;
  _members_user_data.clear();
  _members_user_ids.clear();
  _in_team = false;
  _is_leader = false;
  Show(game_object().Find("Ready"), false);
  Show(game_object().Find("Loading"), true);
  DrawTeamInfo();
}

void TeamInfoSubMenuScript::DrawTeamInfo() {
  ServerData* server = Server();
  GameObject* ready = game_object().Find("Ready");
  GameObject* loading = game_object().Find("Loading");
  // As the draw repeats, this can also take a pop-up already shown as ready back to loading.
  auto show_loading = [&] {
    Show(loading, true);
    Show(ready, false);
  };
  if (!server || !BackendReady() || _team_id.empty()) return show_loading();
  DataSnapshot team;
  try {
    if (!server->GetQueryFromDatabaseAsSnapshot(
            server->_database_reference.Child("teams").ChildKey(_team_id), team)) {
      return show_loading();
    }
  } catch (const std::exception&) {
    return show_loading();
  }
  // Here the answer is in and there is no such team: the loading view stays up, with its text
  // giving the reason.
  if (!team.Exists()) {
    SetText(loading ? loading->Find("Text") : nullptr, "This team no longer exists");
    return show_loading();
  }
  std::string me = GameData::game_data->UserID();
  const nlohmann::ordered_json& value = team.Value();
  // A missing or non-string field reads as empty text, so a team without a battle_id counts as
  // being in no battle.
  auto text_of = [&](const char* key) {
    auto it = value.find(key);
    return it != value.end() && it->is_string() ? it->get<std::string>() : std::string();
  };
  // Without the test for an empty id, a player with no id would match a team whose leader field is
  // missing, as both are empty text.
  _is_leader = !me.empty() && text_of("team_leader") == me;
  _battle_id = text_of("battle_id");
  SetText(game_object().Find("Ready/TeamName"), text_of("team_name"));
  SetText(game_object().Find("Ready/DescriptionText"), text_of("team_description"));
  auto trophies = value.find("trophies");
  SetText(game_object().Find("Ready/TeamTrophies"),
          std::to_string(
              trophies != value.end() && trophies->is_number_integer() ? trophies->get<int>() : 0));
  if (!team.HasChild("members")) return;
  // Collected in locals and moved over after the loop, so a return halfway leaves the previous
  // lists whole.
  std::vector<UserData> users;
  std::vector<std::string> ids;
  bool in_team = false;
  for (const DataSnapshot& member : team.Child("members").Children()) {
    // Taken from the membership key before the user record is read, so the player counts as a
    // member even if his own record is missing.
    if (member.Key() == me) in_team = true;
    std::optional<UserData> user;
    try {
      if (!server->GetQueryFromDatabase(
              server->_database_reference.Child("users").ChildKey(member.Key()).Child("user_data"),
              user)) {
        // One unanswered user record holds back the whole list, while a missing or failing one
        // only drops its member.
        return show_loading();
      }
    } catch (const std::exception&) {
      continue;
    }
    if (!user) continue;
    ids.push_back(member.Key());
    users.push_back(*user);
  }
  _in_team = in_team;
  _members_user_ids = std::move(ids);
  _members_user_data = std::move(users);
  std::vector<TeamMemberRowData> rows;
  for (std::size_t i = 0; i < _members_user_data.size(); ++i) {
    TeamMemberRowData row;
    // Ranks start at 0 and follow the order in which the members were read; trophies do not sort
    // them.
    row.rank = static_cast<int>(i);
    row.name = _members_user_data[i].name;
    row.trophies = _members_user_data[i].trophies;
    rows.push_back(std::move(row));
  }
  if (GameObject* list = game_object().Find("Ready/TeamsListScrollView")) {
    if (auto* scroll = list->GetComponent<ScrollListScript>()) scroll->UpdateList(rows);
  }
  SetText(game_object().Find("Ready/JoinButton/Text"), _in_team ? "LEAVE" : "JOIN");
  Show(loading, false);
  Show(ready, true);
}

// Serves both labels of the button: a member is asked whether to leave, anyone else joins. All
// refusals come before the first write.
void TeamInfoSubMenuScript::JoinTeam() {
  if (_team_id.empty()) return;
  GameData* g = GameData::game_data;
  ServerData* server = Server();
  MainMenuScript* menu = MainMenuScript::_main_menu;
  if (!g || !server || !menu) return;
  PreferenceStore& prefs = app().prefs();
  if (_in_team) {
    // A battle that is on holds its teams: leaving now would lose the team's runs.
    if (!_battle_id.empty()) {
      panel::ErrorSound();
      g->OpenDialogBox("You can't leave your team during a team battle!", true);
      return;
    }
    GameObject* leave = menu->OpenPopup("LeaveTeam", "PopupDrop", true);
    Show(leave ? leave->Find("Board/LeaderText") : nullptr, _is_leader);
    return;
  }
  // The preference tells whether the player has a team; TeamPanelScript::UpdateTeamFromServer
  // resets it when the server no longer lists him.
  if (prefs.GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM)) != PrefDefaults::TEAM) {
    panel::ErrorSound();
    g->OpenDialogBox("To join a new team you must leave your current team!", true);
    return;
  }
  // Reaching the limit is already too many: were it 30, a team of 29 would take one more and a
  // team of 30 none.
  if (_members_user_ids.size() >= static_cast<std::size_t>(TeamTextRules::MAX_MEMBERS)) {
    g->OpenDialogBox("This team is full!", true);
    return;
  }
  if (!_battle_id.empty()) {
    g->OpenDialogBox("This team is in a team battle; join it when the battle is over!", true);
    return;
  }
  std::string me = g->UserID();
  if (me.empty()) return;
  Log::Line("Joining team " + _team_id);
  panel::Popup();
  try {
    DatabaseReference team = server->_database_reference.Child("teams").ChildKey(_team_id);
    DatabaseReference member = team.Child("members").ChildKey(me);
    std::shared_ptr<PendingHttp> put = server->RestPut(member, RecordToJsonText(TeamMemberData{}));
    server->RefreshServerData(team);
    server->RefreshServerData(member);
    // The server may still refuse (the team filled up meanwhile): the membership check
    // then finds no membership and gives the player his freedom back.
    StartRoutine(TeamPanelScript::ReportRefusal(put, "Could not join the team"), "JoinTeam");
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
    return;
  }
  // Stored without waiting for the answer. The race panel looks at the last battle id before the
  // team's own, so one from an earlier team must go.
  prefs.SetString(PrefKeys::TEAM, _team_id);
  prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
  TeamPanelScript::Reload();
}

// Leaves the team preference alone: after Reload the panel checks the membership again and clears
// the preference itself.
void TeamInfoSubMenuScript::LeaveTeamYesClicked() {
  GameData* g = GameData::game_data;
  ServerData* server = Server();
  if (!g || !server || _team_id.empty()) return;
  std::string me = g->UserID();
  Log::Line("Leaving team " + _team_id + ", is_leader=" + (_is_leader ? "True" : "False"));
  try {
    DatabaseReference teams = server->_database_reference.Child("teams");
    DatabaseReference team = teams.ChildKey(_team_id);
    DatabaseReference member = team.Child("members").ChildKey(me);
    // The memberships lie beneath the team, so the leader's delete removes them too; a member
    // deletes only his own entry.
    std::shared_ptr<PendingHttp> removed =
        _is_leader ? server->RestDelete(team) : server->RestDelete(member);
    StartRoutine(TeamPanelScript::ReportRefusal(removed, "Could not leave the team"), "LeaveTeam");
    // Run puts the loading views up at once, whereas Reload only marks both sub-panels to be read
    // again.
    if (_is_leader) TeamPanelScript::Run();
    server->RefreshServerData(teams);
    server->RefreshServerData(team);
    server->RefreshServerData(member);
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
  }
  TeamPanelScript::Reload();
  if (MainMenuScript* menu = MainMenuScript::_main_menu) {
    menu->ClosePopup("LeaveTeam", false);
    menu->ClosePopup("TeamInfo", false);
  }
}

void TeamInfoSubMenuScript::LeaveTeamNoClicked() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("LeaveTeam", true);
}

void TeamInfoSubMenuScript::CloseThisMenu() {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("TeamInfo", true);
}

VANTREL_REGISTER_COMPONENT(TeamInfoSubMenuScript, [](auto& t) {
  t.Method("JoinTeam", &TeamInfoSubMenuScript::JoinTeam)
      .Method("LeaveTeamYesClicked", &TeamInfoSubMenuScript::LeaveTeamYesClicked)
      .Method("LeaveTeamNoClicked", &TeamInfoSubMenuScript::LeaveTeamNoClicked)
      .Method("CloseThisMenu", &TeamInfoSubMenuScript::CloseThisMenu);
});

}  // namespace vantrel
