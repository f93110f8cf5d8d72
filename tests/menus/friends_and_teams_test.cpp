// Friends, challenges, teams and a team battle between several players, each with his own data
// folder, on one real server on loopback, through the panels' own code.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "build_paths.h"
#include "menus/friends_panel_script.h"
#include "menus/main_menu_script.h"
#include "menus/team_info_sub_menu_script.h"
#include "menus/team_panel_script.h"
#include "online/friends_data.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "race/race_fixture.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"
#include "support/headless_game.h"
#include "support/log_capture.h"
#include "support/test_backend.h"

namespace vantrel::testing {
namespace {

using Mode = GameData::GameMode;

// One player's game on the shared server: a returning player of this name and league, in the
// main menu. Only one game runs at a time (the game-wide state is one per process); the player's
// data folder keeps his sign-in and preferences from one game to the next.
struct Player {
  std::unique_ptr<HeadlessGame> game;
  Player(TestBackend& backend, const TempDir& dir, const std::string& name, int league = 7) {
    HeadlessGame::Options o;
    o.data_dir = dir.path();
    o.backend = backend.url();
    game = std::make_unique<HeadlessGame>(o);
    PreferenceStore& prefs = game->app().prefs();
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::MENU_TUTORIAL_STATE, 3);
    prefs.SetString(PrefKeys::PLAYER_NAME, name);
    prefs.SetInt(PrefKeys::LEAGUE, league);
    game->Frames(1);
    EXPECT_TRUE(Until([&] { return g()._backend_state == GameData::BackendState::Ready; }));
    EXPECT_TRUE(Until([&] { return !backend.Get("users/" + uid() + "/user_data").is_null(); }));
  }
  GameData& g() { return game->game_data(); }
  std::string uid() { return g().UserID(); }
  bool Until(const std::function<bool()>& condition, double seconds = 15.0) {
    return game->FramesUntil(condition, seconds);
  }
  PreferenceStore& prefs() { return game->app().prefs(); }
  GameObject* Find(const std::string& path) { return game->app().scenes().Find(path); }
  std::string TextAt(const std::string& path) {
    GameObject* o = Find(path);
    Text* t = o ? o->GetComponent<Text>() : nullptr;
    return t ? t->text : std::string("<none at " + path + ">");
  }
  std::string Dialog() {
    GameObject* box = g().game_object().Find("Canvas/DialogBox");
    if (!box || !box->active_self()) return "";
    return g().game_object().Find("Canvas/DialogBox/Box/Text")->GetComponent<Text>()->text;
  }
  void CloseDialog() { g().DialogBoxButton(); }
  void Tab(const char* button) {
    MainMenuScript::_main_menu->SelectTab(button, true);
    game->Frames(2);
  }
  // The texts of a scroll list's shown rows, each as "child texts joined by |".
  std::vector<std::string> Rows(const std::string& list, const std::vector<std::string>& parts) {
    std::vector<std::string> rows;
    GameObject* content = Find(list + "/Viewport/Content");
    if (!content) return rows;
    for (std::size_t i = 0; i < content->child_count(); ++i) {
      GameObject& row = content->child(i);
      if (!row.active_self() || row.name().rfind("RowObject", 0) == 0) continue;
      std::string line;
      for (const std::string& part : parts) {
        Text* t = row.Find(part) ? row.Find(part)->GetComponent<Text>() : nullptr;
        line += (line.empty() ? "" : "|") + (t ? t->text : std::string("?"));
      }
      rows.push_back(line);
    }
    return rows;
  }
};

std::string Script(const char* file, const std::string& before = "") {
  std::string error;
  auto text = Files::ReadAllBytes(SourcePath(std::string("tests/race/inputs/") + file), &error);
  EXPECT_TRUE(text) << error;
  return before + text.value_or("");
}

// A challenge race of level 2, played to the podium, its run and record uploaded.
void RaceChallenge(TestBackend& backend, const TempDir& dir, const std::string& script) {
  LogCapture log;
  RaceRun run(2, script, Mode::ChallengeFriends, dir.path(), false, backend.url());
  run.UntilStarted();
  for (int i = 0; i < 4000 && !run.race()._reached_podium; ++i)
    run.Frames(1);
  ASSERT_TRUE(run.race()._reached_podium);
  auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!log.Contains("Uploading done") && std::chrono::steady_clock::now() < end)
    run.Frames(1);
  EXPECT_TRUE(log.Contains("Database updated")) << "the challenge record was not stored";
}

