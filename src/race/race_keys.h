#pragma once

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

// The keyboard as SDL sees it now; nothing held when SDL's video is not running.
RaceKeys ReadLiveKeyboard();

}  // namespace vantrel
