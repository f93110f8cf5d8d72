/*
 * Converts an outline width given in screen pixels into the world units its label works in, and
 * ties the outline's opacity to the text's. Awake takes the label's starting alpha and applies the
 * look once. Nothing here runs per frame, so UpdateName has to be called again after a change of
 * zoom or screen size, while UpdateAlpha adjusts opacity alone.
 */
#include "menus/outlined_text_script.h"

#include <cmath>

#include "platform/app.h"
#include "platform/reflection/color_codec.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/camera.h"
#include "platform/render/renderer.h"
#include "platform/render/text_label.h"

namespace vantrel {

void OutlinedTextScript::Awake() {
  _text = GetComponent<TextLabel>();
  if (_text) _alpha = _text->color.a;
  UpdateName();
}

float OutlinedTextScript::OutlinePixels() const {
  const Renderer& r = app().renderer();
  bool big = r.screen_width() > doubleResolution || r.screen_height() > doubleResolution;
  return pixelSize * (resolutionDependant && big ? 2.0f : 1.0f);
}

void OutlinedTextScript::UpdateName() {
  if (!_text) return;
  // The label's outline is in world units: one screen pixel at the main camera's zoom.
  float units_per_pixel = 0.01f;
  // An orthographic size of 5 on 1000 pixels gives 2 * 5 / 1000 = 0.01 units per pixel, the same
  // value used when there is no main camera.
  if (Camera* camera = app().renderer().main_camera(); camera && camera->pixel_height() > 0) {
    units_per_pixel = 2.0f * camera->orthographic_size / static_cast<float>(camera->pixel_height());
  }
  _text->outline_width = OutlinePixels() * units_per_pixel;
  _text->outline_color = outlineColor.WithAlpha(std::pow(_alpha, 4.0f));
}

void OutlinedTextScript::UpdateAlpha(float alpha) {
  if (alpha == _alpha || !_text) return;
  _alpha = alpha;
  _text->color.a = alpha;
  // At half opacity the outline is down to 0.0625.
  _text->outline_color.a = std::pow(alpha, 4.0f);
}

VANTREL_REGISTER_COMPONENT(OutlinedTextScript, [](auto& t) {
  t.Field("pixelSize", &OutlinedTextScript::pixelSize)
      .Field("outlineColor", &OutlinedTextScript::outlineColor)
      .Field("resolutionDependant", &OutlinedTextScript::resolutionDependant)
      .Field("doubleResolution", &OutlinedTextScript::doubleResolution)
      .Method("UpdateName", &OutlinedTextScript::UpdateName)
      .Method("UpdateAlpha", &OutlinedTextScript::UpdateAlpha);
});

}  // namespace vantrel