TEST(FriendsAndTeams, FriendsByLinkRaceTheDailyChallengeAndSeeEachOtherRanked) {
  TestBackend backend;
  // Every day's challenge is level 2, the level the test's inputs finish.
  ASSERT_EQ(backend.Put("server_data/challenge_levels", "2"), 200);
  TempDir ann_dir, bob_dir;
  std::string ann, bob;
  { ann = Player(backend, ann_dir, "Ann").uid(); }
  {
    Player b(backend, bob_dir, "Bob");
    bob = b.uid();
    // His own link is refused with its reason; Ann's makes them friends both ways.
    b.g().OnDynamicLink("vantrel://x/index.html?user_id=" + bob);
    EXPECT_NE(b.Dialog().find("your own friendship link"), std::string::npos) << b.Dialog();
    b.CloseDialog();
    b.g().OnDynamicLink("vantrel://x/index.html?user_id=" + ann);
    ASSERT_TRUE(b.Until([&] {
      return !backend.Get("users/" + ann + "/friends/" + bob).is_null() &&
             !backend.Get("users/" + bob + "/friends/" + ann).is_null();
    }));
    EXPECT_NE(b.Dialog().find("You and Ann are friends now!"), std::string::npos) << b.Dialog();
  }
  RaceChallenge(backend, ann_dir, Script("level2.txt"));
  int day = 0;
  {
    Player b(backend, bob_dir, "Bob");
    day = ChallengePeriods::Day(b.g().ServerTime());
    nlohmann::json record = backend.Get("users/" + ann + "/daily_challenge_" + std::to_string(day));
    ASSERT_TRUE(record.is_object()) << "Ann's challenge time";
    b.Tab("FriendsButton");
    const std::string board = "Panels/FriendsPanel/Board/";
    const std::vector<std::string> parts = {"PlaceText", "PlayerName", "ScoreText"};
    const std::string list = board + "Daily/Scoreboard/ScrollView";
    ASSERT_TRUE(b.Until([&] { return b.Rows(list, parts).size() == 2; }));
    std::vector<std::string> rows = b.Rows(list, parts);
    EXPECT_EQ(rows[0], "1.|Ann|" + GameData::TimeToText(record["seconds"].get<float>()));
    EXPECT_EQ(rows[1], "2.|Bob|--");
    EXPECT_EQ(b.TextAt(board + "Daily/PlayLevel/LevelName"), "Tribal Sands");
    // The race against her: her run is the ghost.
    FriendsPanelScript::_friends_panel->PlayChallenge();
    EXPECT_EQ(b.g()._game_mode, Mode::ChallengeFriends);
    EXPECT_EQ(b.g()._challenge_name, "daily_challenge_" + std::to_string(day));
    EXPECT_EQ(b.g()._challenge_replay_ids,
              std::vector<std::string>{record["replay_id"].get<std::string>()});
    ASSERT_TRUE(b.Until(
        [&] {
          GetReplays& r = *b.g()._get_replays;
          return r._mode == Mode::ChallengeFriends &&
                 r._state == GetReplays::GetReplaysState::Ready &&
                 b.game->app().scenes().active_scene().name() == "MainScene" && r._opponents == 1;
        },
        30.0))
        << "Ann's run was not raced as a ghost";
  }
  // Bob's run: the same inputs, so the same time, and the two may be ranked either way.
  RaceChallenge(backend, bob_dir, Script("level2.txt"));
  {
    Player a(backend, ann_dir, "Ann");
    a.Tab("FriendsButton");
    const std::string list = "Panels/FriendsPanel/Board/Daily/Scoreboard/ScrollView";
    ASSERT_TRUE(a.Until([&] {
      auto rows = a.Rows(list, {"PlayerName", "ScoreText"});
      return rows.size() == 2 && rows[1].find("--") == std::string::npos;
    }));
    auto rows = a.Rows(list, {"PlaceText", "PlayerName"});
    std::sort(rows.begin() + 0, rows.end(), [](const std::string& x, const std::string& y) {
      return x.substr(x.find('|')) < y.substr(y.find('|'));
    });
    EXPECT_TRUE(rows == (std::vector<std::string>{"1.|Ann", "2.|Bob"}) ||
                rows == (std::vector<std::string>{"2.|Ann", "1.|Bob"}))
        << rows[0] << ", " << rows[1];
    EXPECT_EQ(a.prefs().GetInt(PrefKeys::CHALLENGE_DAILY, 0), day) << "she has a time today";
    EXPECT_EQ(a.prefs().GetInt(PrefKeys::CHALLENGE_WEEKLY, 0), 0) << "a daily time only";
  }
}

