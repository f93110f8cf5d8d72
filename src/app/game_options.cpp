/*
 * Turns the command line into a GameOptions and lays the settings it carries over the app's own.
 * ParseGameOptions binds each option to a field or a local, lets CLI11 check and store the texts,
 * and afterwards works out what could not be bound directly: the window size, the inverted drawing
 * flag and a link given in place of a picture. An empty result means the program goes on; a number
 * is the exit code to stop with. ApplySettings is a separate step, since it needs a Settings
 * object as well as the parsed options.
 */
#include "app/game_options.h"

#include <CLI/CLI.hpp>
#include <cctype>
#include <cstdio>
#include <exception>
#include <iostream>
#include <string>

#include "version.h"

namespace vantrel {

namespace {

// A check that the text is a whole number from `min` to `max`; its message names the allowed
// values, and CLI11 puts the option's name in front.
CLI::Validator WholeNumber(long long min, long long max, std::string what) {
  // CLI11 takes an empty string from the check as acceptance and any other text as the error. min,
  // max and what are captured by value, because the check runs during the parse, long after this
  // function has returned.
  return CLI::Validator(
      [min, max, what](std::string& text) -> std::string {
        long long value = 0;
        std::size_t used = 0;
        // std::stoll alone would skip leading blanks and accept a plus sign, so the first
        // character must be a digit, or a minus with something after it: ' 5' and '+5' are
        // refused.
        bool number = !text.empty() && (std::isdigit(static_cast<unsigned char>(text[0])) ||
                                        (text[0] == '-' && text.size() > 1));
        if (number) {
          // stoll throws both for text without digits, such as '-x', and for a number too large
          // for long long; both end in the same message as a value out of range.
          try {
            value = std::stoll(text, &used);
          } catch (const std::exception&) {
            number = false;
          }
        }
        // used is how many characters stoll read. For '12abc' it is 2 while the text has 5, so
        // trailing text is refused instead of being dropped.
        if (!number || used != text.size() || value < min || value > max) {
          return "'" + text + "' is not " + what + "; allowed: a whole number from " +
                 std::to_string(min) + " to " + std::to_string(max);
        }
        return "";
      },
      "INT " + std::to_string(min) + "-" + std::to_string(max));
}

}  // namespace

// The options keep references to the locals and to the caller's GameOptions, so these must outlive
// cli.parse. Fields whose option is not given keep the defaults they came with.
std::optional<int> ParseGameOptions(int argc, char** argv, GameOptions& options) {
  CLI::App cli{"Vantrel: throw the rope, swing, fly, and race the ghosts of other players."};
  cli.set_version_flag("--version", std::string("vantrel ") + VANTREL_VERSION);
  AppOptions& a = options.app;
  // The pointer is kept so that --no-draw can name this flag as its condition: --no-draw without
  // --headless is a parse error.
  auto* headless =
      cli.add_flag("--headless", a.headless, "Run without a window, on a virtual clock");
  bool no_draw = false;
  cli.add_flag("--no-draw", no_draw,
               "Headless: draw no frames (a --screenshot still draws the frame it writes)")
      ->needs(headless);
  cli.add_option("--data-dir", a.data_dir, "Folder for the player's data (default: XDG data)");
  cli.add_option("--frames", a.max_frames, "Stop after this many frames")
      ->check(WholeNumber(1, 1'000'000'000, "a number of frames"));
  cli.add_flag("--log", a.log, "Keep the diagnostic log on");
  std::string size;
  cli.add_option("--size", size, "The window's (or the headless screen's) size, WIDTHxHEIGHT")
      ->check([](const std::string& s) -> std::string {
        int w = 0, h = 0;
        char x = 0, rest = 0;
        // The fourth conversion is there to catch leftovers: '1280x720' fills three values and
        // passes, '1280x720p' fills four and '1280' only one, so both are refused.
        if (std::sscanf(s.c_str(), "%d%c%d%c", &w, &x, &h, &rest) != 3 || x != 'x' || w < 16 ||
            h < 16 || w > 8192 || h > 8192) {
          return "'" + s + "' is not a size; allowed: WIDTHxHEIGHT, each 16 to 8192 pixels";
        }
        return "";
      });
  cli.add_option("--backend", options.backend,
                 "'embedded' (default), 'offline', or the address of a vantrel-server")
      ->check([](const std::string& s) -> std::string {
        // rfind with position 0 can match only at the very start, which makes it a prefix test.
        if (s == "embedded" || s == "offline" || s.rfind("http://", 0) == 0 ||
            s.rfind("https://", 0) == 0) {
          return "";
        }
        return "'" + s +
               "' is not a backend; allowed: embedded, offline, or an http:// or https:// "
               "address";
      });
  cli.add_option("--setting", options.settings, "Set a setting: name=value (repeatable)");
  cli.add_option(
      "picture", options.picture,
      "A picture to open: a map picture is raced (dropping one on the window works too)");
  cli.add_option("--link", options.link,
                 "Open a link: a shared run, an invitation or a friendship (a vantrel:// "
                 "address given in place of a picture works too)");
  cli.add_option("--scene", options.scene,
                 "Start in this scene (MainMenuScene, MainScene, CreateMapScene, RenderTest)");
  cli.add_option("--screenshot", options.screenshot,
                 "Write the last frame drawn to this PNG file (with --frames: that frame)");
  cli.add_option("--ui-script", options.ui_script,
                 "Drive the interface by a script (tap, drag, key, wait, wait-for, screenshot, "
                 "dump, prefs, quit; see the README)");
  cli.add_option("--mode", options.race_mode,
                 "Start straight into a race of this mode (TimeTrial, Multiplayer, ...)");
  // The lowest level is 0, which leaves the field's default of -1 free to mean that no level was
  // given; IntoRace relies on that.
  cli.add_option("--level", options.race_level, "Start straight into a race on this level")
      ->check(WholeNumber(0, 99'999, "a level number"));
  cli.add_option("--level-file", options.level_file,
                 "Race this Tiled level file (.tmj) in place of the catalogue level");
  cli.add_option("--input", options.input,
                 "Play a scripted input file (lines 'COUNT KEYS', keys from L R U D X or '-')");
  cli.add_option("--race-steps", options.race_steps,
                 "Stop this many fixed steps after the start signal")
      ->check(WholeNumber(0, 1'000'000'000, "a number of steps"));
  // The upper bound is the largest unsigned 32-bit number. The field is 64 bits wide, so it holds
  // this whole range and still has -1 for a new course each run.
  cli.add_option("--seed", options.seed, "Build the endless run's course from this seed")
      ->check(WholeNumber(0, 4'294'967'295, "a seed"));
  cli.add_option("--state-out", options.state_out,
                 "Write the race's state as JSON to this file when the run ends");
  cli.add_flag("--touch-to-continue", options.touch_to_continue,
               "After the finish, touch the result board as soon as it asks, back to the menu");
  cli.add_option("--gif-out", options.gif_out,
                 "At the finish, save the race's animated picture here as the share button does");
  cli.add_option("--still-out", options.still_out,
                 "At the finish, save the still picture of the finish here (a PNG)");
  cli.add_option("--gif-frames-out", options.gif_frames_out,
                 "At the finish, save the recorded frames here as PNG files (frame_000.png ...)");
  try {
    cli.parse(argc, argv);
    // Only after the parse does no_draw hold its final value. The flag is worded the other way
    // round from the field, hence the negation.
    a.draw_headless_frames = !no_draw;
    // The check on --size has already accepted the text, so this second scan finds both numbers.
    // Without --size the width and height stay as they were.
    if (!size.empty()) {
      std::sscanf(size.c_str(), "%dx%d", &a.window_width, &a.window_height);
    }
  } catch (const CLI::CallForHelp& e) {
    // Help and version requests are exceptions derived from ParseError, so their handlers must
    // stand before the general one; otherwise asking for help would end as a usage error. cli.exit
    // prints the text and gives the exit code.
    return cli.exit(e);
  } catch (const CLI::CallForAllHelp& e) {
    return cli.exit(e);
  } catch (const CLI::CallForVersion& e) {
    return cli.exit(e);
  } catch (const CLI::ParseError& e) {
    // A bad command line: say which option and what it takes, and stop as a usage error.
    std::cerr << "vantrel: " << e.what() << "\nRun 'vantrel --help' for the options.\n";
    return 2;
  }
  // The desktop opens vantrel:// addresses by handing them over like a file.
  if (IsGameLink(options.picture)) {
    // An explicit --link wins over a link in the picture's place. The picture is cleared in either
    // case, so that the address is not opened as an image file later.
    if (options.link.empty()) options.link = options.picture;
    options.picture.clear();
  }
  return std::nullopt;
}

bool IsGameLink(std::string_view text) {
  constexpr std::string_view SCHEME = "vantrel://";
  if (text.size() < SCHEME.size()) return false;
  for (std::size_t i = 0; i < SCHEME.size(); ++i) {
    // Only the text is lowered, so SCHEME itself must stay in lower case. The cast is needed
    // because tolower is undefined for negative char values.
    if (std::tolower(static_cast<unsigned char>(text[i])) != SCHEME[i]) return false;
  }
  return true;
}

// Assignments are applied in the order given and stop at the first bad one; those before it have
// already taken effect when false is returned.
bool ApplySettings(const GameOptions& options, Settings& settings) {
  for (const std::string& s : options.settings) {
    if (!settings.SetFromAssignment(s)) {
      std::cerr << "vantrel: unknown or malformed setting '" << s << "'. Known settings:\n";
      for (const auto& d : settings.definitions()) {
        std::cerr << "  " << d.name << " (default '" << d.default_value << "'): " << d.description
                  << "\n";
      }
      return false;
    }
  }
  // Comes after the loop so that --backend wins over a --setting backend=... on the same command
  // line.
  if (!options.backend.empty()) settings.Set("backend", options.backend);
  return true;
}

}  // namespace vantrel
