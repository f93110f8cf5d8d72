/*
 * Lists a canvas with the UI system for as long as it is enabled.
 */
#include "platform/ui/canvas.h"

#include "platform/app.h"
#include "platform/ui/ui_system.h"

namespace vantrel {

void Canvas::OnEnable() {
  UISystem::Of(app()).Register(*this);
}

void Canvas::OnDisable() {
  // Does nothing when the UI system is no longer there.
  if (auto* ui = app().FindSystem<UISystem>()) ui->Unregister(*this);
}

}  // namespace vantrel
