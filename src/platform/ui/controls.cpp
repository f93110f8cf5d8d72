/*
 * Turns pointer and keyboard input into changes of button, toggle, slider, text field and scroll
 * list, and tells listeners about them. Pointer handlers check that the control is interactable
 * and then call the same public methods that code can call, such as Press or Set. Those methods
 * store the new value and update the visuals before they notify, so a listener sees a finished
 * state. Text fields and scroll lists also need their per-frame Update and LateUpdate, for typing
 * and for gliding on after a drag.
 */
#include "platform/ui/controls.h"

#include <algorithm>
#include <cmath>

#include "platform/app.h"
#include "platform/input/input.h"
#include "platform/reflection/component_registry.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"

namespace vantrel {

// Button.

void Button::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Press();
}

// Does not ask whether the button is interactable; only the click handler does. The on_click list
// runs before the listeners added in code.
void Button::Press() {
  InvokeAll(on_click);
  // A listener may add listeners; only those there at the tap run.
  auto now = listeners;
  for (auto& l : now) {
    if (l) l();
  }
}

// Toggle.

void Toggle::Start() {
  // Shows the starting state without notifying anyone.
  if (graphic) graphic->SetActive(is_on);
}

void Toggle::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) Set(!is_on);
}

// The graphic is brought into line even when the value stays the same, but listeners hear only of
// a real change, and only when notify is true.
void Toggle::Set(bool on, bool notify) {
  bool changed = on != is_on;
  is_on = on;
  if (graphic) graphic->SetActive(is_on);
  if (changed && notify) InvokeAllWith(on_value_changed, is_on);
}

// Slider.

void Slider::Start() {
  UpdateVisuals();
}

float Slider::normalized_value() const {
  // An empty range would divide by zero below.
  if (max_value == min_value) return 0.0f;
  // Also works for a reversed range: from 10 down to 0, a value of 7.5 gives (7.5 - 10) / (0 - 10)
  // = 0.25.
  return std::clamp((value - min_value) / (max_value - min_value), 0.0f, 1.0f);
}

void Slider::Set(float v, bool notify) {
  // std::clamp needs its lower bound first, so the limits are sorted in case the range is
  // reversed.
  v = std::clamp(v, std::min(min_value, max_value), std::max(min_value, max_value));
  if (whole_numbers) v = std::round(v);
  bool changed = v != value;
  value = v;
  UpdateVisuals();
  if (changed && notify) InvokeAllWith(on_value_changed, value);
}

// Works only through the horizontal anchors: at 0.25 the fill spans the first quarter of its
// parent, and both handle anchors meet at that point.
void Slider::UpdateVisuals() {
  float n = normalized_value();
  if (fill_rect) {
    fill_rect->anchor_min.x = 0.0f;
    fill_rect->anchor_max.x = n;
  }
  if (handle_rect) {
    handle_rect->anchor_min.x = n;
    handle_rect->anchor_max.x = n;
  }
}

void Slider::SetFromPointer(const PointerEventData& e) {
  auto* rt = GetComponent<RectTransform>();
  // A width of zero, as before a first layout, would divide by zero below.
  if (!rt || !IsInteractable() || rt->rect().size.x <= 0.0f) return;
  Vec2 local = rt->ScreenToLocal(e.position);
  // With a left edge at -100, a width of 200 and the pointer at 50, this is 150 / 200 = 0.75; a
  // range of 0 to 10 then gives 7.5. A pointer past either end stays at that end.
  float n = std::clamp((local.x - rt->rect().min.x) / rt->rect().size.x, 0.0f, 1.0f);
  Set(min_value + (max_value - min_value) * n);
}

void Slider::OnPointerDown(PointerEventData& e) {
  // The base class handles the press first, then the value jumps to the touched spot without
  // waiting for a drag.
  Selectable::OnPointerDown(e);
  SetFromPointer(e);
}
void Slider::OnBeginDrag(PointerEventData& e) {
  SetFromPointer(e);
}
void Slider::OnDrag(PointerEventData& e) {
  SetFromPointer(e);
}

// InputField.

namespace {

// Counts characters by skipping UTF-8 continuation bytes, which have the form 10xxxxxx: "é" is two
// bytes but counts once.
std::size_t Utf8Length(const std::string& s) {
  return static_cast<std::size_t>(std::count_if(
      s.begin(), s.end(), [](char c) { return (static_cast<unsigned char>(c) & 0xC0) != 0x80; }));
}

// Removes bytes from the end up to and including the lead byte, so one call takes off a whole
// character. An empty string is left as it is.
void PopUtf8(std::string& s) {
  while (!s.empty()) {
    bool lead = (static_cast<unsigned char>(s.back()) & 0xC0) != 0x80;
    s.pop_back();
    if (lead) break;
  }
}

}  // namespace

