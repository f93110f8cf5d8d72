/*
 * Fades the picture on its object from opaque to clear, then switches the object off; enabling it
 * again replays the flash from the start.
 */
#include "race/flash_animator_script.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/time.h"
#include "platform/ui/graphic.h"
#include "race/game_script.h"

namespace vantrel {

void FlashAnimatorScript::OnEnable() {
  _elapsed = 0.0f;
  _started = false;
}

void FlashAnimatorScript::Update() {
  if (!_started) {
    _started = true;
    if (GameScript* race = GameScript::_game_script) race->FlashAnimationStarted();
  }
  // Real frame time: the flash fades even while the race is slowed or paused.
  _elapsed += static_cast<float>(app().time().unscaled_delta_time);
  // At 0.15 of the 0.6 seconds alpha is 0.75; a frame that overshoots the end gives 0, not a
  // negative alpha.
  float alpha = 1.0f - std::clamp(_elapsed / FADE_SECONDS, 0.0f, 1.0f);
  if (auto* picture = game_object().GetComponent<UIImage>()) picture->color.a = alpha;
  if (alpha <= 0.0f) game_object().SetActive(false);
}

VANTREL_REGISTER_COMPONENT(FlashAnimatorScript, [](auto&) {});

}  // namespace vantrel
