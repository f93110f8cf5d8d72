#pragma once

#include "platform/image/image.h"
#include "platform/vec2.h"

namespace vantrel {

// A quick look at whether a map can be raced: is the start in the open, and does open space
// lead from it to the finish? Open space is checked on a grid of REACH_CELL world units, a cell
// open when fewer than half its pixels are solid (alpha of 128 or more, as the walls are
// traced); around the picture everything is open. It ignores gravity and the rope's reach, so
// it finds maps that cannot be finished at all, not every map that is too hard.
enum class MapReach { Ok, StartInsideWall, FinishUnreachable };
inline constexpr float REACH_CELL = 0.5f;

// Positions in world units from the picture's centre, y up; the finish given by two opposite
// corners.
MapReach CheckMapReach(const Image& picture, float pixels_per_unit, Vec2 start, Vec2 finish_a,
                       Vec2 finish_b);

}  // namespace vantrel
