#include "race/race_automation.h"

#include <array>
#include <chrono>
#include <iostream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "economy/loot_box_data.h"
#include "online/friends_data.h"
#include "platform/app.h"
#include "platform/files.h"
#include "platform/preference_store.h"
#include "platform/scene.h"
#include "platform/scene_manager.h"
#include "race/blocks_script.h"
#include "race/game_script.h"
#include "shell/preference_keys.h"

namespace vantrel {

RaceAutomation* RaceAutomation::_active = nullptr;

namespace {
// How long a run that is over waits for its upload (downloads and uploads time out well before).
constexpr std::chrono::seconds UPLOAD_WAIT{30};

// Ends the run once the best-run save the finish started is in place, so a scripted run that
// stops at the finish keeps its best run.
Routine QuitWhenSaved(App& app, int exit_code) {
  GameScript* race = GameScript::_game_script;
  GameData* game_data = GameData::game_data;
  while (race && game_data && game_data->IsRoutineRunning(race->_best_run_save))
    co_await NextFrame();
  app.Quit(exit_code);
}

// The mentor's bubble is read for a second's frames, as a player would, and then OK is pressed
// (frames, not seconds: a headless run draws them as fast as it can).
Routine PressMonologOK(GameScript& race) {
  for (int frame = 0; frame < 60; ++frame)
    co_await NextFrame();
  race.TutorialMonologOKPressed();
}

bool Uploading(const GameData& game_data, std::uint64_t upload) {
  return (upload && game_data.IsRoutineRunning(upload)) ||
         game_data._uploading_state == GameData::UploadState::Uploading;
}

// Ends a run that went back to the menu once the run's upload is over (or has had its time), so
// the player's run reaches the server as it would in play.
Routine QuitWhenUploaded(App& app, GameData& game_data, std::uint64_t upload, int exit_code) {
  auto deadline = std::chrono::steady_clock::now() + UPLOAD_WAIT;
  while (Uploading(game_data, upload) && std::chrono::steady_clock::now() < deadline)
    co_await NextFrame();
  app.Quit(exit_code);
}
}  // namespace

RaceAutomation::RaceAutomation(App& app, Options options)
    : _app(app), _options(std::move(options)) {
  _active = this;
}

RaceAutomation::~RaceAutomation() {
  if (_active == this) _active = nullptr;
}

void RaceAutomation::ApplyChoice(GameData& game_data) const {
  game_data._game_mode = _options.mode;
  game_data._level = _options.level;
  game_data._boss_level = false;
  game_data._user_map = !_options.map_file.empty();
  // A challenge race from the command line is today's challenge, once the clock is known.
  if (_options.mode == GameData::GameMode::ChallengeFriends && game_data.ServerTime() != 0) {
    game_data._challenge_name =
        ChallengePeriods::DailyName(ChallengePeriods::Day(game_data.ServerTime()));
  }
  if (game_data._user_map) {
    game_data._game_mode = GameData::GameMode::TimeTrial;
    game_data._user_map_path = _options.map_file.string();
  }
}

void RaceAutomation::RaceCreated(GameData& game_data) {
  _racing_steps = 0;
  if (_options.choose_race) {
    ApplyChoice(game_data);
    // The run plays the race it was given: the menu after it does not send a new player into
    // the tutorial in its place.
    game_data._played_tutorial = true;
  }
}

RaceKeys RaceAutomation::KeysForNextStep() const {
  if (!_options.input) return {};
  return _options.input->KeysAt(_racing_steps);
}

void RaceAutomation::ReadyShown(GameScript& race) {
  if (_options.press_ready) race.ReadyClicked();
}

void RaceAutomation::MonologShown(GameScript& race) {
  if (_options.press_ready) race.StartRoutine(PressMonologOK(race), "PressMonologOK");
}

bool RaceAutomation::AtStart() {
  bool stop = _options.race_steps == 0;
  if (stop) _app.Quit(0);
  return stop;
}

bool RaceAutomation::AfterRaceStep(GameScript& race) {
  ++_racing_steps;
  // Waiting for a touch, the finish sequence plays out whatever the step bound.
  bool bounded = !(_options.touch_to_continue && race._game_ended);
  bool stop = (bounded && _options.race_steps >= 0 && _racing_steps >= _options.race_steps) ||
              (_options.stop_at_finish && !_options.touch_to_continue && race._game_ended);
  if (stop) race.StartRoutine(QuitWhenSaved(_app, 0), "QuitWhenSaved");
  return stop;
}

void RaceAutomation::TouchToContinueShown(GameScript& race) {
  if (!_options.gif_out.empty() || !_options.still_out.empty() ||
      !_options.gif_frames_out.empty()) {
    race.StartRoutine(race.SaveFinishPictures(_options.gif_out, _options.still_out),
                      "SaveFinishPictures");
    return;
  }
  if (_options.touch_to_continue) race.TouchToContinue();
}

void RaceAutomation::RaceLeft(const GameScript& race) {
  if (!race.set_up()) return;
  _last_state = std::make_unique<nlohmann::json>(StateJson(race, _racing_steps));
  if (!(_options.touch_to_continue && race._left_for_menu) || _options.interface_script) return;
  GameData* game_data = GameData::game_data;
  if (game_data && Uploading(*game_data, race._upload)) {
    game_data->StartRoutine(QuitWhenUploaded(_app, *game_data, race._upload, _exit_code),
                            "QuitWhenUploaded");
  } else {
    _app.Quit(_exit_code);
  }
}

void RaceAutomation::Fail(const std::string& message) {
  if (_error.empty()) _error = message;
  std::cerr << "vantrel: " << message << "\n";
  _exit_code = 3;
  _app.Quit(_exit_code);
}

// The preferences a race's finish may change.
static nlohmann::json FinishPrefs(const PreferenceStore& prefs) {
  nlohmann::json out = nlohmann::json::object();
  for (std::string_view key :
       {PrefKeys::RATING, PrefKeys::LEAGUE, PrefKeys::ELO_RATING, PrefKeys::ELO_RATING_GAMES,
        PrefKeys::MONEY, PrefKeys::MISSION_STATE, PrefKeys::FINISHED_TUTORIAL,
        PrefKeys::INVITED_FINISHED_TUTORIAL, PrefKeys::MULTIPLAYER_GAMES_FINISHED,
        PrefKeys::SECONDS_PLAYED, PrefKeys::LOOT_BOXES_GOT}) {
    if (prefs.HasKey(key)) out[std::string(key)] = prefs.GetInt(key, 0);
  }
  // The tutorial opens level 2; a win fills a chest slot.
  if (std::string key = PrefKeys::LevelOpen(2); prefs.HasKey(key)) out[key] = prefs.GetInt(key, 0);
  // The slots hold texts ("Locked", "Wood"); read as numbers they would all be 0.
  for (int slot = 0; slot < LootBoxData::SLOTS_COUNT; ++slot) {
    for (const std::string& key : {PrefKeys::LootBoxState(slot), PrefKeys::LootBoxType(slot)}) {
      if (prefs.HasKey(key)) out[key] = prefs.GetString(key);
    }
  }
  return out;
}

nlohmann::json RaceAutomation::StateJson(const GameScript& race, std::int64_t racing_steps) {
  nlohmann::json state = RaceStateJson(race, racing_steps);
  // Only the bonus run is timed.
  if (race._bonus_frame_timeout != 0.0f) {
    state["bonus_time_left"] = race.BonusTimeLeft();
  }
  if (race._tutorial) {
    state["tutorial_state"] = race._tutorial_state;
    state["loop_state"] = race._loop_state;
    state["tutorial_mentor_spoke"] = race._tutorial_mentor_spoke;
  }
  // The endless run's rooms passed and the best score with this rope on this map.
  if (const BlocksScript* blocks = race._blocks_script) {
    state["score"] = blocks->_score;
    state["best_score"] = blocks->BestScore();
    state["blocks_chosen"] = blocks->_block_count;
    state["block_seconds_left"] = blocks->SecondsLeft();
    state["time_up"] = blocks->TimeUp();
    state["retry_board"] = race.InfinityRetryBoardShown();
  }
  // What the finish wrote to the player's lasting state.
  if (race._game_ended) state["prefs"] = FinishPrefs(race.app().prefs());
  return state;
}

nlohmann::json RaceAutomation::RaceStateJson(const GameScript& race, std::int64_t racing_steps) {
  Vec2 p = race.CharacterPosition();
  Vec2 v = race.GetVelocity();
  return {{"race_time", race.clock()._race_time},
          {"race_time_frames", race.clock()._race_time_frames},
          {"frame_count", race.clock()._frame_count},
          {"racing_steps", racing_steps},
          {"state", GameScript::StateName(race.state())},
          {"position", {p.x, p.y}},
          {"velocity", {v.x, v.y}},
          {"rope_points_count", race.core()._rope._rope_points_count},
          {"rope_distance", race.core()._rope._rope_distance},
          {"throwing_rope", race.core()._rope._throwing_rope},
          {"race_started", race._race_started},
          {"game_ended", race._game_ended},
          {"coins_collected", race._total_coins_collected},
          {"gems_collected", race._total_gems_collected},
          {"route_distance", race._player_distance},
          {"current_place", race._current_place},
          {"place", race._place},
          {"opponents", race._opponents},
          {"opponents_elo", race._opponents_elo},
          {"rating_change", race._rating_change},
          {"elo_rating_change", race._elo_rating_change},
          {"coins_bonus", race._coins_bonus},
          {"finished_race_state", static_cast<int>(race._finished_race_state)},
          {"reached_podium", race._reached_podium}};
}

bool RaceAutomation::WriteState(std::string* error) const {
  if (_options.state_out.empty()) return true;
  nlohmann::json state;
  GameScript* race = GameScript::_game_script;
  if (race && race->set_up()) {
    state = StateJson(*race, _racing_steps);
  } else if (_last_state) {
    state = *_last_state;
    // With what the way out changed too (the time played).
    if (state.contains("prefs")) state["prefs"] = FinishPrefs(_app.prefs());
  } else {
    state = nlohmann::json::object();
  }
  state["mode"] = GameData::ModeName(_options.mode);
  state["level"] = _options.level;
  state["scene"] = _app.scenes().active_scene().name();
  if (!_error.empty()) state["error"] = _error;
  std::string text = state.dump(2) + "\n";
  if (!Files::WriteAllBytes(_options.state_out, text, error)) return false;
  return true;
}

}  // namespace vantrel
