// Level files: the shipped levels read whole, and malformed files are refused by name.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "app/autopilot_checks.h"
#include "maps/level_map.h"
#include "race/race_fixture.h"

namespace vantrel::testing {
namespace {

using nlohmann::json;

// Each level is loaded from its source asset and asked for the markers, groups and podium places
// by name, so renaming an object in a map file fails here.
TEST(LevelMap, ShippedLevelsHaveWhatTheRaceLooksUp) {
  // The list is written by hand and has no 1 or 6; a new level is checked only once its number is
  // added.
  for (int level : {2, 3, 4, 5, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17}) {
    SCOPED_TRACE(level);
    std::string error;
    // A failed load leaves the reason in error, and the ASSERT then ends the whole test, so the
    // levels after a broken one are not checked in that run.
    auto map =
        LevelMap::Load(SourcePath("assets/levels/level" + std::to_string(level) + ".tmj"), &error);
    ASSERT_TRUE(map) << error;
    for (const char* marker : {"Start", "EndLevel", "Bound1", "Bound2", "Background"}) {
      EXPECT_NE(map->FindMarker(marker), nullptr) << level << " " << marker;
    }
    EXPECT_GT(map->FindMarker("Background")->depth, 0.0f);
    // These are ASSERTs because the lines below read through the returned pointers.
    ASSERT_NE(map->FindGroup("Route1"), nullptr);
    ASSERT_NE(map->FindGroup("Coins"), nullptr);
    EXPECT_GE(map->FindGroup("Coins")->objects.size(), 15u);
    const auto* podium = map->FindGroup("Podium");
    ASSERT_NE(podium, nullptr);
    for (int place = 1; place <= 6; ++place) {
      // The flag gathers matches over the whole group, so Place1 to Place6 may stand in any order
      // in the file and other objects may lie between them.
      bool found = false;
      for (const auto& o : podium->objects)
        found |= o.name == "Place" + std::to_string(place);
      EXPECT_TRUE(found) << "Place" << place;
    }
    EXPECT_GT(map->walls.size(), 5u);
    // The finish lies inside the map and to the right of the start.
    EXPECT_GT(map->FindMarker("EndLevel")->position.x, map->FindMarker("Start")->position.x + 100);
    // An empty string means the autopilot's check found nothing to complain about; otherwise its
    // text shows in the failure.
    EXPECT_EQ(CheckLevelMap(*map), "");
  }
  EXPECT_TRUE(FindLevelFile({SourcePath("assets")}, 2));
  EXPECT_FALSE(FindLevelFile({SourcePath("assets")}, 77));
}

TEST(LevelMap, WorldUnitsAreMapPixelsOverTheScaleWithYUp) {
  // The map is 10 tiles of 32 pixels high, 320 in all, at 16 pixels per unit, so a pixel (x, y)
  // becomes (x / 16, (320 - y) / 16). The empty tile layer must be accepted and add no wall.
  json map = json::parse(R"({"type": "map", "orientation": "orthogonal", "height": 10,
    "tilewidth": 32, "tileheight": 32, "properties": [{"name": "pixels_per_unit", "value": 16}],
    "layers": [
      {"type": "objectgroup", "name": "Markers", "objects": [
        {"id": 1, "name": "Start", "point": true, "x": 32, "y": 256},
        {"id": 2, "name": "EndLevel", "x": 160, "y": 0, "width": 32, "height": 64}]},
      {"type": "objectgroup", "name": "Walls", "objects": [
        {"id": 3, "x": 0, "y": 320, "polygon": [{"x": 0, "y": 0}, {"x": 320, "y": 0},
                                               {"x": 320, "y": -16}]},
        {"id": 4, "x": 16, "y": 16, "width": 16, "height": 16, "rotation": 90}]},
      {"type": "tilelayer", "name": "Art", "data": []}]})");
  std::string error;
  auto level = LevelMap::Parse(map, "m.tmj", &error);
  ASSERT_TRUE(level) << error;
  // 32 / 16 = 2 across and (320 - 256) / 16 = 4 up.
  EXPECT_EQ(level->FindMarker("Start")->position, (Vec2{2, 4}));
  // A rectangle's position is its centre, not the corner stored in the file: pixel (176, 32) gives
  // (11, 18).
  EXPECT_EQ(level->FindMarker("EndLevel")->position, (Vec2{11, 18}));
  EXPECT_EQ(level->FindMarker("EndLevel")->size, (Vec2{2, 4}));
  ASSERT_EQ(level->walls.size(), 2u);
  // Polygon points are offsets from the object's own x and y: (0 + 320, 320 - 16) is pixel (320,
  // 304), hence (20, 1).
  EXPECT_EQ(level->walls[0][2], (Vec2{20, 1}));
  // Turned clockwise on screen: the rectangle's far corner goes down-left in the world.
  EXPECT_NEAR(level->walls[1][2].x, 0.0f, 1e-5);
  // The turn is about the object's corner at pixel (16, 16). The far corner's offset (16, 16)
  // becomes (-16, 16), which is pixel (0, 32) and so (0, 18).
  EXPECT_NEAR(level->walls[1][2].y, 18.0f, 1e-5);
}

TEST(LevelMap, MalformedFilesNameTheFileTheObjectAndTheFault) {
  // A valid Start and EndLevel, put before the layer under test so that the parser's complaint is
  // about that layer and not about missing markers.
  const std::string markers =
      R"({"type": "objectgroup", "name": "Markers", "objects": [
          {"id": 1, "name": "Start", "point": true, "x": 0, "y": 0},
          {"id": 2, "name": "EndLevel", "x": 0, "y": 0, "width": 10, "height": 10}]})";
  auto with = [&](const std::string& layer) {
    return R"({"type": "map", "layers": [)" + markers + "," + layer + "]}";
  };
  struct Case {
    std::string text;
    std::string message;
  };
  // Every text is valid JSON, so the fault is left for LevelMap::Parse to find. The first cases
  // are whole documents because they test the map's frame or the markers themselves; the later
  // ones add one faulty layer through with().
  std::vector<Case> cases{
      {"[1, 2]", "m.tmj: not a Tiled map"},
      {R"({"type": "tileset"})", "not a Tiled map"},
      {R"({"type": "map", "orientation": "isometric", "layers": []})", "must be orthogonal"},
      {R"({"type": "map"})", "no \"layers\" list"},
      {R"({"type": "map", "layers": []})", "no \"Start\" object"},
      {R"({"type": "map", "layers": [{"type": "objectgroup", "name": "Markers", "objects": [
          {"id": 1, "name": "Start", "point": true, "x": 0, "y": 0}]}]})",
       "no \"EndLevel\" rectangle"},
      {R"({"type": "map", "layers": [{"type": "objectgroup", "name": "Markers", "objects": [
          {"id": 1, "name": "Start", "point": true, "x": 0, "y": 0},
          {"id": 2, "name": "EndLevel", "point": true, "x": 0, "y": 0}]}]})",
       "object 2 \"EndLevel\" in layer \"Markers\": the finish area must be a rectangle"},
      {with(R"({"type": "objectgroup", "name": "Walls", "objects": [
          {"id": 7, "x": 0, "y": 0, "polygon": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]}]})"),
       "object 7 in layer \"Walls\": a polygon needs at least 3 points"},
      {with(R"({"type": "objectgroup", "name": "Walls", "objects": [
          {"id": 8, "x": "left", "y": 0, "width": 3, "height": 3}]})"),
       "object 8 in layer \"Walls\": \"x\" is not a number"},
      {with(R"({"type": "objectgroup", "name": "Walls", "objects": [
          {"id": 9, "x": 1e12, "y": 0, "width": 3, "height": 3}]})"),
       "object 9 in layer \"Walls\": \"x\" is out of range"},
      {with(R"({"type": "objectgroup", "name": "Walls", "objects": [
          {"id": 10, "x": 0, "y": 0, "polyline": [{"x": 0, "y": 0}, {"x": 1, "y": 0}]}]})"),
       "a polyline is not a wall"},
      {with(R"({"type": "objectgroup", "name": "Walls", "objects": [
          {"id": 11, "x": 0, "y": 0, "point": true}]})"),
       "object 11 in layer \"Walls\": a wall must be a polygon or a rectangle"},
      {with(R"({"type": "objectgroup", "name": "Coins", "objects": [
          {"id": 12, "x": 0, "y": 0, "point": true,
           "properties": [{"name": "tier", "type": "int", "value": 6}]}]})"),
       "object 12 in layer \"Coins\": \"tier\" must be 0 to 5"},
      {with(R"({"type": "objectgroup", "name": "Coins", "objects": [
          {"id": 13, "x": 0, "y": 0, "point": true,
           "properties": [{"name": "gem", "type": "string", "value": "yes"}]}]})"),
       "\"gem\" is not true or false"},
      {with(R"({"type": "objectgroup", "name": "Route1", "objects": [
          {"id": 14, "name": "Q1", "x": 0, "y": 0, "point": true}]})"),
       "object 14 \"Q1\" in layer \"Route1\": route points are named P1, P2, ..."},
      {with(R"({"type": "objectgroup", "name": "Route1", "objects": [
          {"id": 15, "name": "P1", "x": 0, "y": 0, "point": true},
          {"id": 16, "name": "P1", "x": 5, "y": 0, "point": true}]})"),
       "object 16 \"P1\" in layer \"Route1\": the name is used twice"},
      {with(R"({"type": "objectgroup", "name": "Tutorial", "objects": [
          {"id": 17, "x": 0, "y": 0, "point": true}]})"),
       "object 17 in layer \"Tutorial\": has no name"},
      {with(R"({"type": "group", "name": "Folder", "layers": []})"),
       "layer groups are not supported"},
  };
  for (const Case& c : cases) {
    // A fresh string for each case, so a message left by an earlier one cannot satisfy the checks.
    std::string error;
    json map = json::parse(c.text);
    EXPECT_FALSE(LevelMap::Parse(map, "m.tmj", &error)) << c.text;
    // The expected text is only a part of the message, which leaves room for the file name before
    // it.
    EXPECT_NE(error.find(c.message), std::string::npos) << c.message << "\n got: " << error;
    // Searching backwards from position 0 can match only at the very start, so this tests the
    // prefix.
    EXPECT_EQ(error.rfind("m.tmj: ", 0), 0u) << error;
  }
  json background = json::parse(with(R"({"type": "objectgroup", "name": "Art", "objects": []})"));
  // Layer 0 is Markers, where Background joins the valid Start and EndLevel. In the JSON library's
  // lists, pairs led by a string form an object; the extra braces around the depth pair's object
  // make properties an array of one.
  background["layers"][0]["objects"].push_back(
      {{"id", 20},
       {"name", "Background"},
       {"x", 0},
       {"y", 0},
       {"width", 5},
       {"height", 5},
       {"properties", {{{"name", "depth"}, {"value", -3}}}}});
  std::string error;
  // The depth of -3 is the only fault here, as the empty Art layer is there just to complete the
  // document.
  EXPECT_FALSE(LevelMap::Parse(background, "m.tmj", &error));
  EXPECT_NE(error.find("\"depth\" must be a number of at least 0"), std::string::npos) << error;
}

}  // namespace
}  // namespace vantrel::testing
