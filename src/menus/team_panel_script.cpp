/*
 * Runs the team tab: a ranking of teams, and the race between two teams with its search for an
 * opponent, its scores and its closing. LateUpdate applies the chosen sub-panel on each active
 * frame, and while that sub-panel's loading flag is set its update starts again from the top,
 * returning early at a query without an answer and clearing the flag when there is something to
 * show. Handlers that change the server send a write, ask for a refresh and set a flag again. The
 * player's team and last battle live in the preferences, which UpdateTeamFromServer checks against
 * the server. ReportRefusal waits for a write's outcome and reloads the panel if it failed.
 */
#include "menus/team_panel_script.h"

#include <algorithm>

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "menus/panel_helpers.h"
#include "menus/scroll_list_script.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/net/http_client.h"
#include "platform/random.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/controls.h"
#include "shell/battle_levels.h"
#include "shell/elo_rating.h"
#include "shell/preference_keys.h"
#include "shell/team_text_rules.h"

namespace vantrel {

TeamPanelScript* TeamPanelScript::_team_panel = nullptr;

namespace {

using panel::SetText;
using panel::Show;
constexpr const char* RACE = "SubPanels/RacePanel/";
constexpr const char* RANK = "SubPanels/RankPanel/";
// 48 hours (48 * 3600), added to the server time at the start to give a battle's finish_time.
constexpr int BATTLE_SECONDS = 172800;

// Dereferences without a test, so call it only where the game data is known to exist, for example
// after BackendReady.
GameData& G() {
  return *GameData::game_data;
}

// Also proves that _server_data is set, so code after a true result may dereference both pointers.
bool BackendReady() {
  GameData* g = GameData::game_data;
  return g && g->_backend_state == GameData::BackendState::Ready && g->_server_data;
}

// The children of a battle's "scores" that carry a whole score and a team.
template <class F>
void EachScore(const DataSnapshot& battle, F&& f) {
  if (!battle.HasChild("scores")) return;
  for (const DataSnapshot& child : battle.Child("scores").Children()) {
    const auto& v = child.Value();
    // The contains tests must come first: operator[] on a const JSON object requires the key to
    // exist. A child whose score is the text "12" instead of a number is skipped whole by the type
    // tests that follow.
    if (!v.is_object() || !v.contains("score") || !v.contains("team_id")) continue;
    if (!v["score"].is_number_integer() || !v["team_id"].is_string()) continue;
    f(child.Key(), v["score"].get<int>(), v["team_id"].get<std::string>());
  }
}

}  // namespace

// Waits for a write that is already under way and says nothing on success. On failure it shows the
// reason, refreshes the server data and reloads the panel, so that whatever was drawn in
// expectation of the write is read anew. The parameters are taken by value because the coroutine
// outlives the call that started it.
Routine TeamPanelScript::ReportRefusal(std::shared_ptr<PendingHttp> write, std::string what) {
  co_await WaitUntilTrue(write->done);
  const HttpResponse& r = write->response;
  if (r.ok()) co_return;
  std::string reason = r.error;
  // The last argument turns parse exceptions off: a body that is not JSON gives a discarded value,
  // which is no object, so the response's own error text stays as the reason.
  auto body = nlohmann::json::parse(r.body, nullptr, false);
  if (body.is_object() && body.contains("error") && body["error"].is_string()) {
    reason = body["error"].get<std::string>();
  }
  Log::Line(what + ": " + reason);
  if (GameData::game_data) GameData::game_data->OpenDialogBox(what + ":\n" + reason, true);
  if (GameData::game_data && GameData::game_data->_server_data) {
    GameData::game_data->_server_data->RefreshServerData();
  }
  Reload();
}

// Run calls this again while the panel is locked, so it has to bear repetition.
void TeamPanelScript::Awake() {
  _team_panel = this;
  PreferenceStore& prefs = app().prefs();
  // A league equal to UNLOCK_LEAGUE already opens the panel. After that, a stored choice other
  // than "Rank" leads to the race.
  if (prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE) < UNLOCK_LEAGUE) {
    _team_sub_panel = TEAM_SUB_PANEL::Locked;
    Show(Part("SubPanelsButtons"), false);
  } else {
    _team_sub_panel =
        prefs.GetString(PrefKeys::LAST_TEAM_BATTLE_SUB_PANEL,
                        std::string(PrefDefaults::LAST_TEAM_BATTLE_SUB_PANEL)) == "Rank"
            ? TEAM_SUB_PANEL::Rank
            : TEAM_SUB_PANEL::Race;
  }
}

void TeamPanelScript::OnDestroy() {
  // A newer instance that has registered itself meanwhile keeps its place.
  if (_team_panel == this) _team_panel = nullptr;
}

GameObject* TeamPanelScript::Part(const std::string& path) {
  return game_object().Find(path);
}

// Static and usable without a live panel: the server data is refreshed in either case, and only
// the views are left out. Setting the flags makes the next LateUpdate read the visible sub-panel
// again.
void TeamPanelScript::Run() {
  GameData* g = GameData::game_data;
  if (g && g->_server_data) g->_server_data->RefreshServerData();
  TeamPanelScript* p = _team_panel;
  if (!p) return;
  // The league may have grown since the menu opened.
  if (p->_team_sub_panel == TEAM_SUB_PANEL::Locked) p->Awake();
  p->_sub_panel_race_loading = true;
  p->_sub_panel_rank_loading = true;
  p->ShowRaceState("Loading");
  Show(p->Part(std::string(RANK) + "Loading"), true);
  Show(p->Part(std::string(RANK) + "Ready"), false);
}

