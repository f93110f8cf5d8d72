#pragma once

#include "platform/game_object.h"
#include "platform/vec2.h"

namespace vantrel {

// One finger (or the mouse) as the interface sees it. Positions are screen pixels, y up.
struct PointerEventData {
  int finger_id = 0;
  Vec2 position;
  Vec2 delta;                           // movement since the last event
  Vec2 press_position;                  // where the finger went down
  GameObject* pointer_press = nullptr;  // the object that took the press
  GameObject* pointer_drag = nullptr;   // the object that takes the drag
  GameObject* pointer_enter = nullptr;  // the topmost element under the finger
  bool dragging = false;
  bool eligible_for_click = false;  // false once a drag began
};

// Interface handlers: a component that implements one receives that event. An event goes to the
// element under the finger, or to its nearest ancestor that handles it (a button inside a list
// passes drags on to the list this way).
struct IPointerDownHandler {
  virtual ~IPointerDownHandler() = default;
  virtual void OnPointerDown(PointerEventData& e) = 0;
};
struct IPointerUpHandler {
  virtual ~IPointerUpHandler() = default;
  virtual void OnPointerUp(PointerEventData& e) = 0;
};
struct IPointerClickHandler {
  virtual ~IPointerClickHandler() = default;
  virtual void OnPointerClick(PointerEventData& e) = 0;
};
struct IPointerEnterHandler {
  virtual ~IPointerEnterHandler() = default;
  virtual void OnPointerEnter(PointerEventData& e) = 0;
};
struct IPointerExitHandler {
  virtual ~IPointerExitHandler() = default;
  virtual void OnPointerExit(PointerEventData& e) = 0;
};
struct IBeginDragHandler {
  virtual ~IBeginDragHandler() = default;
  virtual void OnBeginDrag(PointerEventData& e) = 0;
};
struct IDragHandler {
  virtual ~IDragHandler() = default;
  virtual void OnDrag(PointerEventData& e) = 0;
};
struct IEndDragHandler {
  virtual ~IEndDragHandler() = default;
  virtual void OnEndDrag(PointerEventData& e) = 0;
};

namespace ui_events {

// True when an enabled component of the object handles I.
template <class I>
bool Handles(const GameObject& object) {
  for (const auto& c : object.components()) {
    if (c->IsActiveAndEnabled() && dynamic_cast<I*>(c.get())) return true;
  }
  return false;
}

// The object itself or its nearest ancestor that handles I; null when none does.
template <class I>
GameObject* GetEventHandler(GameObject* object) {
  for (; object; object = object->parent()) {
    if (Handles<I>(*object)) return object;
  }
  return nullptr;
}

// Sends the event to every enabled handler on the object (not its ancestors).
template <class I>
bool Execute(GameObject* object, PointerEventData& e, void (I::*handler)(PointerEventData&)) {
  if (!object) return false;
  bool any = false;
  for (std::size_t i = 0; i < object->components().size(); ++i) {
    Component* c = object->components()[i].get();
    if (!c->IsActiveAndEnabled()) continue;
    if (auto* h = dynamic_cast<I*>(c)) {
      (h->*handler)(e);
      any = true;
    }
  }
  return any;
}

// Sends the event up the hierarchy to the first object that handles it; that object, or null.
template <class I>
GameObject* ExecuteHierarchy(GameObject* object, PointerEventData& e,
                             void (I::*handler)(PointerEventData&)) {
  GameObject* target = GetEventHandler<I>(object);
  if (target) Execute(target, e, handler);
  return target;
}

}  // namespace ui_events

}  // namespace vantrel
