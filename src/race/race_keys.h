#pragma once

namespace vantrel {

class Input;

// The keys the race reads (arrows, keypad 4/5/6/8, Space, Escape), held or not. Filled from the
// app's input (keyboard and game controllers), from a scripted input file in automation, or by
// a test.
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

// The live controls: the keyboard and any game controllers as the window delivers their events
// (the directional pad or the left stick as the arrows, A or the right shoulder as the rope
// button, Start as Escape).
class LiveControls {
 public:
  // For a fixed step: a key counts as held when it is held or was pressed since the last step,
  // so a tap shorter than a frame still reaches one step.
  static RaceKeys ForStep(const Input& input);
  // For a drawn frame: held, or pressed in this frame.
  static RaceKeys ForFrame(const Input& input);
};

}  // namespace vantrel
