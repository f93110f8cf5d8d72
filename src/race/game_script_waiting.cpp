// Waiting for the field: the tutorial's mentor, the time trial's own best runs, the online
// modes' downloaded runs, and the field shown on "Ready".
#include <algorithm>
#include <string>
#include <vector>

#include "economy/skin_data.h"
#include "online/get_replays.h"
#include "online/server_data.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/physics/physics_world.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "race/race_choice.h"
#include "race/replay_object_script.h"
#include "replays/replay_ghost.h"
#include "replays/replays.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

namespace {

using Mode = GameData::GameMode;
using FetchState = GetReplays::GetReplaysState;

void SetRowText(GameObject& row, const char* child, const std::string& text) {
  GameObject* o = row.FindChild(child);
  if (Text* t = o ? o->GetComponent<Text>() : nullptr) t->text = text;
}

void SetRowImage(GameObject& row, const char* child, const std::string& sprite) {
  GameObject* o = row.FindChild(child);
  UIImage* image = o ? o->GetComponent<UIImage>() : nullptr;
  if (!image) return;
  image->sprite = sprite;
  // A picture the game does not have is left out, not drawn as a blank square.
  o->SetActive(image->current_sprite() != nullptr);
}

std::string IdleSprite(int skin) {
  return "character" + std::to_string(skin) + "/idle/animation1";
}

// The run a slot plays, when it loaded one.
const ReplayData* LoadedRun(Replays* replays, int slot) {
  if (!replays || slot < 0 || slot >= replays->slot_count()) return nullptr;
  auto* ghost = dynamic_cast<ReplayObjectScript*>(
      replays->_replay_objects_scripts[static_cast<std::size_t>(slot)]);
  return ghost && ghost->_initialized ? ghost->_replay_data.get() : nullptr;
}

}  // namespace

// *Waiting for the players.*
Routine GameScript::WaitingForPlayers() {
  GameData* game_data = GameData::game_data;
  Mode mode = CurrentMode();
  int level = CurrentLevel();
  // The skin's animation set is the drawing's; it is ready on the next frame.
  co_await NextFrame();
  _opponents = 0;
  bool tutorial = mode == Mode::Multiplayer && level == 1;
  // The player may leave while waiting, except in the tutorial.
  ShowCanvasChild("WaitingForPlayers/Exit", !tutorial);
  // The tutorial races its mentor at once.
  if (tutorial && game_data && game_data->_get_replays) {
    game_data->_get_replays->SetupFake(1, 1);
    _opponents = 1;
    if (_replays) co_await _replays->AddReplay(Replays::OpponentPath(0), 0, true);
    ShowCanvasChild("WaitingForPlayers", false);
    ShowCanvasChild("JoyButton", true);
    ShowCanvasChild("JoyStick", true);
    ShowCanvasChild("Pause", true);
    _preview_map = false;
    _race_started = true;
    _race_fixed_start_time = app().time().fixed_time();
    _race_start_time = app().time().time;
    World().set_stepping(true);
    co_return;
  }
  // The time trial races the player's own best runs with other ropes.
  if (mode == Mode::TimeTrial) {
    bool user_map = game_data && game_data->_user_map;
    if (!user_map && app().prefs().GetInt(PrefKeys::GHOST, PrefDefaults::GHOST) == 1 && _replays) {
      std::vector<int> ropes = Replays::TimeTrialGhostRopes(level);
      _opponents = static_cast<int>(ropes.size());
      for (int i = 0; i < _opponents; ++i) {
        co_await _replays->AddReplay(
            Replays::BestReplayPath(level, ropes[static_cast<std::size_t>(i)]), i, false);
      }
    }
    ShowCanvasChild("WaitingForPlayers", false);
    ShowCanvasChild("Ready", true);
    ShowCanvasChild("Ready/PlayerInfoList", false);
    if (RaceAutomation* automation = RaceAutomation::Active()) automation->ReadyShown(*this);
    co_return;
  }
  // The online modes race what the opponent fetcher downloaded.
  if (mode == Mode::Multiplayer || mode == Mode::SharedRun || mode == Mode::ChallengeFriends ||
      mode == Mode::TeamBattle) {
    co_await WaitForReplays();
    co_return;
  }
  // The endless and bonus runs show "Ready" from the start.
  if (RaceAutomation* automation = RaceAutomation::Active()) automation->ReadyShown(*this);
}

