#pragma once

#include <array>
#include <optional>
#include <span>

#include "platform/vec2.h"

namespace vantrel {

// How the map editor's handles move, in map units (world units of the race, relative to the
// picture's centre, y up), kept apart from the scene so the rules stand on their own.
namespace map_editor {

enum Handle { CHARACTER = 0, ROPE_END, LEVEL_END_P1, LEVEL_END_P2, LEVEL_END_P3, LEVEL_END_P4 };
inline constexpr int HANDLE_COUNT = 6;
inline constexpr std::array<const char*, HANDLE_COUNT> HANDLE_NAMES = {
    "character_sprite", "RopeEnd", "LevelEndP1", "LevelEndP2", "LevelEndP3", "LevelEndP4"};

using Handles = std::array<Vec2, HANDLE_COUNT>;

// Where the handles start, and go back to whenever the scale changes.
inline constexpr Handles DEFAULT_HANDLES = {Vec2{-15, 0}, Vec2{-10, 5}, Vec2{22, -3},
                                            Vec2{7, -3},  Vec2{7, 7},   Vec2{22, 7}};

// The starting rope is never longer than this.
inline constexpr float ROPE_LENGTH_LIMIT = 10.0f;
// A touch farther than this share of the screen's height from every handle grabs none.
inline constexpr float PICK_DISTANCE = 0.2f;
// The podium stands this far from the finish's lower inner corner, facing the finish.
inline constexpr Vec2 PODIUM_LEFT_OFFSET{1.49f / 0.2428f, 0.88f / 0.2428f};
inline constexpr Vec2 PODIUM_RIGHT_OFFSET{-1.08f / 0.2428f, 0.88f / 0.2428f};

// The partner of `moved` pulled to within `limit` of it: kept where it is when close enough,
// otherwise put at `limit` along the direction from `moved` to where the partner was.
Vec2 PullWithinReach(Vec2 moved, Vec2 partner, float limit = ROPE_LENGTH_LIMIT);

// After `dragged` (one of the finish corners) moved: it and its diagonal partner stay, the other
// two complete the axis-aligned rectangle. P1-P2 and P3-P4 share y, P2-P3 and P4-P1 share x.
void KeepFinishRectangle(Handles& handles, int dragged);

// Applies every rule after `dragged` moved: the rope's reach and the finish rectangle.
void ApplyRules(Handles& handles, int dragged);

struct Podium {
  bool right = false;
  Vec2 position;
};
// The podium faces away from the finish: left when P2 lies left of P1, and stands at the lower
// of P2 and P3 (P2 on a tie), moved by its side's offset.
Podium PlacePodium(const Handles& handles);

// The handle nearest to `touch` (screen pixels, like `screen_positions`), or none when even the
// nearest is farther than PICK_DISTANCE of the screen's height.
std::optional<int> PickHandle(std::span<const Vec2> screen_positions, Vec2 touch,
                              float screen_height);

// The finish as the map file stores it: two opposite corners, P2 and P4 whichever was dragged.
inline std::array<Vec2, 2> FinishCorners(const Handles& handles) {
  return {handles[LEVEL_END_P2], handles[LEVEL_END_P4]};
}

}  // namespace map_editor
}  // namespace vantrel
