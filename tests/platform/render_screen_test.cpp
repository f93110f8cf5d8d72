// Interface drawing, world text, trails, render targets and screen captures, in real pixels.
#include <gtest/gtest.h>

#include "platform/render/font_library.h"
#include "platform/render/text_label.h"
#include "platform/render/trail_renderer.h"
#include "platform/test_app.h"
#include "render_fixture.h"

namespace vantrel::testing {
namespace {

// Draws whatever the test gives it on top of the world.
class TestOverlay : public Component, public Overlay {
 public:
  std::function<void(Renderer&)> draw;
  void DrawOverlay(Renderer& r) override {
    if (draw) draw(r);
  }

 protected:
  void OnEnable() override { app().renderer().AddOverlay(*this); }
  void OnDisable() override { app().renderer().RemoveOverlay(*this); }
};

int CountWhere(const Image& im, int x0, int y0, int x1, int y1,
               const std::function<bool(const std::uint8_t*)>& test) {
  int n = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = x0; x < x1; ++x)
      n += test(im.pixel(x, y)) ? 1 : 0;
  return n;
}

TEST(RenderScreen, InterfaceImagesUseScreenPixelsWithYUp) {
  RenderFixture f(160, 90);
  auto sprite = Sprite::Create(f.Bands(4, 4, {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}), 100);
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  overlay.draw = [&](Renderer& r) {
    ScreenImage bar;  // 40 x 10 at the bottom-left, half filled from the left
    bar.rect = {0, 0, 40, 10};
    bar.color = Color{0, 1, 0, 1};
    bar.type = ScreenImage::Type::Filled;
    bar.fill_amount = 0.5f;
    r.DrawImage(bar);
    ScreenImage pic;  // red left half, blue right half, at the top-right
    pic.sprite = sprite.get();
    pic.rect = {120, 60, 40, 30};
    r.DrawImage(pic);
  };
  Image frame = f.Frame();
  // Rows count from the top in the picture: y = 85 is 5 pixels above the bottom.
  EXPECT_EQ(frame.pixel(5, 85)[1], 255);
  EXPECT_EQ(frame.pixel(25, 85)[1], 0) << "past the filled half";
  EXPECT_EQ(frame.pixel(125, 10)[0], 255);
  EXPECT_EQ(frame.pixel(155, 10)[2], 255);
  EXPECT_EQ(frame.pixel(125, 40)[0], 0) << "below the picture";
  // A mask keeps an image inside it.
  overlay.draw = [&](Renderer& r) {
    r.PushClipRect({0, 0, 50, 90});
    ScreenImage wide;
    wide.rect = {0, 0, 160, 90};
    wide.color = Color{1, 1, 1, 1};
    r.DrawImage(wide);
    r.PopClipRect();
  };
  frame = f.Frame();
  EXPECT_EQ(frame.pixel(40, 45)[0], 255);
  EXPECT_EQ(frame.pixel(60, 45)[0], 0);
}

TEST(RenderScreen, SlicedPicturesWhoseBordersMeetOrOverlapKeepTheirMiddle) {
  // A picture 8 texels wide: red left half, blue right half, on a green screen. Sliced 48 wide,
  // its middle must be one of the two halves' colours all along, never the screen behind it, and
  // run from red to blue once, never backwards.
  RenderFixture f(64, 16);
  f.camera->background_color = Color{0, 1, 0, 1};
  auto sprite = Sprite::Create(f.Bands(8, 8, {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}), 100);
  struct Case {
    const char* name;
    float border;  // left and right, in texels
  };
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  overlay.draw = [&](Renderer& r) {
    ScreenImage row;
    row.sprite = sprite.get();
    row.type = ScreenImage::Type::Sliced;
    row.border_scale = 2.0f;
    row.rect = {8, 4, 48, 8};
    r.DrawImage(row);
  };
  for (const Case& c : {Case{"meeting", 4}, Case{"overlapping", 6}, Case{"apart", 2}}) {
    SCOPED_TRACE(c.name);
    sprite->border_left = sprite->border_right = c.border;
    Image frame = f.Frame();
    int changes = 0;
    bool was_red = true;
    for (int x = 8; x < 56; ++x) {
      const std::uint8_t* p = frame.pixel(x, 8);
      ASSERT_EQ(p[1], 0) << "the screen shows through at x " << x;
      bool red = p[0] == 255 && p[2] == 0;
      bool blue = p[2] == 255 && p[0] == 0;
      ASSERT_TRUE(red || blue) << "x " << x;
      if (red != was_red) ++changes;
      was_red = red;
    }
    EXPECT_TRUE(!was_red && changes == 1) << "red, then blue, once";
    EXPECT_EQ(frame.pixel(9, 8)[0], 255) << "the left end keeps its colour";
    // The stretched middle stays inside the rectangle.
    for (int x : {0, 4, 7, 56, 60, 63}) {
      EXPECT_EQ(frame.pixel(x, 8)[1], 255) << "the picture spills to x " << x;
    }
  }
}

// A see-through row (a rounded bar whose borders take its whole height) drawn smaller than its
// borders: every pixel down its middle is covered exactly once, so no darker lines cross it.
TEST(RenderScreen, ASeeThroughSlicedPictureIsOneEvenLayer) {
  RenderFixture f(360, 80);
  f.camera->background_color = Color{1, 1, 1, 1};
  auto sprite = Sprite::Create(f.Solid(120, 72, Color{0, 0, 0.5f, 0.5f}), 100);
  sprite->border_left = sprite->border_right = sprite->border_top = sprite->border_bottom = 36;
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  for (float height : {52.0f, 44.0f, 72.0f, 61.3f}) {
    SCOPED_TRACE(height);
    overlay.draw = [&](Renderer& r) {
      ScreenImage row;
      row.sprite = sprite.get();
      row.type = ScreenImage::Type::Sliced;
      row.border_scale = 0.7f;
      row.rect = {10, 10.4f, 340, height};
      r.DrawImage(row);
    };
    Image frame = f.Frame();
    const int top = 80 - 11 - static_cast<int>(height);
    const std::uint8_t* first = frame.pixel(180, top + 3);
    for (int y = top + 3; y < 80 - 13; ++y) {
      const std::uint8_t* p = frame.pixel(180, y);
      ASSERT_EQ(p[0], first[0]) << "y " << y;
      ASSERT_EQ(p[2], first[2]) << "y " << y;
    }
    EXPECT_NEAR(first[0], 128, 2) << "one layer of half see-through black over white";
  }
}

TEST(RenderScreen, APictureOfPartOfATexelStaysInsideItsRectangle) {
  // A region from the middle of texel 3 to the middle of texel 4 of a red-and-blue picture,
  // stretched 32 pixels wide on a green screen: copying whole texels would spread it 16 pixels
  // further on each side.
  RenderFixture f(64, 16);
  f.camera->background_color = Color{0, 1, 0, 1};
  auto sprite = Sprite::Create(f.Bands(8, 8, {Color{1, 0, 0, 1}, Color{0, 0, 1, 1}}),
                               PixelRect{3.5f, 0, 1, 8}, {0.5f, 0.5f}, 100);
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  overlay.draw = [&](Renderer& r) {
    ScreenImage part;
    part.sprite = sprite.get();
    part.rect = {16, 4, 32, 8};
    r.DrawImage(part);
  };
  Image frame = f.Frame();
  for (int x = 0; x < 64; ++x) {
    bool inside = x >= 16 && x < 48;
    const std::uint8_t* p = frame.pixel(x, 8);
    EXPECT_EQ(p[1] == 255, !inside) << "x " << x;
  }
  EXPECT_EQ(frame.pixel(16, 8)[0] + frame.pixel(16, 8)[2], 255) << "red or blue at the left end";
  EXPECT_EQ(frame.pixel(47, 8)[0] + frame.pixel(47, 8)[2], 255) << "red or blue at the right end";
}

TEST(RenderScreen, TextHasItsColourInsideAndItsOutlineAround) {
  RenderFixture f(200, 60);
  ASSERT_TRUE(f.renderer().fonts().available()) << "DejaVu Sans comes with fonts-dejavu-core";
  f.camera->background_color = Color{0, 0, 1, 1};
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  Vec2 size;
  overlay.draw = [&](Renderer& r) {
    ScreenText t;
    t.text = "HELLO";
    t.font_size = 40;
    t.color = Color{1, 1, 0, 1};
    t.outline_color = Color::Black();
    t.outline_width = 3;
    t.rect = {0, 0, 200, 60};
    r.DrawText(t);
    size = r.MeasureText(t.text, t.font_size);
  };
  Image frame = f.Frame();
  auto yellow = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] < 60; };
  auto black = [](const std::uint8_t* p) { return p[0] < 40 && p[1] < 40 && p[2] < 40; };
  int inside = CountWhere(frame, 0, 0, 200, 60, yellow);
  int outline = CountWhere(frame, 0, 0, 200, 60, black);
  EXPECT_GT(inside, 400);
  EXPECT_GT(outline, 300);
  EXPECT_EQ(CountWhere(frame, 0, 0, 15, 60, yellow), 0) << "centred: nothing at the far left";
  EXPECT_GT(size.x, 100);
  EXPECT_LT(size.x, 180);
}