// Types into one of the create-team dialog's fields.
void Type(Player& p, const char* field, const std::string& text) {
  GameObject* o = p.Find(std::string("SubMenus/CreateTeam/Board/") + field);
  ASSERT_TRUE(o);
  o->GetComponent<InputField>()->text = text;
}

// Founds a team from the ranking's create button; returns its id.
std::string CreateTeam(Player& p, const std::string& name) {
  p.Tab("TeamButton");
  MainMenuScript::_main_menu->ClickedCreateTeamMenu();
  Type(p, "TeamNameInputField", name);
  Type(p, "TeamDescriptionInputField", "We swing \"hard\"");
  TeamPanelScript::_team_panel->ClickedCreateTeam();
  EXPECT_TRUE(p.Until([&] { return p.prefs().GetString(PrefKeys::TEAM, "No Team") != "No Team"; }))
      << p.Dialog();
  return p.prefs().GetString(PrefKeys::TEAM, "");
}

// Joins a team from its information pop-up.
void Join(Player& p, const std::string& team) {
  p.Tab("TeamButton");
  MainMenuScript::_main_menu->OpenPopup("TeamInfo", "Pop", false);
  auto* info = p.Find(TeamInfoSubMenuScript::PATH)->GetComponent<TeamInfoSubMenuScript>();
  info->SetTeamInfo(team);
  ASSERT_TRUE(p.Until([&] { return !info->_members_user_ids.empty(); }));
  info->JoinTeam();
}

// The battle sub-panel, built again and read once it is ready.
void ShowBattle(Player& p) {
  p.Tab("TeamButton");
  TeamPanelScript::_team_panel->ClickedRaceSubPanel();
  TeamPanelScript::Reload();
  ASSERT_TRUE(p.Until([&] { return !TeamPanelScript::_team_panel->_sub_panel_race_loading; }));
}

