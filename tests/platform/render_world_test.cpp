// Real pixels of the software renderer for what is easy to get wrong: camera size and aspect,
// pivots and the direction of turns, sorting, alpha, flips and a sprite shape's width.
#include <gtest/gtest.h>

#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "render_fixture.h"

namespace vantrel::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};
const std::string kBlack = "0,0,0";
const std::string kWhite = "255,255,255";

SpriteRenderer& AddSprite(RenderFixture& f, const char* name, std::shared_ptr<Texture> t, float ppu,
                          Vec2 pivot, Vec2 position = {}) {
  GameObject& o = f.scene().CreateObject(name);
  o.transform().local_position = {position, 0};
  auto& r = o.AddComponent<SpriteRenderer>();
  r.sprite = Sprite::Create(std::move(t), ppu, pivot);
  return r;
}

TEST(RenderWorld, CameraSizeIsHalfTheViewHeightAndTheWidthFollowsTheAspect) {
  RenderFixture f(160, 90);  // 9 pixels a world unit
  AddSprite(f, "dot", f.Solid(10, 10, Color::White()), 10, {0.5f, 0.5f}, {7, 0});
  Image frame = f.Frame();
  // The square of side 1 at x = 7 spans pixels 80 + 7 * 9 +- 4.5.
  EXPECT_EQ(f.Rgb(frame, {7, 0}), kWhite);
  EXPECT_EQ(frame.pixel(80 + 63 + 3, 45)[0], 255);
  EXPECT_EQ(frame.pixel(80 + 63 + 6, 45)[0], 0);
  EXPECT_EQ(frame.pixel(80 + 63 - 6, 45)[0], 0);
  // Zooming out halves its size; the view now reaches 8.88 units sideways (aspect 16:9).
  f.camera->orthographic_size = 10;
  frame = f.Frame();
  EXPECT_EQ(frame.pixel(80 + 31, 45)[0], 255);
  EXPECT_EQ(frame.pixel(80 + 31 + 4, 45)[0], 0);
  EXPECT_NEAR(f.camera->ScreenToWorldPoint({160, 45}).x, 10.0f * 16 / 9, 1e-3);
  EXPECT_NEAR(f.camera->ScreenToWorldPoint({80, 90}).y, 10.0f, 1e-3);
}

TEST(RenderWorld, ThePivotIsThePlaceAndTurnsAreCounterClockwise) {
  RenderFixture f;
  // 2 x 1 units, pivot at its bottom-left corner, turned by +90 degrees: it stands up from the
  // pivot and lies to its left.
  auto& r = AddSprite(f, "bar", f.Solid(20, 10, Color::White()), 10, {0, 0});
  r.transform().local_rotation = 90;
  Image frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {-0.5f, 1.5f}), kWhite);
  EXPECT_EQ(f.Rgb(frame, {0.5f, 1.5f}), kBlack);
  EXPECT_EQ(f.Rgb(frame, {1.5f, 0.5f}), kBlack);
  EXPECT_EQ(f.Rgb(frame, {-0.5f, -0.5f}), kBlack);
  // The camera's own position moves the view, not the world.
  f.camera->transform().local_position = {-0.5f, 1.5f, -10};
  frame = f.Frame();
  EXPECT_EQ(std::to_string(frame.pixel(80, 45)[0]), "255");
}

TEST(RenderWorld, FlipMirrorsAboutThePivot) {
  struct Case {
    bool flip_x, flip_y;
    Vec2 red_at, blue_at;
  };
  // Left half red, right half blue; pivot at the left edge, middle height.
  for (const Case& c :
       {Case{false, false, {0.5f, 0}, {1.5f, 0}}, Case{true, false, {-0.5f, 0}, {-1.5f, 0}},
        Case{false, true, {0.5f, 0.25f}, {1.5f, -0.25f}}}) {
    RenderFixture f;
    auto& r = AddSprite(f, "s", f.Bands(20, 10, {kRed, kBlue}), 10, {0, 0.5f});
    r.flip_x = c.flip_x;
    r.flip_y = c.flip_y;
    Image frame = f.Frame();
    EXPECT_EQ(f.Rgb(frame, c.red_at), "255,0,0") << c.flip_x << c.flip_y;
    EXPECT_EQ(f.Rgb(frame, c.blue_at), "0,0,255") << c.flip_x << c.flip_y;
  }
}

