/*
 * Collects picture files from the player's folders and shows them as buttons, one page at a time.
 * Open searches afresh: PictureFolders settles which folders count, FindPictures sorts their
 * files, and the result stays in _pictures until the next Open. ShowPage, MorePictures and Pick
 * all index that list through _page, so a row number means nothing without the current page. Pick
 * closes the chooser and passes the path on, while Update turns keys into highlight moves and
 * picks.
 */
#include "maps/map_picture_chooser.h"

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <system_error>

#include "platform/app.h"
#include "platform/files.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/log.h"
#include "platform/settings.h"
#include "platform/ui/text.h"
#include "shell/game_data.h"
#include "shell/game_settings.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace picture_chooser {

namespace {

// Folders of photos can be large; a listing stops after this many entries.
constexpr int MAX_ENTRIES_PER_FOLDER = 5000;

// An unset and an empty HOME both give an empty path, which PictureFolders takes as having no home
// folders to add.
fs::path Home() {
  const char* home = std::getenv("HOME");
  return home && *home ? fs::path(home) : fs::path();
}

}  // namespace

fs::path XdgPicturesDir(const std::string& text, const fs::path& home) {
  std::istringstream lines(text);
  std::string line;
  while (std::getline(lines, line)) {
    static const std::string key = "XDG_PICTURES_DIR=";
    // The key must stand at the very start of the line, so a commented "#XDG_PICTURES_DIR=" is
    // passed over. The first line that matches decides, even if its value turns out unusable.
    if (line.rfind(key, 0) != 0) continue;
    std::string value = line.substr(key.size());
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // Dropping the 5 characters of "$HOME" leaves the slash in place: with home /home/me,
    // "$HOME/Photos" becomes "/home/me" + "/Photos". The parts are joined as strings because the
    // path operator / would let the absolute "/Photos" replace home.
    if (value.rfind("$HOME", 0) == 0) return home.string() + value.substr(5);
    if (!value.empty() && value.front() == '/') return value;
    return {};  // relative paths are not allowed in the file
  }
  return {};
}

std::vector<fs::path> PictureFolders(const std::string& setting) {
  std::vector<fs::path> candidates;
  // A folder from the setting replaces the usual ones. If it does not exist the result is empty,
  // with no falling back.
  if (!setting.empty()) {
    candidates.push_back(setting);
  } else {
    fs::path home = Home();
    const char* config = std::getenv("XDG_CONFIG_HOME");
    fs::path dirs = (config && *config ? fs::path(config) : home / ".config") / "user-dirs.dirs";
    if (auto text = Files::ReadAllBytes(dirs)) candidates.push_back(XdgPicturesDir(*text, home));
    if (!home.empty()) {
      for (const char* name : {"Pictures", "Desktop", "Downloads", ""})
        candidates.push_back(*name ? home / name : home);
    }
  }
  std::vector<fs::path> folders;
  for (const fs::path& c : candidates) {
    std::error_code ec;
    if (c.empty() || !fs::is_directory(c, ec)) continue;
    // Comparing resolved paths keeps a folder from counting twice, as when user-dirs names the
    // same ~/Pictures that is also added by name, or one folder is a link to another. Its pictures
    // would otherwise be listed twice.
    fs::path canonical = fs::weakly_canonical(c, ec);
    if (ec) canonical = c;
    if (std::find(folders.begin(), folders.end(), canonical) == folders.end())
      folders.push_back(canonical);
  }
  return folders;
}

