// The endless run: how rooms join, the time each allows, the committed rooms, and runs of the
// real race scene whose player is carried from room to room.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <fstream>
#include <set>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/image/image.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/rigid_body.h"
#include "platform/preference_store.h"
#include "platform/render/renderer.h"
#include "platform/scene.h"
#include "platform/time.h"
#include "platform/ui/text.h"
#include "race/block_file.h"
#include "race/blocks_level.h"
#include "race/blocks_math.h"
#include "race/blocks_script.h"
#include "race/camera_math.h"
#include "race/course_backdrop.h"
#include "race_fixture.h"
#include "shell/preference_keys.h"

namespace vantrel::testing {
namespace {

using namespace blocks_math;

struct JoinCase {
  const char* what;
  Doors doors;
  GridPoint junction;
  int next_side;
  bool forward;
  GridPoint position;
  int then_side;
  GridPoint leave;  // the junction of the room after
  Door sealed;      // the door closed behind the player
};

TEST(BlockJoins, RoomsMeetDoorToDoorEitherWayRound) {
  const JoinCase cases[] = {
      {"a corridor run forward",
       {3, 0, LEFT, RIGHT},
       {0, 0},
       LEFT,
       true,
       {0, 0},
       LEFT,
       {3, 0},
       {{0, 0}, LEFT}},
      {"the same corridor backward",
       {3, 0, LEFT, RIGHT},
       {5, 2},
       RIGHT,
       false,
       {2, 2},
       RIGHT,
       {2, 2},
       {{5, 2}, RIGHT}},
      {"a climb in at the bottom",
       {1, 3, BOTTOM, TOP},
       {4, -1},
       BOTTOM,
       true,
       {4, -1},
       BOTTOM,
       {5, 2},
       {{4, -1}, BOTTOM}},
      {"the climb run down from the top",
       {1, 3, BOTTOM, TOP},
       {4, -1},
       TOP,
       false,
       {3, -4},
       TOP,
       {3, -4},
       {{4, -1}, TOP}},
      {"an elbow up, forward",
       {2, 1, LEFT, TOP},
       {0, 0},
       LEFT,
       true,
       {0, 0},
       BOTTOM,
       {2, 1},
       {{0, 0}, LEFT}},
      {"the elbow entered from above",
       {2, 1, LEFT, TOP},
       {7, 3},
       TOP,
       false,
       {5, 2},
       RIGHT,
       {5, 2},
       {{7, 3}, TOP}},
  };
  for (const JoinCase& c : cases) {
    SCOPED_TRACE(c.what);
    ASSERT_TRUE(c.doors.Fits(c.next_side));
    Placement at = Place(c.doors, c.junction, c.next_side);
    EXPECT_EQ(at.forward, c.forward);
    EXPECT_EQ(at.position, c.position);
    EXPECT_EQ(at.next_side, c.then_side);
    // Entered where the chain asked: the door the player comes in by is on the junction.
    Door in = EntranceDoor(c.doors, at.position, at.forward);
    EXPECT_EQ(in.position, c.junction);
    EXPECT_EQ(in.side, c.sealed.side);
    EXPECT_EQ(in.position, c.sealed.position);
    EXPECT_EQ(Leave(c.doors, in.position, at.forward), c.leave);
    // The next room is entered from the side facing the door the player leaves by.
    EXPECT_EQ(Opposite(at.next_side), at.forward ? c.doors.side2 : c.doors.side1);
  }
  EXPECT_FALSE((Doors{3, 0, LEFT, RIGHT}.Fits(TOP)));
}

TEST(BlockJoins, RoomsSharingAWallLineDoNotOverlap) {
  Box a{0, 0, 10, 10};
  EXPECT_FALSE(a.Overlaps({10, 0, 20, 10})) << "side by side";
  EXPECT_FALSE(a.Overlaps({0, 10, 10, 20})) << "one above the other";
  EXPECT_TRUE(a.Overlaps({9, 9, 20, 20}));
  EXPECT_TRUE(a.Contains(10, 10)) << "edges count as inside";
  EXPECT_FALSE(a.Contains(10.01f, 5));
}

struct TimeoutCase {
  int block, side, level;
  float seconds;  // allowed, before truncation to whole steps
};

TEST(BlockTimes, ShrinkEveryLevelToTheRoomsOwnMinimum) {
  const TimeoutCase cases[] = {
      {7, 1, 0, 120.0f},
      {7, 1, 5, 7.0f},
      {7, 1, 9, 7.0f},  // level 5 and beyond: the room's minimum
      {7, 1, 2, 120.0f * std::pow(7.0f / 120.0f, 0.4f)},
      {7, 0, 5, 12.0f},  // backward has its own row
      {0, 0, 5, 10.0f},
      {19, 1, 5, 9.0f},
      {19, 0, 1, 120.0f * std::pow(15.0f / 120.0f, 0.2f)},
  };
  for (const TimeoutCase& c : cases) {
    SCOPED_TRACE(::testing::Message()
                 << "room " << c.block << " side " << c.side << " level " << c.level);
    EXPECT_EQ(BlocksScript::GetBlockTimeout(c.block, c.side, c.level),
              static_cast<int>(c.seconds * 60.0f));
  }
  EXPECT_NEAR(BlocksScript::GetBlockTimeout(7, 1, 2) / 60.0, 38.5, 0.05);
  EXPECT_EQ(BlocksScript::GetBlockTimeout(BlocksScript::BLOCKS_COUNT, 1, 0), 0) << "no row";
}

// The committed rooms as the game reads them.
const BlockSet& Course() {
  static const BlockSet set = [] {
    std::string error;
    std::optional<BlockSet> s = BlockSet::Load({SourcePath("assets")}, &error);
    EXPECT_TRUE(s) << error;
    return s ? std::move(*s) : BlockSet{};
  }();
  return set;
}

// The grid point of a door on a side of a room's rectangle lies on that side.
bool OnSide(const Box& m, Vec2 p, int side) {
  constexpr float eps = 0.01f;
  switch (side) {
    case LEFT:
      return std::fabs(p.x - m.min_x) < eps && p.y > m.min_y && p.y < m.max_y;
    case RIGHT:
      return std::fabs(p.x - m.max_x) < eps && p.y > m.min_y && p.y < m.max_y;
    case BOTTOM:
      return std::fabs(p.y - m.min_y) < eps && p.x > m.min_x && p.x < m.max_x;
    default:
      return std::fabs(p.y - m.max_y) < eps && p.x > m.min_x && p.x < m.max_x;
  }
}

TEST(EndlessCourse, EveryRoomHasItsDoorsOnItsSidesAndNoTwoAreAlike) {
  const BlockSet& set = Course();
  ASSERT_EQ(set.blocks.size(), static_cast<std::size_t>(BlocksScript::BLOCKS_COUNT))
      << "a time for each room";
  std::set<std::string> names;
  std::set<std::string> shapes;
  auto shape = [](const std::vector<std::vector<Vec2>>& walls) {
    std::string s;
    for (const auto& wall : walls) {
      for (Vec2 p : wall)
        s += std::to_string(p.x) + "," + std::to_string(p.y) + " ";
      s += "|";
    }
    return s;
  };
  for (const BlockFile& b : set.blocks) {
    SCOPED_TRACE(b.name);
    EXPECT_TRUE(names.insert(b.name).second) << "named twice";
    EXPECT_TRUE(shapes.insert(shape(b.map.walls)).second) << "the walls of another room";
    Vec2 exit{b.doors.end_x * BlocksScript::block_size, b.doors.end_y * BlocksScript::block_size};
    EXPECT_TRUE(OnSide(b.mask, {0, 0}, b.doors.side1)) << "entrance";
    EXPECT_TRUE(OnSide(b.mask, exit, b.doors.side2)) << "exit";
    EXPECT_NE(b.doors.side1, b.doors.side2);
  }
  ASSERT_EQ(set.closing.size(), 4u);
  for (int side = 0; side < 4; ++side) {
    const BlockFile& cap = set.closing[static_cast<std::size_t>(side)];
    SCOPED_TRACE(cap.name);
    // It lies on its side of the door it seals.
    EXPECT_TRUE(OnSide(cap.mask, {0, 0}, Opposite(side)));
  }
  EXPECT_TRUE(set.closing[0].map.FindMarker("Start")) << "every run starts in closing room 0";
}

TEST(EndlessCourse, ABrokenRoomFileIsRefusedNamingWhatIsWrong) {
  TempDir dir;
  std::ifstream good_in(SourcePath("assets/levels/blocks/block0.tmj"));
  std::string good((std::istreambuf_iterator<char>(good_in)), std::istreambuf_iterator<char>());
  auto without = [&](const std::string& property) {
    std::string s = good;
    std::string quoted = "\"name\": \"" + property + "\"";
    std::size_t at = s.find(quoted);
    EXPECT_NE(at, std::string::npos) << property;
    if (at != std::string::npos) s.replace(at, quoted.size(), "\"name\": \"Other\"");
    return s;
  };
  struct Bad {
    const char* what;
    std::string text;
    const char* message;
  };
  const Bad cases[] = {
      {"not JSON", "{\"layers\": [", "is not JSON"},
      {"no entrance side", without("side1"), "\"side1\""},
      {"no exit offset", without("end_y"), "\"end_y\""},
      {"no rectangle", without("BackgroundMask"), "BackgroundMask"},
  };
  for (const Bad& c : cases) {
    SCOPED_TRACE(c.what);
    std::filesystem::path file = dir.path() / "block0.tmj";
    {
      std::ofstream out(file, std::ios::binary | std::ios::trunc);
      out << c.text;
    }
    std::string error;
    EXPECT_FALSE(BlockFile::Load(file, &error));
    EXPECT_NE(error.find("block0.tmj"), std::string::npos) << error;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  // A course without its closing rooms cannot be raced.
  std::filesystem::create_directories(dir.path() / "levels/blocks");
  std::ofstream(dir.path() / "levels/blocks/block0.tmj") << good;
  std::string error;
  EXPECT_FALSE(BlockSet::Load({dir.path()}, &error));
  EXPECT_NE(error.find("closing0.tmj is missing"), std::string::npos) << error;
}

// An endless run of the real race scene on endless map `map`, its course from `seed`.
RaceAutomation::Options Endless(std::uint32_t seed, int map = 1) {
  RaceAutomation::Options a;
  a.mode = GameData::GameMode::InfinityRun;
  a.level = map;
  a.seed = seed;
  return a;
}

// Carries the player through the door into the room ahead: just inside it, at rest, for one
// step. False when there is no room ahead.
bool IntoNextRoom(RaceRun& run, BlocksScript& blocks) {
  std::optional<Vec2> p = blocks.InsideNextDoor(0.15f);
  if (!p) return false;
  GameScript& race = run.race();
  if (race.state() == GameScript::State::Rope) race.SetStateFlying();
  race.SetCharacterPosition(*p);
  race.rigid_body->set_velocity({});
  run.Steps(1);
  return true;
}

struct EndlessRun : RaceRun {
  explicit EndlessRun(std::uint32_t seed, int map = 1, std::filesystem::path data = {})
      : RaceRun(Endless(seed, map), std::move(data)) {
    UntilStarted();
  }
  BlocksScript& blocks() {
    BlocksScript* b = race()._blocks_script;
    EXPECT_NE(b, nullptr);
    return *b;
  }
};

TEST(EndlessRun, ScoresEachRoomAfterTheFirstAndSealsTheRoomLeftBehind) {
  EndlessRun run(11);
  BlocksScript& blocks = run.blocks();
  ASSERT_TRUE(blocks._initialized);
  EXPECT_TRUE(blocks._start_blocks[0]->active_self()) << "the start room";
  EXPECT_EQ(blocks._block_count, 1);
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::Endless(0, 1), -1), -1);
  EXPECT_EQ(PhysicsWorld::Of(*run.app).gravity(), (Vec2{0, -9.8f})) << "Earth";
  std::vector<int> levels;
  for (int room = 1; room <= 24; ++room) {
    SCOPED_TRACE(room);
    GameObject* ahead = blocks._next_block;
    GameObject* left = blocks._current_block;
    ASSERT_TRUE(IntoNextRoom(run, blocks));
    ASSERT_EQ(blocks._current_block, ahead);
    // The first room entered scores nothing: the player has passed no room yet.
    EXPECT_EQ(blocks._score, room - 1);
    EXPECT_EQ(blocks._block_time, 1) << "the room's clock restarted";
    const auto* current = ahead->GetComponent<BlockProperties>();
    int level = (room - 1) / 2;
    levels.push_back(level);
    EXPECT_EQ(blocks._block_timeout,
              BlocksScript::GetBlockTimeout(current->_index, current->_forward ? 1 : 0, level));
    // The room just left stays open towards the player, but its own entrance is sealed by the
    // closing room for that side, standing at the door, where the room before it was. (Where
    // the course curls back on itself the room left is closed off at once.)
    if (left) {
      GameObject* first = blocks._previous_block ? blocks._previous_block : blocks._current_block;
      EXPECT_TRUE(blocks._previous_block == left || blocks._previous_block == nullptr);
      const auto* was = first->GetComponent<BlockProperties>();
      Door in = EntranceDoor(was->doors(), was->_grid, was->_forward);
      GameObject* cap = blocks._start_blocks[static_cast<std::size_t>(in.side)];
      EXPECT_TRUE(cap->active_self());
      EXPECT_EQ(cap->GetComponent<BlockProperties>()->_grid, in.position);
      int caps_on = 0;
      for (GameObject* c : blocks._start_blocks)
        caps_on += c->active_self() ? 1 : 0;
      EXPECT_EQ(caps_on, 1);
    }
    // On: the rooms behind, at and ahead of the player, never overlapping, and the caps.
    std::vector<Box> on;
    int rooms_on = 0;
    for (GameObject* b : blocks._blocks) {
      if (!b->active_self()) continue;
      ++rooms_on;
      on.push_back(b->GetComponent<BlockProperties>()->WorldMask());
    }
    EXPECT_LE(rooms_on, 3);
    for (std::size_t i = 0; i < on.size(); ++i) {
      for (std::size_t k = i + 1; k < on.size(); ++k)
        EXPECT_FALSE(on[i].Overlaps(on[k]));
    }
    ASSERT_NE(blocks._next_block, nullptr) << "a room always follows";
    EXPECT_NE(blocks._next_block, blocks._current_block);
    EXPECT_NE(blocks._next_block, blocks._previous_block);
  }
  EXPECT_EQ(levels.front(), 0);
  EXPECT_EQ(levels[2], 1) << "the third room is a level up";
}

TEST(EndlessRun, SameSeedSameCourse) {
  std::vector<std::string> first, second;
  for (auto* names : {&first, &second}) {
    EndlessRun run(5);
    for (int room = 0; room < 12; ++room) {
      names->push_back(run.blocks()._next_block->GetComponent<BlockProperties>()->_name);
      ASSERT_TRUE(IntoNextRoom(run, run.blocks()));
    }
  }
  EXPECT_EQ(first, second);
}

TEST(EndlessRun, TenThousandRoomsKeepTheSceneAndThePhysicsTheSameSize) {
  EndlessRun run(3);
  BlocksScript& blocks = run.blocks();
  PhysicsWorld& world = PhysicsWorld::Of(*run.app);
  auto objects = [&] {
    std::size_t n = 0;
    std::vector<const GameObject*> stack;
    const Scene& scene = run.app->scenes().active_scene();
    for (std::size_t i = 0; i < scene.root_count(); ++i)
      stack.push_back(&scene.root(i));
    while (!stack.empty()) {
      const GameObject* o = stack.back();
      stack.pop_back();
      ++n;
      for (std::size_t i = 0; i < o->child_count(); ++i)
        stack.push_back(&o->child(i));
    }
    return n;
  };
  ASSERT_TRUE(IntoNextRoom(run, blocks));
  std::size_t objects_at_start = objects();
  std::size_t most_colliders = 0, most_bodies = 0;
  for (int room = 0; room < 10000; ++room) {
    ASSERT_TRUE(IntoNextRoom(run, blocks)) << "room " << room;
    most_colliders = std::max(most_colliders, world.collider_count());
    most_bodies = std::max(most_bodies, world.body_count());
  }
  EXPECT_EQ(blocks._score, 10000);
  EXPECT_EQ(objects(), objects_at_start) << "rooms are reused, never made";
  // At most three rooms and the four closing rooms hold walls at once: a few dozen outlines.
  EXPECT_LT(most_colliders, 200u);
  EXPECT_LT(most_bodies, 20u);
}

TEST(EndlessRun, TimeUpFlashesLetsGoAndTheBoardKeepsTheBestPerRopeAndMap) {
  TempDir data;
  {
    EndlessRun run(8, 1, data.path());
    BlocksScript& blocks = run.blocks();
    // Past level 5, where each room allows its own few seconds.
    for (int room = 0; room < 14; ++room)
      ASSERT_TRUE(IntoNextRoom(run, blocks));
    ASSERT_EQ(blocks._score, 13);
    int left = blocks._block_timeout - blocks._block_time;
    ASSERT_GT(left, 0);
    ASSERT_LT(left, 25 * 60);
    run.Steps(left - 2);
    EXPECT_FALSE(run.race()._override_keys) << "not yet";
    run.Steps(4);
    EXPECT_TRUE(blocks.TimeUp());
    EXPECT_TRUE(run.race()._override_keys) << "the controls let go";
    run.Frames(3);
    ASSERT_TRUE(run.race().InfinityRetryBoardShown()) << "the flash brings the board";
    EXPECT_FALSE(run.race()._canvas->Find("Pause")->active_self());
    EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::Endless(0, 1), 0), 13);
    // Retry: the zoom into the character, the course again from the start, the countdown.
    run.race().InfinityRetryButton();
    EXPECT_FALSE(blocks._initialized) << "not running during the zooms";
    run.Frames(40);
    EXPECT_TRUE(blocks._initialized);
    EXPECT_EQ(blocks._score, 0);
    EXPECT_EQ(blocks._block_count, 1);
    EXPECT_TRUE(blocks._start_blocks[0]->active_self());
    EXPECT_FALSE(run.race().InfinityRetryBoardShown());
    run.UntilStarted();
    ASSERT_TRUE(IntoNextRoom(run, blocks));
    ASSERT_TRUE(IntoNextRoom(run, blocks));
    EXPECT_EQ(blocks._score, 1) << "a new run";
  }
  {
    // A smaller score keeps the best; another rope has its own.
    EndlessRun run(8, 1, data.path());
    run.app->prefs().SetInt(PrefKeys::CURRENT_ROPE, 3);
    EXPECT_EQ(run.blocks().BestScore(), 0);
    run.app->prefs().SetInt(PrefKeys::CURRENT_ROPE, 0);
    EXPECT_EQ(run.blocks().BestScore(), 13);
    run.blocks().UpdateRetryBoard();
    EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::Endless(0, 1), 0), 13);
  }
}