TEST(RenderWorld, SortingLayerThenOrderThenEnableOrder) {
  struct Case {
    int red_layer, red_order, blue_layer, blue_order;
    std::string seen;
  };
  for (const Case& c : {Case{0, 1, 0, 0, "255,0,0"}, Case{0, 0, 0, 1, "0,0,255"},
                        Case{1, -5, 0, 9, "255,0,0"},    // the layer outranks the order
                        Case{0, 3, 0, 3, "0,0,255"}}) {  // a tie: the later one on top
    RenderFixture f;
    auto& red = AddSprite(f, "red", f.Solid(10, 10, kRed), 10, {0.5f, 0.5f});
    auto& blue = AddSprite(f, "blue", f.Solid(10, 10, kBlue), 10, {0.5f, 0.5f});
    red.sorting_layer = c.red_layer;
    red.sorting_order = c.red_order;
    blue.sorting_layer = c.blue_layer;
    blue.sorting_order = c.blue_order;
    EXPECT_EQ(f.Rgb(f.Frame(), {0, 0}), c.seen);
  }
}

TEST(RenderWorld, AlphaBlendsWithWhatIsBehind) {
  RenderFixture f;
  auto& back = AddSprite(f, "back", f.Solid(40, 40, kBlue), 10, {0.5f, 0.5f});
  back.sorting_order = 0;
  auto& glass = AddSprite(f, "glass", f.Solid(10, 10, Color::White()), 10, {0.5f, 0.5f});
  glass.sorting_order = 1;
  glass.color = Color{1, 0, 0, 0.5f};  // tint and alpha multiply the picture
  Image frame = f.Frame();
  const std::uint8_t* p = RenderFixture::At(frame, *f.camera, {0, 0});
  EXPECT_NEAR(p[0], 128, 2);
  EXPECT_EQ(p[1], 0);
  EXPECT_NEAR(p[2], 127, 2);
  EXPECT_EQ(f.Rgb(frame, {1.5f, 0}), "0,0,255");
  // A disabled renderer or an inactive object draws nothing.
  glass.set_enabled(false);
  EXPECT_EQ(f.Rgb(f.Frame(), {0, 0}), "0,0,255");
  glass.set_enabled(true);
  back.game_object().SetActive(false);
  EXPECT_EQ(f.Rgb(f.Frame(), {1.5f, 0}), kBlack);
}

TEST(RenderWorld, SpriteShapeEdgeIsHeightTimesTheEdgeSpriteThick) {
  RenderFixture f;  // 9 pixels a unit
  GameObject& o = f.scene().CreateObject("shape");
  auto& shape = o.AddComponent<SpriteShapeRenderer>();
  shape.edge_sprite = Sprite::Create(f.Solid(10, 10, Color::White()), 10);  // 1 unit tall
  shape.spline.InsertPointAt(0, {-4, 0});
  shape.spline.InsertPointAt(1, {4, 0});
  shape.spline.SetHeight(0, 2);
  shape.spline.SetHeight(1, 2);
  Image frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, 0.9f}), kWhite);
  EXPECT_EQ(f.Rgb(frame, {0, -0.9f}), kWhite);
  EXPECT_EQ(f.Rgb(frame, {0, 1.15f}), kBlack);
  EXPECT_EQ(f.Rgb(frame, {0, -1.15f}), kBlack);
  EXPECT_EQ(f.Rgb(frame, {4.3f, 0}), kBlack);
  // A curved, closed shape is filled inside its outline.
  shape.spline.is_open_ended = false;
  shape.spline.InsertPointAt(2, {0, 4});
  shape.fill_texture = f.Solid(8, 8, kRed);
  shape.spline.SetHeight(2, 0.2f);
  frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, 2}), "255,0,0");
  EXPECT_EQ(f.Rgb(frame, {-3, 3}), kBlack);
}

TEST(RenderWorld, MeshesDrawTheirTrianglesWithVertexColours) {
  RenderFixture f;
  GameObject& o = f.scene().CreateObject("mesh");
  o.transform().local_position = {2, 0, 0};
  o.transform().local_scale = {2, 2};
  auto& m = o.AddComponent<MeshRenderer>();
  m.mesh.vertices = {{0, 0}, {1, 0}, {0, 1}, {0, 0}, {-1, 0}, {0, -1}};
  m.mesh.colors = {kRed, kRed, kRed, kBlue, kBlue, kBlue};
  m.mesh.triangles = {0, 1, 2, 3, 4, 5, 0, 7, 1};  // the last one points past the vertices
  Image frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {2.4f, 0.4f}), "255,0,0");
  EXPECT_EQ(f.Rgb(frame, {1.6f, -0.4f}), "0,0,255");
  EXPECT_EQ(f.Rgb(frame, {2.4f, -0.4f}), kBlack);
}

