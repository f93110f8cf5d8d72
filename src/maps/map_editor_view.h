#pragma once

#include <array>
#include <cstdint>
#include <memory>

#include "platform/image/image.h"
#include "platform/image/outline_tracer.h"
#include "platform/transform.h"
#include "platform/ui/graphic.h"
#include "platform/ui/ui_events.h"

namespace vantrel {

class CreateMapMenuScript;
struct Sprite;

// The walls (picture pixels from the centre, y up) drawn as 2-pixel lines of `colour` on a
// transparent picture of width × height showing the whole picture_width × picture_height
// picture, rows top to bottom as the picture's own.
Image RasteriseOutlines(const OutlinePaths& walls, int picture_width, int picture_height, int width,
                        int height, std::array<std::uint8_t, 4> colour);

// The editor's picture area ("MapImage"): draws the picture fitted into its rectangle, the traced
// walls over it, the finish rectangle, the starting rope and every handle, and passes touches on
// to the editor.
class MapEditorView : public Graphic, public IPointerDownHandler, public IDragHandler {
 public:
  CreateMapMenuScript* editor = nullptr;
  std::shared_ptr<Sprite> picture;
  bool show_walls = true;

  void DrawGraphic(Renderer& renderer, const UIRect& rect, const Affine2& to_screen,
                   float group_alpha) override;
  void OnPointerDown(PointerEventData& e) override;
  void OnDrag(PointerEventData& e) override;

  // The area as last laid out, in its own units, and the way to the screen.
  const UIRect& area() const { return _area; }
  Vec2 ToScreen(Vec2 local) const { return _to_screen.Apply(local); }
  Vec2 FromScreen(Vec2 screen) const { return _to_screen.Inverse().Apply(screen); }

 private:
  void Line(Renderer& r, Vec2 a, Vec2 b, float width, Color color, const Sprite* sprite = nullptr);
  void Picture(Renderer& r, const Sprite* sprite, Vec2 at, float height, float rotation,
               bool flip = false);

  // The walls drawn once into a picture of the size they show at, and again only when the
  // walls or that size change: a dragged handle redraws the frame, not every wall segment.
  void UpdateWallsOverlay(int width, int height);
  std::shared_ptr<Sprite> _walls_overlay;
  const void* _walls_key = nullptr;
  std::size_t _walls_count = 0;
  int _walls_width = 0, _walls_height = 0;

  UIRect _area;
  Affine2 _to_screen;
  std::shared_ptr<Sprite> _character, _rope, _rope_end, _podium, _flag, _corner;
};

}  // namespace vantrel