// A text drawn at a new size every frame (a countdown that swells) makes a raster per size; the
// kept ones stay within their memory bound, the newest first, and each frame still shows its text.
TEST(RenderScreen, GrowingTextKeepsItsRastersWithinTheirMemoryBound) {
  RenderFixture f(200, 200);
  ASSERT_TRUE(f.renderer().fonts().available());
  FontLibrary& fonts = f.renderer().fonts();
  fonts.max_raster_bytes = 256u << 10;
  f.camera->background_color = Color{0, 0, 1, 1};
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  int font_size = 20;
  overlay.draw = [&](Renderer& r) {
    ScreenText t;
    t.text = "3";
    t.font_size = static_cast<float>(font_size);
    t.color = Color::White();
    t.rect = {0, 0, 200, 200};
    r.DrawText(t);
  };
  auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  std::size_t most = 0;
  for (; font_size < 180; font_size += 4) {
    Image frame = f.Frame();
    most = std::max(most, fonts.raster_bytes());
    ASSERT_GT(CountWhere(frame, 0, 0, 200, 200, white), font_size) << "at " << font_size;
  }
  EXPECT_LE(most, fonts.max_raster_bytes + 200u * 200u * 4u) << "one raster over at most";
  EXPECT_GT(fonts.cached_rasters(), 0u);
  EXPECT_LT(fonts.cached_rasters(), 40u) << "the older sizes went";
}

