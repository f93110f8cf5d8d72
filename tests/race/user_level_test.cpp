// Player-made maps in the race: a map picture handed to the game is raced in the time trial on
// the "LevelUser" object with the map's own start, rope, podium and finish, and a file that
// cannot be raced goes back with its message.
#include <gtest/gtest.h>

#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/physics/box_collider.h"
#include "platform/physics/physics_world.h"
#include "platform/physics/polygon_collider.h"
#include "platform/render/sprite.h"
#include "platform/render/sprite_renderer.h"
#include "platform/scene.h"
#include "platform/system_services.h"
#include "race/race_fixture.h"
#include "shell/game_data.h"
#include "support/headless_game.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

void ExpectNear(Vec2 actual, Vec2 expected, const char* what, float tolerance = 1e-3f) {
  EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
  EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
}

Vec2 At(GameObject& level, const char* path) {
  GameObject* o = level.Find(path);
  EXPECT_NE(o, nullptr) << path;
  return o ? o->transform().position().xy() : Vec2{};
}

// Runs frames until the race controller has placed the racer.
GameScript* UntilRaceSetUp(HeadlessGame& game) {
  for (int i = 0; i < 200; ++i) {
    GameScript* race = GameScript::_game_script;
    if (race && race->clock()._frame_count > 0 && race->_level_object) return race;
    game.Frames(1);
  }
  return nullptr;
}

TEST(UserMaps, AHandedOverMapIsRacedWithItsOwnPlaces) {
  struct Case {
    bool podium_right;
    bool rope_start;
  };
  for (const Case& c : {Case{false, false}, Case{true, true}}) {
    SCOPED_TRACE(c.podium_right ? "podium right, hanging on the rope" : "podium left, no rope");
    TempDir pictures;
    std::filesystem::path file = pictures.path() / "my map.png";
    ASSERT_TRUE(WriteTestMap(file, TestMap(c.podium_right, c.rope_start)));

    HeadlessGame game;
    game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    game.app().system().HandOverFile(file);
    GameScript* race = UntilRaceSetUp(game);
    ASSERT_NE(race, nullptr);
    GameData& g = game.game_data();
    EXPECT_EQ(game.app().scenes().active_scene().name(), "MainScene");
    EXPECT_TRUE(g._user_map);
    EXPECT_EQ(g._game_mode, GameData::GameMode::TimeTrial);
    // The race reads our own copy, not the other program's file.
    std::filesystem::path copy = game.data_dir() / GameData::RECEIVED_PICTURE_NAME;
    EXPECT_EQ(g._user_map_path, copy.string());
    EXPECT_TRUE(Files::Exists(copy));

    GameObject& level = *race->_level_object;
    EXPECT_EQ(level.name(), "LevelUser");
    EXPECT_TRUE(level.ActiveInHierarchy());
    EXPECT_EQ(race->_levels->FindChild("Level2"), nullptr) << "no catalogue level is built";

    // The picture at the origin, at the map's scale; the walls are the traced outline.
    auto* picture = level.GetComponent<SpriteRenderer>();
    ASSERT_TRUE(picture && picture->sprite);
    ExpectNear(picture->sprite->world_size(), {20, 10}, "picture size");
    ExpectNear(At(level, "Bound1"), {-10, -5}, "Bound1");
    ExpectNear(At(level, "Bound2"), {10, 5}, "Bound2");
    PhysicsWorld& world = PhysicsWorld::Of(game.app());
    auto* walls = level.GetComponent<PolygonCollider>();
    ASSERT_NE(walls, nullptr);
    EXPECT_EQ(world.OverlapPoint({-0.5f, 1.5f}), walls) << "the block is solid";
    EXPECT_EQ(world.OverlapPoint({-9.5f, 0.0f}), walls) << "the left wall is solid";
    EXPECT_EQ(world.OverlapPoint({1.0f, 1.5f}), nullptr) << "the cave in the block is open";
    EXPECT_EQ(world.OverlapPoint({-5.0f, 0.0f}), nullptr) << "the air is open";

    // The finish area spans the map's rectangle.
    ExpectNear(At(level, "EndLevel"), {8.25f, -1.75f}, "finish centre");
    auto* finish = level.Find("EndLevel")->GetComponent<BoxCollider>();
    ASSERT_TRUE(finish && race->_end_level_collider == finish);
    ExpectNear(finish->size(), {2.5f, 3.5f}, "finish size");

    // The podium turns to the map's side; the racers stand on that side.
    ExpectNear(At(level, "Podium"), {8.25f, -3.0f}, "podium");
    ASSERT_NE(race->_podium, nullptr);
    EXPECT_EQ(race->_podium->name(), c.podium_right ? "PodiumRight" : "PodiumLeft");
    EXPECT_TRUE(race->_podium->ActiveInHierarchy());
    GameObject* other = level.Find(c.podium_right ? "Podium/PodiumLeft" : "Podium/PodiumRight");
    ASSERT_NE(other, nullptr);
    EXPECT_FALSE(other->active_self());
    EXPECT_NE(race->_podium->FindChild("Place6"), nullptr);

    // The racer starts at the map's start, hanging on the rope when the map says so.
    // (The placing step before the start lets a rope take up its slack.)
    ExpectNear(race->CharacterPosition(), {-8, -3}, "start", 0.02f);
    if (c.rope_start) {
      EXPECT_EQ(race->state(), GameScript::State::Rope);
      ExpectNear(race->core()._rope._rope_joint, {-6, 3}, "rope anchor");
    } else {
      EXPECT_NE(race->state(), GameScript::State::Rope);
    }
  }
}

