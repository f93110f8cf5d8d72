#pragma once

#include <string>

namespace vantrel {

class GameObject;
struct LevelMap;

// Turns a level map into the scene objects the race looks up, as a child `name` of parent
// ("Level" + number under the race's "_levels"): "Start", "RopeStart", "EndLevel" (a trigger box
// with EndLevelScript), "Bound1", "Bound2", "Background" (with BackgroundProperties), the groups
// ("Coins" with CoinScript on each coin, "Route1" with RaceRouteScript, "Podium", "Tutorial", ...)
// and "Wall1", "Wall2", ... with one polygon collider each on the physics layer "Walls".
GameObject& BuildLevelObjects(const LevelMap& map, GameObject& parent, const std::string& name);

}  // namespace vantrel
