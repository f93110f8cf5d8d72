#include <gtest/gtest.h>

#include <algorithm>

#include "platform/render/font_library.h"
#include "platform/render/renderer.h"
#include "platform/ui/rect_transform.h"
#include "platform/ui/text.h"
#include "platform/ui/ui_system.h"
#include "platform/ui_test_scene.h"

namespace vantrel::testing {
namespace {

void ExpectRect(const UIRect& r, Vec2 min, Vec2 size) {
  EXPECT_NEAR(r.min.x, min.x, 1e-3f);
  EXPECT_NEAR(r.min.y, min.y, 1e-3f);
  EXPECT_NEAR(r.size.x, size.x, 1e-3f);
  EXPECT_NEAR(r.size.y, size.y, 1e-3f);
}

TEST(UILayout, AnchorsPivotsAndMargins) {
  UIRect parent{{100, 50}, {400, 200}};
  struct Case {
    Vec2 anchor_min, anchor_max, pivot, position, size_delta;
    Vec2 min, size;
  };
  for (const Case& c : {
           // Pinned to the centre, 100 x 40, pivot in the middle.
           Case{{0.5f, 0.5f}, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 0}, {100, 40}, {250, 130}, {100, 40}},
           // Pinned to the top-right corner with the pivot there, moved inwards.
           Case{{1, 1}, {1, 1}, {1, 1}, {-10, -5}, {60, 30}, {430, 215}, {60, 30}},
           // Stretched over the parent with 20 units of margin on each side.
           Case{{0, 0}, {1, 1}, {0.5f, 0.5f}, {0, 0}, {-40, -40}, {120, 70}, {360, 160}},
           // Stretched across the bottom, 50 high.
           Case{{0, 0}, {1, 0}, {0.5f, 0}, {0, 10}, {0, 50}, {100, 60}, {400, 50}},
       }) {
    Vec2 pivot_point;
    UIRect r = LayoutRect(parent, c.anchor_min, c.anchor_max, c.pivot, c.position, c.size_delta,
                          &pivot_point);
    ExpectRect(r, c.min, c.size);
    EXPECT_NEAR(pivot_point.x, r.min.x + r.size.x * c.pivot.x, 1e-3f);
  }
}

TEST(UILayout, CanvasScalingOnEveryWindowShape) {
  Vec2 reference{1920, 1080};
  struct Case {
    Vec2 screen;
    float match;
    float scale;
  };
  for (const Case& c : {Case{{1920, 1080}, 0.5f, 1.0f}, Case{{1280, 720}, 0.5f, 2.0f / 3.0f},
                        Case{{3840, 2160}, 0.0f, 2.0f},
                        Case{{1440, 1080}, 1.0f, 1.0f},   // 4:3 phone fitted by height
                        Case{{1440, 1080}, 0.0f, 0.75f},  // ... or by width
                        Case{{2520, 1080}, 1.0f, 1.0f},   // 21:9
                        Case{{2520, 1080}, 0.5f, std::sqrt(2520.0f / 1920.0f)}}) {
    EXPECT_NEAR(CanvasScaleFactor(c.screen, reference, c.match), c.scale, 1e-4f)
        << c.screen.x << "x" << c.screen.y << " match " << c.match;
  }
  EXPECT_EQ(CanvasScaleFactor({0, 0}, reference, 0.5f), 1.0f);
}

TEST(UILayout, ElementsLandOnTheScreenThroughCanvasScaleTurnAndScale) {
  UITestScene t;
  auto& canvas = *t.canvas->GetComponent<Canvas>();
  canvas.reference_resolution = {1920, 1080};  // the 1280 x 720 screen: two thirds
  GameObject& panel = t.canvas->CreateChild("Panel");
  auto& rt = panel.AddComponent<RectTransform>();
  rt.size_delta = {300, 150};  // centred
  GameObject& corner = t.Element(panel, "Corner", 0, 0, 30, 30);
  t.Frames();
  Vec2 c = rt.ScreenCenter();
  EXPECT_NEAR(c.x, 640.0f, 1e-3f);
  EXPECT_NEAR(c.y, 360.0f, 1e-3f);
  EXPECT_NEAR(rt.ScreenSize().x, 200.0f, 1e-3f);
  auto* corner_rt = corner.GetComponent<RectTransform>();
  Vec2 corner_screen = corner_rt->to_screen().Apply(corner_rt->rect().min);
  EXPECT_NEAR(corner_screen.x, 640.0f - 100.0f, 1e-3f);

  // A pop animation scales the panel about its pivot; a turn rotates it.
  panel.transform().local_scale = {2, 2};
  panel.transform().local_rotation = 90.0f;
  t.Frames();
  EXPECT_NEAR(rt.ScreenCenter().x, 640.0f, 1e-3f);
  Vec2 turned = corner_rt->to_screen().Apply(corner_rt->rect().min);
  // The bottom-left corner of the panel turned a quarter counter-clockwise about the centre.
  EXPECT_NEAR(turned.x, 640.0f + 100.0f, 1e-2f);
  EXPECT_NEAR(turned.y, 360.0f - 200.0f, 1e-2f);
}

// Reads one pixel of the last frame, y up from the bottom as the interface counts.
std::array<int, 4> PixelAt(App& app, int x, int y) {
  auto image = app.renderer().ReadScreen();
  EXPECT_TRUE(image);
  const std::uint8_t* p = image->pixel(x, image->height - 1 - y);
  return {p[0], p[1], p[2], p[3]};
}

// Canvases are laid out (and drawn) by sort order; equal orders keep the order they came in.
TEST(UILayout, CanvasesComeInSortOrderAndEqualOnesKeepTheirOrder) {
  UITestScene t;
  Scene& scene = t.app->scenes().active_scene();
  auto canvas = [&](const char* name, int order) -> Canvas& {
    auto& c = scene.CreateObject(name).AddComponent<Canvas>();
    c.sort_order = order;
    return c;
  };
  canvas("A", 0);
  Canvas& b = canvas("B", -1);
  canvas("C", 0);
  canvas("D", 3);
  auto roots = [&] {
    UISystem& ui = UISystem::Of(*t.app);
    ui.Layout();
    std::string out;
    for (const UISystem::Element& e : ui.Elements()) {
      if (!e.object->parent()) out += e.object->name();
    }
    return out;
  };
  EXPECT_EQ(roots(), "BCanvasACD");
  b.sort_order = 3;
  EXPECT_EQ(roots(), "CanvasACBD");
  b.sort_order = 4;
  EXPECT_EQ(roots(), "CanvasACDB");
}

TEST(UIDrawing, ImagesGroupsAndMasksOnRealPixels) {
  UITestScene t;
  t.app->renderer().clear_color = Color::Black();
  t.Box(*t.canvas, "Red", 100, 100, 200, 100, {1, 0, 0, 1});
  GameObject& faded = t.Box(*t.canvas, "Faded", 400, 100, 100, 100, {1, 1, 1, 1});
  faded.AddComponent<CanvasGroup>().alpha = 0.5f;
  GameObject& mask = t.Box(*t.canvas, "Mask", 600, 100, 100, 100, {0, 0, 1, 1});
  mask.AddComponent<Mask>().show_mask_graphic = false;
  t.Box(mask, "Inside", 50, 50, 200, 200, {0, 1, 0, 1});  // reaches past the mask
  t.Frames();

  EXPECT_EQ(PixelAt(*t.app, 150, 150)[0], 255);
  EXPECT_EQ(PixelAt(*t.app, 350, 150)[0], 0) << "nothing beyond the red box";
  EXPECT_NEAR(PixelAt(*t.app, 450, 150)[1], 128, 2) << "the group halves the alpha";
  EXPECT_EQ(PixelAt(*t.app, 680, 180)[1], 255) << "the masked child shows inside the mask";
  EXPECT_EQ(PixelAt(*t.app, 680, 180)[2], 0) << "the mask's own picture is hidden";
  EXPECT_EQ(PixelAt(*t.app, 750, 250)[1], 0) << "and is cut at the mask's edge";
  EXPECT_EQ(PixelAt(*t.app, 620, 120)[1], 0) << "left of the child: the mask shows nothing";
}

// A panel fading in or out redraws its texts every frame at a new alpha; each text keeps its one
// raster, outline included, and the fade is applied to it once.
TEST(UIDrawing, AFadingTextKeepsItsRaster) {
  UITestScene t;
  ASSERT_TRUE(t.app->renderer().fonts().available());
  t.app->renderer().clear_color = Color::White();
  GameObject& panel = t.Element(*t.canvas, "Panel", 0, 0, 1280, 720);
  auto& group = panel.AddComponent<CanvasGroup>();
  GameObject& label = t.Element(panel, "Label", 100, 100, 600, 200);
  auto& text = label.AddComponent<Text>();
  text.text = "Coming soon";
  text.font_size = 80;
  text.color = Color::Black();
  text.outline_color = Color::Black();
  text.outline_width = 6;
  t.Frames();
  std::size_t rasters = t.app->renderer().fonts().cached_rasters();
  for (float alpha = 1.0f; alpha > 0.05f; alpha -= 0.05f) {
    group.alpha = alpha;
    t.Frames();
  }
  EXPECT_EQ(t.app->renderer().fonts().cached_rasters(), rasters);
  // At half the alpha the black text shows half dark on white, outline and glyphs alike.
  group.alpha = 0.5f;
  t.Frames();
  auto screen = t.app->renderer().ReadScreen();
  ASSERT_TRUE(screen);
  int darkest = 255;
  for (int y = 0; y < screen->height; ++y)
    for (int x = 0; x < screen->width; ++x)
      darkest = std::min(darkest, static_cast<int>(screen->pixel(x, y)[0]));
  EXPECT_NEAR(darkest, 128, 4);
}

}  // namespace
}  // namespace vantrel::testing
