#include "app/autopilot_race.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <system_error>

#include "app/scene_catalogue.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/collider.h"
#include "platform/preference_store.h"
#include "platform/scene_manager.h"
#include "platform/settings.h"
#include "race/blocks_script.h"
#include "race/game_script.h"
#include "race/race_automation.h"
#include "race/race_route_script.h"
#include "shell/game_settings.h"

namespace vantrel {

namespace {

// Frames the boot may take to reach the start signal: the map preview and the countdown.
constexpr int MAX_BOOT_FRAMES = 4000;
std::atomic<int> g_races{0};

// The distance from p to the nearest stretch of the route's line.
float OffRoute(const std::vector<Vec2>& points, Vec2 p) {
  float nearest = points.empty() ? 0.0f : Vec2::Distance(points.front(), p);
  for (std::size_t k = 1; k < points.size(); ++k) {
    Vec2 a = points[k - 1];
    Vec2 ab = points[k] - a;
    float length2 = Vec2::Dot(ab, ab);
    float t = length2 > 0.0f ? std::clamp(Vec2::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    nearest = std::min(nearest, Vec2::Distance(a + ab * t, p));
  }
  return nearest;
}

}  // namespace

std::string PackState(const AutopilotRaceState& s) {
  return std::string(reinterpret_cast<const char*>(&s), sizeof s);
}

AutopilotRaceState UnpackState(const std::string& bytes, std::size_t at) {
  AutopilotRaceState s;
  if (bytes.size() >= at + sizeof s) std::memcpy(&s, bytes.data() + at, sizeof s);
  return s;
}

AutopilotRace::AutopilotRace() = default;

AutopilotRace::~AutopilotRace() {
  _app.reset();
  _automation.reset();
  if (!_data.empty()) {
    std::error_code ignored;
    std::filesystem::remove_all(_data, ignored);
  }
}

bool AutopilotRace::Boot(const AutopilotOptions& options, std::string* error) {
  _data =
      std::filesystem::temp_directory_path() / ("vantrel-autopilot-" + std::to_string(::getpid()) +
                                                "-" + std::to_string(g_races.fetch_add(1)));
  std::error_code ec;
  std::filesystem::create_directories(_data, ec);
  if (ec) {
    *error = "cannot make a data folder: " + ec.message();
    return false;
  }
  AppOptions o;
  o.headless = true;
  o.draw_headless_frames = false;
  o.forkable = true;
  o.data_dir = _data;
  _app = std::make_unique<App>(o);
  GameSettings::Define(_app->settings());
  _app->settings().Set("backend", "offline");
  for (const auto& [key, value] : options.prefs)
    _app->prefs().SetInt(key, value);
  RaceAutomation::Options a;
  a.mode = GameData::GameMode::TimeTrial;
  a.level = options.level;
  _endless_rooms = options.endless_rooms;
  if (_endless_rooms > 0) {
    a.mode = GameData::GameMode::InfinityRun;
    a.seed = options.course_seed;
  }
  a.level_file = options.level_file;
  a.map_file = options.map_file;
  a.input = InputScript();
  _automation = std::make_unique<RaceAutomation>(*_app, std::move(a));
  RegisterGameScenes(_app->scenes());
  _app->scenes().LoadSceneAsync("MainScene");
  for (int i = 0; i < MAX_BOOT_FRAMES; ++i) {
    GameScript* race = GameScript::_game_script;
    if (_automation->failed()) break;
    if (race && race->_race_started) return true;
    _app->RunFrame();
  }
  *error = _automation->failed() ? _automation->error() : "the race did not start";
  return false;
}

AutopilotRaceState AutopilotRace::State() const {
  AutopilotRaceState s;
  const GameScript* race = GameScript::_game_script;
  s.steps = _automation->racing_steps();
  s.in_step = _in_step;
  if (!race) return s;
  Vec2 p = race->CharacterPosition();
  s.state = static_cast<int>(race->state());
  s.x = p.x;
  s.y = p.y;
  s.to_go = race->_player_distance;
  if (race->_route_script) s.off_route = OffRoute(race->_route_script->_points, p);
  if (!race->_route_script && race->_end_level_collider) {
    s.to_go =
        Vec2::Distance(race->_end_level_collider->game_object().transform().position().xy(), p);
  }
  // An endless run has no route: what is left is the rooms still to pass, each weighed as a
  // long room's crossing, and the way to the door of the room ahead.
  if (const BlocksScript* blocks = race->_blocks_script; blocks && _endless_rooms > 0) {
    constexpr float ROOM_LENGTH = 40.0f;
    std::optional<Vec2> door = blocks->InsideNextDoor(0.3f);
    int rooms_left = std::max(0, _endless_rooms - blocks->_score);
    s.to_go =
        static_cast<float>(rooms_left) * ROOM_LENGTH + (door ? Vec2::Distance(*door, p) : 0.0f);
    s.off_route = 0.0f;
    s.ended = rooms_left == 0;
    // A room whose time ran out ends the line: nothing moves the player any more.
    if (blocks->TimeUp()) s.to_go += 1e6f;
  }
  s.race_time = race->clock()._race_time;
  s.coins = race->_total_coins_collected;
  s.ended = s.ended || race->_game_ended;
  s.throwing = race->core()._rope._throwing_rope;
  return s;
}

void AutopilotRace::Play(std::int64_t count, const RaceKeys& keys) {
  GameScript* race = GameScript::_game_script;
  if (!race || race->_game_ended || count <= 0) return;
  std::int64_t start = _automation->racing_steps();
  std::int64_t target = start + count;
  _automation->mutable_input()->Append(count, keys);
  // A frame holds one racing step headless; a bound keeps a stalled race from hanging a try.
  for (std::int64_t frame = 0; frame < 2 * count + 10; ++frame) {
    if (_automation->racing_steps() >= target || race->_game_ended) break;
    std::int64_t before = _automation->racing_steps();
    _app->RunFrame();
    if (_automation->racing_steps() - before > 1) _in_step = false;
  }
  if (_automation->racing_steps() > target) _in_step = false;
}

const InputScript& AutopilotRace::script() const {
  return *_automation->options().input;
}

}  // namespace vantrel