// Sets the flags without refreshing the server data, so a caller that needs new answers asks for
// the refresh itself, as TeamInfoSubMenuScript does when joining or leaving.
void TeamPanelScript::Reload() {
  if (!_team_panel) return;
  _team_panel->_sub_panel_race_loading = true;
  _team_panel->_sub_panel_rank_loading = true;
}

void TeamPanelScript::ShowRaceState(const char* state) {
  // Turns on the view named by state and the other two off. The string_view makes this a
  // comparison of text; two const char pointers would be compared by address.
  for (const char* s : {"Loading", "Ready", "NoTeam"})
    Show(Part(std::string(RACE) + s), std::string_view(s) == state);
  // Leaving "Loading" ends the repeated reads. Showing "Loading" does not set the flag, so a
  // caller that wants a new read sets it separately.
  if (std::string_view(state) != "Loading") _sub_panel_race_loading = false;
}

// Drives all the reading of this panel. While the panel is inactive nothing is asked of the
// server, and flags set in that time are served when it is active again.
void TeamPanelScript::LateUpdate() {
  if (!game_object().ActiveInHierarchy()) return;
  ShowSubPanel(_team_sub_panel);
}

void TeamPanelScript::ShowOffline() {
  GameData* g = GameData::game_data;
  // A true result already proves both pointers, which is why the reason can be read from them
  // without another test.
  bool offline = g && g->_server_data && g->_server_data->_offline;
  std::string text =
      offline ? "No connection to the server:\n" + g->_server_data->_offline_reason : "Loading...";
  SetText(Part(std::string(RANK) + "Loading/Text"), text);
  SetText(Part(std::string(RACE) + "Loading/Text"), text);
}

// Applied on each frame and not just on a change, so assigning _team_sub_panel is enough to switch
// the view.
void TeamPanelScript::ShowSubPanel(TEAM_SUB_PANEL sub) {
  Show(Part("SubPanels/LockedPanel"), sub == TEAM_SUB_PANEL::Locked);
  Show(Part("SubPanels/RankPanel"), sub == TEAM_SUB_PANEL::Rank);
  Show(Part("SubPanels/RacePanel"), sub == TEAM_SUB_PANEL::Race);
  Show(Part("SubPanelsButtons"), sub != TEAM_SUB_PANEL::Locked);
  if (sub == TEAM_SUB_PANEL::Locked) return;
  bool rank = sub == TEAM_SUB_PANEL::Rank;
  panel::SetSprite(Part("SubPanelsButtons/RankPanelButton/Image"),
                   rank ? _sub_panel_on : _sub_panel_off);
  panel::SetSprite(Part("SubPanelsButtons/RacePanelButton/Image"),
                   rank ? _sub_panel_off : _sub_panel_on);
  if (_sub_panel_rank_loading || _sub_panel_race_loading) ShowOffline();
  // Only the visible sub-panel is read; the other keeps its flag until it is chosen.
  if (rank && _sub_panel_rank_loading) UpdateSubPanelRank();
  if (!rank && _sub_panel_race_loading) UpdateSubPanelRace();
}

// The next LateUpdate does the switching. Setting the flag has the ranking read again even if it
// was complete before, and the stored word is what Awake looks for to open on this sub-panel next
// time.
void TeamPanelScript::ClickedRankSubPanel() {
  _team_sub_panel = TEAM_SUB_PANEL::Rank;
  _sub_panel_rank_loading = true;
  app().prefs().SetString(PrefKeys::LAST_TEAM_BATTLE_SUB_PANEL, "Rank");
  panel::Popup();
}

void TeamPanelScript::ClickedRaceSubPanel() {
  _team_sub_panel = TEAM_SUB_PANEL::Race;
  _sub_panel_race_loading = true;
  app().prefs().SetString(PrefKeys::LAST_TEAM_BATTLE_SUB_PANEL, "Race");
  panel::Popup();
}

// Returns false while the server's answer is open and true once the preference is settled, which
// does not mean that there is a team: callers have to read the preference after this call. When
// the server has no membership, because the team was deleted or the join refused, say, the team
// and last battle are both reset.
bool TeamPanelScript::UpdateTeamFromServer() {
  PreferenceStore& prefs = app().prefs();
  std::string team = prefs.GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  // Without a stored team there is nothing to ask, so this succeeds even with no connection.
  if (team == PrefDefaults::TEAM) return true;
  if (!BackendReady()) return false;
  ServerData& server = *G()._server_data;
  std::optional<TeamMemberData> member;
  try {
    if (!server.GetQueryFromDatabase(
            server._database_reference.Child("teams").ChildKey(team).Child("members").ChildKey(
                G().UserID()),
            member)) {
      return false;
    }
  } catch (const std::exception&) {
    // A read that throws is treated like a missing membership and leads to the reset below.
    member.reset();
  }
  if (member) return true;
  Log::Line("Left Team");
  prefs.SetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
  return true;
}

