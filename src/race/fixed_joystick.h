#pragma once

#include <array>

#include "platform/component.h"
#include "platform/ui/ui_events.h"
#include "platform/vec2.h"

namespace vantrel {

class GameScript;
class RectTransform;
struct RaceKeys;

// The on-screen eight-way joystick: left and right swing or walk, up and down reel the rope,
// and while walking an upward touch aims a throw freely. The arrow keys and the keypad count as
// held directions too.
class FixedJoystick : public Component {
 public:
  // The base and the knob on the interface (none: the joystick is only read, as in tests).
  RectTransform* background = nullptr;
  RectTransform* handle = nullptr;
  // The base's centre in screen pixels and its width: taken from the layout whenever it changes.
  Vec2 background_position;
  float background_width = 200.0f;
  float handleLimit = 1.0f;
  Vec2 inputVector;
  // The knob's offset from the base's centre, in screen pixels.
  Vec2 handle_position;
  std::array<Vec2, 8> _directions{};
  bool Dragged = false;
  GameScript* _game_script = nullptr;
  // The keys that count as directions; null: none.
  const RaceKeys* _keys = nullptr;

  bool Left() const;
  bool Right() const;
  bool Up() const;
  bool Down() const;
  Vec2 Direction() const { return inputVector; }
  bool Aiming() const;

  void Press(Vec2 position);
  // Lets go; a direction no fixed step has seen yet is kept until one has.
  void UnPress();
  // After each fixed step.
  void StepSeen();

 protected:
  void Awake() override;
  void Update() override;
  void LateUpdate() override;

 private:
  bool _pressed_for_step = false;
  bool _release_after_step = false;
  Vec2 _laid_out_position;
  float _laid_out_width = 0.0f;
};

// The enlarged touch area around the joystick: a finger that comes down here steers the
// joystick until it lifts.
class JoyStickHotZoneScript : public Component,
                              public IPointerDownHandler,
                              public IDragHandler,
                              public IPointerUpHandler {
 public:
  FixedJoystick* _joystick = nullptr;

  void OnPointerDown(Vec2 position);
  void OnDrag(Vec2 position);
  void OnPointerUp();

  void OnPointerDown(PointerEventData& e) override { OnPointerDown(e.position); }
  void OnDrag(PointerEventData& e) override { OnDrag(e.position); }
  void OnPointerUp(PointerEventData&) override { OnPointerUp(); }
};

}  // namespace vantrel