void InputField::Start() {
  Refresh();
}

void InputField::OnPointerClick(PointerEventData&) {
  if (IsInteractable()) ActivateInputField();
}

void InputField::ActivateInputField() {
  if (_focused) return;
  _focused = true;
  // The caret's blinking is counted from here, so it is visible the moment the field gets focus.
  _focus_time = app().time().unscaled_time;
  UISystem::Of(app()).SetSelected(&game_object());
  app().input().StartTextInput();
  Refresh();
}

void InputField::DeactivateInputField() {
  if (!_focused) return;
  // Cleared before anything else is called, so a listener that deactivates the field again returns
  // at once and on_end_edit runs once per focus.
  _focused = false;
  auto& ui = UISystem::Of(app());
  // Lets go of the selection only if it is still this field's; otherwise the newly selected object
  // would lose it.
  if (ui.selected() == &game_object()) ui.SetSelected(nullptr);
  app().input().StopTextInput();
  Refresh();
  InvokeAllWith(on_end_edit, text);
}

void InputField::OnDisable() {
  Selectable::OnDisable();
  // A field disabled while being edited still gives up the keyboard and reports on_end_edit.
  DeactivateInputField();
}

void InputField::Update() {
  if (!_focused) return;
  // A touch elsewhere took the keyboard away.
  if (UISystem::Of(app()).selected() != &game_object()) {
    DeactivateInputField();
    return;
  }
  Input& input = app().input();
  // Compared after all of this frame's keys, so listeners get at most one change per frame, and
  // none when the text ends as it began.
  std::string before = text;
  for (char c : input.input_string()) {
    // The field holds one line; Return is handled below as the end of editing.
    if (c == '\n' || c == '\r') continue;
    if (character_limit > 0 && Utf8Length(text) >= static_cast<std::size_t>(character_limit) &&
        (static_cast<unsigned char>(c) & 0xC0) != 0x80) {
      continue;
    }
    if (character_limit > 0 && Utf8Length(text) > static_cast<std::size_t>(character_limit)) break;
    text += c;
  }
  if (input.GetKeyDown(Key::Backspace)) PopUtf8(text);
  if (text != before) InvokeAllWith(on_value_changed, text);
  // Checked after the change is reported, so on_value_changed comes before on_end_edit. Escape
  // keeps the typed text just as Return does.
  if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::Escape)) {
    DeactivateInputField();
    return;
  }
  Refresh();
}

// The caret is added to the displayed copy only and never gets into text. Update calls this every
// frame while focused, which makes the caret blink.
void InputField::Refresh() {
  if (placeholder) placeholder->SetActive(text.empty() && !_focused);
  if (!text_component) return;
  // Visible for the first half of each second: 2.3 seconds after focus leaves 0.3 and shows it,
  // 2.7 leaves 0.7 and hides it.
  bool caret = _focused && std::fmod(app().time().unscaled_time - _focus_time, 1.0) < 0.5;
  text_component->text = caret ? text + "|" : text;
}

// ScrollRect.

float ScrollRect::UnitsPerPixel() const {
  if (!content || !content->game_object().parent()) return 1.0f;
  auto* parent = content->game_object().parent()->GetComponent<RectTransform>();
  if (!parent) return 1.0f;
  float pixels = parent->to_screen().ApplyVector({1, 0}).Length();
  return pixels > 0.0f ? 1.0f / pixels : 1.0f;
}

void ScrollRect::OnBeginDrag(PointerEventData&) {
  _dragging = true;
  // Stops a list that is still gliding as soon as a new drag takes hold.
  _velocity = {};
}

void ScrollRect::OnDrag(PointerEventData& e) {
  if (!content) return;
  Vec2 units = e.delta * UnitsPerPixel();
  MoveContent(units);
  float dt = static_cast<float>(app().time().unscaled_delta_time);
  // Moves halfway to the newest speed, which evens out jerky input: steady drags of 10 units per
  // 0.02 seconds (500 a second) give 250, then 375. A frame of no length is skipped, as it has no
  // speed.
  if (dt > 0.0f) _velocity = Vec2::Lerp(_velocity, units / dt, 0.5f);
}

void ScrollRect::OnEndDrag(PointerEventData&) {
  // The speed is kept, and LateUpdate carries on with it.
  _dragging = false;
}

