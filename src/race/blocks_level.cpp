#include "race/blocks_level.h"

#include <cmath>
#include <vector>

#include "character/dynamic_rope.h"
#include "platform/game_object.h"
#include "platform/render/color.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"
#include "race/block_file.h"
#include "race/blocks_script.h"
#include "race/checkpoint_script.h"
#include "race/coin_script.h"
#include "race/course_backdrop.h"
#include "race/level_loader.h"
#include "race/level_look.h"
#include "race/race_rope_surroundings.h"
#include "race/tear_rope.h"

namespace vantrel {

namespace {

// The back wall repeats twice a grid unit, so rooms placed anywhere on the grid continue the
// same courses of stone.
constexpr float BRICK_REPEAT = BlocksScript::block_size / 2.0f;
// Back walls are drawn under everything of the level.
constexpr int BACK_WALL_SORTING_LAYER = -1;
// The far backdrop is behind the back walls.
constexpr int BACKDROP_SORTING_LAYER = BACK_WALL_SORTING_LAYER - 1;
constexpr int CHECKPOINT_ORDER = LevelLayers::COINS;

}  // namespace

// The walls of each endless map: Earth's mossy garden stone, the Moon's grey dust, the dark
// rock of outer space, and the scorched canyon of Kepler-10b.
LevelTheme EndlessMapTheme(int endless_level) {
  auto walls = [](const char* name, Color sky) {
    std::string base = std::string("Walls/") + name;
    return LevelTheme{base + "_fill", base + "_top", base + "_rim", sky};
  };
  switch (endless_level) {
    case 2:
      return walls("moon", Color::Bytes(14, 16, 30));
    case 3:
      return walls("space", Color::Bytes(7, 5, 26));
    case 4:
      return walls("canyon", Color::Bytes(75, 42, 123));
    default:
      return walls("garden", Color::Bytes(31, 95, 200));
  }
}

const char* EndlessMapBackdrop(int endless_level) {
  switch (endless_level) {
    case 2:
      return "Backgrounds/space02";
    case 3:
      return "Backgrounds/space01";
    case 4:
      return "Backgrounds/kepler10b";
    default:
      return "Backgrounds/endlesssky";
  }
}

namespace {

void BuildBackWall(GameObject& room, const BlockFile& file) {
  GameObject& back = room.CreateChild("BlockBricksBackground");
  auto& renderer = back.AddComponent<MeshRenderer>();
  renderer.sorting_layer = BACK_WALL_SORTING_LAYER;
  renderer.sorting_order = BlocksScript::BRICKS_LAYER;
  const blocks_math::Box& m = file.mask;
  Mesh& mesh = renderer.mesh;
  mesh.vertices = {{m.min_x, m.max_y}, {m.max_x, m.max_y}, {m.min_x, m.min_y}, {m.max_x, m.min_y}};
  for (Vec2 v : mesh.vertices)
    mesh.uvs.push_back({v.x / BRICK_REPEAT, -v.y / BRICK_REPEAT});
  mesh.triangles = {0, 2, 1, 1, 2, 3};
}

// Where two rooms meet, the rock of one runs on into the rock of the other: the edges the walls
// draw along a door's side of the room (a rim, or grass on a roof seen from above) would show
// as a seam inside the rock, so they go.
void DropEdgesAlongDoorSides(GameObject& room, const BlockFile& file) {
  constexpr float reach = wall_look::RIM_INNER + wall_look::TOP_INNER + 0.05f;
  const blocks_math::Box& m = file.mask;
  auto along = [&](Vec2 v, int side) {
    switch (side) {
      case blocks_math::LEFT:
        return std::fabs(v.x - m.min_x) <= reach;
      case blocks_math::RIGHT:
        return std::fabs(v.x - m.max_x) <= reach;
      case blocks_math::BOTTOM:
        return std::fabs(v.y - m.min_y) <= reach;
      default:
        return std::fabs(v.y - m.max_y) <= reach;
    }
  };
  for (std::size_t w = 0; w < room.child_count(); ++w) {
    GameObject& wall = room.child(w);
    for (const char* edge : {"Rim", "Top"}) {
      GameObject* strip = wall.FindChild(edge);
      auto* renderer = strip ? strip->GetComponent<MeshRenderer>() : nullptr;
      if (!renderer) continue;
      Mesh& mesh = renderer->mesh;
      auto vertex = [&](std::size_t t) {
        return mesh.vertices[static_cast<std::size_t>(mesh.triangles[t])];
      };
      std::vector<int> kept;
      for (std::size_t t = 0; t + 2 < mesh.triangles.size(); t += 3) {
        bool seam = false;
        for (int side : {file.doors.side1, file.doors.side2}) {
          seam = seam || (along(vertex(t), side) && along(vertex(t + 1), side) &&
                          along(vertex(t + 2), side));
        }
        if (seam) continue;
        for (std::size_t k = t; k < t + 3; ++k)
          kept.push_back(mesh.triangles[k]);
      }
      mesh.triangles = std::move(kept);
    }
  }
}

GameObject& BuildRoom(const BlockFile& file, GameObject& parent, const std::string& name, int index,
                      const LevelTheme& theme, Resources& resources) {
  GameObject& room = BuildLevelObjects(file.map, parent, name);
  BuildWallsLook(file.map, room, theme, resources);
  DropEdgesAlongDoorSides(room, file);
  BuildBackWall(room, file);
  auto& props = room.AddComponent<BlockProperties>();
  props._end_x = file.doors.end_x;
  props._end_y = file.doors.end_y;
  props._side1 = file.doors.side1;
  props._side2 = file.doors.side2;
  props._index = index;
  props._name = file.name.empty() ? name : file.name;
  props._mask = file.mask;
  return room;
}

SpriteShapeRenderer& RopeShape(GameObject& o, const std::shared_ptr<Sprite>& rope) {
  auto& shape = o.AddComponent<SpriteShapeRenderer>();
  shape.edge_sprite = rope;
  shape.draw_fill = false;
  shape.edge_height = 1.0f;
  shape.sorting_order = CHECKPOINT_ORDER - 1;
  return shape;
}

GameObject& BuildCheckpoint(GameObject& parent, const char* name, Resources& resources) {
  GameObject& cp = parent.CreateChild(name);
  auto& script = cp.AddComponent<CheckpointScript>();
  // A rope drawn along its length (the race's own ropes are pictures drawn across theirs).
  std::shared_ptr<Sprite> rope = resources.LoadSprite("Race/tear_rope");
  GameObject& tear_object = cp.CreateChild("TearRope");
  SpriteShapeRenderer& shape = RopeShape(tear_object, rope);
  for (Vec2 p : {Vec2{-5.0f, 0.0f}, Vec2{5.0f, 0.0f}}) {
    shape.spline.InsertPointAt(shape.spline.GetPointCount(), p);
    shape.spline.SetHeight(shape.spline.GetPointCount() - 1, 1.0f);
  }
  auto& tear = tear_object.AddComponent<TearRope>();
  tear._start_init = false;
  for (DynamicRope** half : {&tear._dynamic_rope1, &tear._dynamic_rope2}) {
    GameObject& o = tear_object.CreateChild(half == &tear._dynamic_rope1 ? "Half1" : "Half2");
    RopeShape(o, rope);
    *half = &o.AddComponent<DynamicRope>();
    (*half)->_surroundings = &RaceRopeSurroundings::Instance();
  }
  GameObject& coin_object = cp.CreateChild("Coin");
  coin_object.AddComponent<SpriteRenderer>().sorting_order = CHECKPOINT_ORDER;
  auto& coin = coin_object.AddComponent<CoinScript>();
  coin._loaded_sprite = coin._sprite = "coin_basic";
  script._tear_rope = &tear;
  script._coin = &coin;
  cp.SetActive(false);
  return cp;
}

}  // namespace

GameObject& BuildBlocksLevel(const BlockSet& set, GameObject& levels, GameObject* canvas,
                             int endless_level, Resources& resources) {
  GameObject& level = levels.CreateChild("Blocks");
  level.SetActive(false);
  LevelTheme theme = EndlessMapTheme(endless_level);
  auto& script = level.AddComponent<BlocksScript>();
  script._canvas = canvas;
  for (std::size_t i = 0; i < set.blocks.size(); ++i) {
    GameObject& room = BuildRoom(set.blocks[i], level, "Block" + std::to_string(i),
                                 static_cast<int>(i), theme, resources);
    room.SetActive(false);
    script._blocks.push_back(&room);
  }
  for (std::size_t side = 0; side < set.closing.size() && side < 4; ++side) {
    GameObject& room = BuildRoom(set.closing[side], level, "ClosingBlock" + std::to_string(side),
                                 -1, theme, resources);
    room.SetActive(false);
    script._start_blocks[side] = &room;
  }
  // Every run starts in the start room, which always stands at the origin.
  const LevelMap::Object* start = set.closing[0].map.FindMarker("Start");
  level.CreateChild("Start").transform().set_position(start ? start->position : Vec2{});
  // Each map's far backdrop behind the rooms; only the map raced has its picture loaded.
  GameObject& backgrounds = level.CreateChild("Backgrounds");
  for (int map = 1; map <= 4; ++map) {
    GameObject& backdrop_object = backgrounds.CreateChild("Level" + std::to_string(map));
    auto& backdrop = backdrop_object.AddComponent<CourseBackdrop>();
    backdrop.sorting_layer = BACKDROP_SORTING_LAYER;
    backdrop._start = start ? start->position : Vec2{};
    if (map == endless_level) {
      backdrop.texture = resources.LoadTexture(EndlessMapBackdrop(map));
      if (backdrop.texture) backdrop.texture->wrap_mode = Texture::WrapMode::Repeat;
    }
    backdrop_object.SetActive(map == endless_level);
  }
  // The back walls' stone, a style every two rooms, darkened to sit behind the walls.
  script._sprite_shapes = {{"Walls/brick_fill", 0.55f},  {"Walls/marble_fill", 0.45f},
                           {"Walls/pyramid_fill", 0.5f}, {"Walls/troy_fill", 0.5f},
                           {"Walls/crystal_fill", 0.5f}, {"Walls/reef_fill", 0.5f}};
  script._checkpoint = &BuildCheckpoint(level, "Checkpoint", resources);
  script._checkpoint2 = &BuildCheckpoint(level, "Checkpoint2", resources);
  return level;
}

}  // namespace vantrel
