#include "race/user_level.h"

#include <cmath>

#include "maps/level_map.h"
#include "maps/quarlet_file.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "platform/render/sprite_renderer.h"
#include "race/level_loader.h"
#include "race/level_look.h"
#include "shell/game_data.h"

namespace vantrel {

namespace {

// Where the racers stand on a podium side, from the side's centre: the winner in the middle,
// the others alternating outwards, as on the catalogue levels' podiums.
constexpr Vec2 PLACES[] = {{0, 1}, {-2, 1}, {2, 1}, {-4, 1}, {4, 1}, {-6, 1}};

void BuildPodiumSide(GameObject& podium, const char* name, bool mirrored) {
  GameObject& side = podium.CreateChild(name);
  for (int i = 0; i < 6; ++i) {
    Vec2 p = PLACES[i];
    if (mirrored) p.x = -p.x;
    side.CreateChild("Place" + std::to_string(i + 1)).transform().local_position = Vec3(p, 0.0f);
  }
  side.CreateChild("MissionStar").transform().local_position = Vec3(0.0f, 4.0f, 0.0f);
  side.SetActive(false);
}

bool LoadMap(const std::string& path, OutlinePaths& paths) {
  if (QuarletFile::IsQuarletPNGFile(path)) return QuarletFile::LoadQuarletPNGFile(path, paths);
  if (QuarletFile::IsQuarletFile(path)) return QuarletFile::LoadQuarletFile(path, paths);
  return false;
}

}  // namespace

GameObject* BuildUserLevel(GameObject& levels, std::string* error) {
  GameData* game_data = GameData::game_data;
  if (!game_data) {
    if (error) *error = "there is no game";
    return nullptr;
  }
  GameData& g = *game_data;
  OutlinePaths paths;
  if (g._user_map_path.empty() || !LoadMap(g._user_map_path, paths) || !g._user_map_image) {
    if (error) *error = "the map file cannot be read";
    return nullptr;
  }

  // The markers go through the level builder, so the finish works as on any level.
  Vec2 p1 = g._user_map_level_end_p1;
  Vec2 p2 = g._user_map_level_end_p2;
  float ppu = g._user_pixels_per_unit;
  Vec2 half{static_cast<float>(g._user_map_image->width) / ppu / 2.0f,
            static_cast<float>(g._user_map_image->height) / ppu / 2.0f};
  LevelMap map;
  map.pixels_per_unit = ppu;
  auto marker = [&map](const char* name, Vec2 position, Vec2 size = {}) {
    LevelMap::Object o;
    o.name = name;
    o.position = position;
    o.size = size;
    map.markers.push_back(o);
  };
  marker("EndLevel", (p1 + p2) * 0.5f, {std::fabs(p1.x - p2.x), std::fabs(p1.y - p2.y)});
  // The camera's preview sweeps from the start.
  marker("Start", g._user_map_player_start_position);
  marker("Bound1", {-half.x, -half.y});
  marker("Bound2", half);
  GameObject& level = BuildLevelObjects(map, levels, "LevelUser");

  if (!g.LoadImageToObject(level, ppu)) {
    // Left switched off; the race goes back to the menu.
    if (error) *error = "the map picture cannot be shown";
    return nullptr;
  }
  level.GetComponent<SpriteRenderer>()->sorting_order = LevelLayers::WALL_FILL;

  auto& collider = level.AddComponent<PolygonCollider>();
  collider.SetPaths(std::move(paths));
  collider.set_layer(PhysicsWorld::Of(level.app()).layers().NameToLayer("Walls"));

  GameObject& podium = level.CreateChild("Podium");
  podium.transform().set_position(g._user_map_podium_position);
  BuildPodiumSide(podium, "PodiumLeft", false);
  BuildPodiumSide(podium, "PodiumRight", true);
  BuildUserLevelLook(map, level, level.app().resources());
  return &level;
}

}  // namespace vantrel
