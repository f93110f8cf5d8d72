/*
 * Gives menu code short calls for setting and reading parts of interface objects. Each object
 * helper looks its component up again on every call, so nothing is cached and no pointer is kept.
 */
#pragma once

#include <algorithm>
#include <string>

#include "platform/game_object.h"
#include "platform/ui/graphic.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"

// Small writes to interface objects that may be missing from a scene: each does nothing then.
namespace vantrel::ui {

inline void SetText(GameObject* o, const std::string& value) {
  if (auto* t = o ? o->GetComponent<Text>() : nullptr) t->text = value;
}

inline void SetSprite(GameObject* o, const std::string& sprite) {
  if (auto* image = o ? o->GetComponent<UIImage>() : nullptr) image->sprite = sprite;
}

inline void SetColor(GameObject* o, Color c) {
  if (auto* g = o ? o->GetComponent<Graphic>() : nullptr) g->color = c;
}

inline void Show(GameObject* o, bool on) {
  if (o && o->active_self() != on) o->SetActive(on);
}

// Zero can mean a missing object or rectangle as well as a real width of 0.
inline float Width(GameObject* o) {
  auto* r = o ? o->GetComponent<RectTransform>() : nullptr;
  return r ? r->size_delta.x : 0.0f;
}

inline void SetWidth(GameObject* o, float width) {
  if (auto* r = o ? o->GetComponent<RectTransform>() : nullptr) r->size_delta.x = width;
}

// t is clamped, so the result stays between the ends: from 10 to 20, 0.25 gives 12.5 and 1.5 gives
// 20.
inline float Lerp(float a, float b, float t) {
  return a + (b - a) * std::clamp(t, 0.0f, 1.0f);
}

}  // namespace vantrel::ui
