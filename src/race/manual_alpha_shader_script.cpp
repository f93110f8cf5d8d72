/*
 * Gives a renderer its own material, copied from the race's when there is one, and fills in the
 * picture and the background's scale. Start and SetTexture both go through Apply, but only Start
 * retries.
 */
#include "race/manual_alpha_shader_script.h"

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/material.h"
#include "platform/render/renderer_component.h"
#include "race/camera_script.h"
#include "race/game_script.h"

namespace vantrel {

RendererComponent* ManualAlphaShaderScript::Renderer() const {
  return GetComponent<RendererComponent>();
}

void ManualAlphaShaderScript::SetTexture(std::shared_ptr<Texture> texture) {
  _texture = std::move(texture);
  Apply();
}

// False means one thing: the level has a "Background" but the camera script does not hold it yet.
// Without a renderer, race, level or background there is nothing to wait for, so the answer is
// true.
bool ManualAlphaShaderScript::Apply() {
  RendererComponent* renderer = Renderer();
  if (!renderer) return true;
  GameScript* race = GameScript::_game_script;
  // Each renderer gets its own copy: the picture differs from rope to rope and hand to hand.
  std::shared_ptr<Material> material;
  if (race && race->_background_manual_alpha_material) {
    material = std::make_shared<Material>(*race->_background_manual_alpha_material);
  } else {
    material = std::make_shared<Material>("ManualAlpha");
  }
  // Set before the early returns, so the picture shows even while the scale is missing.
  material->SetTexture(Material::MAIN_TEX, _texture);
  renderer->material = material;
  GameObject* background =
      race && race->_camera_script ? race->_camera_script->_background_transform : nullptr;
  if (!race || !race->_level_object || !race->_level_object->FindChild("Background")) return true;
  if (!background) return false;
  Vec2 scale = background->transform().lossy_scale();
  material->SetFloat("_BGSX", scale.x);
  material->SetFloat("_BGSY", scale.y);
  return true;
}

void ManualAlphaShaderScript::Start() {
  if (!Apply()) StartRoutine(RetryNextFrame(), "RetryNextFrame");
}

// Tries once more only; a second false is ignored.
Routine ManualAlphaShaderScript::RetryNextFrame() {
  co_await NextFrame();
  Apply();
}

VANTREL_REGISTER_COMPONENT(ManualAlphaShaderScript, [](auto&) {});

}  // namespace vantrel
