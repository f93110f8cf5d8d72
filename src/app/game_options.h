#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/app.h"

namespace vantrel {

// What the game's command line asks for.
struct GameOptions {
  AppOptions app;
  std::vector<std::string> settings;    // name=value
  std::string backend;                  // empty: the setting's value
  std::string scene = "MainMenuScene";  // the first scene
  std::string screenshot;               // a PNG of the last frame drawn, when set
  std::string picture;                  // a picture handed to the game: a map is raced
  std::string link;       // a link that opens the game (--link, or a vantrel:// address given)
  std::string ui_script;  // interface automation: a script of taps, keys, waits and dumps

  // Straight into a race (automation); empty mode and level -1: the menus as usual.
  std::string race_mode;
  int race_level = -1;
  std::string level_file;
  std::string input;
  std::int64_t race_steps = -1;
  std::int64_t seed = -1;  // the endless run's course; -1: a new one each run
  std::string state_out;
  bool touch_to_continue = false;
  std::string gif_out;
  std::string still_out;
  std::string gif_frames_out;
  bool IntoRace() const { return !race_mode.empty() || race_level >= 0 || !level_file.empty(); }
};

// Parses argv. Returns an exit code when the program should stop at once (help, version, error).
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& options);

// Whether the text is an address of the game's own scheme, vantrel://.
bool IsGameLink(std::string_view text);

// Applies --setting and --backend to the app's settings; false (with a message) for a bad name.
bool ApplySettings(const GameOptions& options, Settings& settings);

}  // namespace vantrel
