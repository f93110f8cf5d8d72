#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/engine_system.h"
#include "platform/input/input.h"
#include "platform/vec2.h"

namespace vantrel {

class App;
class GameObject;

// Interface automation: a script of lines, one command each, that drives the game by the names
// of its interface objects and the texts they show (tests, tools and bug reports). '#' starts a
// comment; blank lines are skipped.
//
//   wait N                  N frames
//   wait-for NAME [SECONDS] until a visible, active object named NAME (or a text reading NAME)
//                           exists; 10 seconds of game time unless told
//   tap NAME                press and release the front-most visible, interactable object
//                           named NAME (or holding a text reading NAME), once it holds still;
//                           it waits up to 2 seconds for one to appear (a panel fading in) or
//                           for what covers it to go (a fade)
//   tap X,Y                 press and release at a point given in pixels of the 1920x1080
//                           reference screen, origin top-left (scaled to the real screen)
//   drag X1,Y1 X2,Y2 FRAMES a finger from one point to the other over FRAMES frames
//   key KEY [FRAMES]        an SDL key name (Escape, Return, Space, Left, ...) held FRAMES frames
//   type TEXT               types the rest of the line into the focused field (tap it first)
//   screenshot FILE         the current frame as PNG
//   dump FILE               JSON: scene, popups, panel and every visible interface object
//   prefs FILE              the preference store as JSON
//   quit                    ends the game with exit code 0
struct UiCommand {
  enum class Kind { Wait, WaitFor, Tap, TapAt, Drag, Key, Type, Screenshot, Dump, Prefs, Quit };
  Kind kind = Kind::Wait;
  int line = 0;      // 1-based line of the script
  std::string text;  // the name awaited or tapped, or the file written
  Vec2 from, to;     // reference pixels
  int frames = 1;
  double seconds = 10.0;
  Key key = Key::Space;
};

class UiScript {
 public:
  static constexpr Vec2 REFERENCE{1920.0f, 1080.0f};
  static constexpr double DEFAULT_WAIT_SECONDS = 10.0;
  // How long a tap waits for its target to show, hold still and be uncovered.
  static constexpr double TAP_WAIT_SECONDS = 2.0;

  // Null with "line N: reason" for the first malformed line.
  static std::optional<UiScript> Parse(std::string_view text, std::string* error);
  static std::optional<UiScript> Load(const std::filesystem::path& file, std::string* error);

  const std::vector<UiCommand>& commands() const { return _commands; }

 private:
  std::vector<UiCommand> _commands;
};

// What the script sees of the interface: the objects a player could see, where they are and
// what they show.
namespace ui_view {

struct Entry {
  GameObject* object = nullptr;
  std::string text;           // what it shows, when it shows a text
  bool interactable = false;  // a tap on it does something
  bool covers = false;        // an opaque plain rectangle: what lies wholly behind it is not seen
  float x = 0, y = 0, w = 0, h = 0;  // screen pixels, origin top-left
  Vec2 center;                       // screen pixels, y up (as input takes them)
};

// Every visible, active interface object of the last layout, back to front.
std::vector<Entry> VisibleObjects(App& app);
// The front-most visible, interactable object named `name` or holding a text reading it, that a
// tap at its centre reaches; null with the reason otherwise.
std::optional<Entry> FindTapTarget(App& app, std::string_view name, std::string* why);
bool IsShown(App& app, std::string_view name);
// scene, popups (open objects under "SubMenus/"), panel (the main menu's current panel) and
// visible (name, path, text, interactable, rect).
nlohmann::json Dump(App& app);

}  // namespace ui_view

// Runs a script on a game, a command at a time, each frame after the frame is drawn (so a
// screenshot takes that frame); its input reaches the game at the start of the next frame, as a
// player's would. It starts after the first frame of the first scene. A failure ends the game
// with exit code 4 (a wait that timed out, a tap with no target) and says why on stderr.
// Headless, the game ends when the script does; in a window it goes on for the player.
class UiScriptRunner final : public EngineSystem {
 public:
  static constexpr int EXIT_FAILED = 4;

  UiScriptRunner(UiScript script, std::string script_name);

  bool done() const { return _next >= _script.commands().size() && !_busy; }
  bool failed() const { return !_error.empty(); }
  const std::string& error() const { return _error; }

  void Render(App& app) override;

 private:
  // Runs the current command for this frame; false while it needs more frames.
  bool Step(App& app, const UiCommand& c);
  void Fail(App& app, const UiCommand& c, const std::string& message);
  Vec2 ToScreen(App& app, Vec2 reference) const;
  void Finger(App& app, InputEvent::Type type, Vec2 screen);

  UiScript _script;
  std::string _script_name;
  std::size_t _next = 0;
  bool _started = false;
  bool _busy = false;  // the current command runs over several frames
  int _frame = 0;      // frames the current command has run
  double _wait_start = 0.0;
  Vec2 _tap_point;
  std::array<float, 4> _last_rect{};  // the tap target's rectangle on the frame before
  bool _have_last_rect = false;
  std::string _error;
};

}  // namespace vantrel
