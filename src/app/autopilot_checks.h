#pragma once

#include <string>

#include "app/autopilot.h"

namespace vantrel {

struct LevelMap;

// What makes a level plainly unraceable, found before any search: a level file that is missing
// or not a Tiled map (*unreadable set), no finish, walls that are not simple polygons (crossing
// or folded outlines, no area), a start inside a wall, or a finish that no way through the open
// space reaches from the start. Empty when none of these holds; a player-made map is checked by
// the race itself.
std::string CheckLevelSource(const AutopilotOptions& options, bool* unreadable);
std::string CheckLevelMap(const LevelMap& map);

}  // namespace vantrel
