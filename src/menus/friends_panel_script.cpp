/*
 * Runs the friends tab: while the panel is fully faded in, Update redraws the board every frame
 * from the server data. UpdateFriendsBoard works out the current day and week, compares them with
 * those stored in the preferences to choose between the running board and final standings, and
 * shows a loading view while something is not ready. The period numbers and levels it leaves in
 * the fields are what NextChallengeButton and PlayChallenge work from, so a draw has to come
 * before them.
 */
#include "menus/friends_panel_script.h"

#include "economy/gameplay_data.h"
#include "menus/main_menu_script.h"
#include "menus/panel_helpers.h"
#include "online/friends_data.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "shell/preference_keys.h"

namespace vantrel {

FriendsPanelScript* FriendsPanelScript::_friends_panel = nullptr;

namespace {
using panel::SetText;
using panel::Show;
using Periods = ChallengePeriods;
}  // namespace

void FriendRowData::FillRow(GameObject& row) const {
  SetText(row.Find("PlaceText"), std::to_string(place) + ".");
  SetText(row.Find("PlayerName"), user.name);
  // A time of 0 means the challenge has not been finished and shows as "--".
  SetText(row.Find("ScoreText"), seconds > 0.0f ? GameData::TimeToText(seconds) : "--");
  // Skin 3, for example, gives "character3/idle/animation1".
  panel::SetSprite(row.Find("PlayerIcon"),
                   "character" + std::to_string(user.skin) + "/idle/animation1");
  panel::SetSprite(row.Find("League"), GameData::LeagueAsset(user.league));
}

void FriendsPanelScript::Awake() {
  _friends_panel = this;
  _board_challenge_daily = true;
}

void FriendsPanelScript::Start() {
  // Restores the saved tab through the same path as a click, but silently, since nobody pressed
  // anything.
  ChangeChallengeType(app().prefs().GetInt(PrefKeys::BOARD_CHALLENGE_DAILY,
                                           PrefDefaults::BOARD_CHALLENGE_DAILY) == 1,
                      false);
}

void FriendsPanelScript::OnDestroy() {
  // The pointer is cleared only while it still names this object, so a newer panel that has
  // already registered itself is kept.
  if (_friends_panel == this) _friends_panel = nullptr;
}

GameObject* FriendsPanelScript::Part(const char* path) {
  return game_object().Find(path);
}

void FriendsPanelScript::Run() {
  GameData* g = GameData::game_data;
  // Forgetting has to come before the redraw, or the board would be drawn from the friends read
  // earlier.
  if (g && g->_server_data) g->_server_data->ForgetFriendsData();
  if (_friends_panel) _friends_panel->UpdateFriendsBoard();
}

void FriendsPanelScript::Update() {
  // The tab's fade is on the panel above the board.
  GameObject* tab = game_object().parent();
  auto* group = tab ? tab->GetComponent<CanvasGroup>() : nullptr;
  // A tab without a CanvasGroup counts as fully shown; one still fading in is active already but
  // waits until its alpha reaches 1.
  if (game_object().ActiveInHierarchy() && (!group || group->alpha >= 1.0f)) UpdateFriendsBoard();
}

// Hides everything the drawn board can show, so no part of an earlier draw stays behind the
// message. The same view serves for waiting and for being offline; only the text differs.
void FriendsPanelScript::ShowLoading(const std::string& why) {
  Show(Part("Daily/PlayLevel"), false);
  Show(Part("Daily/TimeLeft"), false);
  Show(Part("Daily/FinalStandings"), false);
  Show(Part("NextChallengeButton"), false);
  Show(Part("Daily/Scoreboard"), false);
  Show(Part("Daily/Loading"), true);
  SetText(Part("Daily/Loading/Text"), why);
}

void FriendsPanelScript::UpdateFriendsBoard() {
  GameData* g = GameData::game_data;
  if (!g || !g->_server_data) return;
  ServerData& server = *g->_server_data;
  if (server._offline) {
    ShowLoading("No connection to the server:\n" + server._offline_reason);
    return;
  }
  std::int32_t s = g->ServerTime();
  _challenge_daily = Periods::Day(s);
  _challenge_weekly = Periods::Week(s);
  PreferenceStore& prefs = app().prefs();
  int stored_day = prefs.GetInt(PrefKeys::CHALLENGE_DAILY, 0);
  int stored_week = prefs.GetInt(PrefKeys::CHALLENGE_WEEKLY, 0);
  // A time under one week of seconds, 0 included, is not taken for a real clock, so no period is
  // requested or stored from it.
  if (s < Periods::WEEK_SECONDS || _challenge_daily == 0) {
    ShowLoading("Loading...");
    return;
  }
  server.GetServerData();
  _challenge_level_daily = server.ChallengeLevel(_challenge_daily);
  _challenge_level_weekly = server.ChallengeLevel(_challenge_weekly);
  // The levels of the periods just before are needed as well, because final standings show the
  // level that was raced then. A level of 0 means not known yet, and one such level keeps the
  // whole board loading.
  _challenge_level_daily_previous = server.ChallengeLevel(_challenge_daily - 1);
  _challenge_level_weekly_previous = server.ChallengeLevel(_challenge_weekly - 1);
  if (_challenge_level_daily == 0 || _challenge_level_weekly == 0 ||
      _challenge_level_daily_previous == 0 || _challenge_level_weekly_previous == 0) {
    ShowLoading("Loading...");
    return;
  }
  // Nothing stored counts as the current period, so a player without a stored challenge gets the
  // running board and no final standings.
  if (stored_day == 0) stored_day = _challenge_daily;
  if (stored_week == 0) stored_week = _challenge_weekly;
  // Only the period directly before the current one has final standings: on day 120 a stored 119
  // shows them, while a stored 118 or 120 shows the running board.
  bool day_previous = _challenge_daily == stored_day + 1;
  bool week_previous = _challenge_weekly == stored_week + 1;
  const FriendsData* data =
      server.GetFriendsUserData(_challenge_daily, _challenge_weekly, day_previous, week_previous);
  if (!data) {
    ShowLoading("Loading...");
    return;
  }
  Show(Part("Daily/PlayLevel"), true);
  Show(Part("Daily/TimeLeft"), true);
  Show(Part("Daily/Loading"), false);
  Show(Part("Daily/FinalStandings"), false);
  Show(Part("Daily/Scoreboard"), true);
  // Record 0 is the player's own. Once it has a time, the running day is stored, so that when the
  // next day begins stored + 1 matches it and the final standings appear. The week below works the
  // same way.
  if (!data->_challenge_data_day.empty() && data->_challenge_data_day[0].seconds > 0.0f) {
    prefs.SetInt(PrefKeys::CHALLENGE_DAILY, _challenge_daily);
  }
  if (!data->_challenge_data_week.empty() && data->_challenge_data_week[0].seconds > 0.0f) {
    prefs.SetInt(PrefKeys::CHALLENGE_WEEKLY, _challenge_weekly);
  }
  bool previous = _board_challenge_daily ? day_previous : week_previous;
  // A pointer lets the chosen list be read in place, without a copy in every frame.
  const std::vector<ChallengeData>* records = nullptr;
  if (_board_challenge_daily) {
    records = previous && data->_challenge_data_day_previous ? &*data->_challenge_data_day_previous
                                                             : &data->_challenge_data_day;
  } else {
    records = previous && data->_challenge_data_week_previous
                  ? &*data->_challenge_data_week_previous
                  : &data->_challenge_data_week;
  }
  std::vector<FriendRowData> rows;
  std::size_t place = 0;
  // The order yields indices into the records, and the same index finds the friend in the user
  // list. An index without a user is skipped before `place` goes up, so the shown places stay 1,
  // 2, 3 without a gap.
  for (std::size_t i : ChallengeBoardOrder(*records)) {
    if (i >= data->_friends_user_data.size()) continue;
    FriendRowData row;
    row.place = static_cast<int>(++place);
    row.user = data->_friends_user_data[i];
    row.seconds = (*records)[i].seconds;
    rows.push_back(std::move(row));
  }
  if (GameObject* list = Part("Daily/Scoreboard/ScrollView")) {
    if (auto* scroll = list->GetComponent<ScrollListScript>()) scroll->UpdateList(rows);
  }
  int level = 0;
  // Final standings replace the countdown with the button that moves on, and the preview shows the
  // level of the ended period instead of the running one.
  if (previous) {
    Show(Part("NextChallengeButton"), true);
    Show(Part("Daily/FinalStandings"), true);
    Show(Part("Daily/TimeLeft"), false);
    level =
        _board_challenge_daily ? _challenge_level_daily_previous : _challenge_level_weekly_previous;
  } else {
    Show(Part("NextChallengeButton"), false);
    level = _board_challenge_daily ? _challenge_level_daily : _challenge_level_weekly;
    std::int32_t period = _board_challenge_daily ? Periods::DAY_SECONDS : Periods::WEEK_SECONDS;
    SetText(Part("Daily/TimeLeft/TimeLeft"),
            GameData::TimeLeftString(Periods::SecondsLeft(s, period), false));
  }
  panel::SetSprite(Part("Daily/PlayLevel/LevelPreview"),
                   MainMenuScript::LevelPreviewAssetString(level));
  SetText(Part("Daily/PlayLevel/LevelName"),
          GameplayData::At(GameplayData::LevelName, level, std::string_view("Level")));
}

void FriendsPanelScript::ChangeChallengeTypeDaily() {
  ChangeChallengeType(true, true);
}

void FriendsPanelScript::ChangeChallengeTypeWeekly() {
  ChangeChallengeType(false, true);
}

void FriendsPanelScript::ChangeChallengeType(bool is_daily, bool sound) {
  if (sound) panel::Popup();
  // Only the choice, its preference and the two button images change here; the list itself follows
  // at the next UpdateFriendsBoard.
  _board_challenge_daily = is_daily;
  app().prefs().SetInt(PrefKeys::BOARD_CHALLENGE_DAILY, is_daily ? 1 : 0);
  panel::SetSprite(Part("DailyButton"), is_daily ? _on_button_image : _off_button_image);
  panel::SetSprite(Part("WeeklyButton"), is_daily ? _off_button_image : _on_button_image);
}

void FriendsPanelScript::NextChallengeButton() {
  panel::Popup();
  PreferenceStore& prefs = app().prefs();
  std::string_view key =
      _board_challenge_daily ? PrefKeys::CHALLENGE_DAILY : PrefKeys::CHALLENGE_WEEKLY;
  int current = _board_challenge_daily ? _challenge_daily : _challenge_weekly;
  int stored = prefs.GetInt(key, 0);
  // Moving the stored period up ends the final standings: on day 120 a stored 119 becomes 120,
  // stored + 1 no longer equals the current day, and the redraw below shows the running board. The
  // board offers this button only while the stored period is one behind.
  prefs.SetInt(key, (stored == 0 ? current : stored) + 1);
  UpdateFriendsBoard();
}

void FriendsPanelScript::PlayChallenge() {
  GameData* g = GameData::game_data;
  if (!g || !g->_server_data) return;
  g->_game_mode = GameData::GameMode::ChallengeFriends;
  g->_user_map = false;
  // Both previous flags are false because the race is run on the current period, whatever
  // standings the board is showing.
  const FriendsData* data =
      g->_server_data->GetFriendsUserData(_challenge_daily, _challenge_weekly, false, false);
  if (!data) return;
  g->_level = _board_challenge_daily ? _challenge_level_daily : _challenge_level_weekly;
  g->_boss_level = false;
  g->_challenge_name = _board_challenge_daily ? Periods::DailyName(_challenge_daily)
                                              : Periods::WeeklyName(_challenge_weekly);
  const std::vector<ChallengeData>& records =
      _board_challenge_daily ? data->_challenge_data_day : data->_challenge_data_week;
  // Without the player's own record or a known level there is nothing to race, so the scene is not
  // loaded.
  if (records.empty() || g->_level == 0) return;
  g->_challenge_replay_ids.clear();
  // Starts at 1 because record 0 is the player's own: its time is passed on as the current score,
  // and the others supply the replays.
  for (std::size_t i = 1; i < records.size(); ++i)
    g->_challenge_replay_ids.push_back(records[i].replay_id);
  g->_challenge_friend_current_score = records[0].seconds;
  panel::Popup();
  g->LoadScene("MainScene");
}

void FriendsPanelScript::SendFriendLink() {
  if (GameData* g = GameData::game_data) g->SendFriendLink();
}

VANTREL_REGISTER_COMPONENT(FriendsPanelScript, [](auto& t) {
  t.Field("_on_button_image", &FriendsPanelScript::_on_button_image)
      .Field("_off_button_image", &FriendsPanelScript::_off_button_image)
      .Method("ChangeChallengeTypeDaily", &FriendsPanelScript::ChangeChallengeTypeDaily)
      .Method("ChangeChallengeTypeWeekly", &FriendsPanelScript::ChangeChallengeTypeWeekly)
      .Method("NextChallengeButton", &FriendsPanelScript::NextChallengeButton)
      .Method("PlayChallenge", &FriendsPanelScript::PlayChallenge)
      .Method("SendFriendLink", &FriendsPanelScript::SendFriendLink);
});

}  // namespace vantrel
