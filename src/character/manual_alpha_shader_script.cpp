/*
 * Builds a new material for the object's renderer out of the race's background material and the
 * rope's own picture, on Start and on each SetTexture, with one more try a frame after Start if
 * the background was not ready.
 */
#include "character/manual_alpha_shader_script.h"

#include "character/rope_surroundings.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/material.h"
#include "platform/render/renderer_component.h"

namespace vantrel {

RendererComponent* ManualAlphaShaderScript::Renderer() const {
  return GetComponent<RendererComponent>();
}

void ManualAlphaShaderScript::SetTexture(std::shared_ptr<Texture> texture) {
  _texture = std::move(texture);
  Apply();
}

bool ManualAlphaShaderScript::Apply() {
  RendererComponent* renderer = Renderer();
  // Without a renderer there is nothing to wait for, so this counts as done and Start does not
  // retry.
  if (!renderer) return true;
  RopeSurroundings::Background race;
  if (_surroundings) race = _surroundings->RopesBackground();
  // Each renderer gets its own copy: the picture differs from rope to rope and hand to hand.
  std::shared_ptr<Material> material;
  if (race.material) {
    material = std::make_shared<Material>(*race.material);
  } else {
    material = std::make_shared<Material>("ManualAlpha");
  }
  material->SetTexture(Material::MAIN_TEX, _texture);
  // Set before the background is checked, so the picture shows even when this returns false and
  // the scale is still missing.
  renderer->material = material;
  const GameObject* background = race.background;
  if (!race.level_has_background) return true;
  if (!background) return false;
  Vec2 scale = background->transform().lossy_scale();
  material->SetFloat("_BGSX", scale.x);
  material->SetFloat("_BGSY", scale.y);
  return true;
}

void ManualAlphaShaderScript::Start() {
  if (!Apply()) StartRoutine(RetryNextFrame(), "RetryNextFrame");
}

Routine ManualAlphaShaderScript::RetryNextFrame() {
  co_await NextFrame();
  // The result is dropped: there is one retry, not a loop.
  Apply();
}

VANTREL_REGISTER_COMPONENT(ManualAlphaShaderScript, [](auto&) {});

}  // namespace vantrel