// A player's run: the committed input (ropes, swings and walks the autopilot found for course
// 62) through five rooms, then hands off until the room's time runs out.
TEST(EndlessRun, AScriptedRunPassesRoomsUntilTheClockEndsIt) {
  RaceAutomation::Options a = Endless(62);
  std::string error;
  a.input = InputScript::Load(SourcePath("tests/race/inputs/endless_course62.txt"), &error);
  ASSERT_TRUE(a.input) << error;
  std::int64_t steps = a.input->total_steps();
  RaceRun run(a);
  run.UntilStarted();
  BlocksScript& blocks = *run.race()._blocks_script;
  run.Steps(static_cast<int>(steps) + 1);
  EXPECT_EQ(blocks._score, 5) << "the rooms the script passes";
  EXPECT_FALSE(run.race()._override_keys);
  // Hands off: the room's time runs out, the controls let go and the board comes up.
  int left = blocks._block_timeout - blocks._block_time;
  ASSERT_GT(left, 0);
  run.Steps(left + 5);
  EXPECT_TRUE(blocks.TimeUp());
  EXPECT_TRUE(run.race()._override_keys);
  EXPECT_TRUE(run.race().InfinityRetryBoardShown());
  EXPECT_EQ(blocks._score, 5) << "nothing scores after the time is up";
  EXPECT_EQ(run.app->prefs().GetInt(PrefKeys::Endless(0, 1), 0), 5);
  GameObject* shown = run.race()._canvas->Find("InfinityRun/RetryBoard/ScoreInput");
  EXPECT_EQ(shown->GetComponent<Text>()->text, "5");
}

