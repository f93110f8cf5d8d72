#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

namespace vantrel {

class SystemServices;

// The desktop form of a phone's share sheet. A shared file is saved into the player's pictures
// folder (XDG_PICTURES_DIR, from the environment or ~/.config/user-dirs.dirs; ~/Pictures when
// neither names one) under a name of its own, so earlier shares stay; its path goes to the
// clipboard for pasting into a chat or a mail. A shared text goes to the clipboard.
class ShareSheet {
 public:
  explicit ShareSheet(SystemServices& system) : _system(system) {}

  struct Saved {
    bool ok = false;
    std::filesystem::path path;  // where the file was saved
    std::string error;           // why not, for the player
  };
  // Copies `file` into the pictures folder as "<stem> <date and time><extension>" (a number
  // added when that exists), written whole or not at all, and puts the new path on the clipboard.
  Saved ShareFile(const std::filesystem::path& file, const std::string& stem,
                  std::int64_t unix_seconds);
  // Puts the text on the clipboard; false when there is no clipboard.
  bool ShareText(const std::string& text);
  // Shows the folder in the desktop's file manager; false when nothing could.
  bool OpenFolder(const std::filesystem::path& folder);

  static std::filesystem::path PicturesFolder();

 private:
  SystemServices& _system;
};

}  // namespace vantrel
