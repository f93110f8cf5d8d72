// The map editor through its real scene: a handed-over picture opens in it, traced off the main
// thread, and Play saves a map file holding the placements and races it.
#include <gtest/gtest.h>

#include "maps/create_map_menu_script.h"
#include "maps/map_editor_view.h"
#include "maps/map_picture_chooser.h"
#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_codec.h"
#include "platform/input/input.h"
#include "platform/scene_manager.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

// A picture opened in the editor, ready to edit.
CreateMapMenuScript& OpenPicture(HeadlessGame& game) {
  Image picture(400, 300);
  for (int y = 250; y < 300; ++y) {
    for (int x = 0; x < 400; ++x)
      picture.pixel(x, y)[3] = 255;
  }
  std::filesystem::path file = game.data_dir() / "drawing.png";
  EXPECT_TRUE(Files::WriteAllBytes(file, *PngCodec::Encode(picture)));
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.app().system().HandOverFile(file);
  EXPECT_TRUE(game.FramesUntil([] {
    auto* e = CreateMapMenuScript::_create_map_menu;
    return e && e->_map_selected;
  }));
  game.Frames(2);
  return *CreateMapMenuScript::_create_map_menu;
}

TEST(CreateMapScene, AHandedOverPictureIsEditedSavedAndRaced) {
  HeadlessGame game({}, "CreateMapScene");
  CreateMapMenuScript& editor = OpenPicture(game);
  EXPECT_EQ(editor._walls.size(), 1u);
  // Every default placement lies on the picture.
  for (Vec2 p : editor._handles) {
    EXPECT_LE(std::abs(p.x) * game.game_data()._user_pixels_per_unit, 200.0f);
    EXPECT_LE(std::abs(p.y) * game.game_data()._user_pixels_per_unit, 150.0f);
  }
  // A finger on the character pulls it; the rope end follows within reach.
  Vec2 start = editor._view->ToScreen(editor.DisplayPosition(editor._handles[0]));
  editor.OnPointerDown(start);
  editor.OnDrag(start + Vec2{300, 0});
  EXPECT_EQ(editor._dragged_object, 0);
  EXPECT_LE(Vec2::Distance(editor._handles[0], editor._handles[1]),
            map_editor::ROPE_LENGTH_LIMIT + 1e-3f);
  map_editor::Handles placed = editor._handles;

  editor.PlayButton();
  ASSERT_TRUE(
      game.FramesUntil([&] { return game.app().scenes().active_scene().name() == "MainScene"; }));
  std::filesystem::path saved = game.data_dir() / CreateMapMenuScript::USER_MAP_NAME;
  EXPECT_TRUE(QuarletFile::IsQuarletPNGFile(saved));
  QuarletMapData map;
  ASSERT_TRUE(QuarletFile::LoadPNG(saved, map));
  EXPECT_EQ(map.player_start, placed[map_editor::CHARACTER]);
  EXPECT_EQ(map.level_end_p1, placed[map_editor::LEVEL_END_P2]);
  EXPECT_EQ(map.level_end_p2, placed[map_editor::LEVEL_END_P4]);
  EXPECT_TRUE(map.rope_start_flag);
  EXPECT_EQ(map.paths.size(), 1u);
  EXPECT_TRUE(game.game_data()._user_map);
}

