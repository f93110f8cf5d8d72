// Choosing a picture in the editor when none was handed over: where pictures are looked for,
// which files are offered in what order, and a pick through the real scene by tap and by keys.
#include <gtest/gtest.h>

#include <chrono>

#include "maps/create_map_menu_script.h"
#include "maps/map_picture_chooser.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/image/png_codec.h"
#include "platform/input/input.h"
#include "platform/scene_manager.h"
#include "platform/ui/controls.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "support/headless_game.h"
#include "support/temp_dir.h"
#include "support/test_maps.h"

namespace vantrel::testing {
namespace {

namespace fs = std::filesystem;
using namespace picture_chooser;

// Each case passes the file's text and the home folder. A leading $HOME is replaced by that
// folder, so "$HOME/Bilder" becomes /home/ann/Bilder, while an absolute value is kept as written.
// The second case has no newline at its end, so the last line must count without one.
TEST(PictureChooser, TheDesktopsPicturesFolderIsReadFromTheUserDirsFile) {
  const fs::path home = "/home/ann";
  struct Case {
    const char* text;
    const char* folder;
  } cases[] = {
      {"# written by xdg-user-dirs-update\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n",
       "/home/ann/Bilder"},
      {"XDG_DESKTOP_DIR=\"$HOME/Desktop\"\nXDG_PICTURES_DIR=\"/srv/photos\"", "/srv/photos"},
      {"XDG_PICTURES_DIR=\"photos\"", ""},  // relative paths are not allowed
      {"XDG_MUSIC_DIR=\"$HOME/Music\"", ""},
      {"", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    // An empty expected folder stands for "no answer": the key is missing, its value is relative,
    // or the text is empty.
    EXPECT_EQ(XdgPicturesDir(c.text, home), fs::path(c.folder));
  }
}

// Each file gets an age in minutes, and the list must come back sorted by it: 1, 10, 30, 60. The
// two files of age 0 would head the list if they were let through, so a wrong filter shows at
// once.
TEST(PictureChooser, PicturesAreOfferedNewestFirstAndNothingElse) {
  TempDir dir;
  auto write = [&](const fs::path& name, int minutes_old) {
    fs::path p = dir.path() / name;
    fs::create_directories(p.parent_path());
    ASSERT_TRUE(Files::WriteAllBytes(p, "x"));
    // The times are set by hand because files written one right after the other could carry nearly
    // equal times, which would leave their order to chance.
    fs::last_write_time(p, fs::file_time_type::clock::now() - std::chrono::minutes(minutes_old));
  };
  write("old.png", 60);
  write("photo.JPG", 1);
  write("scan.jpeg", 30);
  write("notes.txt", 0);
  write("sub/deep.png", 0);
  write("drawing.gif", 10);
  // A folder with a picture's name must not be offered, and the missing folder in the next call
  // must be skipped without spoiling the results of the first.
  fs::create_directories(dir.path() / "folder.png");
  std::vector<fs::path> found = FindPictures({dir.path(), dir.path() / "missing"}, 10);
  std::vector<std::string> names;
  for (const fs::path& p : found)
    names.push_back(p.filename().string());
  EXPECT_EQ(names, (std::vector<std::string>{"photo.JPG", "drawing.gif", "scan.jpeg", "old.png"}));
  EXPECT_EQ(FindPictures({dir.path()}, 2).size(), 2u);
  // The setting names the one folder, and only when it exists.
  EXPECT_EQ(PictureFolders(dir.path().string()), std::vector<fs::path>{dir.path()});
  EXPECT_TRUE(PictureFolders((dir.path() / "missing").string()).empty());
}

// An editor opened with no picture, offering the pictures of a folder of the test's own.
struct ChooserGame {
  // Declared before the game because members are built in this order: the game's options need the
  // folder's path, and the folder must outlive the game that reads it.
  TempDir pictures;
  HeadlessGame game;
  ChooserGame(const std::function<void(const fs::path&)>& fill)
      : game(HeadlessGame::Options{
            {}, "CreateMapScene", "offline", {"pictures_folder=" + Fill(pictures.path(), fill)}}) {
    // Set before the first frames run, so that the code started in those frames already finds the
    // agreement.
    game.app().prefs().SetInt(GameData::PRIVACY_POLICY_AGREED_STRING, 1);
    game.Frames(3);
  }
  // Static because it runs while the game member is still being built. It fills the folder first
  // and then returns its path for the setting, so the pictures exist before the game starts.
  static std::string Fill(const fs::path& folder, const std::function<void(const fs::path&)>& f) {
    f(folder);
    return folder.string();
  }
  CreateMapMenuScript& editor() { return *CreateMapMenuScript::_create_map_menu; }
  MapPictureChooser& chooser() { return *editor()._chooser; }
  // Waits for both conditions, since the selection alone does not show that the editor has
  // finished its work. The result must be checked before the picture is read.
  bool Opened() {
    return game.FramesUntil([&] { return editor()._map_selected && !editor().busy(); });
  }
};

TEST(PictureChooser, APictureTappedInTheListOpensInTheEditor) {
  ChooserGame run([](const fs::path& folder) {
    // A failed ASSERT_TRUE in here leaves only this lambda, not the test that follows.
    ASSERT_TRUE(Files::WriteAllBytes(folder / "cave.png", *PngCodec::Encode(*TestMapPicture())));
  });
  MapPictureChooser& chooser = run.chooser();
  ASSERT_TRUE(chooser.game_object().active_self());
  ASSERT_TRUE(chooser._rows[0]->active_self());
  EXPECT_FALSE(chooser._rows[1]->active_self()) << "one picture, one row";
  EXPECT_NE(chooser._row_texts[0]->text.find("cave.png"), std::string::npos);
  chooser._rows[0]->GetComponent<Button>()->Press();
  ASSERT_TRUE(run.Opened());
  EXPECT_FALSE(chooser.game_object().active_self());
  EXPECT_EQ(run.editor()._picture->width, 800);
}

// The listing does not look into the files: b_text.png holds plain text and is still offered.
// Being newer, it takes row 0, and the map lands in row 1.
TEST(PictureChooser, TheKeysPickAPictureAndAPickedMapIsRaced) {
  ChooserGame run([](const fs::path& folder) {
    QuarletMapData map = TestMap();
    ASSERT_TRUE(QuarletFile::SavePNG(folder / "a_map.png", map));
    ASSERT_TRUE(Files::WriteAllBytes(folder / "b_text.png", "not a picture"));
    // The map is the older file: it is the second row.
    fs::last_write_time(folder / "a_map.png",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
  });
  MapPictureChooser& chooser = run.chooser();
  ASSERT_TRUE(chooser._rows[1]->active_self());
  Input& input = run.game.app().input();
  // Each key gets a frame of its own, so Return acts on the row that Down has already moved to.
  for (Key key : {Key::Down, Key::Return}) {
    input.Queue(InputEvent::KeyDown(key));
    input.Queue(InputEvent::KeyUp(key));
    run.game.Frames(1);
  }
  EXPECT_TRUE(run.game.FramesUntil(
      [&] { return run.game.app().scenes().active_scene().name() == "MainScene"; }));
  EXPECT_TRUE(run.game.game_data()._user_map);
}

}  // namespace
}  // namespace vantrel::testing
