#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

// One line of the place popups: fades in over APPEAR_TIME fixed steps, holds HOLD_SECONDS,
// fades out over DISAPPEAR_TIME. Shows its text through a Text component on its object.
class PopupTextScript : public Component {
 public:
  static constexpr int APPEAR_TIME = 20;
  static constexpr int DISAPPEAR_TIME = 20;
  static constexpr int HOLD_SECONDS = 5;
  enum PopupState { Appear = 0, Hold = 1, Vanish = 2, Done = 3 };

  bool _running = false;
  int _state = Done;
  int _state_frame = 0;
  std::string _text;
  float _alpha = 1.0f;

  void Popup(std::string text);

 protected:
  void FixedUpdate() override;

 private:
  void Apply();
};

}  // namespace vantrel
