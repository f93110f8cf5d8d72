#pragma once

#include <string>

namespace vantrel {

class GameObject;

// The race's level object for a player-made map: "LevelUser" under the race's levels, built from
// the map file at GameData's _user_map_path. It shows the picture at the world origin (the map's
// coordinates are world coordinates), collides with the traced outline through one polygon collider
// on the physics layer "Walls" (holes included), and holds "Start" at the player's start,
// "EndLevel" over the map's finish rectangle, "Bound1" and "Bound2" at the picture's corners and
// "Podium" at the map's podium with both sides, "PodiumLeft" and "PodiumRight", each with
// "Place1".."Place6". Built switched off. Null with *error set when the file cannot be raced.
GameObject* BuildUserLevel(GameObject& levels, std::string* error);

}  // namespace vantrel
