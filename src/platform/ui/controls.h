#pragma once

#include <functional>
#include <string>
#include <vector>

#include "platform/reflection/method_call.h"
#include "platform/ui/selectable.h"

namespace vantrel {

class RectTransform;
class Text;

// A tap calls its bound methods (and the listeners code added).
class Button : public Selectable, public IPointerClickHandler {
 public:
  MethodCallList on_click;
  std::vector<std::function<void()>> listeners;

  void OnPointerClick(PointerEventData& e) override;
  // What a tap does; also callable from code.
  void Press();
};

// An on-off switch (the settings checkboxes). `graphic` is shown while it is on; a change calls
// on_value_changed with the new state.
class Toggle : public Selectable, public IPointerClickHandler {
 public:
  bool is_on = true;
  GameObject* graphic = nullptr;
  MethodCallList on_value_changed;

  void OnPointerClick(PointerEventData& e) override;
  // Changes the state; with notify, calls on_value_changed.
  void Set(bool on, bool notify = true);

 protected:
  void Start() override;
};

// A value between min_value and max_value set by dragging along the control (left to right).
// The fill rectangle stretches to the value and the handle sits at it.
class Slider : public Selectable, public IDragHandler, public IBeginDragHandler {
 public:
  float min_value = 0.0f;
  float max_value = 1.0f;
  float value = 0.0f;
  bool whole_numbers = false;
  RectTransform* fill_rect = nullptr;
  RectTransform* handle_rect = nullptr;
  MethodCallList on_value_changed;

  void OnPointerDown(PointerEventData& e) override;
  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void Set(float v, bool notify = true);
  float normalized_value() const;

 protected:
  void Start() override;

 private:
  void SetFromPointer(const PointerEventData& e);
  void UpdateVisuals();
};

// A line of text the player types (a name, a message). A tap starts editing with the keyboard;
// Return, Escape or a tap elsewhere ends it and calls on_end_edit with the text. While empty,
// the placeholder shows.
class InputField : public Selectable, public IPointerClickHandler {
 public:
  std::string text;
  Text* text_component = nullptr;
  GameObject* placeholder = nullptr;
  int character_limit = 0;  // characters (not bytes); 0 for none
  MethodCallList on_value_changed;
  MethodCallList on_end_edit;

  bool is_focused() const { return _focused; }
  void ActivateInputField();
  void DeactivateInputField();
  void OnPointerClick(PointerEventData& e) override;

 protected:
  void Start() override;
  void Update() override;
  void OnDisable() override;

 private:
  void Refresh();
  bool _focused = false;
  double _focus_time = 0.0;
};

// A scrolling view: dragging moves `content` inside this object's rectangle, the list keeps
// gliding for a moment after a flick and never leaves its bounds.
class ScrollRect : public Component,
                   public IBeginDragHandler,
                   public IDragHandler,
                   public IEndDragHandler {
 public:
  RectTransform* content = nullptr;
  bool horizontal = false;
  bool vertical = true;
  bool inertia = true;
  float deceleration_rate = 0.135f;  // velocity kept after one second

  Vec2 velocity() const { return _velocity; }
  void StopMovement() { _velocity = {}; }

  void OnBeginDrag(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;
  void OnEndDrag(PointerEventData& e) override;

 protected:
  void LateUpdate() override;

 private:
  float UnitsPerPixel() const;
  void MoveContent(Vec2 delta_units);
  void ClampContent();
  bool _dragging = false;
  Vec2 _velocity;  // interface units per second
};

}  // namespace vantrel
