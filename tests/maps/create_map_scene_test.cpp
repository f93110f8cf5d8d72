// The map editor through its real scene: a handed-over picture opens in it, traced off the main
// thread, and Play saves a map file holding the placements and races it.
#include <gtest/gtest.h>

#include "maps/create_map_menu_script.h"
#include "maps/map_editor_view.h"
#include "maps/quarlet_file.h"
#include "platform/files.h"
#include "platform/image/png_codec.h"
#include "platform/scene_manager.h"
#include "shell/game_data.h"
#include "support/headless_game.h"

namespace vantrel::testing {
namespace {

TEST(CreateMapScene, AHandedOverPictureIsEditedSavedAndRaced) {
  HeadlessGame game({}, "CreateMapScene");
  Image picture(400, 300);
  for (int y = 250; y < 300; ++y) {
    for (int x = 0; x < 400; ++x)
      picture.pixel(x, y)[3] = 255;  // a floor
  }
  std::filesystem::path file = game.data_dir() / "drawing.png";
  ASSERT_TRUE(Files::WriteAllBytes(file, *PngCodec::Encode(picture)));
  game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
  game.app().system().HandOverFile(file);
  ASSERT_TRUE(game.FramesUntil([] {
    auto* e = CreateMapMenuScript::_create_map_menu;
    return e && e->_map_selected;
  }));
  CreateMapMenuScript& editor = *CreateMapMenuScript::_create_map_menu;
  EXPECT_EQ(editor._walls.size(), 1u);
  // Every default placement lies on the picture.
  for (Vec2 p : editor._handles) {
    EXPECT_LE(std::abs(p.x) * game.game_data()._user_pixels_per_unit, 200.0f);
    EXPECT_LE(std::abs(p.y) * game.game_data()._user_pixels_per_unit, 150.0f);
  }
  // A finger on the character pulls it; the rope end follows within reach.
  game.Frames(2);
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

}  // namespace
}  // namespace vantrel::testing