// True means that the question is answered, not that a team was found: team is empty when the node
// is missing or its read throws. Callers must have passed BackendReady, as the pointers are used
// untested.
bool TeamPanelScript::ReadOwnTeam(std::optional<TeamData>& team) {
  std::string id = app().prefs().GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  ServerData& server = *G()._server_data;
  try {
    return server.GetQueryFromDatabase(server._database_reference.Child("teams").ChildKey(id),
                                       team);
  } catch (const std::exception&) {
    team.reset();
    return true;
  }
}

void TeamPanelScript::UpdateSubPanelRank() {
  if (!BackendReady() || !UpdateTeamFromServer()) return;
  ServerData& server = *G()._server_data;
  DataSnapshot teams;
  // The server cuts the list by key, at RANKING_TEAMS entries; the order by trophies is made
  // below, among the entries received.
  if (!server.GetQueryFromDatabaseAsSnapshot(
          server._database_reference.Child("teams").OrderByKey().LimitToFirst(RANKING_TEAMS),
          teams)) {
    Show(Part(std::string(RANK) + "Loading"), true);
    Show(Part(std::string(RANK) + "Ready"), false);
    return;
  }
  _team_info_rows.clear();
  if (!teams.Exists()) Log::Line("Bad teams result");
  for (const DataSnapshot& child : teams.Children()) {
    // Besides dropping nameless entries, this guarantees the key that v["team_name"] needs further
    // down. The trophies have no such guarantee and so get their own contains test.
    if (!child.HasChild("team_name")) continue;
    TeamRowData row;
    row.team_id = child.Key();
    const auto& v = child.Value();
    row.team_name = v["team_name"].is_string() ? v["team_name"].get<std::string>() : "Unknown";
    row.team_trophies =
        v.contains("trophies") && v["trophies"].is_number_integer() ? v["trophies"].get<int>() : 0;
    _team_info_rows.push_back(std::move(row));
  }
  // Stable, so teams with equal trophies keep the order they were read in: a with 50, b with 80
  // and c with 50 become b, a, c and get the ranks 0, 1, 2.
  std::stable_sort(
      _team_info_rows.begin(), _team_info_rows.end(),
      [](const TeamRowData& a, const TeamRowData& b) { return a.team_trophies > b.team_trophies; });
  for (std::size_t i = 0; i < _team_info_rows.size(); ++i)
    _team_info_rows[i].team_rank = static_cast<int>(i);
  if (GameObject* list = Part(std::string(RANK) + "Ready/TeamsListScrollView")) {
    if (auto* scroll = list->GetComponent<ScrollListScript>()) scroll->UpdateList(_team_info_rows);
  }
  // Read only now because UpdateTeamFromServer, at the top, may just have reset it.
  bool in_team = app().prefs().GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM)) !=
                 PrefDefaults::TEAM;
  Show(Part(std::string(RANK) + "Ready/CreateTeamButton"), !in_team);
  Show(Part(std::string(RANK) + "Ready/Empty"), _team_info_rows.empty());
  Show(Part(std::string(RANK) + "Loading"), false);
  Show(Part(std::string(RANK) + "Ready"), true);
  // Reached only with a complete list; each earlier return leaves the flag set and so means
  // another try on the next frame.
  _sub_panel_rank_loading = false;
}