// While a text changes size it is drawn from a few rasters at steps of size, scaled down; held
// still, it is drawn from a raster of its own size again, exactly as a text that never moved.
// A text that fades (a new outline colour each frame) keeps no pile of one-frame rasters.
TEST(RenderScreen, AnimatedTextUsesAFewRastersAndLooksTheSameOnceStill) {
  auto draw_three = [](RenderFixture& f, int& font_size, float& alpha) {
    f.camera->background_color = Color{0, 0, 1, 1};
    auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
    overlay.draw = [&](Renderer& r) {
      ScreenText t;
      t.text = "3";
      t.font_size = static_cast<float>(font_size);
      t.color = Color::White();
      t.outline_color = Color::Black().WithAlpha(alpha);
      t.outline_width = 2;
      t.rect = {0, 0, 200, 200};
      r.DrawText(t);
    };
  };
  RenderFixture moving(200, 200);
  ASSERT_TRUE(moving.renderer().fonts().available());
  int size = 20;
  float alpha = 1.0f;
  draw_three(moving, size, alpha);
  FontLibrary& fonts = moving.renderer().fonts();
  auto white = [](const std::uint8_t* p) { return p[0] > 200 && p[1] > 200 && p[2] > 200; };
  for (; size < 150; size += 2) {
    Image frame = moving.Frame();
    ASSERT_GT(CountWhere(frame, 0, 0, 200, 200, white), size) << "at " << size;
  }
  EXPECT_LE(fonts.cached_rasters(), 12u) << "steps of size, not one raster a frame";
  for (int i = 0; i < 12; ++i)
    moving.Frame();
  Image still = moving.Frame();

  RenderFixture fresh(200, 200);
  int same_size = size;
  float same_alpha = alpha;
  draw_three(fresh, same_size, same_alpha);
  Image never_moved = fresh.Frame();
  EXPECT_EQ(still.rgba, never_moved.rgba);

  const std::size_t before_fading = fonts.cached_rasters();
  for (int i = 0; i < 60; ++i) {
    alpha = 1.0f - static_cast<float>(i) / 60.0f;
    moving.Frame();
  }
  EXPECT_LE(fonts.cached_rasters(), before_fading + 3) << "one-frame rasters go soon";
}

