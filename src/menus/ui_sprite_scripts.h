#pragma once

#include <string>

#include "platform/component.h"

namespace vantrel {

class Animator;
class SpriteRenderer;
class UIImage;

// Lets a sprite animation drive an interface image: a hidden sprite renderer runs the animation
// set `controller`, and each frame its picture is copied to `imageCanvas`.
class UIAnimationScript : public Component {
 public:
  std::string controller;
  UIImage* imageCanvas = nullptr;
  SpriteRenderer* fakeRenderer = nullptr;
  Animator* _animator = nullptr;

 protected:
  void Awake() override;
  void Update() override;
};

// The pointing hand of interface hints: its interface image shows what its (animated) sprite
// renderer shows.
class UIHandScript : public Component {
 public:
  SpriteRenderer* _sprite_renderer = nullptr;
  UIImage* _image = nullptr;

 protected:
  void Update() override;
};

// The star of a mission reward: its animation ends by calling DestroySelf, which switches the
// star, its aura and the animator off.
class MissionStarSpriesScript : public Component {
 public:
  Animator* _animator = nullptr;
  SpriteRenderer* _star = nullptr;
  SpriteRenderer* _aura = nullptr;
  void DestroySelf();

 protected:
  void Awake() override;
};

// A placeholder picture that only helps while building a scene: gone before the first frame.
class RemoveSpriteScript : public Component {
 protected:
  void Start() override;
};

}  // namespace vantrel