TEST(FriendsAndTeams, TwoTeamsOfTwoArePairedScoredAndClosedWithTheTrophiesMoved) {
  TestBackend backend;
  TempDir ann_dir, dan_dir, cy_dir, bob_dir, eve_dir;
  const std::string R = "Panels/TeamPanel/Board/SubPanels/RacePanel/Ready/";
  std::string t1, t2, ann, cy, dan, bob;
  {
    Player a(backend, ann_dir, "Ann");
    ann = a.uid();
    // Markup and a novel as a name are refused before anything is written.
    a.Tab("TeamButton");
    MainMenuScript::_main_menu->ClickedCreateTeamMenu();
    for (const std::string& bad : {std::string("<b>Bold</b>"), std::string(10000, 'x')}) {
      Type(a, "TeamNameInputField", bad);
      Type(a, "TeamDescriptionInputField", "x");
      TeamPanelScript::_team_panel->ClickedCreateTeam();
      EXPECT_NE(a.Dialog().find("team name"), std::string::npos) << a.Dialog();
      a.CloseDialog();
    }
    EXPECT_TRUE(backend.Get("teams").is_null());
    t1 = CreateTeam(a, "Rope \"Riders\"");
    EXPECT_EQ(backend.Get("teams/" + t1 + "/team_name"), "Rope \"Riders\"");
    EXPECT_EQ(a.prefs().GetInt(PrefKeys::GEMS, 0), 450) << "a team costs 50 gems";
    // A second team while leading one is refused.
    TeamPanelScript::_team_panel->ClickedCreateTeam();
    EXPECT_NE(a.Dialog().find("leave your current team"), std::string::npos);
    a.CloseDialog();
  }
  {
    Player c(backend, cy_dir, "Cy");
    cy = c.uid();
    c.Tab("TeamButton");
    MainMenuScript::_main_menu->ClickedCreateTeamMenu();
    Type(c, "TeamNameInputField", "Rope \"Riders\"");
    Type(c, "TeamDescriptionInputField", "copy");
    TeamPanelScript::_team_panel->ClickedCreateTeam();
    ASSERT_TRUE(c.Until([&] {
      return c.Dialog().find("already a team called") != std::string::npos;
    })) << c.Dialog();
    c.CloseDialog();
    ASSERT_TRUE(
        c.Until([&] { return !c.Find("SubMenus/CreateTeam/Board/Loading")->active_self(); }));
    t2 = CreateTeam(c, "Swingers");
  }
  {
    Player d(backend, dan_dir, "Dan");
    dan = d.uid();
    Join(d, t1);
    ASSERT_TRUE(d.Until([&] { return !backend.Get("teams/" + t1 + "/members/" + dan).is_null(); }));
    EXPECT_EQ(d.prefs().GetString(PrefKeys::TEAM, ""), t1);
    // A member cannot put the team on the waiting list.
    ShowBattle(d);
    TeamPanelScript::_team_panel->NextBattleButtonClicked();
    EXPECT_EQ(d.Dialog(), "Only team leaders can start a new team battle");
  }
  {
    Player b(backend, bob_dir, "Bob");
    bob = b.uid();
    Join(b, t2);
    ASSERT_TRUE(b.Until([&] { return !backend.Get("teams/" + t2 + "/members/" + bob).is_null(); }));
    // Already in a team: another one is refused.
    MainMenuScript::_main_menu->OpenPopup("TeamInfo", "Pop", false);
    auto* info = b.Find(TeamInfoSubMenuScript::PATH)->GetComponent<TeamInfoSubMenuScript>();
    info->SetTeamInfo(t1);
    ASSERT_TRUE(b.Until([&] { return info->_members_user_ids.size() == 2; }));
    info->JoinTeam();
    EXPECT_EQ(b.Dialog(), "To join a new team you must leave your current team!");
  }
  // Both leaders wait; the second one's panel pairs the teams.
  {
    Player a(backend, ann_dir, "Ann");
    ShowBattle(a);
    TeamPanelScript::_team_panel->NextBattleButtonClicked();
    ASSERT_TRUE(a.Until([&] { return !backend.Get("team_battles/waiting_list/" + t1).is_null(); }));
  }
  std::string battle;
  {
    Player c(backend, cy_dir, "Cy");
    ShowBattle(c);
    TeamPanelScript::_team_panel->NextBattleButtonClicked();
    ASSERT_TRUE(c.Until(
        [&] {
          TeamPanelScript::_team_panel->_sub_panel_race_loading = true;
          return backend.Get("teams/" + t2 + "/battle_id").is_string();
        },
        30.0));
    battle = backend.Get("teams/" + t2 + "/battle_id").get<std::string>();
    EXPECT_EQ(backend.Get("teams/" + t1 + "/battle_id"), battle);
    EXPECT_TRUE(backend.Get("team_battles/waiting_list").is_null());
    nlohmann::json record = backend.Get("team_battles/battles/" + battle);
    EXPECT_EQ(record["team_id1"], t2);
    EXPECT_EQ(record["team_id2"], t1);
    EXPECT_EQ(record["battle_type"], 1);
  }
  // Each player starts his battle race from the panel and writes the score the race writes after
  // the last level: Ann 8000 and Dan 3000 against Cy 7000 and Bob 6000. Ann's team leads in
  // stars (100 + 61 against 80 + 70) and loses on the sum of scores (11000 against 13000).
  struct Score {
    const TempDir* dir;
    const char* name;
    int score;
  };
  for (const Score& s : {Score{&cy_dir, "Cy", 7000}, Score{&bob_dir, "Bob", 6000},
                         Score{&ann_dir, "Ann", 8000}, Score{&dan_dir, "Dan", 3000}}) {
    Player p(backend, *s.dir, s.name);
    ShowBattle(p);
    EXPECT_EQ(p.TextAt(R + "RaceBattleButton/Text"), "RACE!");
    TeamPanelScript::_team_panel->RaceBattleButtonClicked();
    EXPECT_EQ(p.g()._game_mode, Mode::TeamBattle);
    EXPECT_EQ(p.g()._team_battle_id, battle);
    EXPECT_EQ(p.g()._team_battle_levels.size(), 3u);
    p.g()._team_battle_total_score = s.score;
    p.g().UploadTeamBattleScore();
    ASSERT_TRUE(p.Until([&] {
      return !backend.Get("team_battles/battles/" + battle + "/scores/" + p.uid()).is_null();
    }));
  }
  // A battle race: the other team's runs of its first level come down as ghosts. (Ann's run of
  // level 2 is a seed run, stored as she would have stored it.)
  ASSERT_EQ(backend.Put("team_battles/battles/" + battle + "/battle_type_arg", "2,3,4"), 200);
  std::string error;
  auto run = Files::ReadAllBytes(
      std::string(VANTREL_BUILD_ASSETS_DIR) + "/seed/level2/R_4b9a4be7c6.dat", &error);
  ASSERT_TRUE(run) << error;
  ASSERT_EQ(backend.PutFile("replays_team_battles", "R_4b9a4be7c6", *run), 200);
  ASSERT_EQ(backend.Put("team_battles/battles/" + battle + "/replays/level2/" + t1 + "/" + ann,
                        {{"seconds", 24.0}, {"replay_id", "R_4b9a4be7c6"}}),
            200);
  {
    Player b(backend, bob_dir, "Bob");
    ShowBattle(b);
    TeamPanelScript::_team_panel->RaceBattleButtonClicked();
    EXPECT_EQ(b.g()._level, 2);
    EXPECT_EQ(b.g()._team_battle_opponent_team_id, t1);
    MainMenuScript::_main_menu->RopesRaceButton();
    ASSERT_TRUE(b.Until(
        [&] {
          GetReplays& r = *b.g()._get_replays;
          return b.game->app().scenes().active_scene().name() == "MainScene" &&
                 r._mode == Mode::TeamBattle && r._state == GetReplays::GetReplaysState::Ready &&
                 r._opponents == 1;
        },
        30.0))
        << "the battle's run was not raced as a ghost: mode "
        << static_cast<int>(b.g()._get_replays->_mode) << " state "
        << static_cast<int>(b.g()._get_replays->_state) << " opponents "
        << b.g()._get_replays->_opponents << " scene "
        << b.game->app().scenes().active_scene().name();
    EXPECT_EQ(b.g()._team_battle_replay_ids, std::vector<std::string>{"R_4b9a4be7c6"});
    EXPECT_TRUE(b.g()._team_battle_has_my_record) << "his own runs were read (none yet)";
    EXPECT_EQ(b.g()._team_battle_my_record_seconds, 0.0f);
  }
  // The closing takes the ratings the battle stored when it began, not the teams' of now.
  ASSERT_EQ(backend.Put("teams/" + t1 + "/trophies", 100), 200);
  {
    Player e(backend, eve_dir, "Eve");
    // Nobody joins a team in a battle.
    Join(e, t1);
    EXPECT_NE(e.Dialog().find("in a team battle"), std::string::npos) << e.Dialog();
    ShowBattle(e);
    EXPECT_TRUE(e.Find("Panels/TeamPanel/Board/SubPanels/RacePanel/NoTeam")->active_self());
  }
  {
    LogCapture log;
    Player d(backend, dan_dir, "Dan");
    ShowBattle(d);
    for (const char* line :
         {"Team battle panel", "BattlaData", "Team not found", "battle data empty"})
      EXPECT_FALSE(log.Contains(line)) << line;
    std::vector<std::string> rows =
        d.Rows(R + "PlayersScrollList",
               {"Button/PlayerRankName", "Button/PlayerScore", "Button/PlayerStars"});
    EXPECT_EQ(rows, (std::vector<std::string>{"1. Ann|8000|100", "2. Cy|7000|80", "3. Bob|6000|70",
                                              "4. Dan|3000|61"}));
    EXPECT_EQ(d.TextAt(R + "RaceTeam1/Score"), "161");
    EXPECT_EQ(d.TextAt(R + "RaceTeam2/Score"), "150");
    // Nobody leaves a team during its battle.
    TeamInfoSubMenuScript* info = nullptr;
    MainMenuScript::_main_menu->OpenPopup("TeamInfo", "Pop", false);
    info = d.Find(TeamInfoSubMenuScript::PATH)->GetComponent<TeamInfoSubMenuScript>();
    info->SetTeamInfo(t1);
    ASSERT_TRUE(d.Until([&] { return info->_in_team; }));
    info->JoinTeam();  // LEAVE
    EXPECT_EQ(d.Dialog(), "You can't leave your team during a team battle!");
  }
  // The battle ends.
  ASSERT_EQ(backend.Put("team_battles/battles/" + battle + "/finish_time", 1000), 200);
  {
    Player a(backend, ann_dir, "Ann");
    ShowBattle(a);
    EXPECT_EQ(a.TextAt(R + "TimeLeft"), "Final Results");
    EXPECT_TRUE(a.Find(R + "RaceEndedButton")->active_self());
    TeamPanelScript::_team_panel->RaceEndedButtonClicked();
    ASSERT_TRUE(a.Until([&] { return backend.Get("teams/" + t1 + "/battle_id").is_null(); }));
  }
  {
    Player c(backend, cy_dir, "Cy");
    ShowBattle(c);
    TeamPanelScript::_team_panel->RaceEndedButtonClicked();
    ASSERT_TRUE(c.Until([&] { return backend.Get("teams/" + t2 + "/battle_id").is_null(); }));
    // A second close moves nothing.
    TeamPanelScript::_team_panel->RaceEndedButtonClicked();
    c.game->Frames(30);
  }
  // Both teams were rated 0 when paired: the winner (Cy's, 13000 against 11000) gains 64, the
  // loser stays at 0, not below.
  EXPECT_EQ(backend.Get("teams/" + t2 + "/trophies"), 64);
  EXPECT_EQ(backend.Get("teams/" + t1 + "/trophies"), 0);
}

