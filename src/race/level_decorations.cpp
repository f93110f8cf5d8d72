/*
 * Moves parallax layers with the race camera and lets objects hide, destroy or flash themselves.
 * The layers note their place in Start and work out a new one from it in LateUpdate, taking the
 * camera from RaceCameraPosition.
 */
#include "race/level_decorations.h"

#include "platform/animation/animator.h"
#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/scene_manager.h"
#include "race/game_script.h"

namespace vantrel {

Vec2 RaceCameraPosition() {
  GameScript* race = GameScript::_game_script;
  if (!race || !race->_main_camera) return {};
  return race->_main_camera->transform().position().xy();
}

void MovingBackgroundObject::Start() {
  _start_position = transform().position().xy();
}

void MovingBackgroundObject::LateUpdate() {
  float z = transform().position().z;
  // Worked out from the start each time, so no error builds up. Speed 0 stays fixed in the level
  // and 1 keeps pace with the camera: start (10, 0), camera (100, 20) and speed 0.5 give (60, 10).
  transform().set_position(Vec3(_start_position + RaceCameraPosition() * _speed, z));
}

void FlyingBackgroundObject::Start() {
  _start_position = transform().position().xy();
}

void FlyingBackgroundObject::LateUpdate() {
  const Vec2 d = Vec2{-1.0f, -1.0f}.Normalized();
  Vec2 camera = RaceCameraPosition();
  // Only the drift adds up over time; scaling by the frame time keeps its speed the same at any
  // frame rate.
  _offset += d * _fly_speed * static_cast<float>(app().time().delta_time);
  Vec2 base = _start_position + camera * _speed;
  if (Vec2::Distance(base + _offset, camera) > 200.0f) {
    std::uniform_real_distribution<float> ahead(50.0f, 150.0f);
    std::uniform_real_distribution<float> side(-1.0f, 1.0f);
    // Taking base away cancels it in the final sum, so the layer lands 50 to 150 units up-right of
    // the camera, against the drift, and up to 10 units to either side. That is at most about
    // 150.3 units away, inside the limit of 200, so it does not jump again at once.
    _offset = camera - base - d * ahead(_random) + Vec2{d.y, -d.x} * side(_random) * 10.0f;
  }
  float z = transform().position().z;
  transform().set_position(Vec3(base + _offset, z));
}

void AnimationAutoDestroy::DestroySelf() {
  app().scenes().Destroy(game_object());
}

void AnimationAutoHide::EffectFinished() {
  game_object().SetActive(false);
}

void FlashScript::Flash() {
  // Without the child nothing happens; without an animator the child is shown but not animated.
  if (GameObject* flash = game_object().FindChild("Flash")) {
    flash->SetActive(true);
    if (auto* animator = flash->GetComponent<Animator>()) animator->SetTrigger("Flash");
  }
}

VANTREL_REGISTER_COMPONENT(BackgroundProperties,
                           [](auto& t) { t.Field("_DIS", &BackgroundProperties::_DIS); });
VANTREL_REGISTER_COMPONENT(MovingBackgroundObject,
                           [](auto& t) { t.Field("_speed", &MovingBackgroundObject::_speed); });
VANTREL_REGISTER_COMPONENT(FlyingBackgroundObject, [](auto& t) {
  t.Field("_speed", &FlyingBackgroundObject::_speed)
      .Field("_fly_speed", &FlyingBackgroundObject::_fly_speed);
});
VANTREL_REGISTER_COMPONENT(EndLevelScript, [](auto&) {});
VANTREL_REGISTER_COMPONENT(InvisibleScript, [](auto&) {});
VANTREL_REGISTER_COMPONENT(AnimationAutoDestroy, [](auto& t) {
  t.Method("DestroySelf", &AnimationAutoDestroy::DestroySelf);
});
VANTREL_REGISTER_COMPONENT(AnimationAutoHide, [](auto& t) {
  t.Method("EffectFinished", &AnimationAutoHide::EffectFinished);
});
VANTREL_REGISTER_COMPONENT(FlashScript, [](auto& t) { t.Method("Flash", &FlashScript::Flash); });

}  // namespace vantrel