// Without a pointer: Tab picks the next handle and the arrow keys move it, rules included.
TEST(CreateMapScene, TheKeyboardPicksAndMovesTheHandles) {
  HeadlessGame game({}, "CreateMapScene");
  CreateMapMenuScript& editor = OpenPicture(game);
  Input& input = game.app().input();
  map_editor::Handles before = editor._handles;
  input.Queue(InputEvent::KeyDown(Key::Tab));
  input.Queue(InputEvent::KeyUp(Key::Tab));
  game.Frames(1);
  input.Queue(InputEvent::KeyDown(Key::Tab));
  input.Queue(InputEvent::KeyUp(Key::Tab));
  game.Frames(1);
  EXPECT_EQ(editor._dragged_object, map_editor::ROPE_END);
  input.Queue(InputEvent::KeyDown(Key::Up));
  game.Frames(60);  // a second: ten units up
  input.Queue(InputEvent::KeyUp(Key::Up));
  game.Frames(1);
  EXPECT_NEAR(editor._handles[map_editor::ROPE_END].y - before[map_editor::ROPE_END].y, 10.0f,
              0.5f);
  EXPECT_LE(Vec2::Distance(editor._handles[0], editor._handles[1]),
            map_editor::ROPE_LENGTH_LIMIT + 1e-3f)
      << "the character was pulled along";
}

// A save that cannot be written says so, keeps the scene and leaves the file's place alone.
TEST(CreateMapScene, AFailedSaveSaysSoAndStaysInTheEditor) {
  HeadlessGame game({}, "CreateMapScene");
  CreateMapMenuScript& editor = OpenPicture(game);
  // A folder where the map file goes: nothing can replace it.
  std::filesystem::path blocked = game.data_dir() / CreateMapMenuScript::USER_MAP_NAME;
  std::filesystem::create_directories(blocked / "kept");
  editor.PlayButton();
  ASSERT_TRUE(game.FramesUntil(
      [&] { return !editor.busy() && editor._message->game_object().active_self(); }));
  EXPECT_NE(editor._message->text.find("could not be saved"), std::string::npos)
      << editor._message->text;
  EXPECT_EQ(game.app().scenes().active_scene().name(), "CreateMapScene");
  EXPECT_TRUE(std::filesystem::exists(blocked / "kept"));
}

// A finish the start cannot reach is reported on the first Play; the second races all the same.
TEST(CreateMapScene, AnUnreachableFinishIsReportedBeforeTheRace) {
  HeadlessGame game({}, "CreateMapScene");
  CreateMapMenuScript& editor = OpenPicture(game);
  // The finish buried in the floor (its 50 rows of pixels at the picture's bottom).
  float ppu = game.game_data()._user_pixels_per_unit;
  float floor_y = -150.0f / ppu + 1.0f;
  editor._dragged_object = map_editor::LEVEL_END_P1;
  editor._handles[map_editor::LEVEL_END_P1] = {2.0f, floor_y - 0.2f};
  editor._handles[map_editor::LEVEL_END_P3] = {1.0f, floor_y - 0.6f};
  editor.UpdateObjects();
  editor.PlayButton();
  ASSERT_TRUE(game.FramesUntil(
      [&] { return !editor.busy() && editor._message->game_object().active_self(); }));
  EXPECT_NE(editor._message->text.find("the finish cannot be reached from the start"),
            std::string::npos)
      << editor._message->text;
  EXPECT_EQ(game.app().scenes().active_scene().name(), "CreateMapScene");
  editor.PlayButton();
  EXPECT_TRUE(
      game.FramesUntil([&] { return game.app().scenes().active_scene().name() == "MainScene"; }));
}

