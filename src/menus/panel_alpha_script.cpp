/*
 * Sets a panel's opacity against that of the menu's current panel, then derives from the result
 * whether it takes input and stays active.
 */
#include "menus/panel_alpha_script.h"

#include <algorithm>

#include "menus/main_menu_script.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/canvas.h"

namespace vantrel {

void PanelAlphaScript::LateUpdate() {
  MainMenuScript* menu = MainMenuScript::_main_menu;
  auto* group = GetComponent<CanvasGroup>();
  if (!menu || !group) return;
  GameObject* current = menu->_current_panel;
  auto* animator = GetComponent<Animator>();
  if (current != &game_object()) {
    float current_alpha = 0.0f;
    if (current) {
      auto* g = current->GetComponent<CanvasGroup>();
      current_alpha = g ? g->alpha : 1.0f;
    }
    // Taking the smaller value means a leaving panel never brightens: at 0.4, with the new one at
    // 0.7, it drops to 0.3. With no current panel it goes to 0 at once.
    group->alpha = current ? std::min(group->alpha, 1.0f - current_alpha) : 0.0f;
    // A running animation could write its own opacity over the fade.
    if (animator) animator->set_enabled(false);
  }
  group->interactable = group->alpha >= 1.0f;
  group->blocks_raycasts = group->alpha >= 1.0f;
  // Hidden panels stay out of drawing and of the interface's search for touches.
  if (current != &game_object() && group->alpha <= 0.0f) game_object().SetActive(false);
}

VANTREL_REGISTER_COMPONENT(PanelAlphaScript, [](auto&) {});

}  // namespace vantrel
