#pragma once

#include <cstdint>
#include <random>

#include "platform/component.h"
#include "platform/vec2.h"

// The small components of a level that only place or hide things.
namespace vantrel {

// The background's depth, read by the camera's parallax.
class BackgroundProperties : public Component {
 public:
  float _DIS = 0.0f;
};

// A parallax layer: after all frame updates it sits at its start + the camera's position x speed.
class MovingBackgroundObject : public Component {
 public:
  float _speed = 0.0f;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  Vec2 _start_position;
};

// A parallax layer that also drifts down-left at _fly_speed and comes back in ahead of the camera
// once it is more than 200 units away.
class FlyingBackgroundObject : public Component {
 public:
  float _speed = 0.0f;
  float _fly_speed = 0.0f;

 protected:
  void Start() override;
  void LateUpdate() override;

 private:
  Vec2 _start_position;
  Vec2 _offset;
  std::mt19937 _random{0x5eedu};
};

// The finish area is invisible: its picture goes before the first frame.
class EndLevelScript : public Component {
 public:
  bool _picture_removed = false;

 protected:
  void Start() override { _picture_removed = true; }
};

// A marker visible only while building levels.
class InvisibleScript : public Component {
 public:
  bool _sprite_disabled = false;

 protected:
  void Awake() override { _sprite_disabled = true; }
};

// An animation event destroys its object.
class AnimationAutoDestroy : public Component {
 public:
  void DestroySelf();
};

// An effect's animation event at its end hides its object, to be shown again later.
class AnimationAutoHide : public Component {
 public:
  void EffectFinished();
};

// Shows its child "Flash" and triggers its animation "Flash".
class FlashScript : public Component {
 public:
  void Flash();
};

// The camera position the decorations follow: the race camera's, or the origin outside a race.
Vec2 RaceCameraPosition();

}  // namespace vantrel
