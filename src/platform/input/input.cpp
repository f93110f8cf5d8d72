/*
 * Turns a stream of input events into per-frame state for keys, touches, mouse and typed text.
 * Queued events wait until BeginFrame, which clears the last frame's edges, ages the touches and
 * then passes the events to Apply; Apply can also be called directly. From there keys and the
 * stick end in SetKey, and fingers and the mouse in ApplyFinger. _touches and _fingers are
 * parallel lists, so an entry is added to or erased from both together. _pressed_for_step outlives
 * the frame and is cleared by FixedStep.
 */
#include "platform/input/input.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>

namespace vantrel {

namespace {
constexpr std::uint8_t Bit(InputEvent::Source s) {
  return static_cast<std::uint8_t>(1u << static_cast<unsigned>(s));
}
}  // namespace

InputEvent InputEvent::Finger(Type t, std::int64_t finger, Vec2 position) {
  InputEvent e;
  e.type = t;
  e.finger = finger;
  e.position = position;
  return e;
}

InputEvent InputEvent::TextTyped(std::string text) {
  InputEvent e;
  e.type = Type::Text;
  e.text = std::move(text);
  return e;
}

InputEvent InputEvent::Axis(int axis, float value) {
  InputEvent e;
  e.type = Type::PadAxis;
  e.source = Source::Gamepad;
  e.axis = axis;
  e.value = value;
  return e;
}

void Input::BeginFrame(App&) {
  _down.fill(false);
  _up.fill(false);
  _mouse_down = _mouse_up = false;
  _focus_lost = false;
  _typed.clear();
  // Fingers lifted last frame are gone; the others stand still until an event moves them.
  for (std::size_t i = _touches.size(); i-- > 0;) {
    TouchPhase p = _touches[i].phase;
    if (p == TouchPhase::Ended || p == TouchPhase::Canceled) {
      _touches.erase(_touches.begin() + static_cast<std::ptrdiff_t>(i));
      _fingers.erase(_fingers.begin() + static_cast<std::ptrdiff_t>(i));
    }
  }
  for (std::size_t i = 0; i < _touches.size(); ++i) {
    _touches[i].delta_position = {};
    // A tap that began and lifted in one frame shows Ended now and is erased at the start of the
    // next frame.
    if (_fingers[i].pending_up) {
      _touches[i].phase = TouchPhase::Ended;
      _fingers[i].pending_up = false;
    } else {
      _touches[i].phase = TouchPhase::Stationary;
    }
  }
  std::vector<InputEvent> queued;
  // Applied after the clearing above, which would otherwise wipe the edges these events set.
  queued.swap(_queued);
  for (const InputEvent& e : queued)
    Apply(e);
}

void Input::FixedStep(App&) {
  // When several steps run in one frame, a key already released is seen by the first of them
  // alone; a key still down is seen by the later ones through Held.
  _pressed_for_step.fill(false);
}

void Input::Queue(InputEvent event) {
  _queued.push_back(std::move(event));
}

// Edges come from the key as a whole, not from one source. With Left held on keyboard (bit 1) and
// pad (bit 2) the bits are 3; letting go of the keyboard leaves 2 and no up edge, and the pad's
// release then gives one. A repeated press of a held key gives no new down edge.
void Input::SetKey(Key key, InputEvent::Source source, bool held) {
  bool before = Held(key);
  std::uint8_t& bits = _held[Index(key)];
  bits = held ? (bits | Bit(source)) : (bits & ~Bit(source));
  bool after = Held(key);
  if (!before && after) _down[Index(key)] = _pressed_for_step[Index(key)] = true;
  if (before && !after) _up[Index(key)] = true;
}

void Input::ApplyAxis(int axis, float value) {
  if (axis < 0 || axis > 1) return;
  _stick[axis] = value;
  auto src = InputEvent::Source::Gamepad;
  // Both directions are set on every event, so a swing from -1 to 1 releases Left and presses
  // Right in one call.
  if (axis == 0) {
    SetKey(Key::Left, src, value <= -STICK_THRESHOLD);
    SetKey(Key::Right, src, value >= STICK_THRESHOLD);
  } else {
    SetKey(Key::Down, src, value <= -STICK_THRESHOLD);
    SetKey(Key::Up, src, value >= STICK_THRESHOLD);
  }
}

// Starts at 1 because 0 is the mouse. Touches 1 and 3 give 2. An ended touch keeps its id taken
// while it is still listed.
int Input::FreeFingerId() const {
  for (int id = 1;; ++id) {
    bool used = std::any_of(_touches.begin(), _touches.end(),
                            [&](const Touch& t) { return t.finger_id == id; });
    if (!used) return id;
  }
}

// The pointer leads into _touches, so use it before the next event or frame changes the list.
const Touch* Input::FindTouch(int finger_id) const {
  for (const Touch& t : _touches)
    if (t.finger_id == finger_id) return &t;
  return nullptr;
}

void Input::ApplyFinger(const InputEvent& e) {
  bool mouse = e.finger == InputEvent::MOUSE_FINGER;
  auto it = std::find_if(_fingers.begin(), _fingers.end(),
                         [&](const Finger& f) { return f.device_id == e.finger; });
  std::size_t i = static_cast<std::size_t>(it - _fingers.begin());
  // When the finger is unknown, i equals the list's size; the first test then stops the expression
  // before _touches[i] is read.
  bool live = it != _fingers.end() && _touches[i].phase != TouchPhase::Ended &&
              _touches[i].phase != TouchPhase::Canceled && !it->pending_up;
  if (mouse) _mouse_position = e.position;
  switch (e.type) {
    case InputEvent::Type::FingerDown:
      _last_device = mouse ? Device::Mouse : Device::Touch;
      if (mouse) {
        _mouse_down = !_mouse_held;
        _mouse_held = true;
      }
      if (live) break;
      if (it != _fingers.end()) {  // the same device finger lifted earlier this frame
        // The old entry must go, because the search above stops at the first matching device_id
        // and would send later events to the dead touch.
        _touches.erase(_touches.begin() + static_cast<std::ptrdiff_t>(i));
        _fingers.erase(it);
      }
      _touches.push_back({mouse ? 0 : FreeFingerId(), e.position, {}, TouchPhase::Began});
      _fingers.push_back({e.finger});
      break;
    case InputEvent::Type::FingerMove:
    case InputEvent::Type::MouseMove:
      if (!live) break;
      // Moves within a frame add up: 10 to 14 to 20 gives a delta of 10. BeginFrame resets it.
      _touches[i].delta_position += e.position - _touches[i].position;
      _touches[i].position = e.position;
      // Began stays for the whole frame, so a reader does not miss the start of a touch that moves
      // at once.
      if (_touches[i].phase != TouchPhase::Began) _touches[i].phase = TouchPhase::Moved;
      break;
    case InputEvent::Type::FingerUp:
    case InputEvent::Type::FingerCancel:
      if (mouse && _mouse_held) {
        _mouse_held = false;
        _mouse_up = true;
      }
      if (!live) break;
      _touches[i].delta_position += e.position - _touches[i].position;
      _touches[i].position = e.position;
      if (_touches[i].phase == TouchPhase::Began) {
        it->pending_up = true;  // let this frame see the touch begin
      } else {
        _touches[i].phase =
            e.type == InputEvent::Type::FingerUp ? TouchPhase::Ended : TouchPhase::Canceled;
      }
      break;
    default:
      break;
  }
}

void Input::Apply(const InputEvent& e) {
  switch (e.type) {
    case InputEvent::Type::KeyDown:
    case InputEvent::Type::KeyUp: {
      bool held = e.type == InputEvent::Type::KeyDown;
      // Key::Count is the size of the key arrays, so it and anything above would index past them.
      if (e.key >= Key::Count) break;
      if (held) {
        _last_device = e.source == InputEvent::Source::Gamepad ? Device::Gamepad : Device::Keyboard;
      }
      SetKey(e.key, e.source, held);
      if (e.key == Key::Back) SetKey(Key::Escape, e.source, held);
      break;
    }
    case InputEvent::Type::Text:
      if (_text_input) _typed += e.text;
      break;
    case InputEvent::Type::PadAxis:
      // Slight drift of the stick does not change the device shown, but the value is still
      // applied, since a small one is what releases the arrows.
      if (std::fabs(e.value) >= STICK_THRESHOLD) _last_device = Device::Gamepad;
      ApplyAxis(e.axis, e.value);
      break;
    case InputEvent::Type::MouseMove:
      _mouse_position = e.position;
      ApplyFinger(e);
      break;
    case InputEvent::Type::FocusLost:
      // Keys released while the window was away would otherwise stay held.
      _focus_lost = true;
      for (std::size_t k = 0; k < _held.size(); ++k) {
        if (_held[k]) _up[k] = true;
        // With the bits cleared, a release that arrives later finds the key already up and makes
        // no second up edge.
        _held[k] = 0;
      }
      _stick[0] = _stick[1] = 0;
      for (std::size_t i = 0; i < _touches.size(); ++i) {
        if (_touches[i].phase != TouchPhase::Ended) _touches[i].phase = TouchPhase::Canceled;
      }
      if (_mouse_held) _mouse_up = true;
      _mouse_held = false;
      break;
    default:
      ApplyFinger(e);
      break;
  }
}

// The flag is set even when SDL's video is not running, so text events sent from code are still
// collected.
void Input::StartTextInput() {
  _text_input = true;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StartTextInput();
}

void Input::StopTextInput() {
  _text_input = false;
  if (SDL_WasInit(SDL_INIT_VIDEO)) SDL_StopTextInput();
}

}  // namespace vantrel