TEST(UserMaps, AMapIsRacedToItsFinishWithoutCoinsOrABestRun) {
  TempDir pictures;
  std::filesystem::path file = pictures.path() / "map.png";
  ASSERT_TRUE(WriteTestMap(file));
  RaceAutomation::Options a = RaceRun::OnMap(file, "1500 R");
  ASSERT_TRUE(a.input);
  RaceRun run(std::move(a));
  run.Boot();
  run.UntilStarted();
  for (int i = 0; i < 1500 && !run.race()._game_ended; ++i)
    run.Steps(1);
  GameScript& race = run.race();
  EXPECT_TRUE(race._game_ended) << "the racer walked to x=" << race.CharacterPosition().x;
  EXPECT_GT(race.CharacterPosition().x, 6.5f);
  EXPECT_EQ(race._total_coins_collected, 0);
  EXPECT_FALSE(race.IsSavingReplay()) << "a player-made map has no best runs";
}

TEST(UserMaps, AFileThatCannotBeRacedEndsWithItsMessage) {
  TempDir pictures;
  std::filesystem::path map = pictures.path() / "map.png";
  ASSERT_TRUE(WriteTestMap(map));
  std::string bytes = *Files::ReadAllBytes(map);
  struct Case {
    const char* what;
    std::function<bool(const std::filesystem::path&)> write;
  };
  for (const Case& c : {
           Case{"an ordinary picture", [](const auto& p) { return WritePlainPicture(p); }},
           Case{"a map cut short",
                [&bytes](const auto& p) {
                  return Files::WriteAllBytes(p,
                                              std::string_view(bytes).substr(0, bytes.size() - 40));
                }},
           Case{"no file", [](const auto&) { return true; }},
       }) {
    SCOPED_TRACE(c.what);
    std::filesystem::path file = pictures.path() / (std::string(c.what) + ".png");
    ASSERT_TRUE(c.write(file));
    RaceRun run(RaceRun::OnMap(file));
    run.Frames(10);
    EXPECT_TRUE(run.automation->failed());
    EXPECT_NE(run.automation->error().find("This map cannot be raced"), std::string::npos)
        << run.automation->error();
  }
}

}  // namespace
}  // namespace vantrel::testing
