#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "app/autopilot.h"
#include "platform/vec2.h"
#include "race/race_keys.h"

namespace vantrel {

class App;
class RaceAutomation;

// Where a race of the autopilot stands after a number of racing steps; plain bytes, so it
// travels between the copies of the search as it is.
struct AutopilotRaceState {
  std::int64_t steps = 0;  // racing steps played
  int state = 2;           // GameScript::State
  float x = 0.0f;
  float y = 0.0f;
  float to_go = 0.0f;      // remaining route length (or straight to the finish without a route)
  float off_route = 0.0f;  // distance to the nearest stretch of the route (0 without one)
  float race_time = 0.0f;
  int coins = 0;
  std::uint8_t ended = 0;     // the finish was crossed
  std::uint8_t throwing = 0;  // a rope is in flight
  std::uint8_t in_step = 1;   // every frame held exactly one racing step
  // Which way the goal lies from here: 1 ahead to the right, -1 to the left, 0 straight above
  // or below (the next stretch of the route, the door of the room ahead, or the finish).
  std::int8_t heading = 1;
  std::uint8_t left_room = 0;  // a room raced alone was left by a door (its line is lost)
};

// The state as bytes and back (the answer of a copy); a short answer reads as the defaults.
std::string PackState(const AutopilotRaceState& s);
AutopilotRaceState UnpackState(const std::string& bytes, std::size_t at = 0);

// One race of a level for the autopilot: the game headless (no drawing, no backend) in the time
// trial, booted to its start signal, then played a stretch of keys at a time. The keys played so
// far are the script (the --input format) that repeats the race.
class AutopilotRace {
 public:
  AutopilotRace();
  ~AutopilotRace();
  AutopilotRace(const AutopilotRace&) = delete;
  AutopilotRace& operator=(const AutopilotRace&) = delete;

  // Boots the race of the level the options name; false with the reason.
  bool Boot(const AutopilotOptions& options, std::string* error);
  AutopilotRaceState State() const;
  // Holds keys for count racing steps (fewer when the finish comes first).
  void Play(std::int64_t count, const RaceKeys& keys);
  const InputScript& script() const;

 private:
  std::filesystem::path _data;
  std::unique_ptr<App> _app;
  std::unique_ptr<RaceAutomation> _automation;
  bool _in_step = true;
  int _endless_rooms = 0;
  // The rectangle of a room raced alone, which the character may not leave.
  std::optional<std::pair<Vec2, Vec2>> _room;
  bool _left_room = false;
};

}  // namespace vantrel