// Without a server both tabs say so in their loading state instead of loading for ever.
TEST(FriendsAndTeams, WithoutAServerBothTabsSaySoWhileTheyWait) {
  struct Case {
    const char* tab;
    const char* loading;
  };
  for (const Case& c :
       {Case{"FriendsButton", "Panels/FriendsPanel/Board/Daily/Loading/Text"},
        Case{"TeamButton", "Panels/TeamPanel/Board/SubPanels/RankPanel/Loading/Text"}}) {
    HeadlessGame::Options o;
    o.backend = "offline";
    HeadlessGame game(o);
    PreferenceStore& prefs = game.app().prefs();
    prefs.SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    prefs.SetInt(PrefKeys::CHANGED_NAME, 1);
    prefs.SetInt(PrefKeys::FINISHED_TUTORIAL, 1);
    prefs.SetInt(PrefKeys::LEAGUE, 7);
    prefs.SetString(PrefKeys::LAST_TEAM_BATTLE_SUB_PANEL, "Rank");
    game.Frames(5);
    MainMenuScript::_main_menu->SelectTab(c.tab, true);
    game.Frames(10);
    GameObject* text = game.app().scenes().Find(c.loading);
    ASSERT_TRUE(text && text->ActiveInHierarchy()) << c.tab;
    EXPECT_EQ(text->GetComponent<Text>()->text.rfind("No connection to the server", 0), 0u)
        << c.tab << ": " << text->GetComponent<Text>()->text;
  }
}

}  // namespace
}  // namespace vantrel::testing
