/*
 * Lays out the active canvases, draws their graphics and turns touches into interface events.
 * Layout flattens each canvas into a list of nodes in drawing order, parents before children;
 * drawing walks the lists forwards and hit tests walk them backwards, so the last thing drawn is
 * the first one hit. BeginFrame lays out and then handles the pointers against those nodes, and
 * DrawOverlay lays out again before drawing. Each finger keeps a Pointer from press to release,
 * holding the objects that took its press, click and drag.
 */
#include "platform/ui/ui_system.h"

#include <algorithm>

#include "platform/app.h"
#include "platform/input/input.h"
#include "platform/ui/canvas.h"
#include "platform/ui/graphic.h"

namespace vantrel {

using namespace ui_events;

namespace {

Affine2 Translation(Vec2 t) {
  return {1, 0, 0, 1, t.x, t.y};
}

// The upright box around the four mapped corners. A turned rectangle therefore gives a box larger
// than itself, and a mask that is turned clips to that box.
ScreenRect ScreenBounds(const UIRect& rect, const Affine2& m) {
  Vec2 corners[4] = {m.Apply(rect.min), m.Apply({rect.max().x, rect.min.y}), m.Apply(rect.max()),
                     m.Apply({rect.min.x, rect.max().y})};
  Vec2 lo = corners[0], hi = corners[0];
  for (const Vec2& c : corners) {
    lo = {std::min(lo.x, c.x), std::min(lo.y, c.y)};
    hi = {std::max(hi.x, c.x), std::max(hi.y, c.y)};
  }
  return {lo.x, lo.y, hi.x - lo.x, hi.y - lo.y};
}

// Rectangles that do not meet give a size of 0, not a negative one: spans 0 to 10 and 20 to 30
// give x0 = 20, x1 = 10 and a width of 0.
ScreenRect Intersect(const ScreenRect& a, const ScreenRect& b) {
  float x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
  float x1 = std::min(a.x + a.w, b.x + b.w), y1 = std::min(a.y + a.h, b.y + b.h);
  return {x0, y0, std::max(0.0f, x1 - x0), std::max(0.0f, y1 - y0)};
}

bool Inside(const ScreenRect& r, Vec2 p) {
  return p.x >= r.x && p.y >= r.y && p.x <= r.x + r.w && p.y <= r.y + r.h;
}

// Exact comparison is enough, because nodes under the same mask carry copies of one clip.
bool SameClip(const std::optional<ScreenRect>& a, const std::optional<ScreenRect>& b) {
  if (a.has_value() != b.has_value()) return false;
  return !a || (a->x == b->x && a->y == b->y && a->w == b->w && a->h == b->h);
}

// A canvas inside another one is drawn as part of it.
bool NestedCanvas(const Canvas& canvas) {
  // Starts at the parent, so a canvas does not find itself. Disabled canvases above do not count,
  // and the inner one is then laid out as a root of its own.
  for (GameObject* p = canvas.game_object().parent(); p; p = p->parent()) {
    if (auto* c = p->GetComponent<Canvas>(); c && c->IsActiveAndEnabled()) return true;
  }
  return false;
}

}  // namespace

// The renderer keeps hold of this system as an overlay until the destructor takes it out, so the
// renderer has to be alive at that point.
UISystem::UISystem(App& app) : _app(app) {
  overlay_order = 0;
  app.renderer().AddOverlay(*this);
}

UISystem::~UISystem() {
  _app.renderer().RemoveOverlay(*this);
}

UISystem& UISystem::Of(App& app) {
  if (auto* existing = app.FindSystem<UISystem>()) return *existing;
  return app.AddSystem(std::make_unique<UISystem>(app));
}

// Registering twice changes nothing. The order of registration decides which of two canvases with
// equal sort_order is drawn first.
void UISystem::Register(Canvas& canvas) {
  if (std::find(_canvases.begin(), _canvases.end(), &canvas) == _canvases.end()) {
    _canvases.push_back(&canvas);
  }
}

void UISystem::Unregister(Canvas& canvas) {
  std::erase(_canvases, &canvas);
  // The layout entry stays in place with a null canvas, so that hit tests and Elements skip its
  // nodes, which hold plain object pointers, until the next Layout rebuilds the list.
  for (auto& l : _layouts) {
    if (l.canvas == &canvas) l.canvas = nullptr;
  }
}

// In screen pixels: a dpi scale of 3 asks for 30 pixels of movement before a press becomes a drag.
float UISystem::drag_threshold() const {
  return 10.0f * _app.renderer().dpi_scale();
}

void UISystem::SetSelected(GameObject* object) {
  _selected = object ? object->ref() : ObjectRef();
}

void UISystem::Layout() {
  Renderer& renderer = _app.renderer();
  Vec2 screen{static_cast<float>(renderer.screen_width()),
              static_cast<float>(renderer.screen_height())};
  // A stable sort by order, in place in a kept list: a frame allocates nothing for a handful of
  // canvases.
  std::vector<Canvas*>& order = _order;
  order.assign(_canvases.begin(), _canvases.end());
  // The strict comparison keeps equal orders as they were: canvases A, B, C with orders 0, 5, 0
  // become A, C, B.
  for (std::size_t i = 1; i < order.size(); ++i) {
    Canvas* c = order[i];
    std::size_t j = i;
    for (; j > 0 && c->sort_order < order[j - 1]->sort_order; --j)
      order[j] = order[j - 1];
    order[j] = c;
  }
  // The node lists are refilled in place: their room is kept from frame to frame.
  std::size_t count = 0;
  for (Canvas* canvas : order) {
    // A nested canvas is reached by Visit as a child of the outer one, so a layout of its own
    // would draw it twice.
    if (!canvas->IsActiveAndEnabled() || NestedCanvas(*canvas)) continue;
    float scale = CanvasScaleFactor(screen, canvas->reference_resolution, canvas->match);
    canvas->_scale_factor = scale;
    // The root rectangle is the screen in canvas units: 2000 x 1000 pixels at scale 2 make 1000 x
    // 500 units, which to_screen scales back to pixels.
    UIRect root{{0, 0}, screen / scale};
    Affine2 to_screen{scale, 0, 0, scale, 0, 0};
    if (count == _layouts.size()) _layouts.emplace_back();
    CanvasLayout& layout = _layouts[count++];
    layout.canvas = canvas;
    layout.nodes.clear();
    Visit(canvas->game_object(), root, to_screen, 1.0f, true, std::nullopt, layout.nodes);
  }
  // Drops the entries left over from a frame that had more canvases.
  _layouts.resize(count);
}

// Adds the object and then its children in order, which makes the drawing order. alpha, blocks and
// clip are passed by value, so what one branch changes does not reach its siblings.
void UISystem::Visit(GameObject& object, const UIRect& parent_rect, const Affine2& parent_to_screen,
                     float alpha, bool blocks, std::optional<ScreenRect> clip,
                     std::vector<Node>& out) {
  // The canvas is active (checked by Layout) and so is every parent visited below it.
  if (!object.active_self()) return;
  auto* rt = object.GetComponent<RectTransform>();
  // An object without an enabled RectTransform takes the parent's whole rectangle and turns about
  // its centre.
  UIRect rect = parent_rect;
  Vec2 pivot_point = parent_rect.center();
  if (rt && rt->IsActiveAndEnabled()) {
    rect = LayoutRect(parent_rect, rt->anchor_min, rt->anchor_max, rt->pivot, rt->anchored_position,
                      rt->size_delta, &pivot_point);
  }
  const Transform& tr = object.transform();
  // Read from right to left: the pivot moves to the origin, the object's scale and rotation apply,
  // and the pivot moves back. With the pivot at (110, 50) and scale 2, the corner (60, 30) goes to
  // (10, 10). The Transform's own position is not used.
  Affine2 to_screen = parent_to_screen * Translation(pivot_point) *
                      Affine2::TRS({0, 0}, tr.local_rotation, tr.local_scale) *
                      Translation(-pivot_point);
  if (auto* group = object.GetComponent<CanvasGroup>(); group && group->IsActiveAndEnabled()) {
    // Group alphas multiply, so 0.5 inside 0.5 gives 0.25. A group can switch touches off for its
    // branch, but one further down cannot switch them on again.
    alpha *= group->alpha;
    blocks = blocks && group->blocks_raycasts;
  }
  auto* mask = object.GetComponent<Mask>();
  bool masking = mask && mask->IsActiveAndEnabled();
  // Pushed before the mask narrows the clip, so a mask is cut by the masks above it and not by
  // itself. A hidden mask graphic is left out of drawing but still takes touches.
  out.push_back(
      {&object, rect, to_screen, alpha, blocks, !masking || mask->show_mask_graphic, clip});
  if (rt) {
    rt->_rect = rect;
    rt->_to_screen = to_screen;
  }
  if (masking) {
    ScreenRect bounds = ScreenBounds(rect, to_screen);
    clip = clip ? Intersect(*clip, bounds) : bounds;
  }
  for (std::size_t i = 0; i < object.child_count(); ++i) {
    Visit(object.child(i), rect, to_screen, alpha, blocks, clip, out);
  }
}

// Fills out with the topmost hit first, at most one for each object. Positions come from the last
// Layout, while the state of the graphics is read now.
void UISystem::RaycastAll(Vec2 screen, std::vector<Hit>& out) {
  out.clear();
  for (auto it = _layouts.rbegin(); it != _layouts.rend(); ++it) {
    if (!it->canvas) continue;
    for (auto n = it->nodes.rbegin(); n != it->nodes.rend(); ++n) {
      if (!n->blocks) continue;
      if (n->clip && !Inside(*n->clip, screen)) continue;
      // The point misses most elements: the node's own rectangle first, the object's components
      // only for what lies under it.
      if (!n->rect.Contains(n->to_screen.Inverse().Apply(screen))) continue;
      // Remembered: most objects have none, and most that have one have only that one.
      Graphic* graphic = n->object->GetComponent<Graphic>();
      if (!graphic) continue;
      // The graphic found first may be disabled or ignore touches while another on the same object
      // takes them, so the rest are searched before the object is given up.
      if (!graphic->raycast_target || !graphic->IsActiveAndEnabled()) {
        graphic = nullptr;
        for (const auto& c : n->object->components()) {
          auto* g = dynamic_cast<Graphic*>(c.get());
          if (g && g->raycast_target && g->IsActiveAndEnabled()) {
            graphic = g;
            break;
          }
        }
      }
      if (!graphic) continue;
      // Activity last: it walks up the parents.
      if (n->object->ActiveInHierarchy()) out.push_back({n->object, graphic});
    }
  }
}

std::vector<UISystem::Element> UISystem::Elements() const {
  std::vector<Element> out;
  for (const CanvasLayout& layout : _layouts) {
    if (!layout.canvas) continue;
    for (const Node& n : layout.nodes)
      out.push_back({n.object, n.rect, n.to_screen, n.alpha, n.blocks, n.clip});
  }
  return out;
}

// _hits is refilled by each call, so its contents last until the next one.
GameObject* UISystem::TopmostAt(Vec2 screen) {
  RaycastAll(screen, _hits);
  return _hits.empty() ? nullptr : _hits.front().object;
}

void UISystem::DrawOverlay(Renderer& renderer) {
  // Laid out again so that whatever moved since BeginFrame is drawn where it is now.
  Layout();
  for (const CanvasLayout& layout : _layouts) {
    // Each node carries its whole clip (masks above it intersected), so one rectangle at a time.
    std::optional<ScreenRect> current;
    for (const Node& n : layout.nodes) {
      if (!n.draw_graphics || !n.object->GetComponent<Graphic>()) continue;
      bool changed = !SameClip(current, n.clip);
      for (std::size_t i = 0; i < n.object->components().size(); ++i) {
        auto* g = dynamic_cast<Graphic*>(n.object->components()[i].get());
        if (!g || !g->IsActiveAndEnabled()) continue;
        // The clip changes just before something is drawn, so nodes with no enabled graphic cost
        // no change. The old rectangle is popped before the new one is pushed, which keeps at most
        // one of ours on the renderer, and the pop after the loop balances the last.
        if (changed) {
          if (current) renderer.PopClipRect();
          if (n.clip) renderer.PushClipRect(*n.clip);
          current = n.clip;
          changed = false;
        }
        g->DrawGraphic(renderer, n.rect, n.to_screen, n.alpha);
      }
    }
    if (current) renderer.PopClipRect();
  }
}

// The reference points into _pointers, so it holds until another new finger is added or the list
// is trimmed.
UISystem::Pointer& UISystem::PointerFor(int finger_id) {
  for (Pointer& p : _pointers) {
    if (p.finger_id == finger_id) return p;
  }
  Pointer p;
  p.finger_id = finger_id;
  p.data.finger_id = finger_id;
  _pointers.push_back(p);
  return _pointers.back();
}

void UISystem::BeginFrame(App&) {
  // Layout comes first because the hit tests for the pointers read its nodes.
  Layout();
  ProcessPointers();
}

void UISystem::ProcessPointers() {
  Input& input = _app.input();
  for (const Touch& t : input.touches()) {
    Pointer& p = PointerFor(t.finger_id);
    switch (t.phase) {
      case TouchPhase::Began:
        // A new touch under a finger still marked down means its end was not seen; releasing first
        // gives the earlier press its up event.
        if (p.down) Release(p, t.position);
        Press(p, t.position);
        break;
      case TouchPhase::Moved:
      case TouchPhase::Stationary:
        // A finger first seen in mid-movement starts with a press here, and the Move that follows
        // has a delta of zero.
        if (!p.down) Press(p, t.position);
        Move(p, t.position);
        break;
      case TouchPhase::Ended:
      case TouchPhase::Canceled:
        if (p.down) Release(p, t.position);
        break;
    }
  }
  // A finger that vanished without an end (the app lost focus) lets go where it last was.
  for (Pointer& p : _pointers) {
    if (p.down && !input.FindTouch(p.finger_id)) Release(p, p.data.position);
  }
  std::erase_if(_pointers, [](const Pointer& p) { return !p.down; });
  // The mouse hovers while no button is held.
  if (!input.GetMouseButton()) {
    _mouse_hover.data.position = input.mouse_position();
    Hover(_mouse_hover, TopmostAt(input.mouse_position()));
  } else {
    Hover(_mouse_hover, nullptr);
  }
}

// Going from a label in one button to another button in the same panel, the label and the first
// button get an exit and the second button an enter, while the panel gets neither. Because
// ancestors are entered too, a control counts as hovered while the finger is over one of its
// children.
void UISystem::Hover(Pointer& p, GameObject* now) {
  GameObject* before = p.enter.get();
  if (before == now) return;
  // Exit the branch that is left, enter the branch that is new, like a finger crossing borders.
  std::vector<GameObject*> old_chain, new_chain;
  for (GameObject* o = before; o; o = o->parent())
    old_chain.push_back(o);
  for (GameObject* o = now; o; o = o->parent())
    new_chain.push_back(o);
  auto shared = [](const std::vector<GameObject*>& chain, GameObject* o) {
    return std::find(chain.begin(), chain.end(), o) != chain.end();
  };
  p.data.pointer_enter = now;
  // Exits run from the innermost object outwards, and enters from the outermost inwards.
  for (GameObject* o : old_chain) {
    if (!shared(new_chain, o))
      Execute<IPointerExitHandler>(o, p.data, &IPointerExitHandler::OnPointerExit);
  }
  for (auto it = new_chain.rbegin(); it != new_chain.rend(); ++it) {
    if (!shared(old_chain, *it)) {
      Execute<IPointerEnterHandler>(*it, p.data, &IPointerEnterHandler::OnPointerEnter);
    }
  }
  p.enter = now ? now->ref() : ObjectRef();
}

void UISystem::Press(Pointer& p, Vec2 position) {
  p.down = true;
  p.data.position = position;
  p.data.press_position = position;
  p.data.delta = {};
  p.data.dragging = false;
  p.data.eligible_for_click = true;
  GameObject* hit = TopmostAt(position);
  // Hover runs before the down event, so a control has been entered by the time it is pressed.
  Hover(p, hit);
  GameObject* press =
      ExecuteHierarchy<IPointerDownHandler>(hit, p.data, &IPointerDownHandler::OnPointerDown);
  // Press, click and drag are looked up separately and may land on different objects: for a button
  // inside a scrolling list, the button takes the press and the click and the list takes the drag.
  // With nothing under the finger all three are null.
  GameObject* click = GetEventHandler<IPointerClickHandler>(hit);
  if (!press) press = click;
  GameObject* drag = GetEventHandler<IDragHandler>(hit);
  p.press = press ? press->ref() : ObjectRef();
  p.click = click ? click->ref() : ObjectRef();
  p.drag = drag ? drag->ref() : ObjectRef();
  p.data.pointer_press = press;
  p.data.pointer_drag = drag;
  // Touching elsewhere ends the editing of a field.
  if (_selected.get() && _selected.get() != press) SetSelected(nullptr);
}

void UISystem::Move(Pointer& p, Vec2 position) {
  p.data.delta = position - p.data.position;
  p.data.position = position;
  // Read again from the stored references, since handlers see the plain pointers in data.
  p.data.pointer_press = p.press.get();
  p.data.pointer_drag = p.drag.get();
  Hover(p, TopmostAt(position));
  GameObject* drag = p.drag.get();
  // With no drag handler the press stays eligible for a click however far the finger moves;
  // Release then decides by what lies under it.
  if (!drag) return;
  // Measured from where the finger went down, so slow movement adds up: with a threshold of 10,
  // two steps of 6 the same way reach 12 and start the drag. The first OnDrag follows at once with
  // the delta of that step, 6, not the whole 12.
  if (!p.data.dragging && Vec2::Distance(position, p.data.press_position) >= drag_threshold()) {
    p.data.dragging = true;
    p.data.eligible_for_click = false;
    Execute<IBeginDragHandler>(drag, p.data, &IBeginDragHandler::OnBeginDrag);
  }
  // A finger held still during a drag sends no OnDrag.
  if (p.data.dragging && p.data.delta != Vec2{}) {
    Execute<IDragHandler>(drag, p.data, &IDragHandler::OnDrag);
  }
}

void UISystem::Release(Pointer& p, Vec2 position) {
  p.data.delta = position - p.data.position;
  p.data.position = position;
  p.data.pointer_press = p.press.get();
  p.data.pointer_drag = p.drag.get();
  GameObject* press = p.press.get();
  // Up goes to the object that took the press, wherever the finger is lifted, so a control learns
  // that its press is over.
  Execute<IPointerUpHandler>(press, p.data, &IPointerUpHandler::OnPointerUp);
  GameObject* under = TopmostAt(position);
  GameObject* click_now = GetEventHandler<IPointerClickHandler>(under);
  // The handlers are compared, not the elements hit, so pressing a button's label and lifting on
  // its background is still a click. Once a drag has begun there is no click.
  if (p.data.eligible_for_click && click_now && click_now == p.click.get()) {
    Execute<IPointerClickHandler>(click_now, p.data, &IPointerClickHandler::OnPointerClick);
  }
  // Tested against dragging so that an end is sent just where a begin was. The flag is cleared
  // afterwards, so the handler still sees it set.
  if (p.data.dragging) {
    Execute<IEndDragHandler>(p.drag.get(), p.data, &IEndDragHandler::OnEndDrag);
  }
  p.data.dragging = false;
  p.down = false;
  Hover(p, nullptr);  // a lifted finger is over nothing
  p.press = p.drag = p.click = ObjectRef();
}

}  // namespace vantrel
