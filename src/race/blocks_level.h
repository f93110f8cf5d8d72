#pragma once

#include <string>

#include "race/level_look.h"

namespace vantrel {

class GameObject;
class Resources;
struct BlockSet;

// The walls and sky of endless map 1 (Earth) to 4 (Kepler-10b).
LevelTheme EndlessMapTheme(int endless_level);
// The picture of endless map 1 to 4's far backdrop.
const char* EndlessMapBackdrop(int endless_level);

// Builds the endless run's level object "Blocks" under the race's levels: every room of `set`
// ("Block0", ...) and the closing rooms ("ClosingBlock0".."ClosingBlock3") with their walls in
// the look of endless map `endless_level` and their back walls, all switched off; two
// checkpoints; "Start" (in the start room); "Backgrounds/Level1".."Level4", each map's
// CourseBackdrop (only map `endless_level`'s picture loaded); and the course's
// BlocksScript wired to them and to the race interface `canvas`.
GameObject& BuildBlocksLevel(const BlockSet& set, GameObject& levels, GameObject* canvas,
                             int endless_level, Resources& resources);

}  // namespace vantrel
