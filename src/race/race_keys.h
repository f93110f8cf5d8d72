#pragma once

#include <vector>

namespace vantrel {

// The keys the race reads (arrows, keypad 4/5/6/8, Space, Escape), held or not. Filled each frame
// from the live keyboard when there is a window, from a scripted input file in automation, or
// by a test.
struct RaceKeys {
  bool left_arrow = false;
  bool right_arrow = false;
  bool up_arrow = false;
  bool down_arrow = false;
  bool keypad4 = false;
  bool keypad5 = false;
  bool keypad6 = false;
  bool keypad8 = false;
  bool space = false;
  bool escape = false;

  bool Left() const { return left_arrow || keypad4; }
  bool Right() const { return right_arrow || keypad6; }
  bool Up() const { return up_arrow || keypad8; }
  bool Down() const { return down_arrow || keypad5; }
};

// The live controls of a window: the keyboard as SDL sees it, and any game controllers (the
// directional pad or the left stick as the arrows, A or the right shoulder as the rope button,
// Start as Escape). Controllers are opened as they are found and closed with this object.
// Nothing is held while SDL's video is not running.
class LiveControls {
 public:
  LiveControls() = default;
  ~LiveControls();
  LiveControls(const LiveControls&) = delete;
  LiveControls& operator=(const LiveControls&) = delete;

  RaceKeys Read();

 private:
  void OpenControllers();
  std::vector<void*> _controllers;  // SDL_GameController handles
  bool _subsystem = false;
};

}  // namespace vantrel
