/*
 * Shows progress towards a needed amount as a partly filled bar, and swaps the bar for another
 * button once the amount is reached. Awake has to run before UpdateTokenBar: it stores the mask's
 * full width, and each update scales that stored width, not the current one, so repeated updates
 * don't shrink the bar further.
 */
#include "menus/token_bar_script.h"

#include <algorithm>
#include <string>

#include "platform/game_object.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

namespace vantrel {

namespace {

RectTransform* MaskRect(GameObject& bar) {
  GameObject* mask = bar.Find("TokenRegularButton/Mask");
  return mask ? mask->GetComponent<RectTransform>() : nullptr;
}

}  // namespace

void TokenBarScript::Awake() {
  if (RectTransform* mask = MaskRect(game_object())) _mask_width = mask->size_delta.x;
}

void TokenBarScript::UpdateTokenBar(int tokens, int tokens_to_next_level) {
  bool more_needed = tokens < tokens_to_next_level;
  if (GameObject* regular = game_object().FindChild("TokenRegularButton")) {
    regular->SetActive(more_needed);
  }
  if (GameObject* upgrade = game_object().FindChild("TokenUpgradeButton")) {
    upgrade->SetActive(!more_needed);
  }
  // With 30 of 120 tokens and a full width of 200, share is 0.25 and the mask becomes 50 wide. A
  // negative count fills nothing.
  if (RectTransform* mask = MaskRect(game_object()); mask && more_needed) {
    float share =
        static_cast<float>(std::max(tokens, 0)) / static_cast<float>(tokens_to_next_level);
    mask->size_delta.x = share * _mask_width;
  }
  if (GameObject* label = game_object().FindChild("TokensText")) {
    if (auto* text = label->GetComponent<Text>()) {
      text->text = std::to_string(tokens) + "/" + std::to_string(tokens_to_next_level);
    }
  }
}

VANTREL_REGISTER_COMPONENT(TokenBarScript, [](auto&) {});

}  // namespace vantrel