// Works from the top at each call and carries nothing from frame to frame but the preferences and
// the server data. A plain return leaves the loading view and the flag as they are, so the next
// frame tries again; ShowRaceState with "Ready" or "NoTeam" ends the reading. When adding a step,
// choose between these two exits with care: a final state left by a plain return would be worked
// out again on every frame.
void TeamPanelScript::UpdateSubPanelRace() {
  const std::string R = std::string(RACE) + "Ready/";
  ShowRaceState("Loading");
  if (GameObject* list = Part(R + "PlayersScrollList")) {
    if (auto* scroll = list->GetComponent<ScrollListScript>()) {
      // Emptied first, so that rows of an earlier battle do not stand there when this run ends
      // without one.
      scroll->UpdateList(std::vector<TeamBattlePlayerRowData>{});
    }
  }
  GameData* g = GameData::game_data;
  // A server time of 0 counts as not known yet; finish times and the time left are both reckoned
  // from it.
  if (!BackendReady() || g->ServerTime() == 0) return;
  ServerData& server = *g->_server_data;
  PreferenceStore& prefs = app().prefs();
  DatabaseReference root = server._database_reference;
  std::int32_t now = g->ServerTime();
  // The rules of battles this game speaks.
  std::optional<ServerDataDB> settings;
  if (!server.GetQueryFromDatabase(root.Child("server_data"), settings)) return;
  if (!settings) {
    Log::Line("server_data not found");
    return ShowRaceState("Ready");
  }
  // Changing to the ranking also keeps the dialog from opening on every frame: the race flag stays
  // set, but this update no longer runs until the race is chosen again.
  if (settings->battle_version != TEAM_BATTLE_VERSION) {
    _team_sub_panel = TEAM_SUB_PANEL::Rank;
    prefs.SetString(PrefKeys::LAST_TEAM_BATTLE_SUB_PANEL, "Rank");
    g->OpenDialogBox("For team battle race, Please update your Vantrel version", true);
    return;
  }
  if (!UpdateTeamFromServer()) return;
  std::string team_id = prefs.GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  if (team_id == PrefDefaults::TEAM) return ShowRaceState("NoTeam");
  std::optional<TeamData> team;
  if (!ReadOwnTeam(team)) return;
  if (!team) {
    Log::Line("Team not found!");
    return ShowRaceState("Ready");
  }
  std::string me = g->UserID();
  bool leader = team->team_leader == me;
  SetText(Part(R + "RaceTeam1/TeamName"), team->team_name);
  // The look of a team without a battle, set ahead of the queries so that later branches change
  // only what differs.
  Show(Part(R + "BattleSearch"), false);
  Show(Part(R + "RaceEndedButton"), false);
  Show(Part(R + "NextBattleButton"), true);
  SetText(Part(R + "NextBattleButton/Text"), leader ? "FIND BATTLE" : "WAITING FOR LEADER");
  DatabaseReference battles = root.Child("team_battles").Child("battles");
  std::string battle_id = prefs.GetString(PrefKeys::LAST_BATTLE_ID, "");
  std::string team_battle = team->battle_id.value_or("");
  // For a battle id that leads to no battle. It is taken off the team and out of the preferences
  // but no view is shown, so the race flag stays set and a later frame starts over without the id.
  auto detach = [&] {
    Log::Line("Error, battle data empty");
    try {
      server.RestDelete(root.Child("teams").ChildKey(team_id).Child("battle_id"));
    } catch (const std::exception&) {
    }
    server.RefreshServerData();
    prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
  };
  try {
    // battle_id is the battle remembered on this device, team_battle the one in the team's record.
    // The team's battle is taken up only if none is remembered.
    if (battle_id.empty() && !team_battle.empty()) {
      std::optional<BattleData> battle;
      if (!server.GetQueryFromDatabase(battles.ChildKey(team_battle), battle)) return;
      if (!battle) return detach();
      // With a finish time of 1000 and a present time of 1200 the difference is -200: a member
      // does not take up the ended battle, but the leader does, since he has to close it.
      if (leader || battle->finish_time - now > 0) battle_id = team_battle;
    }
    // For the leader the team's record decides, so a remembered battle that the team no longer has
    // is dropped. A member keeps his and can still look at the results until he presses the button
    // for an ended race.
    if (leader && team_battle.empty()) {
      prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
      battle_id.clear();
    }
    if (battle_id.empty()) {
      SetText(Part(R + "RaceTeam1/Score"), "0");
      SetText(Part(R + "TimeLeft"), "");
      Show(Part(R + "RaceTeam2"), false);
      Show(Part(R + "RaceBattleButton"), false);
      Show(Part(R + "UnknownRaceTeam2"), true);
      Show(Part(R + "NextBattleButton"), true);
      if (!leader) return ShowRaceState("Ready");
      DatabaseReference waiting = root.Child("team_battles").Child("waiting_list");
      std::optional<TeamWaitingListData> entry;
      if (!server.GetQueryFromDatabase(waiting.ChildKey(team_id), entry)) return;
      if (!entry) return ShowRaceState("Ready");
      Show(Part(R + "BattleSearch"), true);
      Show(Part(R + "NextBattleButton"), false);
      // An entry dated later than now starts no search yet. NextBattleButtonClicked writes the
      // current server time, so its entries do not have to wait here.
      if (now < entry->time) return ShowRaceState("Ready");
      DataSnapshot list;
      if (!server.GetQueryFromDatabaseAsSnapshot(
              waiting.OrderByKey().LimitToFirst(WAITING_LIST_READ), list)) {
        return;
      }
      if (!list.Exists() || list.ChildrenCount() == 0) {
        Log::Line("Nobody in waiting list");
        return ShowRaceState("Ready");
      }
      std::optional<TeamData> opponent;
      std::string opponent_id;
      // Takes the first listed team whose record still exists. The team's own entry is passed
      // over, or it would be matched with itself, and an entry of a deleted team leaves opponent
      // empty, so the loop goes on.
      for (const DataSnapshot& child : list.Children()) {
        if (!child.HasChild("time") || !child.HasChild("trophies") || child.Key() == team_id) {
          continue;
        }
        if (!server.GetQueryFromDatabase(root.Child("teams").ChildKey(child.Key()), opponent)) {
          return;
        }
        if (opponent) {
          opponent_id = child.Key();
          break;
        }
      }
      if (!opponent) return ShowRaceState("Ready");
      // One write: the battle, both teams off the list, both teams in the battle.
      std::string id = GameData::RandomString(8);
      BattleData battle;
      battle.team_id1 = team_id;
      battle.team_id2 = opponent_id;
      // The trophies are fixed at the start: RaceEndedButtonClicked reckons with these two values,
      // whatever the teams' records say by then.
      battle.team_trophies1 = team->trophies;
      battle.team_trophies2 = opponent->trophies;
      battle.finish_time = now + BATTLE_SECONDS;
      // RaceBattleButtonClicked races this type only; for a higher one it asks the player to
      // update.
      battle.battle_type = 1;
      battle.battle_type_arg = GetRandomLevels();
      // Each key is a path below the root, which lets one patch reach five places; a null value
      // removes its node. In separate writes, a failure between them could leave a team in a
      // battle and still on the waiting list.
      nlohmann::ordered_json write = nlohmann::ordered_json::object();
      write["team_battles/battles/" + id] = RecordToJson(battle);
      write["team_battles/waiting_list/" + team_id] = nullptr;
      write["team_battles/waiting_list/" + opponent_id] = nullptr;
      write["teams/" + team_id + "/battle_id"] = id;
      write["teams/" + opponent_id + "/battle_id"] = id;
      Log::Line("New team battle " + id + " against " + opponent_id);
      StartRoutine(ReportRefusal(server.RestPatch(root, write), "Could not start the battle"),
                   "CreateBattle");
      // No view is shown, so the flag stays set and a later frame finds the new battle through the
      // team's battle_id.
      server.RefreshServerData();
      return;
    }
    // Remembering the battle lets a member see its results even after the leader has closed it and
    // the team's battle_id is gone.
    prefs.SetString(PrefKeys::LAST_BATTLE_ID, battle_id);
    std::optional<BattleData> battle;
    if (!server.GetQueryFromDatabase(battles.ChildKey(battle_id), battle)) return;
    if (!battle) return detach();
    Show(Part(R + "RaceTeam2"), true);
    Show(Part(R + "UnknownRaceTeam2"), false);
    Show(Part(R + "NextBattleButton"), false);
    std::string opponent_id = battle->team_id1 == team_id ? battle->team_id2 : battle->team_id1;
    std::optional<TeamData> opponent;
    if (!server.GetQueryFromDatabase(root.Child("teams").ChildKey(opponent_id), opponent)) return;
    // A deleted opponent does not stop the display, as the battle itself holds the ids and
    // trophies of both sides.
    SetText(Part(R + "RaceTeam2/TeamName"), opponent ? opponent->team_name : "Deleted");
    DataSnapshot node;
    if (!server.GetQueryFromDatabaseAsSnapshot(battles.ChildKey(battle_id), node)) return;
    if (!node.Exists()) {
      Log::Line("BattlaData not found");
      return ShowRaceState("Ready");
    }
    std::vector<TeamBattlePlayerRowData> rows;
    bool waiting = false;
    // The parameter team is the id of the scoring player's team and hides the TeamData of the same
    // name outside.
    EachScore(node, [&](const std::string& uid, int score, const std::string& team) {
      std::optional<UserData> user;
      if (!server.GetQueryFromDatabase(root.Child("users").ChildKey(uid).Child("user_data"),
                                       user)) {
        // Returning leaves only this call of the lambda, so the other players' records are still
        // asked for in the same frame. The flag then discards the incomplete rows after the loop.
        waiting = true;
        return;
      }
      // A player without a user record gets no row, so he takes up no place and earns no stars.
      if (!user) return;
      TeamBattlePlayerRowData row;
      row.user_data = *user;
      row.team_id = team;
      row.score = score;
      rows.push_back(std::move(row));
    });
    if (waiting) return;
    std::optional<UserBattleScore> mine;
    if (!server.GetQueryFromDatabase(battles.ChildKey(battle_id).Child("scores").ChildKey(me),
                                     mine)) {
      return;
    }
    // Places come from the scores, stars from the places, and a team's figure is the sum of its
    // players' stars. If places 0, 1 and 2 earned 5, 3 and 1 stars, a team holding places 0 and 2
    // would show 6 against 3.
    std::stable_sort(rows.begin(), rows.end(),
                     [](const auto& a, const auto& b) { return a.score > b.score; });
    int own_stars = 0, opponent_stars = 0;
    for (std::size_t p = 0; p < rows.size(); ++p) {
      rows[p].rank = static_cast<int>(p);
      rows[p].stars = GameplayData::TeamBattlePositionToStars(static_cast<int>(p));
      bool own = rows[p].team_id == team_id;
      (own ? own_stars : opponent_stars) += rows[p].stars;
      rows[p].panel_sprite = own ? _my_team_panel : _opponent_team_panel;
    }
    _team_battle_player_list_sorted = rows;
    Show(Part(R + "RaceBattleButton"), true);
    SetText(Part(R + "RaceTeam1/Score"), std::to_string(own_stars));
    SetText(Part(R + "RaceTeam2/Score"), std::to_string(opponent_stars));
    if (GameObject* list = Part(R + "PlayersScrollList")) {
      if (auto* scroll = list->GetComponent<ScrollListScript>()) scroll->UpdateList(rows);
    }
    // Less than one second left counts as ended: with finish_time equal to now the difference is
    // 0, so the final results appear and the button for racing gives way to the one for closing.
    int left = battle->finish_time - now;
    if (left < 1) {
      SetText(Part(R + "TimeLeft"), "Final Results");
      Show(Part(R + "RaceBattleButton"), false);
      Show(Part(R + "RaceEndedButton"), true);
    } else {
      SetText(Part(R + "TimeLeft"), GameData::TimeLeftString(left, false));
    }
    // Clears the flag, so the scores and the time left stand as drawn until something sets it
    // again.
    ShowRaceState("Ready");
  } catch (const std::exception& e) {
    // Ending on "Ready" stops the reading; with the flag still set, the same exception could come
    // back on every frame.
    Log::Line(std::string("Team battle panel: ") + e.what());
    ShowRaceState("Ready");
  }
}

