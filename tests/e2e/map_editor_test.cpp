// The map editor driven as a player drives it: a picture opened from the command line, the
// character dragged with a finger and Play pressed; the map file saved holds the placement and
// the race starts on it.
#include <gtest/gtest.h>

#include <fstream>
#include <string>

#include <nlohmann/json.hpp>

#include "build_paths.h"
#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_codec.h"
#include "support/command.h"
#include "support/temp_dir.h"

namespace vantrel::testing {
namespace {

TEST(MapEditorRun, APictureFromTheCommandLineIsPlacedByDragAndRaced) {
  TempDir dir;
  std::string d = dir.path().string();
  Image picture(400, 300);
  for (int y = 250; y < 300; ++y) {
    for (int x = 0; x < 400; ++x)
      picture.pixel(x, y)[3] = 255;  // a floor
  }
  ASSERT_TRUE(Files::WriteAllBytes(dir / "drawing.png", *PngCodec::Encode(picture)));
  std::ofstream(dir / "prefs.json") << R"({"PrivacyPolicyAgreedV4": 1})";
  // At 1280x720 the picture fills the area's height at 25 pixels per unit: the character starts
  // at (608, 458) of the reference screen; the drag moves it about 4 units to the right.
  std::ofstream(dir / "script.txt") << "wait-for Play\n"
                                       "wait 40  # the fade-in\n"
                                       "drag 608,458 893,458 20\n"
                                       "wait 2\n"
                                       "screenshot " +
                                           d +
                                           "/editor.png\n"
                                           "tap Play\n"
                                           "wait 120\n"
                                           "dump " +
                                           d + "/race.json\n";
  CommandResult r = RunCommand(
      "timeout 120 " + ProgramPath("vantrel") + " --headless --size 1280x720 --data-dir " + d +
      " --scene CreateMapScene " + d + "/drawing.png --ui-script " + d + "/script.txt");
  ASSERT_EQ(r.code, 0) << r.output;
  QuarletMapData map;
  std::string error;
  ASSERT_TRUE(QuarletFile::LoadPNG(dir / "user_map.png", map, &error)) << error;
  EXPECT_NEAR(map.player_start.x, -0.94f, 0.3f);
  EXPECT_NEAR(map.player_start.y, 0.0f, 0.3f);
  EXPECT_LE(Vec2::Distance(map.player_start, map.rope_start), 10.0f + 1e-3f);
  EXPECT_FLOAT_EQ(map.pixels_per_unit, 25.0f);
  EXPECT_EQ(map.paths.size(), 1u);
  std::ifstream race(dir / "race.json");
  nlohmann::json dump = nlohmann::json::parse(race, nullptr, false);
  EXPECT_EQ(dump.value("scene", ""), "MainScene");
}

}  // namespace
}  // namespace vantrel::testing
