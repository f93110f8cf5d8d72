#pragma once

#include <algorithm>
#include <array>
#include <cmath>

namespace vantrel::blocks_math {

// Sides of a room, numbered so that (side + 2) mod 4 is the opposite one.
enum Side { LEFT = 0, BOTTOM = 1, RIGHT = 2, TOP = 3 };

constexpr int Opposite(int side) {
  return (side + 2) % 4;
}

// A point of the endless course's grid (one unit is BlocksScript::block_size world units).
struct GridPoint {
  int x = 0;
  int y = 0;
  friend constexpr bool operator==(GridPoint, GridPoint) = default;
  constexpr GridPoint operator+(GridPoint o) const { return {x + o.x, y + o.y}; }
  constexpr GridPoint operator-(GridPoint o) const { return {x - o.x, y - o.y}; }
};

// What a room is to the chain: its exit's offset from its entrance and the sides of both doors.
struct Doors {
  int end_x = 0;
  int end_y = 0;
  int side1 = 0;
  int side2 = 0;
  constexpr bool Fits(int next_side) const { return side1 == next_side || side2 == next_side; }
};

// Where a room goes when it must be entered from `next_side` at `junction`: run forward (in at
// its entrance) it is placed with the entrance on the junction; backward, with its exit there.
// The side the room after it must be entered from is the one facing its other door.
struct Placement {
  bool forward = true;
  GridPoint position;  // of the room's entrance
  int next_side = 0;
};

constexpr Placement Place(const Doors& doors, GridPoint junction, int next_side) {
  if (doors.side1 == next_side) return {true, junction, Opposite(doors.side2)};
  return {false, junction - GridPoint{doors.end_x, doors.end_y}, Opposite(doors.side1)};
}

// The junction the room after this one attaches to: the door the player leaves by.
constexpr GridPoint Leave(const Doors& doors, GridPoint junction, bool forward) {
  GridPoint end{doors.end_x, doors.end_y};
  return forward ? junction + end : junction - end;
}

// The door the player came in by (where the closing room seals it) and its side.
struct Door {
  GridPoint position;
  int side = 0;
};
constexpr Door EntranceDoor(const Doors& doors, GridPoint position, bool forward) {
  if (forward) return {position, doors.side1};
  return {position + GridPoint{doors.end_x, doors.end_y}, doors.side2};
}

// The way into a room through a door on `side`, one grid unit long.
constexpr GridPoint Inward(int side) {
  switch (side) {
    case LEFT:
      return {1, 0};
    case RIGHT:
      return {-1, 0};
    case BOTTOM:
      return {0, 1};
    default:
      return {0, -1};
  }
}

// Fixed steps allowed in a room: `slow` seconds at level 0 shrinking by the same factor each
// level to `fast` at level 5 and beyond.
inline int TimeoutSteps(float slow, float fast, int level, int steps_per_second) {
  if (slow <= 0.0f) return 0;
  float k = static_cast<float>(std::min(std::max(level, 0), 5)) / 5.0f;
  return static_cast<int>(slow * std::pow(fast / slow, k) * static_cast<float>(steps_per_second));
}

// Rectangles of the world, edges included.
struct Box {
  float min_x = 0, min_y = 0, max_x = 0, max_y = 0;
  constexpr bool Contains(float x, float y) const {
    return x >= min_x && x <= max_x && y >= min_y && y <= max_y;
  }
  // Overlapping by more than a touch: rooms that share a wall line do not overlap.
  constexpr bool Overlaps(const Box& o, float touch = 0.01f) const {
    return min_x < o.max_x - touch && o.min_x < max_x - touch && min_y < o.max_y - touch &&
           o.min_y < max_y - touch;
  }
};

}  // namespace vantrel::blocks_math