// *Waiting for downloaded runs.*
Routine GameScript::WaitForReplays() {
  GameData* game_data = GameData::game_data;
  if (!game_data || !game_data->_get_replays) co_return;
  GetReplays& fetch = *game_data->_get_replays;
  Mode mode = game_data->_game_mode;
  if (GameObject* text = CanvasChild("WaitingForPlayers/Text")) {
    if (auto* t = text->GetComponent<Text>()) t->text = "Waiting for players...";
  }
  // A rated race may take a fetch begun in the menu; the others fetch anew.
  if (mode != Mode::Multiplayer) {
    while (fetch._state == FetchState::Running)
      co_await NextFrame();
    fetch._state = FetchState::Ready;
  }
  bool offline = false;
  for (int tries = 0;;) {
    bool usable = fetch._state == FetchState::Done && fetch._mode == mode;
    if (usable && mode == Mode::Multiplayer) {
      usable = fetch._level == game_data->_level && fetch._boss_level == game_data->_boss_level;
    }
    if (fetch._state == FetchState::Done && !usable) fetch._state = FetchState::Ready;
    // A fetch for this race: its ghosts take the slots.
    if (usable) {
      _opponents = fetch._opponents;
      for (int i = 0; i < _opponents && _replays; ++i) {
        co_await _replays->AddReplay(Replays::OpponentPath(i), i, false);
        co_await NextFrame();
      }
      co_await PlayersReady();
      fetch._state = FetchState::Ready;
      co_return;
    }
    // A backend that refused the connection will not answer the next check either: say so now
    // (a slow one is waited for).
    ServerData* server = game_data->_server_data.get();
    if (fetch._state == FetchState::Error && server && server->_offline) {
      offline = true;
      break;
    }
    // Not there yet: ask again after a pause.
    fetch.StartGetReplays(mode);
    co_await WaitRealSeconds(_wait_for_replays_seconds);
    if (++tries >= WAIT_FOR_REPLAYS_TRIES) break;
  }
  ShowCanvasChild("WaitingForPlayers", false);
  ShowCanvasChild("ServerError", true);
  if (offline) {
    _server_error_reason = "You are offline: the game server cannot be reached.";
    _controls_device = -1;  // the board's text is written anew
    Log::Error("Waiting for players: the game is offline ({})",
               game_data->_server_data->_offline_reason);
    if (RaceAutomation* automation = RaceAutomation::Active()) {
      automation->Fail("the opponents could not be fetched (offline)");
    }
    co_return;
  }
  Log::Error("Waiting for players: no opponents after {} checks", WAIT_FOR_REPLAYS_TRIES);
  if (RaceAutomation* automation = RaceAutomation::Active()) {
    automation->Fail("the opponents could not be fetched (server error)");
  }
}

// *Showing the field.*
Routine GameScript::PlayersReady() {
  GameData* game_data = GameData::game_data;
  const PreferenceStore& prefs = app().prefs();
  co_await NextFrame();
  // The field is shown on "Ready".
  ShowCanvasChild("WaitingForPlayers", false);
  ShowCanvasChild("Ready", true);
  ShowCanvasChild("Ready/PlayerInfoList", true);
  int league = prefs.GetInt(PrefKeys::LEAGUE, PrefDefaults::LEAGUE);
  bool boss = BossRace();
  std::string name = game_data ? game_data->_player_name : std::string();
  // The rows in the order of their names; "PlayerInfo1" is the player's.
  if (GameObject* list = CanvasChild("Ready/PlayerInfoList")) {
    std::vector<GameObject*> rows;
    for (std::size_t i = 0; i < list->child_count(); ++i)
      rows.push_back(&list->child(i));
    std::sort(rows.begin(), rows.end(),
              [](GameObject* a, GameObject* b) { return a->name() < b->name(); });
    int k = 0;
    for (GameObject* row : rows) {
      row->SetActive(true);
      if (row->name() == "PlayerInfo1") {
        SetRowText(*row, "PlayerName", name);
        SetRowImage(*row, "Skin", IdleSprite(SkinData::GetSkinData(prefs).skin));
        SetRowImage(*row, "League", GameData::LeagueAsset(league));
        continue;
      }
      SetRowText(*row, "PlayerName", name);
      row->SetActive(false);
      const ReplayData* run = k < _opponents ? LoadedRun(_replays, k) : nullptr;
      if (run) {
        row->SetActive(true);
        SetRowText(*row, "PlayerName", boss ? GameData::BossName(league) : run->_player_name);
        SetRowImage(*row, "Skin",
                    IdleSprite(boss ? GameData::BossSkin(league) : run->_skin_number));
        SetRowImage(*row, "League",
                    GameData::LeagueAsset(boss ? league + 1 : GameData::GetLeague(run->_rating)));
      }
      ++k;
    }
  }
  co_await NextFrame();
  // Only the runs that loaded count, for the rating maths (whatever rows the board has).
  long long sum = 0;
  int counted = 0;
  for (int i = 0; i < _opponents; ++i) {
    if (const ReplayData* run = LoadedRun(_replays, i)) {
      sum += run->_elo_rating;
      ++counted;
    }
  }
  _opponents = counted;
  _opponents_elo = counted > 0 ? static_cast<int>(sum / counted) : 0;
  Log::Info("Opponents Elo rating = {}", _opponents_elo);
  if (game_data && game_data->_game_mode == Mode::Multiplayer && game_data->_level != 1) {
    game_data->AnalyticsEvent(GameData::AnalyticsType::Complete, "MultiplayerNetworkComplete", "",
                              "");
  }
  if (RaceAutomation* automation = RaceAutomation::Active()) automation->ReadyShown(*this);
}

void GameScript::ServerErrorClicked() {
  if (_left_for_menu) return;
  _left_for_menu = true;
  ExitToMenu();
}

void GameScript::WaitForPlayersExitButton() {
  if (_left_for_menu) return;
  _left_for_menu = true;
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_game_mode == Mode::Multiplayer && game_data->_level != 1) {
    game_data->AnalyticsEvent(GameData::AnalyticsType::Fail, "MultiplayerNetworkFail", "", "");
  }
  ExitToMenu();
}

}  // namespace vantrel
