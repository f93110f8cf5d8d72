/*
 * Runs a popup line through its fades one fixed step at a time: Popup restarts the sequence,
 * FixedUpdate advances it, and both push text and alpha through Apply.
 */
#include "race/popup_text_script.h"

#include <algorithm>

#include "platform/reflection/component_registry.h"
#include "platform/time.h"
#include "platform/ui/text.h"

namespace vantrel {

void PopupTextScript::Popup(std::string text) {
  _text = std::move(text);
  _running = true;
  _state = Appear;
  _state_frame = 0;
  _alpha = 0.0f;
  Apply();
}

void PopupTextScript::FixedUpdate() {
  if (!_running) return;
  ++_state_frame;
  switch (_state) {
    case Appear:
      // The step count is raised before this, so the first step shows 1/20 = 0.05 and the
      // twentieth reaches 1.
      _alpha = std::min(static_cast<float>(_state_frame) / APPEAR_TIME, 1.0f);
      if (_alpha >= 1.0f) {
        _state = Hold;
        _state_frame = 0;
      }
      break;
    case Hold:
      if (_state_frame > HOLD_SECONDS * Time::FIXED_STEPS_PER_SECOND) {
        _state = Vanish;
        _state_frame = 0;
      }
      break;
    case Vanish:
      _alpha = std::max(1.0f - static_cast<float>(_state_frame) / DISAPPEAR_TIME, 0.0f);
      if (_alpha <= 0.0f) {
        _state = Done;
        _running = false;
        // Alpha returns to 1 with the text emptied, and the Apply below still runs to clear the
        // Text component.
        _alpha = 1.0f;
        _text.clear();
      }
      break;
    default:
      _running = false;
      break;
  }
  Apply();
}

void PopupTextScript::Apply() {
  if (Text* text = GetComponent<Text>()) {
    text->text = _text;
    text->alpha = _alpha;
  }
}

VANTREL_REGISTER_COMPONENT(PopupTextScript,
                           [](auto& t) { t.Field("_text", &PopupTextScript::_text); });

}  // namespace vantrel