TEST(EndlessRun, RetryFromThePauseMenuStartsANewCourseInTheSameScene) {
  EndlessRun run(4);
  BlocksScript& blocks = run.blocks();
  for (int room = 0; room < 4; ++room)
    ASSERT_TRUE(IntoNextRoom(run, blocks));
  ASSERT_EQ(blocks._score, 3);
  int steps_played = run.race().clock()._frame_count;
  const Scene* scene = &run.app->scenes().active_scene();
  run.race().PauseGame();
  ASSERT_TRUE(run.race().IsPaused());
  run.race().RetryTimetrialButton();
  EXPECT_FALSE(run.race().IsPaused());
  run.Frames(40);
  EXPECT_EQ(&run.app->scenes().active_scene(), scene) << "no new scene";
  EXPECT_EQ(blocks._score, 0);
  EXPECT_GE(run.race().clock()._frame_count, steps_played) << "the steps played still count";
  run.UntilStarted();
  EXPECT_TRUE(blocks._initialized);
}

TEST(EndlessRun, EachMapHasItsGravity) {
  const std::pair<int, Vec2> maps[] = {{2, {0, -4}}, {3, {0, 0}}, {4, {0, -20}}};
  for (auto [map, gravity] : maps) {
    EndlessRun run(1, map);
    EXPECT_EQ(PhysicsWorld::Of(*run.app).gravity(), gravity) << "map " << map;
  }
}

