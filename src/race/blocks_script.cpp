// The endless run's course: choosing, placing and sealing rooms, the time per room, the score,
// the time-out and the retry.
#include "race/blocks_script.h"

#include <algorithm>
#include <cmath>

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/log.h"
#include "platform/polynomial_lerp.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/resources/resources.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "platform/ui/text.h"
#include "race/camera_script.h"
#include "race/checkpoint_script.h"
#include "race/coin_script.h"
#include "race/game_script.h"
#include "race/level_decorations.h"
#include "race/race_choice.h"
#include "race/start_race_script.h"
#include "race/tear_rope.h"
#include "shell/game_audio_script.h"
#include "shell/game_data.h"
#include "shell/preference_keys.h"

namespace vantrel {

using blocks_math::GridPoint;

// Rooms 0-9 keep the times the course was first tuned with; the others were timed on their own
// rooms (a climb needs longer than the fall the other way).
const std::array<std::array<float, 2>, 2 * BlocksScript::BLOCKS_COUNT> BlocksScript::BlocksTimeouts{
    {
        {120, 10}, {120, 11},  // 0 Hall of Pillars
        {120, 17}, {120, 17},  // 1 Rising Step
        {120, 13}, {120, 9},   // 2 The Chimney
        {120, 18}, {120, 15},  // 3 Drop Shaft
        {120, 10}, {120, 13},  // 4 Low Tunnel
        {120, 18}, {120, 20},  // 5 Elbow Up
        {120, 15}, {120, 15},  // 6 Elbow Down
        {120, 12}, {120, 7},   // 7 Pit Jump
        {120, 17}, {120, 19},  // 8 Zigzag
        {120, 12}, {120, 13},  // 9 Stalactites
        {120, 10}, {120, 16},  // 10 Tower Climb
        {120, 12}, {120, 12},  // 11 Mushroom Cave
        {120, 14}, {120, 9},   // 12 Crossroads
        {120, 14}, {120, 13},  // 13 Split Level
        {120, 9},  {120, 15},  // 14 Hanging Gardens
        {120, 12}, {120, 12},  // 15 Sunken Floor
        {120, 8},  {120, 14},  // 16 Bottleneck
        {120, 12}, {120, 11},  // 17 Overhang
        {120, 13}, {120, 13},  // 18 Twin Chambers
        {120, 15}, {120, 9},   // 19 Skylight
    }};

// The mask is stored relative to the room's entrance, and Place puts the room's transform at that
// entrance, so adding the position gives world coordinates. A mask from -1 to 9 in x with the room
// at x = 20 covers 19 to 29.
blocks_math::Box BlockProperties::WorldMask() const {
  Vec2 p = transform().position().xy();
  return {_mask.min_x + p.x, _mask.min_y + p.y, _mask.max_x + p.x, _mask.max_y + p.y};
}

namespace {

// Null for a null block as well as for one without the component, so callers can pass
// _current_block or _next_block unchecked while a run has no such room yet.
BlockProperties* Props(const GameObject* block) {
  return block ? block->GetComponent<BlockProperties>() : nullptr;
}

// A missing object or one without a Text is skipped silently, which lets the course run with an
// interface that lacks some labels.
void SetText(GameObject* object, const std::string& text) {
  if (auto* label = object ? object->GetComponent<Text>() : nullptr) label->text = text;
}

GameData::AnalyticsType Type(int t) {
  return static_cast<GameData::AnalyticsType>(t);
}

}  // namespace

// Null while the race has no level object or when that object carries no BlocksScript, so the
// result also tells whether the race is on the endless course.
BlocksScript* BlocksScript::Of(const GameScript& race) {
  return race._level_object ? race._level_object->GetComponent<BlocksScript>() : nullptr;
}

GameScript* BlocksScript::Race() const {
  return GameScript::_game_script;
}

GameObject* BlocksScript::CanvasChild(const char* path) const {
  return _canvas ? _canvas->Find(path) : nullptr;
}

// The table holds two rows per room, the second for a nonzero `side`, each giving seconds at level
// 0 and at level 5. Room 2 with side 1 is row 5, {120, 9}: 120 seconds at level 0, 9 seconds from
// level 5 on, returned as fixed steps. Closing rooms have index -1, which gives a negative row and
// so 0, meaning no time limit.
int BlocksScript::GetBlockTimeout(int block_index, int side, int level) {
  int row = 2 * block_index + (side != 0 ? 1 : 0);
  if (row < 0 || row >= static_cast<int>(BlocksTimeouts.size())) return 0;
  const auto& times = BlocksTimeouts[static_cast<std::size_t>(row)];
  // Rounded rather than truncated, because the reciprocal of the step length may come out just
  // under a whole number and would then lose a step per second.
  return blocks_math::TimeoutSteps(times[0], times[1], level,
                                   static_cast<int>(std::lround(1.0 / Time::FIXED_DELTA_TIME)));
}

// The point `depth` grid units past the door by which the next room is entered, in world units. A
// door on the left side at grid (3, 0) with depth 0.5 gives (3.5, 0) times block_size. Empty while
// no next room is chosen.
std::optional<Vec2> BlocksScript::InsideNextDoor(float depth) const {
  const BlockProperties* next = Props(_next_block);
  if (!next) return std::nullopt;
  blocks_math::Door in = blocks_math::EntranceDoor(next->doors(), next->_grid, next->_forward);
  GridPoint inward = blocks_math::Inward(in.side);
  return Vec2{static_cast<float>(in.position.x) + depth * static_cast<float>(inward.x),
              static_cast<float>(in.position.y) + depth * static_cast<float>(inward.y)} *
         block_size;
}

float BlocksScript::SecondsLeft() const {
  // Zero stands both for time used up and for a room without a limit; a caller that must tell them
  // apart has to look at _block_timeout, as FixedUpdate does.
  if (_block_timeout <= 0) return 0.0f;
  return static_cast<float>(std::max(0, _block_timeout - _block_time)) *
         static_cast<float>(Time::FIXED_DELTA_TIME);
}

// Tests the character's centre against the room's mask, edges included, so on a wall line shared
// by two rooms this is true for both. A null block gives false, which is how the first room can be
// entered while _current_block is still null.
bool BlocksScript::IsPlayerInBlock(const GameObject* block) const {
  const BlockProperties* props = Props(block);
  const GameScript* race = Race();
  if (!props || !race || !race->set_up()) return false;
  Vec2 p = race->CharacterPosition();
  return props->WorldMask().Contains(p.x, p.y);
}

void BlocksScript::SetBackgroundSpriteShape(GameObject* block_object, int sprite_shape_index) {
  if (!block_object || _sprite_shapes.empty()) return;
  GameObject* bricks = block_object->FindChild("BlockBricksBackground");
  auto* renderer = bricks ? bricks->GetComponent<MeshRenderer>() : nullptr;
  if (!renderer) return;
  // The index wraps round the list, so callers may pass a growing style number: with six styles, 7
  // picks the second. It must not be negative, since the cast to an unsigned type would turn it
  // into a huge number.
  const BackgroundStyle& style =
      _sprite_shapes[static_cast<std::size_t>(sprite_shape_index) % _sprite_shapes.size()];
  std::shared_ptr<Texture> texture = app().resources().LoadTexture(style.texture);
  if (texture) texture->wrap_mode = Texture::WrapMode::Repeat;
  renderer->texture = texture;
  renderer->color = Color{style.shade, style.shade, style.shade, 1.0f};
}

void BlocksScript::SetBricksOrder(GameObject* block, int order) {
  GameObject* bricks = block ? block->FindChild("BlockBricksBackground") : nullptr;
  if (auto* renderer = bricks ? bricks->GetComponent<MeshRenderer>() : nullptr) {
    renderer->sorting_order = order;
  }
}

// Moves the room and records its grid position together. EntranceDoor is later worked out from
// _grid, while WorldMask uses the transform, so moving a room by its transform alone would leave
// its doors and its mask disagreeing.
void BlocksScript::Place(GameObject& block, GridPoint grid) {
  block.transform().set_position(
      Vec2{static_cast<float>(grid.x) * block_size, static_cast<float>(grid.y) * block_size});
  if (BlockProperties* props = Props(&block)) props->_grid = grid;
}

// Tries the candidate at the current junction without moving it: the box is its mask at the
// position Place would give. A candidate without properties counts as overlapping, which keeps it
// from being chosen.
bool BlocksScript::Overlaps(const GameObject& candidate) const {
  const BlockProperties* props = Props(&candidate);
  if (!props) return true;
  blocks_math::Placement at =
      blocks_math::Place(props->doors(), GridPoint{_block_x, _block_y}, _next_side);
  Vec2 p{static_cast<float>(at.position.x) * block_size,
         static_cast<float>(at.position.y) * block_size};
  blocks_math::Box box{props->_mask.min_x + p.x, props->_mask.min_y + p.y, props->_mask.max_x + p.x,
                       props->_mask.max_y + p.y};
  // Rooms switched off take no space, so the course may cross ground it has left. That makes the
  // order of switching rooms on and off matter to ChooseNextBlock.
  auto hits = [&](const GameObject* other) {
    const BlockProperties* o = Props(other);
    return other != &candidate && other->active_self() && o && o->WorldMask().Overlaps(box);
  };
  for (const GameObject* b : _blocks) {
    if (hits(b)) return true;
  }
  // The closing rooms count too, since one of them stands as the start room or as the seal behind
  // the player. Entries here may be null, unlike those of _blocks.
  for (const GameObject* b : _start_blocks) {
    if (b && hits(b)) return true;
  }
  return false;
}

// *Init*: a run from the start room.
void BlocksScript::Init() {
  for (GameObject* cp : {_checkpoint, _checkpoint2}) {
    if (cp) cp->SetActive(false);
  }
  // With the count back at zero, PlaceCheckpoint does not collect coins left over from the run
  // before.
  _next_checkpoint = nullptr;
  _checkpoints_placed = 0;
  // With no current room, ChooseNextBlock keeps the junction set below instead of deriving it from
  // a room's exit.
  _previous_block = _current_block = _next_block = nullptr;
  _block_count = _block_time = _block_timeout = _score = 0;
  // Side 0 is LEFT: the first room must have a door on its left, which joins the start room at the
  // origin.
  _next_side = _prev_next_side = 0;
  _previous_level = 0;
  _previous_side = true;
  // Reseeding makes the draws start over, so the same _seed and the same rooms lead to the same
  // choices on a retry.
  _random.seed(_seed);
  UpdateScore();
  if (GameObject* board = CanvasChild("InfinityRun/RetryBoard")) board->SetActive(false);
  for (GameObject* b : _blocks)
    b->SetActive(false);
  for (GameObject* b : _start_blocks) {
    if (b) b->SetActive(false);
  }
  // The start room is the closing room for left doors. It has to be placed and switched on before
  // ChooseNextBlock runs, or the first room could be laid over it.
  if (GameObject* start = _start_blocks[0]) {
    Place(*start, {0, 0});
    start->SetActive(true);
    SetBackgroundSpriteShape(start, 0);
    SetBricksOrder(start, BRICKS_LAYER + 2);
  }
  _block_x = _block_y = 0;
  if (GameScript* race = Race(); race && race->set_up()) {
    race->_override_keys = false;
    race->InitCharacterPosition();
  }
  ChooseNextBlock();
  // Set last, since FixedUpdate does nothing until the rooms, the counters and the first next room
  // are in place.
  _initialized = true;
}

// *ChooseNextBlock*: the room after the current one, and where it goes.
void BlocksScript::ChooseNextBlock() {
  // The junction moves to the door the player will leave the current room by.
  if (const BlockProperties* current = Props(_current_block)) {
    // EntranceDoor finds the door come in by and Leave goes from there to the other one. A room
    // with its exit at offset (1, 1) entered at (2, 0) is left at (3, 1) when run forward, and at
    // (1, -1) when run backward.
    blocks_math::Door in =
        blocks_math::EntranceDoor(current->doors(), current->_grid, current->_forward);
    GridPoint j = blocks_math::Leave(current->doors(), in.position, current->_forward);
    _block_x = j.x;
    _block_y = j.y;
  }
  if (_blocks.empty()) return;
  // A room can follow if it is not standing in the course already, has a door on the side wanted,
  // and would overlap no active room.
  auto fits = [&](GameObject* b) {
    const BlockProperties* p = Props(b);
    return p && !b->active_self() && p->doors().Fits(_next_side) && !Overlaps(*b);
  };
  GameObject* chosen = nullptr;
  std::uniform_int_distribution<int> pick(0, static_cast<int>(_blocks.size()) - 1);
  // The number drawn from this is thrown away, but it advances the generator. Dropping the draw
  // would change which rooms a given seed produces.
  std::uniform_int_distribution<int> unused(0, 99);
  for (int i = 0; i < CHOOSE_TRIES && !chosen; ++i) {
    GameObject* b = _blocks[static_cast<std::size_t>(pick(_random))];
    (void)unused(_random);
    if (fits(b)) chosen = b;
  }
  // Unlucky draws do not end a run while some room still fits.
  if (!chosen) {
    // Lists the rooms that fit and draws among them. `pick` ranges over the whole room list, so
    // its result is reduced modulo the number of candidates.
    _candidates.clear();
    for (GameObject* b : _blocks) {
      if (fits(b)) _candidates.push_back(b);
    }
    if (!_candidates.empty())
      chosen = _candidates[static_cast<std::size_t>(pick(_random)) % _candidates.size()];
  }
  // The course has curled back on itself: the room behind is closed off early, so the room
  // ahead may take its place.
  if (!chosen && _previous_block && _previous_block->active_self()) {
    if (const BlockProperties* current = Props(_current_block)) {
      // The current room was chosen when the count was one lower, so count - 1 over 2 gives the
      // seal the room's own stone: the fifth room, with the count now 5, has style 2, and so has
      // its seal.
      SealEntrance(*current, std::max(0, _block_count - 1) / 2);
      // The candidates are gathered again only after the seal stands and the room behind is off,
      // because Overlaps looks at active rooms: the new room may use the freed ground but not the
      // seal's.
      _previous_block->SetActive(false);
      _previous_block = nullptr;
      _candidates.clear();
      for (GameObject* b : _blocks) {
        if (fits(b)) _candidates.push_back(b);
      }
      if (!_candidates.empty())
        chosen = _candidates[static_cast<std::size_t>(pick(_random)) % _candidates.size()];
    }
  }
  // On failure neither the count, the side nor _next_block changes. Both callers have cleared
  // _next_block beforehand, so FixedUpdate finds no next room and the player stays in the current
  // one.
  if (!chosen) {
    Log::Error("Could not find next block");
    return;
  }
  BlockProperties& props = *Props(chosen);
  Log::Line("Next block=" + props._name + ", level=" + std::to_string(_block_count / 2));
  // The style changes every two rooms: counts 0 and 1 give style 0, 2 and 3 give style 1. The
  // lower bound of 1 avoids a division by zero when there are no styles.
  SetBackgroundSpriteShape(chosen,
                           static_cast<int>(static_cast<std::size_t>(_block_count / 2) %
                                            std::max<std::size_t>(_sprite_shapes.size(), 1)));
  _next_block = chosen;
  _prev_next_side = _next_side;
  // Worked out from the old _next_side, which PlaceCheckpoint also reads to lay its rope. The side
  // may therefore be replaced only after both are done.
  blocks_math::Placement at = blocks_math::Place(props.doors(), {_block_x, _block_y}, _next_side);
  // The first room gets no checkpoint, as its door is the one out of the start room.
  if (_block_count >= 1) PlaceCheckpoint();
  props._forward = at.forward;
  Place(*chosen, at.position);
  chosen->SetActive(true);
  SetBricksOrder(chosen, BRICKS_LAYER);
  _next_side = at.next_side;
  ++_block_count;
}

// Called before the new room is placed, with the junction and _next_side still describing the door
// between the current room and the new one.
void BlocksScript::PlaceCheckpoint() {
  // Two checkpoints take turns, the second first.
  GameObject* cp = _checkpoints_placed % 2 == 0 ? _checkpoint2 : _checkpoint;
  ++_checkpoints_placed;
  if (!cp) return;
  auto* script = cp->GetComponent<CheckpointScript>();
  // The coin left at the door two rooms back is the player's all the same.
  if (_checkpoints_placed > 2 && script && script->_coin && !script->_coin->_collected &&
      cp->active_self()) {
    // From the third placing on, the checkpoint being reused still stands at an earlier door. Its
    // coin has to be collected before the Reset and the move below, which would otherwise lose it.
    script->_coin->Collect();
  }
  _next_checkpoint = cp;
  cp->SetActive(true);
  if (script && script->_coin) script->_coin->Reset();
  cp->transform().set_position(
      Vec2{static_cast<float>(_block_x) * block_size, static_cast<float>(_block_y) * block_size});
  if (script && script->_tear_rope) {
    // Across the door: a door in a floor or a roof is crossed sideways.
    if (_next_side % 2 == 1) {
      // Sides 1 and 3 are BOTTOM and TOP, so the rope lies horizontally there and vertically at
      // left and right doors. The ends are relative to the checkpoint, 5 units either way from the
      // door's centre.
      script->_tear_rope->Init({-5.0f, 0.0f}, {5.0f, 0.0f});
    } else {
      script->_tear_rope->Init({0.0f, 5.0f}, {0.0f, -5.0f});
    }
  }
}

// Closes the door by which `room` was entered, using the closing room whose index is that door's
// side. The first room is entered from the left at the origin, so its seal is the start room
// itself, put back where it already stands.
void BlocksScript::SealEntrance(const BlockProperties& room, int style) {
  blocks_math::Door door = blocks_math::EntranceDoor(room.doors(), room._grid, room._forward);
  GameObject* cap = _start_blocks[static_cast<std::size_t>(door.side)];
  // One door is sealed at a time: the others belong to rooms already switched off.
  for (GameObject* other : _start_blocks) {
    if (other && other != cap) other->SetActive(false);
  }
  if (!cap) return;
  Place(*cap, door.position);
  cap->SetActive(true);
  SetBackgroundSpriteShape(cap, style);
  SetBricksOrder(cap, BRICKS_LAYER + 1);
}

void BlocksScript::CollectCheckpointCoins() {
  GameScript* race = Race();
  if (!race || !race->set_up()) return;
  Vec2 p = race->CharacterPosition();
  // A coin is taken when the character's circle comes within COINS_RADIUS of the coin's centre.
  // The comparison below is between squares, which spares a square root.
  float reach = race->character_radius() + GameScript::COINS_RADIUS;
  for (GameObject* cp : {_checkpoint, _checkpoint2}) {
    auto* script = cp && cp->active_self() ? cp->GetComponent<CheckpointScript>() : nullptr;
    CoinScript* coin = script ? script->_coin : nullptr;
    if (!coin || coin->_collected) continue;
    if ((coin->transform().position().xy() - p).SqrLength() < reach * reach) coin->Collect();
  }
}

void BlocksScript::UpdateScore() {
  SetText(CanvasChild("InfinityRun/Score/ScoreNumber"), std::to_string(_score));
  // The animation is skipped at zero, so the reset in Init writes the number without celebrating
  // it.
  if (_score > 0) {
    if (GameObject* score = CanvasChild("InfinityRun/Score")) {
      if (auto* animator = score->GetComponent<Animator>()) animator->SetTrigger("MoneyEarned");
    }
  }
}

int BlocksScript::BestScore() const {
  const PreferenceStore& prefs = app().prefs();
  // Best scores are kept per rope and endless level, and 0 is returned where none is stored.
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  return prefs.GetInt(PrefKeys::Endless(rope, CurrentLevel()), 0);
}

// *Retry board*, when the time-out flash begins.
void BlocksScript::UpdateRetryBoard() {
  PreferenceStore& prefs = app().prefs();
  int rope = prefs.GetInt(PrefKeys::CURRENT_ROPE, 0);
  std::string key = PrefKeys::Endless(rope, CurrentLevel());
  int best = prefs.GetInt(key, 0);
  // Equalling the best is not a record, and neither is a score of 0 when nothing is stored yet.
  bool record = _score > best;
  if (record) {
    best = _score;
    // Stored before the board is looked up, so a missing board does not cost the player the
    // record.
    prefs.SetInt(key, best);
    prefs.Save();
  }
  GameObject* board = CanvasChild("InfinityRun/RetryBoard");
  if (!board) return;
  SetText(board->Find("ScoreInput"), std::to_string(_score));
  SetText(board->Find("BestInput"), std::to_string(best));
  if (GameObject* record_label = board->Find("NewRecord")) record_label->SetActive(record);
  if (GameObject* display = board->Find("RopeContainer/RopeDisplay")) {
    if (auto* picture = display->GetComponent<UIImage>()) {
      std::string r = std::to_string(rope);
      // For rope 3 this gives "Rope3/rope3display".
      picture->sprite = "Rope" + r + "/rope" + r + "display";
    }
  }
  GameData* game_data = GameData::game_data;
  if (game_data && game_data->_audio_script) {
    if (record) {
      game_data->_audio_script->CrowdCheer();
    } else {
      game_data->_audio_script->CrowdAww();
    }
  }
}

// Moves the course on by one room: current becomes previous, next becomes current, and a new next
// is chosen. On the first call there is no current room, so nothing is scored or sealed; the score
// counts rooms left behind.
void BlocksScript::EnteredNextBlock(GameScript& race) {
  // A character still swinging or falling when time ran out can reach the next room. The run then
  // goes on, so the keys are freed, the board is hidden and the controls come back.
  race._override_keys = false;
  if (GameObject* board = CanvasChild("InfinityRun/RetryBoard")) board->SetActive(false);
  for (const char* path : {"JoyStick", "JoyButton", "Pause"}) {
    if (GameObject* o = CanvasChild(path)) o->SetActive(true);
  }
  // Has to happen before ChooseNextBlock, so that this room's ground is free for the new one.
  if (_previous_block) _previous_block->SetActive(false);
  GameData* game_data = GameData::game_data;
  std::string mode = GameData::ModeName(CurrentMode());
  if (const BlockProperties* current = Props(_current_block)) {
    ++_score;
    UpdateScore();
    if (game_data && game_data->_audio_script) game_data->_audio_script->LevelUp();
    // The room left behind stays open towards the player; its own entrance is sealed.
    SealEntrance(*current, std::max(0, _block_count - 2) / 2);
    if (game_data) {
      int ms = static_cast<int>(std::lround(_block_time * Time::FIXED_DELTA_TIME * 1000.0));
      // _previous_side and _previous_level still describe the room being left; they are
      // overwritten further down for the room just entered.
      game_data->AnalyticsEvent(Type(1), "Endless_" + mode,
                                current->_name + "_" + (_previous_side ? "1" : "0") + "_" +
                                    std::to_string(_previous_level),
                                std::to_string(ms));
    }
  }
  // The shift comes before ChooseNextBlock, which takes the junction from _current_block and may
  // close off _previous_block.
  _previous_block = _current_block;
  _current_block = _next_block;
  _next_block = nullptr;
  // Kept because ChooseNextBlock raises the count. Here count - 1 is the number, from 0, of the
  // room just entered, and the level follows from it.
  int count_before = _block_count;
  ChooseNextBlock();
  // Where back walls meet, the room the player is in is drawn over the one behind, and that over
  // the one ahead. Either neighbour may be null here, which SetBricksOrder ignores.
  SetBricksOrder(_current_block, BRICKS_LAYER + 2);
  SetBricksOrder(_previous_block, BRICKS_LAYER + 1);
  SetBricksOrder(_next_block, BRICKS_LAYER);
  _block_time = 0;
  const BlockProperties* current = Props(_current_block);
  int level = std::max(0, count_before - 1) / BLOCKS_PER_LEVEL;
  bool forward = current && current->_forward;
  // The direction picks the table row: room 10 run forward uses row 21, {120, 16}, and run
  // backward row 20, {120, 10}.
  _block_timeout = current ? GetBlockTimeout(current->_index, forward ? 1 : 0, level) : 0;
  Log::Line("timeout seconds = " +
            std::to_string(static_cast<int>(_block_timeout * Time::FIXED_DELTA_TIME)));
  _previous_level = level;
  _previous_side = forward;
  if (game_data && current) {
    game_data->AnalyticsEvent(
        Type(0), "Endless_" + mode,
        current->_name + "_" + (forward ? "1" : "0") + "_" + std::to_string(level), "");
  }
}

// *Each fixed step, while initialised.*
void BlocksScript::FixedUpdate() {
  GameScript* race = Race();
  // Race() is shared by the whole game, so the last test keeps this course from steering a race
  // that is on another level.
  if (!_initialized || !race || !race->set_up() || race->_level_object != &game_object()) return;
  float ratio = _block_timeout > 0
                    ? static_cast<float>(_block_time) / static_cast<float>(_block_timeout)
                    : 0.0f;
  if (ratio >= 1.0f) {
    // _override_keys is still false on the first step after time runs out and is set below, so the
    // flash, the vibration and the event happen once per time-out.
    if (!race->_override_keys) {
      GameObject* flash = CanvasChild("Flash");
      if (auto* script = flash ? flash->GetComponent<FlashScript>() : nullptr) script->Flash();
      GameData* game_data = GameData::game_data;
      if (game_data) game_data->Vibrate(1000);
      if (GameObject* pause = CanvasChild("Pause")) pause->SetActive(false);
      // Read before the override takes effect, while it still tells what the player was pressing.
      _rope_held_at_time_up = race->RopePressed();
      if (game_data) {
        const BlockProperties* current = Props(_current_block);
        game_data->AnalyticsEvent(
            Type(2), std::string("Endless_") + GameData::ModeName(CurrentMode()),
            (current ? current->_name : std::string()) + "_" + (_previous_side ? "1" : "0") + "_" +
                std::to_string(_previous_level),
            "");
      }
    }
    // Nothing is pressed any more; a character on the rope keeps hanging from it.
    race->_override_keys = true;
    race->_override_up = race->_override_down = race->_override_left = race->_override_right =
        false;
    // The rope stays pressed while the character is in the Rope state, provided it was held when
    // time ran out. Once the character leaves that state, the press ends.
    race->_override_rope = race->state() == GameScript::State::Rope && _rope_held_at_time_up;
    // The step count goes on after the limit, so the ratio is held at a full bar.
    ratio = 1.0f;
  } else {
    race->_override_keys = false;
  }
  race->UpdateTimeBar(ratio);
  // The whole seconds left, so the player need not judge the bar's length.
  std::string seconds;
  if (ratio >= 1.0f) {
    seconds = "Time's up";
  } else if (_block_timeout > 0) {
    // Rounded up, so 0.4 seconds left reads 1 and the label does not show 0 before "Time's up".
    // Without a limit the label stays empty.
    seconds = std::to_string(static_cast<int>(std::ceil(SecondsLeft())));
  }
  SetText(CanvasChild("InfinityRun/TimeLabel"), seconds);
  if (!race->_override_keys) CollectCheckpointCoins();
  // Being in the next room is not enough: the masks share their wall line, so the change waits
  // until the character is out of the current room as well.
  if (_next_block && IsPlayerInBlock(_next_block) && !IsPlayerInBlock(_current_block)) {
    EnteredNextBlock(*race);
  }
  // Time starts to count with the race, so waiting through the countdown costs nothing.
  if (race->_race_started) ++_block_time;
}

void BlocksScript::Retry() {
  if (!_initialized) return;
  // Stops FixedUpdate while the camera moves and makes a second Retry return at once. Init sets it
  // again in the middle of the routine.
  _initialized = false;
  StartRoutine(RetryRoutine(), "Retry");
}

// *Retry*: into the character, the course again from the start, back out to the race's view
// and the countdown.
Routine BlocksScript::RetryRoutine() {
  GameScript* race = Race();
  if (!race || !race->_camera_script) co_return;
  race->_race_started = false;
  CameraScript& camera = *race->_camera_script;
  Vec2 from = camera.transform().position().xy();
  Vec2 to = race->CharacterPosition();
  PolynomialLerp x(0.0f, 0.0f, from.x, to.x, 1.0f);
  PolynomialLerp y(0.0f, 0.0f, from.y, to.y, 1.0f);
  PolynomialLerp size(0.0f, 0.0f, camera._orthographic_size, RETRY_ZOOM_IN, 1.0f);
  // Unscaled time keeps the camera moving whatever the game's time scale is. The factor 2 below
  // makes each zoom last half a second: 0.25 seconds in, k is 0.5.
  double began = app().time().unscaled_time;
  float k = 0.0f;
  while (k < 1.0f) {
    co_await NextFrame();
    k = std::min(2.0f * static_cast<float>(app().time().unscaled_time - began), 1.0f);
    camera.MoveTo({x.Position(k), y.Position(k)});
    camera._orthographic_size = size.Position(k);
  }
  // The course is rebuilt at the closest point of the zoom. Init also puts the character back, so
  // it precedes StartGame.
  Init();
  race->StartGame(true);
  // Starts from the size the camera has after StartGame, not from RETRY_ZOOM_IN. This second zoom
  // changes the size and leaves the position alone.
  PolynomialLerp out(0.0f, 0.0f, camera._orthographic_size, RETRY_ZOOM_OUT, 1.0f);
  began = app().time().unscaled_time;
  k = 0.0f;
  while (k < 1.0f) {
    co_await NextFrame();
    k = std::min(2.0f * static_cast<float>(app().time().unscaled_time - began), 1.0f);
    camera._orthographic_size = out.Position(k);
  }
  if (GameObject* start = CanvasChild("StartRace")) {
    start->SetActive(true);
    if (auto* countdown = start->GetComponent<StartRaceScript>()) {
      countdown->Reset();
    } else {
      // Without a countdown component nothing would release the race, so it is started directly.
      race->GoFinished();
    }
  }
}

// Exposes the door data and the index by name. The mask, the room's name and its place in the
// course are not exposed; BuildRoom and this script set them in code.
VANTREL_REGISTER_COMPONENT(BlockProperties, [](auto& t) {
  t.Field("_end_x", &BlockProperties::_end_x)
      .Field("_end_y", &BlockProperties::_end_y)
      .Field("_side1", &BlockProperties::_side1)
      .Field("_side2", &BlockProperties::_side2)
      .Field("_index", &BlockProperties::_index);
});

// Exposing the method by name lets it be called through the registry, so the string has to keep
// matching whatever refers to it.
VANTREL_REGISTER_COMPONENT(BlocksScript, [](auto& t) { t.Method("Retry", &BlocksScript::Retry); });

VANTREL_REGISTER_COMPONENT(CheckpointScript, [](auto&) {});

}  // namespace vantrel
