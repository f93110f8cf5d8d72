/*
 * Draws the map editor's picture area: the picture, the optional walls, the finish, the podium,
 * the rope and the handles, in that order, so later items cover earlier ones. DrawGraphic must
 * store the screen transform before Line and Picture run, since both place their images through
 * it. Handle positions are read from the editor on each draw, and pointer events are passed on to
 * it. Wall outlines are rasterised into an image and kept as a sprite, because redoing that on
 * each draw would be wasted work.
 */
#include "maps/map_editor_view.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "maps/create_map_menu_script.h"
#include "platform/app.h"
#include "platform/render/render_device.h"
#include "platform/render/renderer.h"
#include "platform/render/sprite.h"
#include "platform/render/texture.h"
#include "platform/resources/resources.h"

namespace vantrel {
namespace {

using namespace map_editor;

constexpr float kRadToDeg = 180.0f / std::numbers::pi_v<float>;
constexpr Color WALL{1.0f, 0.25f, 0.2f, 0.9f};
constexpr Color FINISH_FILL{0.3f, 0.95f, 0.4f, 0.25f};
constexpr Color FINISH_EDGE{0.3f, 0.95f, 0.4f, 1.0f};
constexpr Color EDGE{0.55f, 0.6f, 0.75f, 0.6f};
constexpr Color SELECTED{1.0f, 0.85f, 0.2f, 1.0f};
// Handles never shrink below this (interface units), so a finger always finds them.
constexpr float MIN_HANDLE = 28.0f;

}  // namespace

// Walks each path as a closed loop, in picture units from the centre with y up, and stamps dots
// along it. A wanted size below 1 is raised to 1, and a picture without area returns before the
// scale would divide by zero.
Image RasteriseOutlines(const OutlinePaths& walls, int picture_width, int picture_height, int width,
                        int height, std::array<std::uint8_t, 4> colour) {
  Image out(std::max(width, 1), std::max(height, 1));
  if (picture_width <= 0 || picture_height <= 0) return out;
  const float sx = static_cast<float>(out.width) / picture_width;
  const float sy = static_cast<float>(out.height) / picture_height;
  auto to_pixels = [&](Vec2 p) {
    // For a 200 x 100 picture drawn into 400 x 200, the point (0, 0) goes to (200, 100) and the
    // corner (-100, 50) to (0, 0).
    return Vec2{(p.x + picture_width * 0.5f) * sx, (picture_height * 0.5f - p.y) * sy};
  };
  auto plot = [&](int x, int y) {
    for (int dy = 0; dy < 2; ++dy) {
      for (int dx = 0; dx < 2; ++dx) {
        // The dot covers x - 1 to x and y - 1 to y, so a line exactly on an outer edge of the
        // image keeps one of its two pixels.
        int u = x + dx - 1, v = y + dy - 1;
        if (u < 0 || v < 0 || u >= out.width || v >= out.height) continue;
        std::copy(colour.begin(), colour.end(), out.pixel(u, v));
      }
    }
  };
  for (const auto& path : walls) {
    for (std::size_t i = 0; i < path.size(); ++i) {
      Vec2 a = to_pixels(path[i]), b = to_pixels(path[(i + 1) % path.size()]);
      // One step per pixel along the longer axis leaves no gaps: (0, 0) to (10, 4) takes 10 steps
      // and 11 dots. Two equal points give 0 steps, hence the guard on the division, and a single
      // dot.
      int steps = static_cast<int>(std::ceil(std::max(std::fabs(b.x - a.x), std::fabs(b.y - a.y))));
      for (int k = 0; k <= steps; ++k) {
        float t = steps > 0 ? static_cast<float>(k) / steps : 0.0f;
        Vec2 p = a + (b - a) * t;
        plot(static_cast<int>(std::lround(p.x)), static_cast<int>(std::lround(p.y)));
      }
    }
  }
  return out;
}

// Called on each draw that shows walls, so it returns early while the list's address and length
// and the overlay's size match the last build. When no texture could be made the overlay stays
// null, and the next call tries again.
void MapEditorView::UpdateWallsOverlay(int width, int height) {
  const OutlinePaths& walls = editor->_walls;
  if (_walls_overlay && _walls_key == walls.data() && _walls_count == walls.size() &&
      _walls_width == width && _walls_height == height) {
    return;
  }
  _walls_key = walls.data();
  _walls_count = walls.size();
  _walls_width = width;
  _walls_height = height;
  const Image& picture_image = *editor->_picture;
  // Rounds to the nearest step: 0.25 gives 63.75, stored as 64.
  auto byte = [](float v) { return static_cast<std::uint8_t>(std::lround(v * 255.0f)); };
  Image overlay = RasteriseOutlines(walls, picture_image.width, picture_image.height, width, height,
                                    {byte(WALL.r), byte(WALL.g), byte(WALL.b), byte(WALL.a)});
  auto texture = Texture::FromImage(app().renderer().device(), overlay, false, nullptr);
  _walls_overlay = texture ? Sprite::Create(texture, 100.0f) : nullptr;
}

void MapEditorView::Line(Renderer& r, Vec2 a, Vec2 b, float width, Color color,
                         const Sprite* sprite) {
  Vec2 d = b - a;
  float length = d.Length();
  // Two equal points have no direction to turn the line to.
  if (length <= 0.0f) return;
  ScreenImage image;
  image.sprite = sprite;
  image.color = color;
  // Laid along the x axis from 0 and centred across its width, so turning it about its start and
  // moving that to a brings the far end to b.
  image.rect = {0, -width * 0.5f, length, width};
  image.transform = _to_screen * Affine2::TRS(a, std::atan2(d.y, d.x) * kRadToDeg, {1, 1});
  r.DrawImage(image);
}

void MapEditorView::Picture(Renderer& r, const Sprite* sprite, Vec2 at, float height,
                            float rotation, bool flip) {
  if (!sprite || sprite->rect.h <= 0) return;
  // A height of 10 is raised to 28, and the width follows the sprite's shape: a 64 x 32 sprite
  // becomes 56 wide.
  float h = std::max(height, MIN_HANDLE);
  float w = h * sprite->rect.w / sprite->rect.h;
  ScreenImage image;
  image.sprite = sprite;
  // Puts the sprite's pivot at the origin, so turning and mirroring happen about it and it ends up
  // at the requested place.
  image.rect = {-w * sprite->pivot.x, -h * sprite->pivot.y, w, h};
  image.transform = _to_screen * Affine2::TRS(at, rotation, {flip ? -1.0f : 1.0f, 1.0f});
  r.DrawImage(image);
}

void MapEditorView::DrawGraphic(Renderer& r, const UIRect& rect, const Affine2& to_screen,
                                float group_alpha) {
  _area = rect;
  _to_screen = to_screen;
  ScreenImage back;
  back.rect = {rect.min.x, rect.min.y, rect.size.x, rect.size.y};
  back.transform = to_screen;
  back.color = DrawColor(group_alpha);
  r.DrawImage(back);
  // The backdrop is drawn even without a map. This return must stay ahead of PushClipRect, or the
  // clip would be left without its pop.
  if (!editor || !editor->_map_selected || !picture) return;
  // The sprites are loaded at the first draw that has a map; the test on _character stands for all
  // six.
  if (!_character) {
    Resources& res = app().resources();
    _character = res.LoadSprite("character0/rope/animation1");
    _rope = res.LoadSprite("Rope0/rope0");
    _rope_end = res.LoadSprite("Rope0/rope_end0");
    _podium = res.LoadSprite("Race/podium");
    _flag = res.LoadSprite("Race/finish_flag");
    _corner = res.LoadSprite("Race/dot");
  }

  Vec2 origin = to_screen.Apply(rect.min), extent = to_screen.ApplyVector(rect.size);
  r.PushClipRect({origin.x, origin.y, extent.x, extent.y});
  const Image& image = *editor->_picture;
  Vec2 centre = rect.center();
  // The picture fills the area whatever the scale; the scale changes what is drawn around it.
  float fit = std::min(rect.size.x / image.width, rect.size.y / image.height);
  // An 800 x 600 area and a 400 x 200 picture give min(2, 3) = 2, so the picture is shown 800 x
  // 400 and centred.
  ScreenImage shown;
  shown.sprite = picture.get();
  shown.rect = {centre.x - image.width * fit * 0.5f, centre.y - image.height * fit * 0.5f,
                image.width * fit, image.height * fit};
  shown.transform = to_screen;
  r.DrawImage(shown);
  // The picture's edge, so a cleared background still shows where the map ends.
  Vec2 corners[4] = {{shown.rect.x, shown.rect.y},
                     {shown.rect.x + shown.rect.w, shown.rect.y},
                     {shown.rect.x + shown.rect.w, shown.rect.y + shown.rect.h},
                     {shown.rect.x, shown.rect.y + shown.rect.h}};
  for (int i = 0; i < 4; ++i)
    Line(r, corners[i], corners[(i + 1) % 4], 2.0f, EDGE);

  // What will be solid in the race, drawn at the size it shows on the screen.
  if (show_walls) {
    // Building the overlay at its size on the screen keeps the wall lines two pixels thick however
    // large the picture is shown. A transform that flips an axis gives a negative extent, hence
    // the fabs.
    Vec2 on_screen = to_screen.ApplyVector({shown.rect.w, shown.rect.h});
    UpdateWallsOverlay(static_cast<int>(std::lround(std::fabs(on_screen.x))),
                       static_cast<int>(std::lround(std::fabs(on_screen.y))));
    if (_walls_overlay) {
      ScreenImage walls = shown;
      walls.sprite = _walls_overlay.get();
      r.DrawImage(walls);
    }
  }

  const Handles& h = editor->_handles;
  auto at = [&](int handle) { return editor->DisplayPosition(h[handle]); };
  float s = editor->GetImageScale();

  // The finish: its area, its edges and its word.
  Vec2 p1 = at(LEVEL_END_P1), p3 = at(LEVEL_END_P3);
  // P1 and P3 are diagonal partners, but a drag can put either one lower or farther left, so the
  // smaller coordinates make the start and the size stays positive.
  Vec2 low{std::min(p1.x, p3.x), std::min(p1.y, p3.y)};
  Vec2 size{std::fabs(p1.x - p3.x), std::fabs(p1.y - p3.y)};
  ScreenImage finish;
  finish.rect = {low.x, low.y, size.x, size.y};
  finish.transform = to_screen;
  finish.color = FINISH_FILL;
  r.DrawImage(finish);
  for (int i = 0; i < 4; ++i) {
    Line(r, at(LEVEL_END_P1 + i), at(LEVEL_END_P1 + (i + 1) % 4), 3.0f, FINISH_EDGE);
  }
  ScreenText word;
  word.text = "FINISH";
  // A finish of 200 x 100 gives min(50, 50) = 50; the clamp holds small and large ones between 10
  // and 64.
  word.font_size = std::clamp(std::min(size.x / 4.0f, size.y / 2.0f), 10.0f, 64.0f);
  word.rect = finish.rect;
  word.transform = to_screen;
  word.outline_width = word.font_size / 12.0f;
  r.DrawText(word);

  // The podium stands beside the finish.
  Vec2 podium = editor->DisplayPosition(editor->_podium.position);
  Picture(r, _podium.get(), podium, 1.5f * s, 0.0f);

  // The starting rope and its two ends, turned along it.
  Vec2 character = at(CHARACTER), rope_end = at(ROPE_END);
  Vec2 d = character - rope_end;
  // The angle runs from the rope's end to the character. Hanging straight below gives -90, which
  // the 90 added further down makes upright; the same -90 serves when the two points coincide and
  // there is no direction.
  float a = d.SqrLength() > 0.0f ? std::atan2(d.y, d.x) * kRadToDeg : -90.0f;
  Line(r, rope_end, character, std::max(0.15f * s, 3.0f), Color::White(), _rope.get());
  Picture(r, _rope_end.get(), rope_end, 0.6f * s, a + 90.0f);
  Picture(r, _character.get(), character, 1.6f * s, a + 90.0f);
  for (int i = LEVEL_END_P1; i <= LEVEL_END_P4; ++i)
    Picture(r, _corner.get(), at(i), 0.6f * s, 0);
  Picture(r, _flag.get(), at(LEVEL_END_P3), 1.2f * s, 0.0f);

  // The handle the keys move, ringed.
  if (editor->_dragged_object) {
    Vec2 c = at(*editor->_dragged_object);
    // Half the side of the square around the handle, at least 28 * 0.6 = 16.8, so it stays visible
    // at small scales.
    float ring = std::max(0.5f * s, MIN_HANDLE * 0.6f);
    Vec2 corners[4] = {c + Vec2{-ring, -ring}, c + Vec2{ring, -ring}, c + Vec2{ring, ring},
                       c + Vec2{-ring, ring}};
    for (int i = 0; i < 4; ++i)
      Line(r, corners[i], corners[(i + 1) % 4], 3.0f, SELECTED);
  }
  r.PopClipRect();
}

// The view keeps no drag state: it hands the event's position on unchanged, here and in OnDrag,
// and drops the event when no editor is set.
void MapEditorView::OnPointerDown(PointerEventData& e) {
  if (editor) editor->OnPointerDown(e.position);
}

void MapEditorView::OnDrag(PointerEventData& e) {
  if (editor) editor->OnDrag(e.position);
}

}  // namespace vantrel