void ScrollRect::MoveContent(Vec2 delta) {
  if (!horizontal) delta.x = 0.0f;
  if (!vertical) delta.y = 0.0f;
  content->anchored_position += delta;
  ClampContent();
}

void ScrollRect::ClampContent() {
  GameObject* parent = content->game_object().parent();
  auto* view = parent ? parent->GetComponent<RectTransform>() : nullptr;
  if (!view) return;
  // The content has just moved, so its rectangle must be laid out again before it is compared with
  // the view.
  UISystem::Of(app()).Layout();
  const UIRect& c = content->rect();
  const UIRect& v = view->rect();
  Vec2 fix;
  // A list shorter than the view sits at its top (or left); a longer one never shows a gap.
  if (vertical) {
    if (c.size.y <= v.size.y) {
      fix.y = v.max().y - c.max().y;
    } else if (c.max().y < v.max().y) {
      // With a view from 0 to 400 and content from -700 to 300, the top is 100 short, so the
      // content moves up by 100.
      fix.y = v.max().y - c.max().y;
    } else if (c.min.y > v.min.y) {
      fix.y = v.min.y - c.min.y;
    }
  }
  if (horizontal) {
    if (c.size.x <= v.size.x) {
      fix.x = v.min.x - c.min.x;
    } else if (c.min.x > v.min.x) {
      fix.x = v.min.x - c.min.x;
    } else if (c.max().x < v.max().x) {
      fix.x = v.max().x - c.max().x;
    }
  }
  if (fix != Vec2{}) {
    content->anchored_position += fix;
    // Only the corrected axis stops, so a glide can go on along the other one.
    if (fix.x != 0.0f) _velocity.x = 0.0f;
    if (fix.y != 0.0f) _velocity.y = 0.0f;
  }
}

// Uses unscaled time, so a list keeps gliding while the game's time scale is 0.
void ScrollRect::LateUpdate() {
  if (!content || _dragging || !inertia) return;
  // Below one unit per second the glide ends, since the decay alone would never reach zero.
  if (_velocity.SqrLength() < 1.0f) {
    _velocity = {};
    return;
  }
  float dt = static_cast<float>(app().time().unscaled_delta_time);
  // The rate is the share of speed left after one second, so the slowdown does not depend on the
  // frame rate: a rate of 0.25 leaves half the speed after 0.5 seconds.
  _velocity *= std::pow(deceleration_rate, dt);
  MoveContent(_velocity * dt);
}

// The name strings are separate from the member pointers, so renaming a member does not change its
// registered name.
VANTREL_REGISTER_COMPONENT(Button, [](auto& t) {
  t.template Base<Selectable>()
      .Field("on_click", &Button::on_click)
      .Method("Press", &Button::Press);
});

VANTREL_REGISTER_COMPONENT(Toggle, [](auto& t) {
  t.template Base<Selectable>()
      .Field("is_on", &Toggle::is_on)
      .Field("graphic", &Toggle::graphic)
      .Field("on_value_changed", &Toggle::on_value_changed);
});

VANTREL_REGISTER_COMPONENT(Slider, [](auto& t) {
  t.template Base<Selectable>()
      .Field("min_value", &Slider::min_value)
      .Field("max_value", &Slider::max_value)
      .Field("value", &Slider::value)
      .Field("whole_numbers", &Slider::whole_numbers)
      .Field("fill_rect", &Slider::fill_rect)
      .Field("handle_rect", &Slider::handle_rect)
      .Field("on_value_changed", &Slider::on_value_changed);
});

VANTREL_REGISTER_COMPONENT(InputField, [](auto& t) {
  t.template Base<Selectable>()
      .Field("text", &InputField::text)
      .Field("text_component", &InputField::text_component)
      .Field("placeholder", &InputField::placeholder)
      .Field("character_limit", &InputField::character_limit)
      .Field("on_value_changed", &InputField::on_value_changed)
      .Field("on_end_edit", &InputField::on_end_edit);
});

// Only the settings are registered; the drag flag and the speed are left out as passing state.
VANTREL_REGISTER_COMPONENT(ScrollRect, [](auto& t) {
  t.Field("content", &ScrollRect::content)
      .Field("horizontal", &ScrollRect::horizontal)
      .Field("vertical", &ScrollRect::vertical)
      .Field("inertia", &ScrollRect::inertia)
      .Field("deceleration_rate", &ScrollRect::deceleration_rate);
});

}  // namespace vantrel
