#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/polynomial_lerp.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;

// An icon that carries coins or gems to the wallet display: it flies from a source to the
// display's coin or gem picture along a cubic curve with the launch velocity it was given,
// growing or shrinking along a second curve, and on arrival raises the display's targets by what
// it carries. Icons live on the interface, in their parent's space (interface units from the
// screen's centre); bigger icons are drawn in front.
class FlyingGemScript : public Component {
 public:
  bool _flying = false;
  Vec2 _position;
  Vec2 _destination;
  double _fly_start_time = 0.0;
  Vec2 _start_velocity;
  Vec2 _end_velocity;
  float _start_scale = 1.0f;
  float _end_scale = 1.0f;
  float _start_scale_velocity = 0.0f;
  float _end_scale_velocity = 0.0f;
  float _fly_seconds = 1.0f;
  int _coins_add = 0;
  int _gems_add = 0;
  bool _sound = true;
  bool _local_position = true;
  GameObject* _local_transform = nullptr;
  std::function<void()> _end_fly_function;
  GameObject* _canvas = nullptr;  // the child "Canvas"
  int _sort_order = 0;            // scale x 5000, 0 to 20000: bigger in front
  PolynomialLerp3D _position_lerp;
  PolynomialLerp _scale_lerp;

  void Fly(Vec2 source, Vec2 destination, int coins_add, int gems_add, bool local_position,
           GameObject* local_transform);
  // Credits what this icon still carries to the wallet display at once (an icon reused before it
  // landed); true when it carried any.
  bool CreditPending();
  bool flying() const { return _flying; }

 protected:
  void Awake() override;
  void Update() override;

 private:
  void FlyUpdate();
  void Place(Vec2 position, float scale);
};

// Keeps the flying icons under it drawn in order of their size.
class FlyingIconLayer : public Component {
 protected:
  void LateUpdate() override;
};

}  // namespace vantrel