// Draws three different levels by erasing each drawn one from a local copy, and joins them with
// commas, as in "4,12,7". CHALLENGE_LEVELS must hold at least three. RaceBattleButtonClicked turns
// the text back into numbers through ParseBattleLevels.
std::string TeamPanelScript::GetRandomLevels() {
  std::vector<int> levels(ServerData::CHALLENGE_LEVELS.begin(), ServerData::CHALLENGE_LEVELS.end());
  std::string text;
  for (int i = 0; i < 3; ++i) {
    int at = Random::Range(0, static_cast<int>(levels.size()) - 1);
    if (i > 0) text += ",";
    text += std::to_string(levels[static_cast<std::size_t>(at)]);
    levels.erase(levels.begin() + at);
  }
  return text;
}

// Only puts the team on the waiting list. The match is made later in UpdateSubPanelRace, by the
// leader's device on either side that finds the other team.
void TeamPanelScript::NextBattleButtonClicked() {
  panel::Popup();
  GameData* g = GameData::game_data;
  if (!BackendReady() || g->ServerTime() == 0 || !UpdateTeamFromServer()) return;
  std::optional<TeamData> team;
  if (!ReadOwnTeam(team) || !team) return;
  // Decided by the server's record, since the button is shown to members too, with a text that
  // tells them to wait.
  if (team->team_leader != g->UserID()) {
    panel::ErrorSound();
    g->OpenDialogBox("Only team leaders can start a new team battle", true);
    return;
  }
  ServerData& server = *g->_server_data;
  std::string team_id = app().prefs().GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  // The search passes over entries that lack a time or trophies, so both have to be written.
  TeamWaitingListData entry{team->trophies, g->ServerTime()};
  try {
    DatabaseReference node =
        server._database_reference.Child("team_battles").Child("waiting_list").ChildKey(team_id);
    StartRoutine(
        ReportRefusal(server.RestPut(node, RecordToJsonText(entry)), "Could not look for a battle"),
        "JoinWaitingList");
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
    return;
  }
  server.RefreshServerData();
  // Sends the panel through UpdateSubPanelRace again, which shows the search once the new entry
  // can be read.
  _sub_panel_race_loading = true;
}

