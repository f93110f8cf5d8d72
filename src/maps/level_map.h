#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/vec2.h"

namespace vantrel {

// No level or map reaches farther from its origin, in world units: anything beyond is a typing
// error or a hostile file, and would take the physics and the grids past what floats resolve.
inline constexpr float MAX_LEVEL_COORDINATE = 1.0e6f;

// A catalogue level as stored: a Tiled JSON map (.tmj), so level makers open and edit it in the
// Tiled editor. World units are map pixels / the map property "pixels_per_unit" (default: the
// tile width), with y turned upwards and the origin at the map's bottom-left corner.
//
// Object layers:
//   "Walls"     polygons and rectangles: the solid walls (layer "Walls" of the physics)
//   "Markers"   named objects placed directly in the level: "Start", "RopeStart", "EndLevel"
//               (a rectangle: the finish area), "Bound1", "Bound2" (map corners for the
//               preview), "Background" (a rectangle with the float property "depth")
//   "Coins", "BonusCoins"   points or ellipses; int property "tier" 0..5, bool property "gem"
//   "Route1"    points "P1", "P2", ...: the race route from "Start" to the finish
//   "Podium"    points "Place1".."Place6", "PodiumLeft", "PodiumRight", "MissionStar"; a point
//               named "Podium" places the group itself
//   any other   a group of that name with its named objects (for example "Tutorial")
// Tile and image layers are art and are ignored here.
struct LevelMap {
  struct Object {
    int id = 0;
    std::string name;
    Vec2 position;  // world: a point, or a rectangle's or ellipse's centre, or a polygon's origin
    Vec2 size;      // world size of a rectangle or ellipse; zero for points
    std::vector<Vec2> polygon;  // world points of a polygon (walls)
    int tier = 0;
    bool gem = false;
    float depth = 0.0f;
  };
  struct Group {
    std::string name;
    std::vector<Object> objects;
  };

  float pixels_per_unit = 32.0f;
  std::vector<std::vector<Vec2>> walls;
  std::vector<Object> markers;
  std::vector<Group> groups;

  const Object* FindMarker(std::string_view name) const;
  const Group* FindGroup(std::string_view name) const;

  // Reads and checks a map. Null with a message naming the file, the object and what is wrong.
  static std::optional<LevelMap> Parse(const nlohmann::json& map, const std::string& file_name,
                                       std::string* error);
  static std::optional<LevelMap> Load(const std::filesystem::path& file, std::string* error);
};

// The file of catalogue level n under the asset folders: levels/level<n>.tmj.
std::optional<std::filesystem::path> FindLevelFile(
    const std::vector<std::filesystem::path>& asset_roots, int level);

}  // namespace vantrel