// A drawing on white paper with a pale halo around its ink: the tolerance slider decides whether
// the halo is background, and the picture shown (and saved) follows it once the slider rests.
TEST(CreateMapScene, TheToleranceSliderClearsMoreOrLessOfTheBackground) {
  Image paper(200, 150);
  for (int y = 0; y < 150; ++y) {
    for (int x = 0; x < 200; ++x) {
      bool halo = x >= 40 && x < 160 && y >= 40 && y < 110;
      bool ink = x >= 60 && x < 140 && y >= 55 && y < 95;
      std::uint8_t v = ink ? 0 : halo ? 200 : 255;  // the halo is 55 from the paper's white
      std::uint8_t* p = paper.pixel(x, y);
      p[0] = p[1] = p[2] = v;
      p[3] = 255;
    }
  }
  HeadlessGame game({}, "CreateMapScene");
  std::filesystem::path file = game.data_dir() / "paper.png";
  ASSERT_TRUE(Files::WriteAllBytes(file, *PngCodec::Encode(paper)));
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.app().system().HandOverFile(file);
  auto* editor = static_cast<CreateMapMenuScript*>(nullptr);
  ASSERT_TRUE(game.FramesUntil([&] {
    editor = CreateMapMenuScript::_create_map_menu;
    return editor && editor->_map_selected && !editor->busy();
  }));
  auto alpha = [&](int x, int y) { return editor->_picture->pixel(x, y)[3]; };
  ASSERT_TRUE(editor->_tolerance->active_self());
  EXPECT_EQ(alpha(5, 5), 0) << "the paper is cleared";
  EXPECT_EQ(alpha(45, 45), 255) << "the halo is beyond the default tolerance";

  // Dragged past the halo's distance: nothing happens until the slider rests.
  editor->_tolerance_slider->Set(50, true);
  game.Frames(2);
  editor->_tolerance_slider->Set(80, true);
  game.Frames(2);
  EXPECT_EQ(alpha(45, 45), 255);
  ASSERT_TRUE(game.FramesUntil([&] { return !editor->busy() && alpha(45, 45) == 0; }));
  EXPECT_EQ(alpha(100, 75), 255) << "the ink stays";
  EXPECT_NE(editor->_tolerance_text->text.find("80"), std::string::npos);

  // Saved as shown.
  editor->PlayButton();
  ASSERT_TRUE(
      game.FramesUntil([&] { return game.app().scenes().active_scene().name() == "MainScene"; }));
  QuarletMapData map;
  ASSERT_TRUE(QuarletFile::LoadPNG(game.data_dir() / CreateMapMenuScript::USER_MAP_NAME, map));
  EXPECT_EQ(map.picture->pixel(45, 45)[3], 0);
}

// Pictures that cannot become a map say why in the editor, which stays empty and leaves by Back.
TEST(CreateMapScene, AnUnreadablePictureGetsAMessageAndNothingToDrag) {
  Image small(8, 8);
  std::string png = *PngCodec::Encode(small);
  struct Case {
    const char* name;
    std::string bytes;
    const char* says;
  };
  for (const Case& c :
       {Case{"truncated", png.substr(0, png.size() / 2), "not a picture the game can read"},
        Case{"not a picture", "hello, world", "not a PNG, JPEG, BMP or GIF picture"},
        Case{"a header claiming 11822 pixels a side", "GIF89a....", "too large"},
        Case{"empty", "", "cannot be read"}}) {
    SCOPED_TRACE(c.name);
    HeadlessGame game({}, "CreateMapScene");
    std::filesystem::path file = game.data_dir() / "picture.png";
    ASSERT_TRUE(Files::WriteAllBytes(file, c.bytes));
    game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    game.app().system().HandOverFile(file);
    ASSERT_TRUE(game.FramesUntil([] {
      auto* e = CreateMapMenuScript::_create_map_menu;
      return e && !e->busy() && e->_message && e->_message->game_object().active_self();
    }));
    CreateMapMenuScript& editor = *CreateMapMenuScript::_create_map_menu;
    EXPECT_NE(editor._message->text.find(c.says), std::string::npos) << editor._message->text;
    EXPECT_FALSE(editor._map_selected);
    EXPECT_TRUE(editor._chooser->game_object().active_self()) << "another picture can be chosen";
    editor.OnPointerDown({100, 100});
    EXPECT_FALSE(editor._dragged_object);
    editor.PlayButton();  // nothing to save
    game.Frames(10);
    EXPECT_FALSE(Files::Exists(game.data_dir() / CreateMapMenuScript::USER_MAP_NAME));
    editor.BackButton();
    ASSERT_TRUE(game.FramesUntil(
        [&] { return game.app().scenes().active_scene().name() == "MainMenuScene"; }));
  }
}

}  // namespace
}  // namespace vantrel::testing
