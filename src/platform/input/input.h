#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/engine_system.h"
#include "platform/vec2.h"

namespace vantrel {

// The keys the game reads. The gamepad drives the same keys: left stick and d-pad as the
// arrows, A as Space, Start as Escape. The phone's back button is Back and also Escape.
enum class Key {
  Left,
  Right,
  Up,
  Down,
  Space,
  Escape,
  Back,
  Keypad4,
  Keypad5,
  Keypad6,
  Keypad8,
  Return,
  Backspace,
  Delete,
  Tab,
  Home,
  End,
  F11,
  Count
};

enum class TouchPhase { Began, Moved, Stationary, Ended, Canceled };

// A finger on the screen. Positions are pixels with y up from the bottom-left corner. The mouse
// is finger 0 while its left button is down; touch fingers get the smallest free id from 1.
struct Touch {
  int finger_id = 0;
  Vec2 position;
  Vec2 delta_position;  // movement since the last frame
  TouchPhase phase = TouchPhase::Began;
};

// One thing that happened to the input, from SDL or from code (tests, scripted input).
struct InputEvent {
  enum class Type {
    KeyDown,
    KeyUp,
    FingerDown,
    FingerMove,
    FingerUp,
    FingerCancel,
    MouseMove,
    Text,
    PadAxis,  // axis 0 left stick x, 1 left stick y (y up), value -1 to 1
    FocusLost
  };
  enum class Source { Keyboard, Gamepad };
  static constexpr std::int64_t MOUSE_FINGER = -1;

  Type type = Type::KeyDown;
  Key key = Key::Space;
  Source source = Source::Keyboard;
  std::int64_t finger = MOUSE_FINGER;  // the device's own finger id
  Vec2 position;
  int axis = 0;
  float value = 0.0f;
  std::string text;

  static InputEvent KeyDown(Key k, Source s = Source::Keyboard) { return {Type::KeyDown, k, s}; }
  static InputEvent KeyUp(Key k, Source s = Source::Keyboard) { return {Type::KeyUp, k, s}; }
  static InputEvent Finger(Type t, std::int64_t finger, Vec2 position);
  static InputEvent TextTyped(std::string text);
  static InputEvent Axis(int axis, float value);
};

// The input state of the current frame. At the start of each frame the edges of the last frame
// are cleared, touches move on a phase, and the events that arrived since are applied: first
// those queued by code, then the window's. A key pressed and released within one frame is both
// down and up in that frame; a finger that touches and lifts within one frame is seen as Began
// in that frame and Ended in the next.
//
// Logic on the fixed step reads GetKeyForStep: a press is kept for the next fixed step even
// when it was released before that step ran (a tap shorter than a frame, or a fast frame rate
// with no step in the press's frame), so every press is seen by exactly one step at least.
class Input final : public EngineSystem {
 public:
  static constexpr float STICK_THRESHOLD = 0.5f;

  void BeginFrame(App& app) override;
  // After each fixed step: the presses kept for it have been seen.
  void FixedStep(App& app) override;
  // Applied at the start of the next frame.
  void Queue(InputEvent event);
  // Applied now.
  void Apply(const InputEvent& event);

  bool GetKey(Key key) const { return Held(key); }
  bool GetKeyDown(Key key) const { return _down[Index(key)]; }
  bool GetKeyUp(Key key) const { return _up[Index(key)]; }
  // Held, or pressed since the last fixed step ended.
  bool GetKeyForStep(Key key) const { return Held(key) || _pressed_for_step[Index(key)]; }

  // What the player pressed with last, for showing the controls they use: a key or a pad
  // button (or the stick leaning), a finger on the screen, or the mouse's button.
  enum class Device { Keyboard, Gamepad, Touch, Mouse };
  Device last_device() const { return _last_device; }
  void set_last_device(Device device) { _last_device = device; }

  const std::vector<Touch>& touches() const { return _touches; }
  int touch_count() const { return static_cast<int>(_touches.size()); }
  const Touch* FindTouch(int finger_id) const;

  Vec2 mouse_position() const { return _mouse_position; }
  bool GetMouseButton() const { return _mouse_held; }
  bool GetMouseButtonDown() const { return _mouse_down; }
  bool GetMouseButtonUp() const { return _mouse_up; }
  // The window lost the keyboard's focus this frame (every held key and finger was let go).
  bool focus_lost() const { return _focus_lost; }

  // Text typed this frame (UTF-8), while text input is on.
  const std::string& input_string() const { return _typed; }
  void StartTextInput();
  void StopTextInput();
  bool text_input_active() const { return _text_input; }

 private:
  static std::size_t Index(Key k) { return static_cast<std::size_t>(k); }
  bool Held(Key k) const { return _held[Index(k)] != 0; }
  void SetKey(Key key, InputEvent::Source source, bool held);
  void ApplyAxis(int axis, float value);
  void ApplyFinger(const InputEvent& e);
  int FreeFingerId() const;

  struct Finger {
    std::int64_t device_id;
    bool pending_up = false;  // lifted in the frame it touched
  };

  std::array<std::uint8_t, static_cast<std::size_t>(Key::Count)> _held{};  // a bit a source
  std::array<bool, static_cast<std::size_t>(Key::Count)> _down{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _up{};
  std::array<bool, static_cast<std::size_t>(Key::Count)> _pressed_for_step{};
  std::vector<Touch> _touches;
  std::vector<Finger> _fingers;  // beside _touches, same order
  std::vector<InputEvent> _queued;
  Vec2 _mouse_position;
  bool _mouse_held = false, _mouse_down = false, _mouse_up = false;
  bool _focus_lost = false;
  float _stick[2] = {0, 0};
  std::string _typed;
  bool _text_input = false;
  Device _last_device = Device::Keyboard;
};

}  // namespace vantrel
