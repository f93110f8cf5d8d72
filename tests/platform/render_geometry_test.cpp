// The pure geometry behind the renderer: interface images, tiling, clipping, splines.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <utility>

#include "platform/render/geometry.h"
#include "platform/render/screen_draw.h"
#include "platform/render/spline.h"

namespace vantrel::testing {
namespace {

// Sums the triangles three vertices at a time. The absolute value makes their winding irrelevant,
// and overlapping triangles count twice, so pieces that lie over each other make the sum too
// large.
float Area(const std::vector<WorldVertex>& tris) {
  float a = 0;
  for (std::size_t i = 0; i + 2 < tris.size(); i += 3)
    a += 0.5f * std::fabs(Vec2::Cross(tris[i + 1].position - tris[i].position,
                                      tris[i + 2].position - tris[i].position));
  return a;
}

// Colours become bytes at the last moment; a ghost at the float range's end fades by NaN.
TEST(ColorBytes, AnyFloatBecomesAByte) {
  // Comparisons with NaN are false, so a clamp built on them can let it through, and converting it
  // to an integer is undefined. The 0.5 case fixes the rounding: 127.5 becomes 128.
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const std::pair<float, int> cases[] = {{0.0f, 0},  {1.0f, 255},     {0.5f, 128},
                                         {-2.0f, 0}, {7.0f, 255},     {nan, 0},
                                         {-nan, 0},  {INFINITY, 255}, {-INFINITY, 0}};
  for (auto [v, byte] : cases)
    EXPECT_EQ(Color::ToByte(v), byte) << v;
}

TEST(RenderGeometry, ImageTypesCoverTheRightArea) {
  Sprite sprite;
  sprite.rect = {0, 0, 64, 64};
  sprite.border_left = sprite.border_right = sprite.border_top = sprite.border_bottom = 16;
  struct Case {
    ScreenImage::Type type;
    ScreenImage::FillMethod method;
    int origin;
    float amount;
    float area;
    std::size_t triangles;
  };
  using T = ScreenImage::Type;
  using M = ScreenImage::FillMethod;
  // A simple image ignores its fill amount, so 0.3 still covers everything. Slicing gives nine
  // pieces of two triangles. Half a radial turn from the bottom passes two corners and so needs
  // three triangles. An eighth from the top sweeps 45 degrees, which reaches 50 along the top edge
  // from a centre 50 below it: one triangle of 1250. An amount of 0 must give no triangles at all.
  for (const Case& c :
       {Case{T::Simple, M::Horizontal, 0, 0.3f, 200 * 100, 2},
        Case{T::Sliced, M::Horizontal, 0, 1, 200 * 100, 18},
        Case{T::Filled, M::Horizontal, 1, 0.25f, 50 * 100, 2},
        Case{T::Filled, M::Vertical, 0, 0.5f, 200 * 50, 2},
        Case{T::Filled, M::Radial360, 0, 0.5f, 200 * 100 * 0.5f, 3},
        Case{T::Filled, M::Radial360, 2, 0.125f, 0.5f * 50 * 50, 1},  // top, 45 degrees on
        Case{T::Filled, M::Radial360, 0, 0, 0, 0}}) {
    ScreenImage im;
    im.sprite = &sprite;
    im.rect = {10, 20, 200, 100};
    im.type = c.type;
    im.fill_method = c.method;
    im.fill_origin = c.origin;
    im.fill_amount = c.amount;
    std::vector<WorldVertex> tris;
    BuildImageGeometry(im, tris);
    EXPECT_NEAR(Area(tris), c.area, 1.0f) << static_cast<int>(c.type) << static_cast<int>(c.method);
    EXPECT_EQ(tris.size() / 3, c.triangles);
  }
}

TEST(RenderGeometry, SlicedCornersKeepTheirSizeAndShrinkOnlyWhenTheyMustFit) {
  Sprite sprite;
  sprite.rect = {0, 0, 64, 64};
  sprite.border_left = sprite.border_right = sprite.border_top = sprite.border_bottom = 16;
  ScreenImage im;
  im.sprite = &sprite;
  im.type = ScreenImage::Type::Sliced;
  im.rect = {0, 0, 300, 100};
  std::vector<WorldVertex> tris;
  // The checks below rely on the order of the output: the bottom-left piece comes first, with its
  // outer corner at index 0 and its inner corner at index 2. Texture rows count downwards, so 16
  // above the bottom of 64 is row 48.
  BuildImageGeometry(im, tris);
  // The bottom-left corner piece: 16 x 16 pixels showing the picture's corner texels (without
  // a texture the coordinates count pixels of the sprite).
  EXPECT_EQ(tris[0].position, (Vec2{0, 0}));
  EXPECT_EQ(tris[2].position, (Vec2{16, 16}));
  EXPECT_EQ(tris[2].uv, (Vec2{16, 48}));
  tris.clear();
  // Two borders of 16 need 32 but only 20 is there, so each shrinks to 10.
  im.rect = {0, 0, 20, 20};
  BuildImageGeometry(im, tris);
  EXPECT_EQ(tris[2].position, (Vec2{10, 10}));
}

TEST(RenderGeometry, ACoveringPictureFillsItsRectangleAtItsOwnShape) {
  // A 16:9 picture (without a texture the coordinates count its pixels) in rectangles of 21:9,
  // 4:3 and its own shape: the whole rectangle is drawn, the middle of the picture shown.
  Sprite sprite;
  sprite.rect = {0, 0, 160, 90};
  struct Case {
    const char* shape;
    ScreenRect rect;
    Vec2 uv_bottom_left, uv_top_right;
  };
  const Case cases[] = {
      {"wider: top and bottom cut", {0, 0, 210, 90}, {0, 90 - 10.7143f}, {160, 10.7143f}},
      {"narrower: sides cut", {0, 0, 120, 90}, {20, 90}, {140, 0}},
      {"its own shape: all of it", {0, 0, 320, 180}, {0, 90}, {160, 0}},
  };
  // The wide case scales the picture by 210 / 160 = 1.3125, so 90 / 1.3125 = 68.57 of its 90 rows
  // fit, and 10.7143 are cut at top and at bottom. The narrow one keeps scale 1 and loses 20
  // columns on each side.
  for (const Case& c : cases) {
    SCOPED_TRACE(c.shape);
    ScreenImage im;
    im.sprite = &sprite;
    im.cover_aspect = true;
    im.rect = c.rect;
    std::vector<WorldVertex> tris;
    BuildImageGeometry(im, tris);
    EXPECT_NEAR(Area(tris), c.rect.w * c.rect.h, 0.5f);
    // The vertical coordinate grows downwards, so the bottom-left corner has the smallest x but
    // the largest y. Both corners start at the opposite extremes, so the first vertex replaces
    // them.
    Vec2 lo{1e9f, -1e9f}, hi{-1e9f, 1e9f};
    for (const WorldVertex& v : tris) {
      lo = {std::min(lo.x, v.uv.x), std::max(lo.y, v.uv.y)};
      hi = {std::max(hi.x, v.uv.x), std::min(hi.y, v.uv.y)};
    }
    EXPECT_NEAR(lo.x, c.uv_bottom_left.x, 1e-3f);
    EXPECT_NEAR(lo.y, c.uv_bottom_left.y, 1e-3f);
    EXPECT_NEAR(hi.x, c.uv_top_right.x, 1e-3f);
    EXPECT_NEAR(hi.y, c.uv_top_right.y, 1e-3f);
  }
}

TEST(RenderGeometry, RepeatingCoordinatesSplitIntoWholeTiles) {
  // A triangle over three repeats sideways and one down.
  WorldVertex tri[3] = {{{0, 0}, {0, 0}}, {{30, 0}, {3, 0}}, {{0, 10}, {0, 1}}};
  std::vector<WorldVertex> out;
  SplitToTiles(tri, out);
  // Splitting must neither lose nor double any area: 30 * 10 / 2 = 150.
  EXPECT_NEAR(Area(out), 150.0f, 0.01f);
  for (std::size_t i = 0; i + 2 < out.size(); i += 3) {
    // Each piece shows its own repeat: the coordinate less the repeat's number.
    float centre = (out[i].position.x + out[i + 1].position.x + out[i + 2].position.x) / 30.0f;
    // The sum of three x over 30 is their mean over the tile width of 10. The centre decides
    // because a vertex on a seam belongs to two tiles: x = 10 has coordinate 1 in tile 0 and 0 in
    // tile 1.
    float tile = std::floor(centre);
    for (std::size_t k = i; k < i + 3; ++k) {
      EXPECT_GE(out[k].uv.x, -1e-5f);
      EXPECT_LE(out[k].uv.x, 1 + 1e-5f);
      EXPECT_NEAR(out[k].uv.x, out[k].position.x / 10.0f - tile, 1e-4f);
    }
  }
  // A runaway coordinate is clamped, not split a million times.
  WorldVertex wild[3] = {{{0, 0}, {0, 0}}, {{30, 0}, {1e6f, 0}}, {{0, 10}, {0, 1e6f}}};
  out.clear();
  SplitToTiles(wild, out);
  EXPECT_EQ(out.size(), 3u);
}

TEST(RenderGeometry, ClippingKeepsTheVisiblePartOnly) {
  WorldVertex tri[3] = {{{-10, -10}}, {{30, -10}}, {{-10, 30}}};
  std::vector<WorldVertex> out;
  // The long side of the triangle runs along x + y = 20, so it cuts the 20 x 20 target from corner
  // to corner.
  ClipToTarget(tri, 20, 20, out);
  EXPECT_NEAR(Area(out), 200, 0.01f);  // the half of the square below x + y = 20
  for (const WorldVertex& v : out) {
    EXPECT_GE(v.position.x, 0);
    EXPECT_LE(v.position.y, 20);
  }
  out.clear();
  // This one lies wholly beyond the target's corner and must leave nothing, not even triangles
  // without area.
  WorldVertex away[3] = {{{-10, -10}}, {{-5, -10}}, {{-10, -5}}};
  ClipToTarget(away, 20, 20, out);
  EXPECT_TRUE(out.empty());
  out.clear();
  // The unclipped triangle goes in here, so its whole area of 40 * 40 / 2 = 800 must come back, in
  // pieces at most 8 wide.
  SubdivideLarge(tri, 8, out);
  EXPECT_NEAR(Area(out), 800, 0.01f);
  for (std::size_t i = 0; i < out.size(); i += 3) {
    float w = std::max({out[i].position.x, out[i + 1].position.x, out[i + 2].position.x}) -
              std::min({out[i].position.x, out[i + 1].position.x, out[i + 2].position.x});
    EXPECT_LE(w, 8.0f);
  }
}

TEST(RenderGeometry, SplinesFollowTheirHandles) {
  Spline s;
  s.InsertPointAt(0, {0, 0});
  s.InsertPointAt(1, {10, 0});
  std::vector<SplineSample> straight = TessellateSpline(s, 16);
  EXPECT_EQ(straight.size(), 2u) << "linear points make one straight piece";
  EXPECT_FLOAT_EQ(straight.back().distance, 10);
  s.SetTangentMode(0, ShapeTangentMode::Continuous);
  s.SetTangentMode(1, ShapeTangentMode::Continuous);
  // Tangents are offsets from their own point, so the control points are (0, 6) and (10, 6).
  s.SetRightTangent(0, {0, 6});
  s.SetLeftTangent(1, {0, 6});
  s.SetHeight(1, 3);
  std::vector<SplineSample> arch = TessellateSpline(s, 16);
  // A curved piece is cut into 16 steps, which makes 17 samples with both ends; sample 8 is the
  // middle of the curve, where 3/4 of 6 gives 4.5.
  ASSERT_EQ(arch.size(), 17u);
  EXPECT_NEAR(arch[8].position.x, 5, 1e-4);
  EXPECT_NEAR(arch[8].position.y, 4.5f, 1e-4) << "the Bezier's middle: 3/4 of the handles' height";
  EXPECT_NEAR(arch[8].height, 2, 1e-4);
  // A closed square triangulates into two triangles.
  std::vector<int> tris = TriangulatePolygon({{0, 0}, {1, 0}, {1, 1}, {0, 1}});
  // The result holds three indices a triangle, and four corners need two triangles.
  EXPECT_EQ(tris.size(), 6u);
  EXPECT_EQ(TriangulatePolygon({{0, 0}, {0, 1}, {1, 1}, {1, 0}}).size(), 6u) << "clockwise too";
}

}  // namespace
}  // namespace vantrel::testing
