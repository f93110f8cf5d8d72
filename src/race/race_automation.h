#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include <nlohmann/json_fwd.hpp>

#include "race/input_script.h"
#include "shell/game_data.h"

namespace vantrel {

class App;
class GameScript;

// What tools and tests ask of a race run: straight into a race of a mode and level, a scripted
// input file in place of the live controls, a stop after a number of fixed steps from the start
// signal, and the race's state written as JSON when the run ends. While one exists it is the
// app's (Active); the race controller asks it at its hooks.
//
// In automation "Ready" is pressed as soon as it shows and the countdown runs as usual; the
// script's first line is the first fixed step after the start signal.
class RaceAutomation {
 public:
  struct Options {
    GameData::GameMode mode = GameData::GameMode::TimeTrial;
    int level = 2;
    std::filesystem::path level_file;  // races this file as the level when set
    std::filesystem::path map_file;    // races this player-made map in the time trial when set
    std::optional<InputScript> input;
    std::int64_t race_steps = -1;       // stop this many fixed steps after the start; -1: no
    bool stop_at_finish = false;        // stop on the step the finish is crossed
    std::filesystem::path state_out;    // written when the run ends; empty: not written
    std::optional<std::uint32_t> seed;  // the endless run's course; none: a new one each run
    bool press_ready = true;            // false: "Ready" waits for a touch, as in play
    // After the finish, the board's "touch to continue" is touched as soon as it shows; the run
    // ends once the menu scene has replaced the race.
    bool touch_to_continue = false;
    // Before that touch, the finish's animated picture (or its still) is saved here as the
    // share button would save it.
    std::filesystem::path gif_out;
    std::filesystem::path still_out;
    // And the ring's frames as PNG files (frame_000.png ...), for comparing GIF encoders.
    std::filesystem::path gif_frames_out;
    // An interface script drives the game: it chooses the race in the menus (when `choose_race`
    // is off) and ends the run itself, so the game goes on in the menu after a race; each race
    // plays the input file from its start.
    bool interface_script = false;
    bool choose_race = true;
  };

  RaceAutomation(App& app, Options options);
  ~RaceAutomation();
  RaceAutomation(const RaceAutomation&) = delete;
  RaceAutomation& operator=(const RaceAutomation&) = delete;

  static RaceAutomation* Active() { return _active; }

  const Options& options() const { return _options; }
  bool scripted() const { return _options.input.has_value(); }
  // The script, for a driver that writes it as the race goes (the autopilot); null unscripted.
  InputScript* mutable_input() { return _options.input ? &*_options.input : nullptr; }
  std::int64_t racing_steps() const { return _racing_steps; }
  bool failed() const { return !_error.empty(); }
  const std::string& error() const { return _error; }
  int exit_code() const { return _exit_code; }

  // Hooks of the race controller.
  void ApplyChoice(GameData& game_data) const;
  // A race controller was created: a new race plays its script from the first line.
  void RaceCreated(GameData& game_data);
  RaceKeys KeysForNextStep() const;
  void ReadyShown(GameScript& race);
  // At the start signal and after each racing fixed step; true when the run stops there.
  bool AtStart();
  bool AfterRaceStep(GameScript& race);
  void TouchToContinueShown(GameScript& race);
  // The race scene is going: its last state is kept for the state file.
  void RaceLeft(const GameScript& race);
  void Fail(const std::string& message);

  // The race's state as written by --state-out.
  static nlohmann::json StateJson(const GameScript& race, std::int64_t racing_steps);
  static nlohmann::json RaceStateJson(const GameScript& race, std::int64_t racing_steps);
  // Writes the current race's state (or the failure) to state_out; false with a message.
  bool WriteState(std::string* error) const;

 private:
  static RaceAutomation* _active;
  App& _app;
  Options _options;
  std::int64_t _racing_steps = 0;
  std::string _error;
  int _exit_code = 0;
  std::unique_ptr<nlohmann::json> _last_state;  // the race's state as it left
};

}  // namespace vantrel
