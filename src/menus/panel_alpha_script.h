#pragma once

#include "platform/component.h"

namespace vantrel {

// Cross-fades the main menu's tab panels: the current panel keeps the opacity its "In"
// animation gives it, every other panel fades out as fast as the new one fades in, and a panel
// takes touches only while fully shown. A panel at opacity 0 is switched off, so it costs
// nothing to draw.
class PanelAlphaScript : public Component {
 protected:
  void LateUpdate() override;
};

}  // namespace vantrel