bool IsPictureName(const fs::path& path) {
  std::string ext = path.extension().string();
  // tolower is undefined for negative values, which a plain char of a non-ASCII name can hold,
  // hence the unsigned char.
  std::transform(ext.begin(), ext.end(), ext.begin(),
                 [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return ext == ".png" || ext == ".jpg" || ext == ".jpeg" || ext == ".bmp" || ext == ".gif";
}

std::vector<fs::path> FindPictures(const std::vector<fs::path>& folders, std::size_t limit) {
  std::vector<std::pair<fs::file_time_type, fs::path>> found;
  for (const fs::path& folder : folders) {
    std::error_code ec;
    fs::directory_iterator it(folder, fs::directory_options::skip_permission_denied, ec);
    int seen = 0;
    // Entries of any kind count towards the cap, not just pictures. An error while stepping ends
    // this folder but keeps what it has given so far.
    for (; !ec && it != fs::directory_iterator() && seen < MAX_ENTRIES_PER_FOLDER;
         it.increment(ec), ++seen) {
      // Kept apart from the loop's ec, so that one unreadable entry is skipped without ending the
      // folder.
      std::error_code entry_ec;
      if (!it->is_regular_file(entry_ec) || !IsPictureName(it->path())) continue;
      auto when = it->last_write_time(entry_ec);
      if (!entry_ec) found.emplace_back(when, it->path());
    }
  }
  // Sorting comes before the cut to `limit`, so the newest of all folders together survive. Equal
  // times fall back to the path, which keeps the order steady.
  std::sort(found.begin(), found.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });
  std::vector<fs::path> pictures;
  for (auto& [when, path] : found) {
    if (pictures.size() >= limit) break;
    pictures.push_back(std::move(path));
  }
  return pictures;
}

}  // namespace picture_chooser

void MapPictureChooser::Open(bool heading) {
  auto folders =
      picture_chooser::PictureFolders(app().settings().Get(GameSettings::PICTURES_FOLDER));
  _pictures = picture_chooser::FindPictures(folders, MAX_PICTURES);
  _page = 0;
  _highlighted = 0;
  game_object().SetActive(true);
  if (_header) {
    _header->text = _pictures.empty()
                        ? "No pictures were found in your picture folders. Drop a picture on "
                          "the window to make a map of it."
                        : "Choose a picture to make a map of, or drop one on the window.";
    _header->game_object().SetActive(heading);
  }
  ShowPage();
}

void MapPictureChooser::Close() {
  game_object().SetActive(false);
}

void MapPictureChooser::ShowPage() {
  for (int i = 0; i < ROWS; ++i) {
    // Page 2, row 1 is picture 2 * 6 + 1 = 13. Rows past the end of the list are hidden.
    std::size_t at = static_cast<std::size_t>(_page) * ROWS + i;
    bool shown = at < _pictures.size();
    if (_rows[i]) _rows[i]->SetActive(shown);
    if (shown && _row_texts[i]) {
      const fs::path& p = _pictures[at];
      _row_texts[i]->text =
          p.filename().string() + "   (" + p.parent_path().filename().string() + ")";
    }
  }
  if (_more) _more->SetActive(_pictures.size() > ROWS);
  _highlighted = 0;
  Highlight();
}

void MapPictureChooser::Highlight() {
  for (int i = 0; i < ROWS; ++i) {
    if (_frames[i]) _frames[i]->SetActive(i == _highlighted);
  }
}

void MapPictureChooser::MorePictures() {
  // Rounds up: 13 pictures give (13 + 5) / 6 = 3 pages, 12 give 2. An empty list gives 0 and
  // returns before the modulo below could divide by it.
  int pages = static_cast<int>((_pictures.size() + ROWS - 1) / ROWS);
  if (pages <= 1) return;
  _page = (_page + 1) % pages;
  ShowPage();
}

void MapPictureChooser::Pick(int row) {
  std::size_t at = static_cast<std::size_t>(_page) * ROWS + row;
  GameData* g = GameData::game_data;
  // A short last page has rows with no picture behind them; picking one leaves the chooser open.
  if (at >= _pictures.size() || !g) return;
  Log::Info("Map picture chosen: {}", _pictures[at].string());
  Close();
  // The file has to be handed over before InitImageIntent is called.
  app().system().HandOverFile(_pictures[at]);
  g->InitImageIntent(true);
}

void MapPictureChooser::Update() {
  Input& input = app().input();
  int shown = 0;
  // Rows fill from the top, so the number of active ones is also the bound for the highlight.
  for (GameObject* row : _rows)
    shown += row && row->active_self() ? 1 : 0;
  if (shown == 0) return;
  if (input.GetKeyDown(Key::Down)) _highlighted = (_highlighted + 1) % shown;
  // Adding shown - 1 steps back without going negative: with 4 rows, 0 becomes 3.
  if (input.GetKeyDown(Key::Up)) _highlighted = (_highlighted + shown - 1) % shown;
  if (input.GetKeyDown(Key::Down) || input.GetKeyDown(Key::Up)) Highlight();
  if (input.GetKeyDown(Key::Return)) Pick(_highlighted);
}

}  // namespace vantrel
