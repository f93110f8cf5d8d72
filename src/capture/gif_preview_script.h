#pragma once

#include "platform/component.h"

namespace vantrel {

// The box the race picture plays in ("GifPreview" with "GifImage" and "Loading" inside): its
// height follows its width so the picture keeps the screen's shape, with room below it for
// the frame's lower band.
class GifPreviewScript : public Component {
 public:
  static constexpr float FRAME_RATIO = 0.8085106f;
  void AdjustHeight(float camera_aspect);
};

}  // namespace vantrel
