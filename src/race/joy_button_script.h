#pragma once

#include "platform/component.h"

namespace vantrel {

class GameScript;
struct RaceKeys;

// The rope button: throw a rope, or let go of the one held. Space counts as holding it.
class JoyButtonScript : public Component {
 public:
  bool _pressed = false;
  float _tint_color = 1.0f;
  float _alpha = 1.0f;
  bool _state_rope = false;  // shows the throw picture; false: the let-go picture
  GameScript* _game_script = nullptr;
  const RaceKeys* _keys = nullptr;

  bool Pressed() const;
  void OnPointerDown();
  void OnPointerUp();
  void SetRopeButton();
  void SetFlyButton();
};

}  // namespace vantrel