TEST(RenderWorld, ARepeatingFillTilesAcrossTheShape) {
  RenderFixture f;  // 9 pixels a unit
  GameObject& o = f.scene().CreateObject("hill");
  auto& shape = o.AddComponent<SpriteShapeRenderer>();
  // Two columns, red then blue, repeating every 2 units (8 pixels at 4 pixels a unit).
  shape.fill_texture = f.Bands(8, 8, {kRed, kBlue});
  shape.fill_texture->wrap_mode = Texture::WrapMode::Repeat;
  shape.fill_pixels_per_unit = 4;
  shape.draw_edge = false;
  shape.spline.is_open_ended = false;
  for (Vec2 p : {Vec2{-12, -8}, Vec2{12, -8}, Vec2{12, 3}, Vec2{-12, 3}})
    shape.spline.InsertPointAt(shape.spline.GetPointCount(), p);
  Image frame = f.Frame();
  for (float x : {-7.5f, -3.5f, 0.5f, 4.5f})
    EXPECT_EQ(f.Rgb(frame, {x, 0}), "255,0,0") << x;
  for (float x : {-6.5f, -2.5f, 1.5f, 5.5f})
    EXPECT_EQ(f.Rgb(frame, {x, -2}), "0,0,255") << x;
  EXPECT_EQ(f.Rgb(frame, {0, 3.5f}), kBlack);
}

// Copies of a repeating picture meet at fractional pixels; the software renderer must not leave
// a column between them (walls showed the sky through such seams).
TEST(RenderWorld, RepeatsOfAPictureMeetWithoutGaps) {
  RenderFixture f;  // 9 pixels a unit
  GameObject& o = f.scene().CreateObject("wall");
  auto& m = o.AddComponent<MeshRenderer>();
  m.texture = f.Solid(16, 16, Color::White());
  m.texture->wrap_mode = Texture::WrapMode::Repeat;
  // A repeat every 0.73 units: 6.57 pixels, so the tiles' edges fall between pixels.
  float repeats = 16.0f / 0.73f;
  m.mesh.vertices = {{-8, 1}, {8, 1}, {-8, -1}, {8, -1}};
  m.mesh.uvs = {{0, 0}, {repeats, 0}, {0, 1}, {repeats, 1}};
  m.mesh.triangles = {0, 2, 1, 1, 2, 3};
  Image frame = f.Frame();
  for (int x = 9; x < 151; ++x) {  // the rectangle covers pixels 8 to 151
    const std::uint8_t* p = frame.pixel(x, 45);
    EXPECT_EQ(p[0] + p[1] + p[2], 3 * 255) << "column " << x;
  }
}

// A picture bigger than the screen, its texels cut by the screen's edges: the edge pixels are
// the picture's, not the background's (a thin line of it showed along the left and top).
TEST(RenderWorld, APictureCutByTheScreensEdgesCoversThemToTheLastPixel) {
  struct Case {
    const char* name;
    float repeats;  // 1: one copy of the picture; more: repeating across the shape
  };
  for (Case c : {Case{"one copy", 1.0f}, Case{"repeating", 3.3f}}) {
    SCOPED_TRACE(c.name);
    RenderFixture f;  // 160 x 90 pixels, 9 a unit
    GameObject& o = f.scene().CreateObject("background");
    auto& m = o.AddComponent<MeshRenderer>();
    m.texture = f.Solid(8, 8, Color::White());
    if (c.repeats > 1) m.texture->wrap_mode = Texture::WrapMode::Repeat;
    // Corners between pixels and a texel of about 23 pixels: each edge cuts one.
    m.mesh.vertices = {{-10.37f, 6.21f}, {10.53f, 6.21f}, {-10.37f, -6.43f}, {10.53f, -6.43f}};
    m.mesh.uvs = {{0, 0}, {c.repeats, 0}, {0, 1}, {c.repeats, 1}};
    m.mesh.triangles = {0, 2, 1, 1, 2, 3};
    // Wholly off the screen above and to the left, a darker shape draws nothing.
    GameObject& off = f.scene().CreateObject("wall above");
    auto& wall = off.AddComponent<MeshRenderer>();
    wall.color = kRed;
    wall.sorting_order = 1;
    wall.mesh.vertices = {{-12, 5.02f}, {12, 5.02f}, {0, 9}, {-8.93f, -6}, {-8.93f, 6}, {-12, 0}};
    wall.mesh.triangles = {0, 1, 2, 3, 4, 5};
    Image frame = f.Frame();
    auto white = [&](int x, int y) {
      const std::uint8_t* p = frame.pixel(x, y);
      return p[0] + p[1] + p[2] == 3 * 255;
    };
    for (int x = 0; x < 160; ++x) {
      EXPECT_TRUE(white(x, 0)) << "top row, column " << x;
      EXPECT_TRUE(white(x, 89)) << "bottom row, column " << x;
    }
    for (int y = 0; y < 90; ++y) {
      EXPECT_TRUE(white(0, y)) << "left column, row " << y;
      EXPECT_TRUE(white(159, y)) << "right column, row " << y;
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
