/*
 * Lets arrow keys and Return or Space operate the menu in place of taps. Update reads the keys: an
 * arrow moves the selection to another visible object, and a press sends that object a click. Both
 * accept only objects that a tap at their centre would reach, so a popup lying on top blocks what
 * it covers. LateUpdate then draws the frame around the selection, or hides it.
 */
#include "menus/menu_navigation.h"

#include <cmath>
#include <limits>

#include "menus/ui_script.h"
#include "platform/app.h"
#include "platform/input/input.h"
#include "platform/reflection/component_registry.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_events.h"
#include "platform/ui/ui_system.h"

namespace vantrel {

namespace {

// Whether the object can be reached by a tap right now.
bool Reachable(App& app, const ui_view::Entry& e) {
  if (!e.interactable) return false;
  auto* ui = app.FindSystem<UISystem>();
  GameObject* hit = ui ? ui->TopmostAt(e.center) : nullptr;
  // The topmost hit may be a child, such as a label on a button, so descendants count too.
  return hit && (hit == e.object || hit->IsDescendantOf(*e.object));
}

}  // namespace

void MenuNavigation::Update() {
  Input& input = app().input();
  // Touch or mouse hides the frame but keeps the selection, so the next arrow resumes from there.
  if (input.touch_count() > 0 || input.GetMouseButtonDown()) _shown = false;
  if (input.GetKeyDown(Key::Left)) Move(-1, 0);
  if (input.GetKeyDown(Key::Right)) Move(1, 0);
  if (input.GetKeyDown(Key::Up)) Move(0, 1);
  if (input.GetKeyDown(Key::Down)) Move(0, -1);
  if (input.GetKeyDown(Key::Return) || input.GetKeyDown(Key::Space)) Press();
}

void MenuNavigation::Move(int dx, int dy) {
  std::vector<ui_view::Entry> all = ui_view::VisibleObjects(app());
  // Without a reachable current object, the search starts at the screen's centre and takes the
  // nearest object, whatever the arrow.
  Vec2 from{static_cast<float>(app().renderer().screen_width()) * 0.5f,
            static_cast<float>(app().renderer().screen_height()) * 0.5f};
  bool have_current = false;
  GameObject* current = _selected.get();
  for (const auto& e : all) {
    if (e.object == current && Reachable(app(), e)) {
      from = e.center;
      have_current = true;
    }
  }
  _shown = true;
  GameObject* best = nullptr;
  float best_score = std::numeric_limits<float>::max();
  for (const auto& e : all) {
    if (e.object == current || !Reachable(app(), e)) continue;
    Vec2 d = e.center - from;
    // Along the arrow, ahead of the current one; sideways distance counts double.
    float along = have_current ? d.x * static_cast<float>(dx) + d.y * static_cast<float>(dy) : 1.0f;
    if (have_current && along <= 1.0f) continue;
    float across = std::fabs(dx != 0 ? d.y : d.x);
    // Lowest score wins. For Right, an object 100 across and 30 up scores 160, so one 150 straight
    // across beats it.
    float score = have_current ? along + 2.0f * across : d.Length();
    if (score < best_score) {
      best_score = score;
      best = e.object;
    }
  }
  // With nothing ahead, the selection stays where it was.
  if (best) _selected = best->ref();
}

void MenuNavigation::Press() {
  GameObject* target = _selected.get();
  // Return and Space do nothing while the frame is hidden.
  if (!_shown || !target || !target->ActiveInHierarchy()) return;
  for (const auto& e : ui_view::VisibleObjects(app())) {
    if (e.object != target || !Reachable(app(), e)) continue;
    PointerEventData data;
    data.position = e.center;
    data.press_position = e.center;
    data.pointer_press = target;
    data.eligible_for_click = true;
    ui_events::Execute<IPointerClickHandler>(target, data, &IPointerClickHandler::OnPointerClick);
    return;
  }
}

void MenuNavigation::LateUpdate() {
  if (!_frame) return;
  GameObject* target = _selected.get();
  auto* target_rect = target ? target->GetComponent<RectTransform>() : nullptr;
  bool show = _shown && target_rect && target->ActiveInHierarchy();
  _frame->SetActive(show);
  if (!show) return;
  // The frame lies on a full-screen layer of its own: place it over the selected object.
  auto* frame_rect = _frame->GetComponent<RectTransform>();
  auto* layer = _frame->parent() ? _frame->parent()->GetComponent<RectTransform>() : nullptr;
  if (!frame_rect || !layer) return;
  Vec2 center = layer->ScreenToLocal(target_rect->ScreenCenter()) - layer->rect().center();
  Vec2 size = target_rect->ScreenSize();
  // Screen pixels per layer unit, taken from the width and used for both axes. At 2, a 300 pixel
  // wide button gets a frame of 150 + 24 = 174 units.
  float scale = layer->ScreenSize().x / std::max(layer->rect().size.x, 1.0f);
  frame_rect->anchored_position = center;
  frame_rect->size_delta = size * (1.0f / std::max(scale, 0.001f)) + Vec2{24, 24};
}

VANTREL_REGISTER_COMPONENT(MenuNavigation,
                           [](auto& t) { t.Field("_frame", &MenuNavigation::_frame); });

}  // namespace vantrel
