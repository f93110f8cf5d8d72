#pragma once

namespace vantrel {

// Drawing orders of the racers. The level is drawn below them (LevelLayers), the effects above.
namespace draw_orders {

// Each ghost draws in a block of its own, handed out in turn from the first.
inline constexpr int FIRST_GHOST_BLOCK = 7000;
inline constexpr int GHOST_BLOCK_SIZE = 205;
// Within a ghost's block: the rope segments count down from the top one, so the segment nearest
// the hand is drawn over the rest; then the trail, the body and the name.
inline constexpr int GHOST_TOP_ROPE_SEGMENT = 199;
inline constexpr int GHOST_TRAIL = 201;
inline constexpr int GHOST_BODY = 202;
inline constexpr int GHOST_NAME = 204;

// The player's trail, drawn under every racer.
inline constexpr int PLAYER_TRAIL = 50;
// The player's other pieces, above PLAYER_LAYER (GameScript's): the rope segments counting down
// from the top one, the thrown rope over them, its hook, the body and the name.
inline constexpr int PLAYER_TOP_ROPE_SEGMENT = 198;
inline constexpr int PLAYER_ROPE_THREAD = 199;
inline constexpr int PLAYER_ROPE_END = 200;
inline constexpr int PLAYER_BODY = 201;
inline constexpr int PLAYER_NAME = 301;

// The arms: the far arm behind every racer, the near one over the racer's own body. The
// player's near arm is over every ghost's.
inline constexpr int GHOST_ARM_BEHIND = 56;
inline constexpr int GHOST_ARM_IN_FRONT = 9850;
inline constexpr int PLAYER_ARM_BEHIND = 57;
inline constexpr int PLAYER_ARM_IN_FRONT = 15050;

}  // namespace draw_orders

}  // namespace vantrel
