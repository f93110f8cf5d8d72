#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "platform/component.h"

namespace vantrel {

class GameObject;
class Text;

// Finding the pictures a player may turn into a map: the files of the usual picture folders, the
// newest first. Free functions so they can be tested on folders of their own.
namespace picture_chooser {

// A folder named by the "pictures_folder" setting alone; otherwise the desktop's pictures folder
// (XDG_PICTURES_DIR in the user-dirs file, else ~/Pictures), the desktop, downloads and home;
// only folders that exist, each once.
std::vector<std::filesystem::path> PictureFolders(const std::string& setting);
// The XDG_PICTURES_DIR line of a user-dirs.dirs text, with $HOME put in; empty without one.
std::filesystem::path XdgPicturesDir(const std::string& user_dirs_text,
                                     const std::filesystem::path& home);
// PNG, JPEG, BMP and GIF files directly in the folders (not below), newest first, at most
// `limit`; a folder that cannot be read is skipped.
std::vector<std::filesystem::path> FindPictures(const std::vector<std::filesystem::path>& folders,
                                                std::size_t limit);
bool IsPictureName(const std::filesystem::path& path);

}  // namespace picture_chooser

// The editor's own way to pick a picture when none was handed over: a page of the player's
// pictures as buttons (tap, or Up/Down and Return), more pages on "MorePictures". A picked
// picture goes the road of a handed-over one, so a map file races and any other picture opens
// in the editor.
class MapPictureChooser : public Component {
 public:
  static constexpr int ROWS = 6;
  static constexpr std::size_t MAX_PICTURES = 60;

  // Set by the scene's builder.
  GameObject* _rows[ROWS] = {};
  Text* _row_texts[ROWS] = {};
  GameObject* _frames[ROWS] = {};  // the highlight around the row Return picks
  Text* _header = nullptr;
  GameObject* _more = nullptr;

  std::vector<std::filesystem::path> _pictures;
  int _page = 0;
  int _highlighted = 0;

  // Looks for pictures and shows the first page, under its heading unless the editor shows a
  // message in its place.
  void Open(bool heading = true);
  void Close();
  void Pick(int row);
  void MorePictures();

 protected:
  void Update() override;

 private:
  void ShowPage();
  void Highlight();
};

}  // namespace vantrel
