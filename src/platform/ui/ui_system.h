#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "platform/engine_system.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class App;
class Canvas;
class Graphic;

// The interface layer: lays out every canvas, draws them over the world (an overlay of the
// renderer) and turns touches and the mouse into interface events. One per app, made when the
// first canvas appears.
//
// Events, per finger: down goes to the topmost element under it (or the nearest ancestor that
// handles it); moving the finger by more than the drag threshold starts a drag on the nearest
// handler of drags, and a drag never ends in a click; up goes to the object that took the down,
// and a click follows when the finger is lifted over the same click handler it pressed. Enter
// and exit follow the topmost element under the finger (the mouse also while no button is held).
class UISystem final : public EngineSystem, public Overlay {
 public:
  struct Hit {
    GameObject* object;
    Graphic* graphic;
  };

  explicit UISystem(App& app);
  ~UISystem() override;
  // The app's interface layer, made on first use.
  static UISystem& Of(App& app);

  void Register(Canvas& canvas);
  void Unregister(Canvas& canvas);

  // Every element that takes touches under a screen point, topmost first.
  void RaycastAll(Vec2 screen, std::vector<Hit>& out);
  GameObject* TopmostAt(Vec2 screen);

  // Pixels a finger must move before a drag begins.
  float drag_threshold() const;
  // The element with the keyboard (an input field being edited), or null.
  GameObject* selected() const { return _selected.get(); }
  void SetSelected(GameObject* object);

  // Lays out every canvas now (the loop does it before events and before drawing).
  void Layout();

  // One element of the last layout as it was drawn: its rectangle, where it went on the screen,
  // the alpha of the groups above it, whether touches can reach it, and its mask's clip.
  struct Element {
    GameObject* object;
    UIRect rect;
    Affine2 to_screen;
    float alpha;
    bool blocks;
    std::optional<ScreenRect> clip;
  };
  // Every element of the last layout, back to front (the order they are drawn in).
  std::vector<Element> Elements() const;

  void BeginFrame(App& app) override;
  void DrawOverlay(Renderer& renderer) override;

 private:
  struct Node {
    GameObject* object;
    UIRect rect;
    Affine2 to_screen;
    float alpha;
    bool blocks;
    bool draw_graphics;
    std::optional<ScreenRect> clip;
  };
  struct CanvasLayout {
    Canvas* canvas;
    std::vector<Node> nodes;
  };
  struct Pointer {
    int finger_id = 0;
    bool down = false;
    PointerEventData data;
    ObjectRef press, drag, enter, click;
  };

  void Visit(GameObject& object, const UIRect& parent_rect, const Affine2& parent_to_screen,
             float alpha, bool blocks, std::optional<ScreenRect> clip, std::vector<Node>& out);
  void ProcessPointers();
  void Press(Pointer& p, Vec2 position);
  void Move(Pointer& p, Vec2 position);
  void Release(Pointer& p, Vec2 position);
  void Hover(Pointer& p, GameObject* now);
  Pointer& PointerFor(int finger_id);

  App& _app;
  std::vector<Canvas*> _canvases;
  std::vector<Canvas*> _order;  // the canvases by sort_order, made again by each layout
  std::vector<CanvasLayout> _layouts;
  std::vector<Pointer> _pointers;
  Pointer _mouse_hover;
  std::vector<Hit> _hits;
  ObjectRef _selected;
};

}  // namespace vantrel
