#include "race/race_automation.h"

#include <array>
#include <iostream>

#include <nlohmann/json.hpp>

#include "platform/app.h"
#include "platform/files.h"
#include "race/game_script.h"

namespace vantrel {

RaceAutomation* RaceAutomation::_active = nullptr;

namespace {
constexpr std::array<const char*, 7> MODE_NAMES{"Multiplayer", "TimeTrial", "SharedRun",
                                                "InfinityRun", "Bonus",     "ChallengeFriends",
                                                "TeamBattle"};
}

RaceAutomation::RaceAutomation(App& app, Options options)
    : _app(app), _options(std::move(options)) {
  _active = this;
}

RaceAutomation::~RaceAutomation() {
  if (_active == this) _active = nullptr;
}

const char* RaceAutomation::ModeName(GameData::GameMode mode) {
  auto i = static_cast<std::size_t>(mode);
  return i < MODE_NAMES.size() ? MODE_NAMES[i] : "Unknown";
}

std::optional<GameData::GameMode> RaceAutomation::ParseMode(std::string_view name) {
  for (std::size_t i = 0; i < MODE_NAMES.size(); ++i) {
    if (name == MODE_NAMES[i]) return static_cast<GameData::GameMode>(i);
  }
  return std::nullopt;
}

void RaceAutomation::ApplyChoice(GameData& game_data) const {
  game_data._game_mode = _options.mode;
  game_data._level = _options.level;
  game_data._boss_level = false;
  game_data._user_map = false;
}

RaceKeys RaceAutomation::KeysForNextStep() const {
  if (!_options.input) return {};
  return _options.input->KeysAt(_racing_steps);
}

void RaceAutomation::ReadyShown(GameScript& race) {
  if (_options.press_ready) race.ReadyClicked();
}

bool RaceAutomation::AtStart() {
  bool stop = _options.race_steps == 0;
  if (stop) _app.Quit(0);
  return stop;
}

bool RaceAutomation::AfterRaceStep(GameScript& race) {
  ++_racing_steps;
  bool stop = (_options.race_steps >= 0 && _racing_steps >= _options.race_steps) ||
              (_options.stop_at_finish && race._game_ended);
  if (stop) _app.Quit(0);
  return stop;
}

void RaceAutomation::Fail(const std::string& message) {
  if (_error.empty()) _error = message;
  std::cerr << "vantrel: " << message << "\n";
  _exit_code = 3;
  _app.Quit(_exit_code);
}

nlohmann::json RaceAutomation::StateJson(const GameScript& race, std::int64_t racing_steps) {
  Vec2 p = race.CharacterPosition();
  Vec2 v = race.GetVelocity();
  return {{"race_time", race._race_time},
          {"race_time_frames", race._race_time_frames},
          {"frame_count", race._frame_count},
          {"racing_steps", racing_steps},
          {"state", GameScript::StateName(race._state)},
          {"position", {p.x, p.y}},
          {"velocity", {v.x, v.y}},
          {"rope_points_count", race._rope_points_count},
          {"rope_distance", race._rope_distance},
          {"throwing_rope", race._throwing_rope},
          {"race_started", race._race_started},
          {"game_ended", race._game_ended},
          {"coins_collected", race._total_coins_collected},
          {"gems_collected", race._total_gems_collected},
          {"route_distance", race._player_distance}};
}

bool RaceAutomation::WriteState(std::string* error) const {
  if (_options.state_out.empty()) return true;
  nlohmann::json state;
  GameScript* race = GameScript::_game_script;
  if (race && race->set_up()) {
    state = StateJson(*race, _racing_steps);
  } else {
    state = nlohmann::json::object();
  }
  state["mode"] = ModeName(_options.mode);
  state["level"] = _options.level;
  if (!_error.empty()) state["error"] = _error;
  std::string text = state.dump(2) + "\n";
  if (!Files::WriteAllBytes(_options.state_out, text, error)) return false;
  return true;
}

}  // namespace vantrel
