/*
 * Turns a touch into a held direction, read through Left, Right, Up, Down and Aiming, and moves
 * the knob to match. The hot zone passes pointer events to Press and UnPress, while Update and
 * LateUpdate convert between the interface's layout and screen pixels. StepSeen has to follow each
 * fixed step, because a release that comes before it is held back until then.
 */
#include "race/fixed_joystick.h"

#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "race/controls_math.h"
#include "race/game_script.h"
#include "race/race_keys.h"

namespace vantrel {

void FixedJoystick::Awake() {
  _directions = controls_math::SnapDirections();
}

void FixedJoystick::Update() {
  // The base's place on the screen follows the layout (a resized window), and only then.
  if (!background) return;
  Vec2 centre = background->ScreenCenter();
  float width = background->ScreenSize().x;
  // Compared with the last layout seen, not with background_position, so values set directly on
  // the public fields last until the layout changes.
  if (width <= 0.0f || (centre == _laid_out_position && width == _laid_out_width)) return;
  _laid_out_position = background_position = centre;
  _laid_out_width = background_width = width;
}

void FixedJoystick::LateUpdate() {
  if (!handle || !background) return;
  // The knob's offset is in screen pixels; its rectangle is in the base's own units.
  Vec2 size = background->ScreenSize();
  // With a base 200 units wide drawn over 400 pixels this is 0.5, so an offset of 60 pixels
  // becomes 30 units.
  float units_per_pixel = size.x > 0.0f ? background->rect().size.x / size.x : 1.0f;
  Vec2 wanted = handle_position * units_per_pixel;
  if (!(handle->anchored_position == wanted)) handle->anchored_position = wanted;
}

bool FixedJoystick::Left() const {
  return inputVector.x < 0.0f || (_keys && _keys->Left());
}
bool FixedJoystick::Right() const {
  return inputVector.x > 0.0f || (_keys && _keys->Right());
}
bool FixedJoystick::Up() const {
  return inputVector.y > 0.0f || (_keys && _keys->Up());
}
bool FixedJoystick::Down() const {
  return inputVector.y < 0.0f || (_keys && _keys->Down());
}

// Reads the touch alone: held keys do not aim.
bool FixedJoystick::Aiming() const {
  return _game_script && _game_script->state() == GameScript::State::Walking &&
         controls_math::PointsUp(inputVector);
}

void FixedJoystick::Press(Vec2 position) {
  Vec2 d = (position - background_position).Normalized();
  bool walking = _game_script && _game_script->state() == GameScript::State::Walking;
  inputVector = controls_math::JoystickInput(d, walking);
  Vec2 knob = inputVector * (background_width / 2.0f) * handleLimit;
  if (!(knob == handle_position)) handle_position = knob;
  _pressed_for_step = true;
  // A new touch before the step cancels a release that is still waiting.
  _release_after_step = false;
  if (_game_script) _game_script->TutorialEvent(false);
}

void FixedJoystick::UnPress() {
  // A tap shorter than a fixed step would otherwise be cleared before that step could read it, so
  // inputVector and the knob stay as they are until StepSeen.
  if (_pressed_for_step) {
    _release_after_step = true;
    return;
  }
  inputVector = {};
  handle_position = {};
  if (_game_script) _game_script->TutorialEvent(false);
}

void FixedJoystick::StepSeen() {
  // Cleared before UnPress is called, which would otherwise put the release off again.
  _pressed_for_step = false;
  if (_release_after_step) {
    _release_after_step = false;
    UnPress();
  }
}

void JoyStickHotZoneScript::OnPointerDown(Vec2 position) {
  if (!_joystick) return;
  _joystick->Dragged = true;
  _joystick->Press(position);
}

void JoyStickHotZoneScript::OnDrag(Vec2 position) {
  if (_joystick) _joystick->Press(position);
}

void JoyStickHotZoneScript::OnPointerUp() {
  if (!_joystick) return;
  _joystick->Dragged = false;
  _joystick->UnPress();
}

VANTREL_REGISTER_COMPONENT(FixedJoystick, [](auto& t) {
  t.Field("handleLimit", &FixedJoystick::handleLimit)
      .Field("background_width", &FixedJoystick::background_width);
});
VANTREL_REGISTER_COMPONENT(JoyStickHotZoneScript, [](auto& t) {
  t.Field("_joystick", &JoyStickHotZoneScript::_joystick);
});

}  // namespace vantrel