// A wrapped text's outline breaks its lines where the fill does: drawn with its thicker glyphs
// alone it broke them earlier, and a second copy of the words showed behind the first.
TEST(RenderScreen, AWrappedTextsOutlineSitsUnderItsOwnWords) {
  RenderFixture f(420, 240);
  ASSERT_TRUE(f.renderer().fonts().available());
  f.camera->background_color = Color{0, 0, 1, 1};
  auto& overlay = f.scene().CreateObject("ui").AddComponent<TestOverlay>();
  overlay.draw = [&](Renderer& r) {
    ScreenText t;
    t.text = "The picture had no transparent background: the colour around it was cleared";
    t.font_size = 30;
    t.color = Color::White();
    t.outline_color = Color{1, 0, 0, 1};
    t.outline_width = 4;
    t.rect = {10, 10, 400, 220};
    t.wrap = true;
    r.DrawText(t);
  };
  Image frame = f.Frame();
  auto is = [&](int x, int y, bool white) {
    const std::uint8_t* p = frame.pixel(x, y);
    return white ? p[0] > 200 && p[1] > 200 && p[2] > 200 : p[0] > 200 && p[1] < 60 && p[2] < 60;
  };
  // Every strong outline pixel lies within the outline's width (and a pixel of smoothing) of
  // the fill.
  const int reach = 6;
  int strays = 0, outline = 0;
  for (int y = 0; y < frame.height; ++y) {
    for (int x = 0; x < frame.width; ++x) {
      if (!is(x, y, false)) continue;
      ++outline;
      bool near = false;
      for (int dy = -reach; dy <= reach && !near; ++dy) {
        for (int dx = -reach; dx <= reach && !near; ++dx) {
          int u = x + dx, v = y + dy;
          near = u >= 0 && v >= 0 && u < frame.width && v < frame.height && is(u, v, true);
        }
      }
      strays += near ? 0 : 1;
    }
  }
  EXPECT_GT(outline, 500);
  EXPECT_EQ(strays, 0) << "outline pixels with no word above them";
}

TEST(RenderScreen, WorldTextAndTrailsDrawWhereTheirObjectsAre) {
  RenderFixture f;  // 9 pixels a unit
  GameObject& name = f.scene().CreateObject("name");
  name.transform().local_position = {-4, 2, 0};
  auto& label = name.AddComponent<TextLabel>();
  label.text = "WWW";
  label.size = 2;
  label.color = Color{1, 0, 0, 1};
  GameObject& mover = f.scene().CreateObject("mover");
  auto& trail = mover.AddComponent<TrailRenderer>();
  trail.time = 10;
  trail.start_width = trail.end_width = 1;
  trail.start_color = trail.end_color = Color{0, 1, 0, 1};
  for (int i = 0; i <= 8; ++i) {
    mover.transform().local_position = {static_cast<float>(i) * 0.5f, -2, 0};
    f.app->RunFrames(1);
  }
  Image frame = f.Frame();
  EXPECT_EQ(trail.position_count(), 9);
  EXPECT_EQ(f.Rgb(frame, {2, -2}), "0,255,0") << "the strip behind the object";
  EXPECT_EQ(f.Rgb(frame, {2, -2.7f}), "0,0,0") << "half a unit wide each side";
  // The label, anchored at its middle, is full of red strokes around (-4, 2) and nowhere else.
  auto red = [](const std::uint8_t* p) { return p[0] > 200; };
  Vec2 a = f.camera->View().ToPixel({-8, 3.2f}), b = f.camera->View().ToPixel({0, 0.8f});
  int ax = static_cast<int>(a.x), ay = static_cast<int>(a.y);
  int bx = static_cast<int>(b.x), by = static_cast<int>(b.y);
  EXPECT_GT(CountWhere(frame, ax, ay, bx, by, red), 60);
  EXPECT_EQ(CountWhere(frame, 0, 0, 160, 90, red), CountWhere(frame, ax, ay, bx, by, red));
  EXPECT_EQ(RenderFixture::At(frame, *f.camera, {-4, 4})[0], 0) << "a line is 2 units";
  trail.Clear();
  f.Frame();
  EXPECT_EQ(trail.position_count(), 1);
}

TEST(RenderScreen, ACameraDrawsIntoARenderTargetAndTheScreenCanBeCaptured) {
  RenderFixture f;
  std::string error;
  auto target = Texture::CreateRenderTarget(f.renderer().device(), 32, 18, &error);
  ASSERT_TRUE(target) << error;
  GameObject& rt = f.scene().CreateObject("rt");
  auto& cam = rt.AddComponent<Camera>();
  cam.target_texture = target;
  cam.background_color = Color{0, 1, 0, 1};
  cam.depth = -1;
  Image frame = f.Frame();
  std::optional<Image> inside = target->ReadPixels(&error);
  ASSERT_TRUE(inside) << error;
  EXPECT_EQ(inside->width, 32);
  EXPECT_EQ(inside->pixel(10, 10)[1], 255);
  EXPECT_EQ(frame.pixel(80, 45)[1], 0) << "the screen is the main camera's";
  // The capture is the frame as drawn, and keeps its pixels.
  std::shared_ptr<Texture> shot = f.renderer().CaptureScreen(&error);
  ASSERT_TRUE(shot) << error;
  ASSERT_TRUE(shot->pixels());
  EXPECT_EQ(shot->pixels()->rgba, frame.rgba);
}

}  // namespace
}  // namespace vantrel::testing