// The backdrop's window on its picture, from the middle of the view: however far the course
// wanders, the view stays on the picture; it moves without a jump; near the start it moves and
// zooms as a level's background at the same depth does.
TEST(EndlessBackdrop, TheViewStaysOnThePictureWhereverTheCourseGoes) {
  constexpr float TILE = 40.0f, DIS = 40.0f;
  const Vec2 start{5.0f, 3.0f};
  const float parallax = camera_math::PARALLAX_BASE / (DIS + camera_math::PARALLAX_BASE);
  for (float zoom : {0.1f, camera_math::CAMERA_MIN_ZOON, camera_math::CAMERA_MAX_ZOON, 30.0f}) {
    SCOPED_TRACE(zoom);
    BackdropWindow last = CourseBackdropWindow({start.x, -20000.0f}, zoom, start, DIS, TILE);
    for (float y = -20000.0f; y <= 20000.0f; y += 0.5f) {
      BackdropWindow w = CourseBackdropWindow({start.x + y, y}, zoom, start, DIS, TILE);
      ASSERT_LE(std::fabs(w.centre.y) + zoom * w.scale, TILE / 2.0f + 1e-3f) << y;
      ASSERT_LE(std::fabs(w.centre.y - last.centre.y), 0.5f * parallax + 1e-3f) << y;
      last = w;
    }
  }
  // At the race's zoom the picture sits as placed; the zoom-in of a retry magnifies it less
  // than the world.
  EXPECT_FLOAT_EQ(CourseBackdropWindow(start, camera_math::CAMERA_MIN_ZOON, start, DIS, TILE).scale,
                  1.0f);
  float seen_close = 0.1f * CourseBackdropWindow(start, 0.1f, start, DIS, TILE).scale;
  EXPECT_LT(camera_math::CAMERA_MIN_ZOON / seen_close, 2.0f) << "magnified 82 times in the world";
  for (Vec2 d : {Vec2{0.2f, 0.0f}, Vec2{0.0f, 0.2f}, Vec2{-0.2f, -0.2f}}) {
    BackdropWindow w = CourseBackdropWindow(start + d, 8.25f, start, DIS, TILE);
    EXPECT_NEAR(w.centre.x, d.x * parallax, 1e-4f);
    EXPECT_NEAR(w.centre.y, d.y * parallax, 1e-3f);
  }
}

