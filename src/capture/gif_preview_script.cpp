/*
 * Sizes the preview box from its width, so a width of 400 at aspect 2 gives 400 / 2 / 0.8085106,
 * about 247.4.
 */
#include "capture/gif_preview_script.h"

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"

namespace vantrel {

void GifPreviewScript::AdjustHeight(float camera_aspect) {
  auto* rect = GetComponent<RectTransform>();
  if (!rect || camera_aspect <= 0.0f) return;
  rect->size_delta.y = rect->size_delta.x / camera_aspect / FRAME_RATIO;
}

VANTREL_REGISTER_COMPONENT(GifPreviewScript, [](auto&) {});

}  // namespace vantrel
