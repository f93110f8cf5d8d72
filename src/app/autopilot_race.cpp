#include "app/autopilot_race.h"

#include <malloc.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <system_error>

#include <nlohmann/json.hpp>

#include "app/scene_catalogue.h"
#include "maps/level_map.h"
#include "platform/app.h"
#include "platform/files.h"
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
#include "shell/preference_keys.h"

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

// The way along the route from the stretch nearest to p.
Vec2 RouteDirection(const std::vector<Vec2>& points, Vec2 p) {
  Vec2 best{1.0f, 0.0f};
  float nearest = 1e30f;
  for (std::size_t k = 1; k < points.size(); ++k) {
    Vec2 a = points[k - 1];
    Vec2 ab = points[k] - a;
    float length2 = Vec2::Dot(ab, ab);
    float t = length2 > 0.0f ? std::clamp(Vec2::Dot(p - a, ab) / length2, 0.0f, 1.0f) : 0.0f;
    float d = Vec2::Distance(a + ab * t, p);
    if (length2 > 0.0f && d < nearest) {
      nearest = d;
      best = ab;
    }
  }
  return best;
}

// A goal mostly sideways is ahead on its side; one close above or below is straight up or down.
std::int8_t HeadingOf(Vec2 way) {
  constexpr float STRAIGHT = 3.0f;
  if (std::fabs(way.x) < STRAIGHT && std::fabs(way.x) < std::fabs(way.y)) return 0;
  return way.x < 0.0f ? -1 : 1;
}

// A room file raced from its exit to its entrance: a copy at `to` whose start and finish are
// the room's markers for that way round. False with the reason.
bool WriteBackwardRoom(const std::filesystem::path& from, const std::filesystem::path& to,
                       std::string* error) {
  std::optional<std::string> text = Files::ReadAllBytes(from, error);
  if (!text) return false;
  nlohmann::json map = nlohmann::json::parse(*text, nullptr, false);
  if (map.is_discarded() || !map.contains("layers") || !map["layers"].is_array()) {
    *error = from.string() + " is not a Tiled map";
    return false;
  }
  static const std::pair<const char*, const char*> swaps[] = {
      {"Start", "StartBack"}, {"EndLevel", "EndLevelBack"}, {"RopeStart", "RopeStartBack"}};
  int found = 0;  // the start and the finish (a rope to hang from comes with a floor's door)
  for (auto& layer : map["layers"]) {
    if (layer.value("name", "") != "Markers" || !layer.contains("objects")) continue;
    for (auto& object : layer["objects"]) {
      std::string name = object.value("name", "");
      for (const auto& [a, b] : swaps) {
        if (name == a) object["name"] = b;
        if (name == b) {
          object["name"] = a;
          if (std::string_view(a) != "RopeStart") ++found;
        }
      }
    }
  }
  if (found != 2) {
    *error = from.string() + " has no \"StartBack\" and \"EndLevelBack\" to race it backward";
    return false;
  }
  return Files::WriteAllBytes(to, map.dump(), error);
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
  // A race that draws nothing has no pictures to keep for a GIF: without the ring of capture
  // targets every copy of the search is a smaller process to fork. The race plays the same.
  _app->prefs().SetInt(PrefKeys::RECORD_GIF, 0);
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
  if (!options.level_file.empty()) {
    std::string ignored;
    if (std::optional<LevelMap> map = LevelMap::Load(options.level_file, &ignored)) {
      if (const LevelMap::Object* mask = map->FindMarker("BackgroundMask")) {
        _room.emplace(mask->position - mask->size * 0.5f, mask->position + mask->size * 0.5f);
      }
    }
    if (options.backward) {
      a.level_file = _data / ("backward-" + options.level_file.filename().string());
      if (!WriteBackwardRoom(options.level_file, a.level_file, error)) return false;
    }
  }
  a.map_file = options.map_file;
  a.input = InputScript();
  _automation = std::make_unique<RaceAutomation>(*_app, std::move(a));
  RegisterGameScenes(_app->scenes());
  _app->scenes().LoadSceneAsync("MainScene");
  for (int i = 0; i < MAX_BOOT_FRAMES; ++i) {
    GameScript* race = GameScript::_game_script;
    if (_automation->failed()) break;
    if (race && race->_race_started) {
      // What the boot freed goes back to the system: every copy forked from here maps fewer
      // pages.
      ::malloc_trim(0);
      return true;
    }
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
  if (race->_route_script) {
    s.off_route = OffRoute(race->_route_script->_points, p);
    s.heading = HeadingOf(RouteDirection(race->_route_script->_points, p));
  }
  if (!race->_route_script && race->_end_level_collider) {
    Vec2 finish = race->_end_level_collider->game_object().transform().position().xy();
    s.to_go = Vec2::Distance(finish, p);
    s.heading = HeadingOf(finish - p);
  }
  // An endless run has no route: what is left is the rooms still to pass, each weighed as a
  // long room's crossing, and the way to the door of the room ahead.
  if (const BlocksScript* blocks = race->_blocks_script; blocks && _endless_rooms > 0) {
    constexpr float ROOM_LENGTH = 40.0f;
    std::optional<Vec2> door = blocks->InsideNextDoor(0.3f);
    int rooms_left = std::max(0, _endless_rooms - blocks->_score);
    s.to_go =
        static_cast<float>(rooms_left) * ROOM_LENGTH + (door ? Vec2::Distance(*door, p) : 0.0f);
    if (door) s.heading = HeadingOf(*door - p);
    s.off_route = 0.0f;
    s.ended = rooms_left == 0;
    // A room whose time ran out ends the line: nothing moves the player any more.
    if (blocks->TimeUp()) s.to_go += 1e6f;
  }
  if (_left_room) {
    s.left_room = 1;
    s.to_go += 1e6f;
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
    if (_room && !race->_game_ended) {
      // The only ways out are the doors. Through the entrance the course has the room before,
      // still open: a swing may dip into its doorway (half a grid unit) before it counts as
      // gone, where alone there would be nothing to hang on.
      constexpr float MARGIN = 3.0f;
      Vec2 p = race->CharacterPosition();
      _left_room = _left_room || p.x < _room->first.x - MARGIN || p.y < _room->first.y - MARGIN ||
                   p.x > _room->second.x + MARGIN || p.y > _room->second.y + MARGIN;
    }
  }
  if (_automation->racing_steps() > target) _in_step = false;
}

const InputScript& AutopilotRace::script() const {
  return *_automation->options().input;
}

}  // namespace vantrel