// Checks the battle, hands it to the game through the _team_battle_ fields of GameData and opens
// the ropes panel. Nothing repeats the press: if a query has no answer yet, the method returns and
// the player has to press again.
void TeamPanelScript::RaceBattleButtonClicked() {
  panel::Popup();
  GameData* g = GameData::game_data;
  if (!BackendReady() || g->ServerTime() == 0 || !UpdateTeamFromServer()) return;
  ServerData& server = *g->_server_data;
  std::optional<TeamData> team;
  if (!ReadOwnTeam(team) || !team || !team->battle_id || team->battle_id->empty()) return;
  std::string team_id = app().prefs().GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  std::string battle_id = *team->battle_id;
  DatabaseReference battles = server._database_reference.Child("team_battles").Child("battles");
  std::optional<BattleData> battle;
  std::optional<UserBattleScore> mine;
  try {
    if (!server.GetQueryFromDatabase(battles.ChildKey(battle_id), battle) || !battle) return;
    if (!server.GetQueryFromDatabase(
            battles.ChildKey(battle_id).Child("scores").ChildKey(g->UserID()), mine)) {
      return;
    }
  } catch (const std::exception&) {
    return;
  }
  if (battle->battle_type > 1) {
    panel::ErrorSound();
    g->OpenDialogBox("Please update Vantrel version to race!", true);
    return;
  }
  if (battle->battle_type < 1) return;
  if (battle->finish_time < g->ServerTime()) {
    panel::ErrorSound();
    g->OpenDialogBox("Team Battle Ended!", true);
    return;
  }
  // The last check before GameData is touched, so a refused press leaves no half-set battle
  // behind.
  std::optional<std::vector<int>> levels = ParseBattleLevels(battle->battle_type_arg);
  if (!levels) {
    g->OpenDialogBox("Please Update Vantrel version to race!", false);
    return;
  }
  g->_team_battle_levels = *levels;
  g->_team_battle_id = battle_id;
  g->_team_battle_my_team_id = team_id;
  g->_team_battle_level_index = 0;
  // A player with no stored score in this battle starts from a record of 0.
  g->_team_battle_my_score_record = mine ? mine->score : 0;
  g->_team_battle_opponent_team_id =
      battle->team_id1 == team_id ? battle->team_id2 : battle->team_id1;
  try {
    // Runs lie under "replays", then "level" and the number, then the team id, so three levels and
    // two teams make six nodes to ask for again. An exception here is swallowed and the race still
    // opens.
    DatabaseReference runs = battles.ChildKey(battle_id).Child("replays");
    for (int level : *levels) {
      DatabaseReference at = runs.ChildKey("level" + std::to_string(level));
      server.RefreshServerData(at.ChildKey(battle->team_id1));
      server.RefreshServerData(at.ChildKey(battle->team_id2));
    }
    server.RefreshServerData(battles.ChildKey(battle_id).Child("scores").ChildKey(g->UserID()));
  } catch (const std::exception&) {
  }
  // Has to agree with _team_battle_level_index, which was set to 0 above.
  g->_level = levels->front();
  g->_boss_level = false;
  g->_game_mode = GameData::GameMode::TeamBattle;
  g->_user_map = false;
  MainMenuScript::OpenRopesPanel();
}

