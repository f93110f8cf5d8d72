#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "platform/component.h"
#include "platform/vec2.h"
#include "race/blocks_math.h"

namespace vantrel {

class CheckpointScript;
class GameObject;
class GameScript;
class MeshRenderer;
class Texture;

// What the chain knows of one room: its doors, its rectangle and where it is in _blocks.
class BlockProperties : public Component {
 public:
  int _end_x = 0;
  int _end_y = 0;
  int _side1 = 0;
  int _side2 = 0;
  int _index = 0;
  std::string _name;
  blocks_math::Box _mask;        // relative to the room's entrance ("BackgroundMask")
  blocks_math::GridPoint _grid;  // where its entrance is now
  bool _forward = true;          // how it is run now

  blocks_math::Doors doors() const { return {_end_x, _end_y, _side1, _side2}; }
  // The room's rectangle in the world where it stands now.
  blocks_math::Box WorldMask() const;
};

// The endless run's course, on the race scene's "Blocks" level object: rooms chained one after
// another as the player goes, each entered within a time that shrinks every two rooms. Only the
// rooms behind, at and ahead of the player are switched on; a room left behind is switched off
// and can be chosen again, so the course never holds more than its set of rooms whatever its
// length. The door behind the player is sealed with the closing room for that side.
class BlocksScript : public Component {
 public:
  static constexpr float block_size = 6.24f;
  static constexpr int BRICKS_LAYER = 51;
  static constexpr int MAX_BLOCK_LEVEL = 6;
  static constexpr int BLOCKS_PER_LEVEL = 2;
  // Seconds allowed in a room at level 0 and at level 5 and beyond; row 2 × room + 1 forward,
  // 2 × room backward.
  static constexpr int BLOCKS_COUNT = 20;
  static const std::array<std::array<float, 2>, 2 * BLOCKS_COUNT> BlocksTimeouts;
  // Gives up on a room after this many random draws (then looks through them in order).
  static constexpr int CHOOSE_TRIES = 100;
  // The zoom of the retry: into the character, then back out to the race's view.
  static constexpr float RETRY_ZOOM_IN = 0.1f;
  static constexpr float RETRY_ZOOM_OUT = 8.25f;

  // ---- Scene content (set by the builder) ----
  std::vector<GameObject*> _blocks;
  std::array<GameObject*, 4> _start_blocks{};
  // Back-wall pictures of the rooms, cycled every two rooms; each with its tint.
  struct BackgroundStyle {
    std::string texture;
    float shade = 1.0f;
  };
  std::vector<BackgroundStyle> _sprite_shapes;
  GameObject* _checkpoint = nullptr;
  GameObject* _checkpoint2 = nullptr;
  GameObject* _next_checkpoint = nullptr;
  GameObject* _canvas = nullptr;

  // ---- The run ----
  GameObject* _previous_block = nullptr;
  GameObject* _current_block = nullptr;
  GameObject* _next_block = nullptr;
  int _block_x = 0;
  int _block_y = 0;
  int _next_side = 0;
  int _prev_next_side = 0;
  int _block_count = 0;
  int _block_time = 0;
  int _block_timeout = 0;
  int _score = 0;
  int _previous_level = 0;
  bool _previous_side = true;  // the current room is run forward
  bool _initialized = false;
  bool _retrying = false;
  // The chain's own random numbers: a seed gives the same course every time.
  std::mt19937 _random;
  std::uint32_t _seed = 0;

  static BlocksScript* Of(const GameScript& race);

  void Init();
  void ChooseNextBlock();
  static int GetBlockTimeout(int block_index, int side, int level);
  bool IsPlayerInBlock(const GameObject* block) const;
  void SetBackgroundSpriteShape(GameObject* block_object, int sprite_shape_index);
  void UpdateScore();
  void UpdateRetryBoard();
  void Retry();
  // The best score with the rope on the endless map being raced.
  int BestScore() const;
  // Whether `candidate`, entered from `next_side` at the junction, would lie over a room or a
  // closing room that is on.
  bool Overlaps(const GameObject& candidate) const;
  // The time left in the current room, in seconds (0 before the first room and when up).
  float SecondsLeft() const;
  // A point `depth` grid units inside the room ahead, through the door it is entered by (none
  // without a room ahead).
  std::optional<Vec2> InsideNextDoor(float depth) const;
  bool TimeUp() const { return _block_timeout > 0 && _block_time >= _block_timeout; }

 protected:
  void FixedUpdate() override;

 private:
  Routine RetryRoutine();
  GameScript* Race() const;
  void Place(GameObject& block, blocks_math::GridPoint grid);
  void PlaceCheckpoint();
  // Closes the door `room` was entered by with the closing room for its side.
  void SealEntrance(const BlockProperties& room, int style);
  void CollectCheckpointCoins();
  void EnteredNextBlock(GameScript& race);
  void SetBricksOrder(GameObject* block, int order);
  GameObject* CanvasChild(const char* path) const;
  int _checkpoints_placed = 0;
  bool _rope_held_at_time_up = false;
  std::vector<GameObject*> _candidates;  // reused by the ordered look after the draws
};

}  // namespace vantrel
