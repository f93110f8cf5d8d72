/*
 * Carries sprite animation over to interface images, and switches off or empties sprite renderers.
 * The two image scripts copy a renderer's current frame into an image on each Update. The star
 * script looks up its parts once in Awake, and DestroySelf later works on those stored pointers,
 * which may be null.
 */
#include "menus/ui_sprite_scripts.h"

#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/sprite_renderer.h"
#include "platform/ui/graphic.h"

namespace vantrel {

void UIAnimationScript::Awake() {
  fakeRenderer = &game_object().AddComponent<SpriteRenderer>();
  fakeRenderer->color = Color::Clear();  // it only carries the frames
  _animator = &game_object().AddComponent<Animator>();
  // Handed over here only, so changing the controller field after Awake doesn't reach the
  // animator.
  _animator->controller = controller;
}

void UIAnimationScript::Update() {
  // Until the animator has a controller and a first frame exists, the image keeps the sprite it
  // had.
  if (!_animator || _animator->controller.empty() || !fakeRenderer || !fakeRenderer->sprite) {
    return;
  }
  if (imageCanvas) imageCanvas->SetSprite(fakeRenderer->sprite);
}

void UIHandScript::Update() {
  // An empty frame is skipped, so the image goes on showing the last one.
  if (_sprite_renderer && _image && _sprite_renderer->sprite) {
    _image->SetSprite(_sprite_renderer->sprite);
  }
}

void MissionStarSpriesScript::Awake() {
  _animator = GetComponent<Animator>();
  if (GameObject* star = game_object().Find("Star")) _star = star->GetComponent<SpriteRenderer>();
  if (GameObject* aura = game_object().Find("Aura")) _aura = aura->GetComponent<SpriteRenderer>();
}

// Disables the star, the aura and the animator but destroys nothing: the object and its components
// stay.
void MissionStarSpriesScript::DestroySelf() {
  if (_star) _star->set_enabled(false);
  if (_aura) _aura->set_enabled(false);
  if (_animator) _animator->set_enabled(false);
}

void RemoveSpriteScript::Start() {
  // Clears the picture and leaves the renderer in place, so a sprite can be set again afterwards.
  if (auto* renderer = GetComponent<SpriteRenderer>()) renderer->sprite.reset();
}

VANTREL_REGISTER_COMPONENT(UIAnimationScript, [](auto& t) {
  t.Field("controller", &UIAnimationScript::controller)
      .Field("imageCanvas", &UIAnimationScript::imageCanvas);
});

VANTREL_REGISTER_COMPONENT(UIHandScript, [](auto& t) {
  t.Field("_sprite_renderer", &UIHandScript::_sprite_renderer)
      .Field("_image", &UIHandScript::_image);
});

VANTREL_REGISTER_COMPONENT(MissionStarSpriesScript, [](auto& t) {
  t.Method("DestroySelf", &MissionStarSpriesScript::DestroySelf);
});

VANTREL_REGISTER_COMPONENT(RemoveSpriteScript, [](auto&) {});

}  // namespace vantrel