// The endless run drawn at the screen shapes players have: the backdrop fills what the rooms
// leave, so the flat clear colour shows nowhere, and each map has a backdrop of its own.
TEST(EndlessBackdrop, EveryMapFillsTheScreenBeyondTheRoomsAtEveryShape) {
  // Every map at 21:9, where the rooms fill least of the screen; Earth at 16:9 and 4:3 too.
  const std::pair<int, int> screens[] = {{840, 360}, {640, 360}, {480, 360}};
  std::vector<std::array<double, 3>> looks;
  for (int map = 1; map <= 4; ++map) {
    for (auto [w, h] : screens) {
      if (map > 1 && w != 840) continue;
      SCOPED_TRACE(::testing::Message() << "map " << map << " at " << w << "x" << h);
      RaceRun run(Endless(3, map), {}, true, "offline", 1.0 / 60.0, {w, h});
      run.UntilStarted();
      run.Frames(30);
      std::string error;
      std::optional<Image> frame = run.app->renderer().ReadScreen(&error);
      ASSERT_TRUE(frame) << error;
      Color sky = EndlessMapTheme(map).sky;
      const std::uint8_t clear[3] = {Color::ToByte(sky.r), Color::ToByte(sky.g),
                                     Color::ToByte(sky.b)};
      int flat = 0;
      std::array<double, 3> mean{};
      for (int y = 0; y < frame->height; ++y) {
        for (int x = 0; x < frame->width; ++x) {
          const std::uint8_t* p = frame->pixel(x, y);
          flat += p[0] == clear[0] && p[1] == clear[1] && p[2] == clear[2] ? 1 : 0;
          for (int c = 0; c < 3; ++c)
            mean[static_cast<std::size_t>(c)] += p[c];
        }
      }
      EXPECT_LT(flat, frame->width * frame->height / 200) << "pixels of the flat sky";
      if (w == 840) {
        for (double& c : mean)
          c /= frame->width * frame->height;
        looks.push_back(mean);
      }
    }
  }
  ASSERT_EQ(looks.size(), 4u);
  for (std::size_t a = 0; a < looks.size(); ++a) {
    for (std::size_t b = a + 1; b < looks.size(); ++b) {
      double d = 0.0;
      for (int c = 0; c < 3; ++c)
        d += std::fabs(looks[a][static_cast<std::size_t>(c)] -
                       looks[b][static_cast<std::size_t>(c)]);
      EXPECT_GT(d, 12.0) << "maps " << a + 1 << " and " << b + 1 << " look alike";
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
