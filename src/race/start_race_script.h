#pragma once

#include "platform/component.h"
#include "platform/polynomial_lerp.h"

namespace vantrel {

class Animator;

// The countdown on the canvas's "StartRace": its animation ("StartRace") fires "StartSound",
// the start signal "StartRace" and "AnimationFinish"; meanwhile the camera glides from the map
// preview to the character and the controls fade in.
class StartRaceScript : public Component {
 public:
  int _frame = 0;
  float _start_race_end_time = 0.5f;
  PolynomialLerp _camera_x_lerp;
  PolynomialLerp _camera_y_lerp;
  PolynomialLerp _camera_zoom_lerp;
  // The controls' alpha while they fade in (applied by the interface layer).
  float _controls_alpha = 1.0f;

  void Reset();
  // Animation events.
  void StartSound();
  void StartRace();
  void AnimationFinish();

 protected:
  void FixedUpdate() override;

 private:
  void SetControlsAlpha(float alpha);
  Animator* _animator = nullptr;
};

}  // namespace vantrel
