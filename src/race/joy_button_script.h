#pragma once

#include "platform/component.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class GameScript;
struct RaceKeys;

// The rope button: throw a rope, or let go of the one held. Space counts as holding it. Its
// picture shows what the next press does (throw, or let go) and darkens while it is held.
class JoyButtonScript : public Component, public IPointerDownHandler, public IPointerUpHandler {
 public:
  static constexpr const char* ROPE_BUTTON = "UI/Race/rope_throw";
  static constexpr const char* FLY_BUTTON = "UI/Race/rope_release";

  bool _pressed = false;
  // A press not yet seen by a fixed step: it counts until one has, however short the touch.
  bool _pressed_for_step = false;
  float _tint_color = 1.0f;
  float _alpha = 1.0f;
  bool _state_rope = false;  // shows the throw picture; false: the let-go picture
  const char* _fly_button = FLY_BUTTON;
  const char* _rope_button = ROPE_BUTTON;
  GameScript* _game_script = nullptr;
  const RaceKeys* _keys = nullptr;

  bool Pressed() const;
  // After each fixed step.
  void StepSeen() { _pressed_for_step = false; }
  void OnPointerDown();
  void OnPointerUp();
  void OnPointerDown(PointerEventData&) override { OnPointerDown(); }
  void OnPointerUp(PointerEventData&) override { OnPointerUp(); }
  void SetRopeButton();
  void SetFlyButton();

 protected:
  void Awake() override;

 private:
  // The picture and the tint (t, t, t) with the current alpha, on the button's image.
  void ApplyLook();
};

}  // namespace vantrel