// The effect depends on who presses. A member, or a player whose team is gone, only forgets the
// battle on this device; the leader closes it for his team and writes the new trophies.
void TeamPanelScript::RaceEndedButtonClicked() {
  GameData* g = GameData::game_data;
  if (!BackendReady() || !UpdateTeamFromServer()) return;
  std::optional<TeamData> team;
  if (!ReadOwnTeam(team)) return;
  PreferenceStore& prefs = app().prefs();
  ServerData& server = *g->_server_data;
  if (!team || team->team_leader != g->UserID()) {
    prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
    panel::Popup();
    _sub_panel_race_loading = true;
    server.RefreshServerData();
    return;
  }
  std::string battle_id = prefs.GetString(PrefKeys::LAST_BATTLE_ID, "");
  if (battle_id.empty()) return;
  std::string team_id = prefs.GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM));
  DatabaseReference battles = server._database_reference.Child("team_battles").Child("battles");
  std::optional<BattleData> battle;
  DataSnapshot node;
  try {
    if (!server.GetQueryFromDatabase(battles.ChildKey(battle_id), battle)) return;
    // An unanswered query keeps the remembered id, so the press can be repeated, while a battle
    // that no longer exists is forgotten.
    if (!battle || !server.GetQueryFromDatabaseAsSnapshot(battles.ChildKey(battle_id), node)) {
      if (!battle) prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
      return;
    }
  } catch (const std::exception&) {
    prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
    return;
  }
  // Equal times pass as ended, which fits UpdateSubPanelRace: it offers this button when 0 seconds
  // are left.
  if (battle->finish_time > g->ServerTime()) {
    g->OpenDialogBox("The team battle has not ended yet", true);
    return;
  }
  if (team->battle_id.value_or("") != battle_id) {
    // Closed already (by this leader on another device, say): nothing moves twice.
    prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
    g->OpenDialogBox("This team battle is closed already", false);
    _sub_panel_race_loading = true;
    return;
  }
  // The battle stores its teams in the order of the match, so own and opponent values have to be
  // picked by the team's side.
  bool first = battle->team_id1 == team_id;
  int own = first ? battle->team_trophies1 : battle->team_trophies2;
  int opponent = first ? battle->team_trophies2 : battle->team_trophies1;
  // Adds up the raw scores, not the stars that the panel shows: 300 and 200 against a single 450
  // gives 500 to 450. A score that is not this team's goes to the opponent, and long long leaves
  // room for sums beyond an int.
  long long own_sum = 0, opponent_sum = 0;
  EachScore(node, [&](const std::string&, int score, const std::string& team_of) {
    (team_of == team_id ? own_sum : opponent_sum) += score;
  });
  int trophies = TeamBattleTrophies(own, opponent, own_sum, opponent_sum);
  Log::Line("New Team Trophies: " + std::to_string(trophies));
  nlohmann::ordered_json write = nlohmann::ordered_json::object();
  // Removing the id in the same patch that sets the trophies is what makes the check for a closed
  // battle work: a later press finds no matching battle_id and moves nothing. The opponent's
  // record is not touched.
  write["battle_id"] = nullptr;
  write["trophies"] = trophies;
  try {
    StartRoutine(
        ReportRefusal(
            server.RestPatch(server._database_reference.Child("teams").ChildKey(team_id), write),
            "Could not close the battle"),
        "CloseBattle");
  } catch (const std::exception& e) {
    Log::Line(std::string("DB Update exception=") + e.what());
    return;
  }
  prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
  server.RefreshServerData();
  _sub_panel_race_loading = true;
  panel::Popup();
}

// The first check that fails ends the press. Gems are only counted here; LoadingUntilTeamCreated
// takes them after the server has shown the new membership.
void TeamPanelScript::ClickedCreateTeam() {
  panel::Popup();
  GameData* g = GameData::game_data;
  PreferenceStore& prefs = app().prefs();
  if (!g || _creating) return;
  if (prefs.GetString(PrefKeys::TEAM, std::string(PrefDefaults::TEAM)) != PrefDefaults::TEAM) {
    g->OpenDialogBox("To create a new team you must leave your current team!", true);
    return;
  }
  if (prefs.GetInt(PrefKeys::GEMS, 0) < CREATE_TEAM_COST_GEMS) {
    panel::ErrorSound();
    panel::Trigger(app().scenes().active_scene().Find("MainMenuButtons/Money/buy_more_image2"),
                   "PopAndBack");
    return;
  }
  Scene& scene = app().scenes().active_scene();
  // A missing object or input field reads as empty text, which then goes through the text rules
  // like typed text.
  auto field_text = [&](const char* path) {
    GameObject* o = scene.Find(path);
    auto* input = o ? o->GetComponent<InputField>() : nullptr;
    return input ? input->text : std::string();
  };
  std::string name = field_text("SubMenus/CreateTeam/Board/TeamNameInputField");
  std::string description = field_text("SubMenus/CreateTeam/Board/TeamDescriptionInputField");
  if (auto problem = TeamTextRules::NameProblem(name)) return g->OpenDialogBox(*problem, true);
  if (auto problem = TeamTextRules::DescriptionProblem(description)) {
    return g->OpenDialogBox(*problem, true);
  }
  if (!BackendReady()) {
    g->OpenDialogBox("Not connected to the server, please try again later", true);
    return;
  }
  // Chosen on this side, so that the waiting routine knows which team to look for.
  std::string id = GameData::RandomString(8);
  std::shared_ptr<PendingHttp> write = g->_server_data->CreateTeam(id, name, description);
  // Both routines watch the same write: this one reports a refusal, the next one waits for the
  // team to appear.
  StartRoutine(ReportRefusal(write, "Failed creating team"), "CreateTeam");
  StartRoutine(LoadingUntilTeamCreated(id, write), "LoadingUntilTeamCreated");
}

