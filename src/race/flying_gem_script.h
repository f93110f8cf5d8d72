#pragma once

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

// An icon that flies a collected coin or gem to the money bar. The race sets its launch; the
// flight's path and look belong to the wallet display. On arrival (or when reused while still
// flying) its amounts reach the money bar.
class FlyingGemScript : public Component {
 public:
  void Fly(Vec2 source, Vec2 target, Vec2 start_velocity, float start_scale, float scale_velocity,
           float flight_time, int coins, int gems, bool local_space, bool sound);
  // Credits what this icon still carries to the money bar at once; true when it carried any.
  bool CreditPending();
  bool flying() const { return _flying; }

  Vec2 _source;
  Vec2 _target;
  Vec2 _start_velocity;
  float _start_scale = 1.0f;
  float _scale_velocity = 0.0f;
  float _flight_time = 1.0f;
  float _time = 0.0f;
  int _coins = 0;
  int _gems = 0;
  bool _local_space = true;
  bool _sound = false;
  std::string _sprite;  // the picture it shows

 protected:
  void Update() override;

 private:
  bool _flying = false;
};

}  // namespace vantrel
