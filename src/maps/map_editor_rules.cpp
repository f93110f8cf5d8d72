/*
 * Works out which handle a touch grabs, how other handles follow a moved one, and where the podium
 * goes. The dragged handle's new place must be in the array before ApplyRules is called, as the
 * others are adjusted around it. Nothing is remembered between calls.
 */
#include "maps/map_editor_rules.h"

#include <limits>

namespace vantrel::map_editor {

Vec2 PullWithinReach(Vec2 moved, Vec2 partner, float limit) {
  Vec2 d = partner - moved;
  if (d.Length() <= limit) return partner;
  // With moved at (0, 0) and limit 10, a partner at (12, 16) is 20 away and comes back to (6, 8).
  return moved + d.Normalized() * limit;
}

void KeepFinishRectangle(Handles& h, int dragged) {
  if (dragged < LEVEL_END_P1 || dragged > LEVEL_END_P4) return;
  int i = dragged - LEVEL_END_P1;  // 0..3 around the rectangle
  Vec2 d = h[dragged];
  Vec2 o = h[LEVEL_END_P1 + (i + 2) % 4];
  // Even corners (P1, P3) share y with the next corner, odd ones (P2, P4) share x with it.
  int next = LEVEL_END_P1 + (i + 1) % 4, previous = LEVEL_END_P1 + (i + 3) % 4;
  int shares_y = i % 2 == 0 ? next : previous;
  int shares_x = i % 2 == 0 ? previous : next;
  // Moving P1 to (25, -5) with P3 at (7, 7) puts P2 at (7, -5) and P4 at (25, 7).
  h[shares_y] = {o.x, d.y};
  h[shares_x] = {d.x, o.y};
}

void ApplyRules(Handles& h, int dragged) {
  if (dragged == CHARACTER) {
    h[ROPE_END] = PullWithinReach(h[CHARACTER], h[ROPE_END]);
  } else {
    h[CHARACTER] = PullWithinReach(h[ROPE_END], h[CHARACTER]);
  }
  KeepFinishRectangle(h, dragged);
}

Podium PlacePodium(const Handles& h) {
  Podium p;
  p.right = !(h[LEVEL_END_P2].x < h[LEVEL_END_P1].x);
  Vec2 lower = h[LEVEL_END_P3].y < h[LEVEL_END_P2].y ? h[LEVEL_END_P3] : h[LEVEL_END_P2];
  p.position = lower + (p.right ? PODIUM_RIGHT_OFFSET : PODIUM_LEFT_OFFSET);
  return p;
}

std::optional<int> PickHandle(std::span<const Vec2> screen_positions, Vec2 touch,
                              float screen_height) {
  std::optional<int> best;
  float best_distance = std::numeric_limits<float>::max();
  for (std::size_t i = 0; i < screen_positions.size(); ++i) {
    float d = Vec2::Distance(screen_positions[i], touch);
    if (d < best_distance) {
      best_distance = d;
      best = static_cast<int>(i);
    }
  }
  // An empty list and a height of zero end here before the division. On a screen 1000 pixels high
  // the reach is 200 pixels.
  if (!best || !(screen_height > 0.0f) || best_distance / screen_height > PICK_DISTANCE) {
    return std::nullopt;
  }
  return best;
}

}  // namespace vantrel::map_editor