// Waits for the write to finish and then for the membership to be readable, all within
// CREATE_TEAM_WAIT_SECONDS. Only then are the team stored and the gems taken, so a refused
// creation costs none.
Routine TeamPanelScript::LoadingUntilTeamCreated(std::string team_id,
                                                 std::shared_ptr<PendingHttp> write) {
  _creating = true;
  // The destructor clears the flag on every way out, including the destruction of the suspended
  // coroutine, so no exit needs its own reset. While the flag is set, ClickedCreateTeam ignores
  // further presses.
  struct Creating {
    bool& flag;
    ~Creating() { flag = false; }
  } creating{_creating};
  Scene& scene = app().scenes().active_scene();
  GameObject* loading = scene.Find("SubMenus/CreateTeam/Board/Loading");
  Show(loading, true);
  co_await WaitRealSeconds(0.1);
  GameData& g = G();
  ServerData& server = *g._server_data;
  double until = app().time().time + CREATE_TEAM_WAIT_SECONDS;
  DatabaseReference member =
      server._database_reference.Child("teams").ChildKey(team_id).Child("members").ChildKey(
          g.UserID());
  while (app().time().time < until) {
    // A write the server refused says why (ReportRefusal); there is nothing to wait for.
    if (write->done && !write->response.ok()) {
      Show(loading, false);
      co_return;
    }
    // The membership is not asked for before the write is done: an answer from before it would be
    // empty and be taken for a failure below.
    if (!write->done) {
      co_await NextFrame();
      continue;
    }
    std::optional<TeamMemberData> record;
    if (BackendReady() && server.GetQueryFromDatabase(member, record)) {
      if (!record) {
        g.OpenDialogBox("Failed creating team, please try again later", true);
        Show(loading, false);
        co_return;
      }
      PreferenceStore& prefs = app().prefs();
      // Counted again because the gems may have changed since the press.
      if (prefs.GetInt(PrefKeys::GEMS, 0) >= CREATE_TEAM_COST_GEMS) {
        prefs.SetString(PrefKeys::TEAM, team_id);
        prefs.SetString(PrefKeys::LAST_BATTLE_ID, "");
        Log::Line("Created User Team " + team_id);
        g.BuyWithDiamonds(CREATE_TEAM_COST_GEMS);
        panel::Sound(&GameAudioScript::Purchase);
      }
      Show(loading, false);
      CloseCreateTeamSubMenu(false);
      // Refreshes the server data and puts both sub-panels back to loading, so they are drawn with
      // the new team.
      Run();
      co_return;
    }
    co_await NextFrame();
  }
  // Reached only when the time is up, with the write unfinished or the membership still
  // unanswered.
  g.OpenDialogBox("Failed creating team, Please try again later", true);
  Show(loading, false);
}

void TeamPanelScript::CloseCreateTeamSubMenu(bool sound) {
  if (MainMenuScript* menu = MainMenuScript::_main_menu) menu->ClosePopup("CreateTeam", sound);
}

// The name "CloseCreateTeamSubMenu" is bound to CloseCreateTeamSubMenuClicked, because the method
// that bears that name takes a bool.
VANTREL_REGISTER_COMPONENT(TeamPanelScript, [](auto& t) {
  t.Field("_sub_panel_on", &TeamPanelScript::_sub_panel_on)
      .Field("_sub_panel_off", &TeamPanelScript::_sub_panel_off)
      .Field("_my_team_panel", &TeamPanelScript::_my_team_panel)
      .Field("_opponent_team_panel", &TeamPanelScript::_opponent_team_panel)
      .Method("ClickedRankSubPanel", &TeamPanelScript::ClickedRankSubPanel)
      .Method("ClickedRaceSubPanel", &TeamPanelScript::ClickedRaceSubPanel)
      .Method("ClickedCreateTeam", &TeamPanelScript::ClickedCreateTeam)
      .Method("CloseCreateTeamSubMenu", &TeamPanelScript::CloseCreateTeamSubMenuClicked)
      .Method("NextBattleButtonClicked", &TeamPanelScript::NextBattleButtonClicked)
      .Method("RaceBattleButtonClicked", &TeamPanelScript::RaceBattleButtonClicked)
      .Method("RaceEndedButtonClicked", &TeamPanelScript::RaceEndedButtonClicked);
});

}  // namespace vantrel
