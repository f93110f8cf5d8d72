#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/render/color.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;
class Resources;
struct LevelMap;

// How a level is drawn: the walls' fill and edges, the sky behind the background.
struct LevelTheme {
  std::string fill;  // repeats over the walls, anchored to the world
  std::string top;   // the edge of surfaces that face up (grass, a sandy crust)
  std::string rim;   // the edge of the other sides
  Color sky;         // the camera's clear colour, behind everything
};
// Each background has its own walls, so a level's look follows from its background's name;
// a few levels that share a background have walls of their own.
const LevelTheme& ThemeForBackground(std::string_view background);
const LevelTheme& ThemeForLevel(int level);

// Drawing orders of the level's pieces (the racers are drawn from draw_orders::GHOST_ARM_BEHIND
// up).
struct LevelLayers {
  static constexpr int BACKGROUND = -1000;
  static constexpr int FINISH_LINE = -20;
  static constexpr int WALL_FILL = 0;
  static constexpr int WALL_RIM = 1;
  static constexpr int WALL_TOP = 2;
  static constexpr int PODIUM = 20;
  static constexpr int COINS = 40;
};

// Gives a level built from a map (BuildLevelObjects) its drawing: each wall's fill and edges,
// the background picture fitted to what the camera shows of it, the finish line at the left edge of
// "EndLevel", the podium, and a picture renderer on every coin. Nothing here takes part in the
// race's physics.
void BuildLevelLook(const LevelMap& map, GameObject& level, int level_number, Resources& resources);
// Only the walls' fill and edges, in `theme` (the endless run's rooms, which have no background).
void BuildWallsLook(const LevelMap& map, GameObject& level, const LevelTheme& theme,
                    Resources& resources);
// A player-made map's own picture is its walls: only the finish line and the podium are added.
void BuildUserLevelLook(const LevelMap& map, GameObject& level, Resources& resources);

// The meshes of a wall, apart from the scene.
namespace wall_look {

inline constexpr float TILE = 4.0f;  // world units a wall texture repeats over
inline constexpr float TOP_OUTER = 0.375f;
inline constexpr float TOP_INNER = 0.625f;
inline constexpr float RIM_OUTER = 0.06f;
inline constexpr float RIM_INNER = 0.44f;
// An edge faces up (and is a top) when its outward normal's y is above this.
inline constexpr float TOP_NORMAL_Y = 0.5f;

struct Strip {
  std::vector<Vec2> vertices;
  std::vector<Vec2> uvs;
  std::vector<int> triangles;
};

// The fill of an outer boundary and its holes: triangles with texture coordinates anchored to
// the world (one repeat every TILE units).
void Fill(const std::vector<Vec2>& outer, const std::vector<std::vector<Vec2>>& holes, Strip& out);

// The edge strips along a ring with the wall on its left (outer boundaries counter-clockwise,
// holes clockwise): runs of edges that face up go into `tops`, the others into `rims`. Each
// strip reaches `outer` units into the air and `inner` into the wall; texture u runs along the
// run (a repeat every TILE units), v from 0 at the air side to 1 inside.
void EdgeStrips(const std::vector<Vec2>& ring, Strip& tops, Strip& rims);

}  // namespace wall_look

}  // namespace vantrel
