#pragma once

#include <span>
#include <vector>

#include "platform/vec2.h"

namespace vantrel {

// Closest two neighbouring points of a collision outline may be. Box2D's chain loops need more
// than its linear slop (0.005) between neighbours and abort the program otherwise.
inline constexpr float MIN_PATH_POINT_DISTANCE = 0.006f;

// A closed path made fit for collision: non-finite points go, and so does every point closer than
// MIN_PATH_POINT_DISTANCE to the one kept before it, also across the closing edge (a path that
// repeats its first point at the end loses the copy). Empty when fewer than 3 points remain.
std::vector<Vec2> CleanPath(std::span<const Vec2> path);

// Twice the signed area: positive when the path runs counter-clockwise.
double SignedArea2(std::span<const Vec2> path);

// Squared distance from p to the segment a-b.
float SegmentDistanceSq(Vec2 p, Vec2 a, Vec2 b);

// Whether segment p-q crosses edge a-b, decided so that counting crossings along any segment
// between two points off the outline gives the even-odd difference of the two: a vertex lying
// exactly on the line p-q counts as being on its negative side, for every edge that shares it.
bool SegmentCrossesEdge(Vec2 p, Vec2 q, Vec2 a, Vec2 b);

}  // namespace vantrel
