/*
 * Saves a shared file under a fresh, time-stamped name in the pictures folder and copies its path
 * or a text to the clipboard. ShareFile finds the folder, creates it, picks a free name, copies,
 * and only then touches the clipboard. Failures before that point come back as text in
 * Saved::error. OpenFolder is separate and hands SDL a file URL.
 */
#include "platform/share_sheet.h"

#include <SDL.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <system_error>

#include "platform/files.h"
#include "platform/log.h"
#include "platform/system_services.h"

namespace vantrel {

namespace fs = std::filesystem;

namespace {

// Unset and empty variables look the same to the callers, as the XDG rules want.
std::string Env(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

// The value of XDG_PICTURES_DIR in user-dirs.dirs: a quoted path that may start with $HOME.
std::string FromUserDirs(const fs::path& file, const std::string& home) {
  std::ifstream in(file);
  std::string line;
  while (std::getline(in, line)) {
    // Comment lines start with '#', so they fail this prefix test too.
    if (line.rfind("XDG_PICTURES_DIR=", 0) != 0) continue;
    // 17 is the length of "XDG_PICTURES_DIR=".
    std::string value = line.substr(17);
    if (value.size() >= 2 && value.front() == '"' && value.back() == '"')
      value = value.substr(1, value.size() - 2);
    // With a home of /home/ann, "$HOME/Pics" becomes "/home/ann/Pics".
    if (value.rfind("$HOME", 0) == 0) value = home + value.substr(5);
    // A pictures folder set to the home folder itself means "none" to the XDG tools.
    if (!value.empty() && value != home && value != home + "/") return value;
  }
  return {};
}

// "file://" followed by the path with everything but the safe characters percent-encoded.
std::string FileUrl(const fs::path& path) {
  std::string url = "file://";
  // Unsigned bytes keep values above 127 from turning negative in the hex format: a space gives
  // %20, and the two bytes of "é" give %C3%A9.
  for (unsigned char c : path.string()) {
    bool safe = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                c == '/' || c == '-' || c == '_' || c == '.' || c == '~';
    if (safe) {
      url += static_cast<char>(c);
    } else {
      // Room for '%', two hex digits and the closing zero.
      char buffer[4];
      std::snprintf(buffer, sizeof buffer, "%%%02X", c);
      url += buffer;
    }
  }
  return url;
}

}  // namespace

// The first source that gives a non-empty answer wins: environment variable, user-dirs.dirs, then
// Pictures under the home folder, or under the working folder when HOME is unset.
fs::path ShareSheet::PicturesFolder() {
  std::string env = Env("XDG_PICTURES_DIR");
  if (!env.empty()) return env;
  std::string home = Env("HOME");
  std::string config = Env("XDG_CONFIG_HOME");
  fs::path dirs =
      (config.empty() ? fs::path(home) / ".config" : fs::path(config)) / "user-dirs.dirs";
  std::string named = FromUserDirs(dirs, home);
  if (!named.empty()) return named;
  return fs::path(home.empty() ? "." : home) / "Pictures";
}

ShareSheet::Saved ShareSheet::ShareFile(const fs::path& file, const std::string& stem,
                                        std::int64_t unix_seconds) {
  Saved saved;
  fs::path folder = PicturesFolder();
  std::string error;
  if (!Files::CreateDirectories(folder, &error)) {
    saved.error = "Cannot make the pictures folder " + folder.string() + ": " + error;
    return saved;
  }
  std::time_t t = static_cast<std::time_t>(unix_seconds);
  std::tm local{};
  localtime_r(&t, &local);
  char stamp[32];
  std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H.%M.%S", &local);
  fs::path target;
  // The first try has no number and the second adds " (2)", so two shares within one second get
  // different names.
  for (int n = 1; n < 1000; ++n) {
    std::string name = stem + " " + stamp + (n > 1 ? " (" + std::to_string(n) + ")" : "");
    target = folder / (name + file.extension().string());
    // With an error code, exists() does not throw; a failed check counts as "not there" and leaves
    // the copy to succeed or fail.
    std::error_code ec;
    if (!fs::exists(target, ec)) break;
  }
  if (!Files::Copy(file, target, &error)) {
    saved.error = "Cannot save the picture in " + folder.string() + ": " + error;
    return saved;
  }
  saved.ok = true;
  saved.path = target;
  // The result is ignored on purpose: the file is saved even when no clipboard can be reached.
  _system.CopyToClipboard(target.string());
  return saved;
}

bool ShareSheet::ShareText(const std::string& text) {
  return _system.CopyToClipboard(text);
}

// Calls SDL directly because SystemServices::OpenURL accepts only web addresses and would refuse a
// file URL.
bool ShareSheet::OpenFolder(const fs::path& folder) {
  if (SDL_WasInit(SDL_INIT_VIDEO) == 0) return false;
  if (SDL_OpenURL(FileUrl(folder).c_str()) != 0) {
    Log::Warn("Cannot open {}: {}", folder.string(), SDL_GetError());
    return false;
  }
  return true;
}

}  // namespace vantrel
