#pragma once

#include <functional>

#include "platform/component.h"
#include "platform/vec2.h"

namespace vantrel {

class GameObject;

// An interface icon flying from one screen point to another (a trophy to the league badge, a
// won chest into its slot): it leaves with a launch velocity, arrives with an end velocity along
// a cubic curve, and grows or shrinks on the way. Positions are the parent's interface units
// from its centre, so the parent is a full-screen layer; on arrival it hides and calls `arrived`.
class FlyingIconScript : public Component {
 public:
  Vec2 _from, _to;
  Vec2 _start_velocity, _end_velocity;  // interface units per second
  float _start_scale = 1.0f, _end_scale = 1.0f;
  float _fly_seconds = 1.0f;
  std::function<void()> arrived;

  void Fly();
  bool flying() const { return _flying; }
  // A screen point (pixels, y up) in the parent's units from its centre.
  static Vec2 ToLayer(const GameObject& layer, Vec2 screen);

 protected:
  void Update() override;

 private:
  void Place(float t);
  bool _flying = false;
  double _start = 0.0;
};

}  // namespace vantrel
