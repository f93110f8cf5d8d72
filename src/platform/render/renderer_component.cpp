/*
 * Puts a component on the renderer's list while it is enabled, and reads texture and tint from its
 * material, giving null and the plain colour without one.
 */
#include "platform/render/renderer_component.h"

#include "platform/app.h"
#include "platform/render/renderer.h"

namespace vantrel {

void RendererComponent::OnEnable() {
  app().renderer().Register(*this);
}

void RendererComponent::OnDisable() {
  app().renderer().Unregister(*this);
}

Texture* RendererComponent::MaterialTexture() const {
  return material ? material->main_texture().get() : nullptr;
}

Color RendererComponent::TintedColor() const {
  return material ? color * material->color() : color;
}

}  // namespace vantrel
