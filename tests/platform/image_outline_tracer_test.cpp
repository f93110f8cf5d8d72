// The outline tracer on real pictures: outlines closed, areas those of the pixels, holes inside
// their shapes, walls within a pixel of the picture, and few corners.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <set>
#include <utility>

#include "platform/image/image.h"
#include "platform/image/outline_tracer.h"

namespace vantrel::testing {
namespace {

using Paint = std::function<bool(int x, int y)>;

Image Picture(int width, int height, const Paint& solid) {
  Image image(width, height);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = 200;
      p[1] = 100;
      p[2] = 50;
      p[3] = solid(x, y) ? 255 : 0;
    }
  }
  return image;
}

bool InDisc(int x, int y, double cx, double cy, double r) {
  double dx = x + 0.5 - cx, dy = y + 0.5 - cy;
  return dx * dx + dy * dy <= r * r;
}

int SolidCount(const Image& image) {
  int n = 0;
  for (int y = 0; y < image.height; ++y)
    for (int x = 0; x < image.width; ++x)
      n += image.pixel(x, y)[3] >= ALPHA_THRESHOLD;
  return n;
}

// Even-odd inside test at a pixel centre over every outline: what a polygon collider with
// holes counts as solid.
bool InsideOutlines(const std::vector<PixelOutline>& outlines, double px, double py) {
  bool inside = false;
  for (const PixelOutline& o : outlines) {
    for (std::size_t i = 0, n = o.size(); i < n; ++i) {
      Vec2 a = o[i], b = o[(i + 1) % n];
      if ((a.y > py) != (b.y > py)) {
        double x = a.x + (py - a.y) * (b.x - a.x) / (static_cast<double>(b.y) - a.y);
        if (px < x) inside = !inside;
      }
    }
  }
  return inside;
}

// Exact for the half-pixel coordinates outlines have.
bool OnOutline(const PixelOutline& outline, Vec2 p) {
  for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n];
    double cross = (static_cast<double>(b.x) - a.x) * (p.y - a.y) -
                   (static_cast<double>(b.y) - a.y) * (p.x - a.x);
    if (cross == 0 && std::min(a.x, b.x) <= p.x && p.x <= std::max(a.x, b.x) &&
        std::min(a.y, b.y) <= p.y && p.y <= std::max(a.y, b.y)) {
      return true;
    }
  }
  return false;
}

double DistanceToOutline(const PixelOutline& outline, Vec2 p) {
  double best = 1e30;
  for (std::size_t i = 0, n = outline.size(); i < n; ++i) {
    Vec2 a = outline[i], b = outline[(i + 1) % n];
    Vec2 ab = b - a, ap = p - a;
    double t = std::clamp(Vec2::Dot(ap, ab) / std::max(1e-12f, ab.SqrLength()), 0.0f, 1.0f);
    best = std::min(best, static_cast<double>(Vec2::Distance(p, a + ab * static_cast<float>(t))));
  }
  return best;
}

bool OnOrInside(const PixelOutline& outline, Vec2 p) {
  return OnOutline(outline, p) || InsideOutlines({outline}, p.x, p.y);
}

// What must hold of every trace: closed outlines of at least three distinct corners, outer
// boundaries before their holes and holes within an earlier outer boundary, signed areas adding
// up to the solid pixels (exactly when nothing is simplified).
void CheckOutlines(const Image& image, const std::vector<PixelOutline>& outlines,
                   double area_slack) {
  double area = 0.0;
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    const PixelOutline& o = outlines[i];
    ASSERT_GE(o.size(), 3u) << "outline " << i;
    for (std::size_t k = 0; k < o.size(); ++k) {
      ASSERT_NE(o[k], o[(k + 1) % o.size()]) << "outline " << i << " repeats a corner";
      ASSERT_TRUE(o[k].x >= 0 && o[k].x <= image.width && o[k].y >= 0 && o[k].y <= image.height);
    }
    double a = SignedArea(o);
    ASSERT_NE(a, 0.0) << "outline " << i;
    area += a;
    if (a < 0) {
      bool enclosed = false;
      for (std::size_t j = 0; j < i && !enclosed; ++j) {
        if (SignedArea(outlines[j]) <= -a) continue;
        enclosed =
            std::all_of(o.begin(), o.end(), [&](Vec2 p) { return OnOrInside(outlines[j], p); });
      }
      EXPECT_TRUE(enclosed) << "hole " << i << " is inside no earlier outer boundary";
    }
  }
  EXPECT_NEAR(area, SolidCount(image), area_slack);
}

struct ShapeCase {
  const char* name;
  int width;
  int height;
  Paint solid;
  int outers;
  int holes;
};

std::vector<ShapeCase> Shapes() {
  return {
      {"empty", 20, 10, [](int, int) { return false; }, 0, 0},
      {"opaque", 20, 10, [](int, int) { return true; }, 1, 0},
      {"one pixel", 1, 1, [](int, int) { return true; }, 1, 0},
      {"rectangle", 30, 20, [](int x, int y) { return x >= 5 && x < 25 && y >= 3 && y < 9; }, 1, 0},
      {"ring", 80, 80,
       [](int x, int y) { return InDisc(x, y, 40, 40, 35) && !InDisc(x, y, 40, 40, 20); }, 1, 1},
      {"island in a hole", 80, 80,
       [](int x, int y) {
         return (InDisc(x, y, 40, 40, 35) && !InDisc(x, y, 40, 40, 25)) || InDisc(x, y, 40, 40, 10);
       },
       2, 1},
      // Solid pixels meeting at a corner are one shape...
      {"squares touching at a corner", 10, 10,
       [](int x, int y) { return (x < 5 && y < 5) || (x >= 5 && y >= 5 && x < 9 && y < 9); }, 1, 0},
      {"staircase line", 12, 12, [](int x, int y) { return x == y; }, 1, 0},
      // ...empty pixels meeting at a corner are two holes.
      {"holes touching at a corner", 12, 12,
       [](int x, int y) {
         bool hole_a = x >= 2 && x < 6 && y >= 2 && y < 6;
         bool hole_b = x >= 6 && x < 10 && y >= 6 && y < 10;
         return !(hole_a || hole_b);
       },
       1, 2},
      {"checkerboard", 6, 6, [](int x, int y) { return (x + y) % 2 == 0; }, 1, 8},
      {"shapes on every edge", 16, 16,
       [](int x, int y) { return x == 0 || y == 15 || (x == 15 && y < 4) || (x > 6 && y == 0); }, 2,
       0},
  };
}

class TraceShapes : public ::testing::TestWithParam<ShapeCase> {};

TEST_P(TraceShapes, ExactOutlinesFollowThePixels) {
  const ShapeCase& c = GetParam();
  Image image = Picture(c.width, c.height, c.solid);
  std::vector<PixelOutline> outlines = TraceOutlines(image, ALPHA_THRESHOLD, 0.0f);
  int outers = 0, holes = 0;
  for (const auto& o : outlines)
    (SignedArea(o) > 0 ? outers : holes)++;
  EXPECT_EQ(outers, c.outers);
  EXPECT_EQ(holes, c.holes);
  CheckOutlines(image, outlines, 0.0);
  for (int y = 0; y < c.height; ++y) {
    for (int x = 0; x < c.width; ++x) {
      ASSERT_EQ(InsideOutlines(outlines, x + 0.5, y + 0.5), c.solid(x, y)) << x << "," << y;
    }
  }
}

TEST_P(TraceShapes, SimplifiedOutlinesStayWithinAPixel) {
  const ShapeCase& c = GetParam();
  Image image = Picture(c.width, c.height, c.solid);
  std::vector<PixelOutline> exact = TraceOutlines(image, ALPHA_THRESHOLD, 0.0f);
  std::vector<PixelOutline> outlines = TraceOutlines(image);
  ASSERT_EQ(outlines.size(), exact.size());
  double perimeter = 0.0;
  for (const auto& o : exact)
    perimeter += static_cast<double>(o.size());
  CheckOutlines(image, outlines, perimeter * OUTLINE_TOLERANCE);
  // Every point kept lies on the exact outline (a corner or an edge's midpoint), and every
  // corner of the exact outline lies within a pixel of the simplified one.
  for (std::size_t i = 0; i < outlines.size(); ++i) {
    for (Vec2 corner : exact[i]) {
      EXPECT_LE(DistanceToOutline(outlines[i], corner), 1.0) << c.name << " outline " << i;
    }
    for (Vec2 p : outlines[i])
      EXPECT_TRUE(OnOutline(exact[i], p))
          << c.name << " outline " << i << ": " << p.x << "," << p.y;
  }
}

INSTANTIATE_TEST_SUITE_P(Shapes, TraceShapes, ::testing::ValuesIn(Shapes()), [](const auto& info) {
  std::string name = info.param.name;
  std::replace_if(
      name.begin(), name.end(), [](char ch) { return !std::isalnum(ch); }, '_');
  return name;
});

TEST(OutlineTracer, SimplifiedCurvesKeepFewCornersAndTheirShape) {
  const Paint blob = [](int x, int y) {
    // A wobbly ring with a slanted bar: curves, diagonals and a hole.
    double dx = x + 0.5 - 150, dy = y + 0.5 - 150;
    double r = std::sqrt(dx * dx + dy * dy);
    double wobble = 110 + 12 * std::sin(5 * std::atan2(dy, dx));
    bool bar = std::abs((x - 150) * 0.6 - (y - 150)) < 6 && std::abs(x - 150) < 60;
    return (r < wobble && r > 60) || bar;
  };
  Image image = Picture(300, 300, blob);
  std::vector<PixelOutline> exact = TraceOutlines(image, ALPHA_THRESHOLD, 0.0f);
  std::vector<PixelOutline> outlines = TraceOutlines(image);
  std::size_t exact_corners = 0, corners = 0;
  for (const auto& o : exact)
    exact_corners += o.size();
  for (const auto& o : outlines)
    corners += o.size();
  EXPECT_LT(corners * 8, exact_corners) << corners << " of " << exact_corners;
  ASSERT_EQ(outlines.size(), exact.size());
  for (std::size_t i = 0; i < exact.size(); ++i)
    for (Vec2 corner : exact[i])
      ASSERT_LE(DistanceToOutline(outlines[i], corner), 1.0) << "outline " << i;
  // Any pixel the simplified outlines get wrong lies on the picture's own boundary.
  auto solid = [&](int x, int y) {
    return x >= 0 && y >= 0 && x < image.width && y < image.height && blob(x, y);
  };
  for (int y = 0; y < image.height; ++y) {
    for (int x = 0; x < image.width; ++x) {
      if (InsideOutlines(outlines, x + 0.5, y + 0.5) == blob(x, y)) continue;
      bool on_boundary = false;
      for (int dy = -1; dy <= 1; ++dy)
        for (int dx = -1; dx <= 1; ++dx)
          on_boundary |= solid(x + dx, y + dy) != blob(x, y);
      ASSERT_TRUE(on_boundary) << "pixel " << x << "," << y << " is wrong far from any wall";
    }
  }
}

TEST(OutlineTracer, AlphaThresholdDecidesWhatIsSolid) {
  for (auto [alpha, solid] : {std::pair{0, false}, {127, false}, {128, true}, {255, true}}) {
    Image image(3, 3);
    image.pixel(1, 1)[3] = static_cast<std::uint8_t>(alpha);
    EXPECT_EQ(TraceOutlines(image).size(), solid ? 1u : 0u) << "alpha " << alpha;
  }
}

TEST(OutlineTracer, WorldOutlinesAreCentredScaledAndCounterClockwise) {
  // An opaque 40x20 picture at 10 pixels per unit: one rectangle from (-2, -1) to (2, 1).
  Image opaque = Picture(40, 20, [](int, int) { return true; });
  OutlinePaths paths = *TraceWorldOutlines(opaque, 10.0f);
  ASSERT_EQ(paths.size(), 1u);
  std::set<std::pair<float, float>> corners;
  for (Vec2 p : paths[0])
    corners.insert({p.x, p.y});
  EXPECT_EQ(corners, (std::set<std::pair<float, float>>{{-2, -1}, {-2, 1}, {2, -1}, {2, 1}}));
  EXPECT_DOUBLE_EQ(SignedArea(paths[0]), 8.0);

  // A pixel in the top-left corner lands up and to the left; a hole turns clockwise.
  Image ring = Picture(8, 8, [](int x, int y) { return (x < 3 && y < 3) && !(x == 1 && y == 1); });
  paths = *TraceWorldOutlines(ring, 2.0f);
  ASSERT_EQ(paths.size(), 2u);
  EXPECT_DOUBLE_EQ(SignedArea(paths[0]), 9 / 4.0);
  EXPECT_DOUBLE_EQ(SignedArea(paths[1]), -1 / 4.0);
  for (Vec2 p : paths[0]) {
    EXPECT_TRUE(p.x >= -2.0f && p.x <= -0.5f && p.y <= 2.0f && p.y >= 0.5f) << p.x << "," << p.y;
  }
}

TEST(OutlineTracer, MasksTraceLikePictures) {
  // A mask with a row stride wider than its width, as a sub-rectangle of a larger buffer.
  const int width = 37, height = 23, stride = 64;
  std::vector<std::uint8_t> mask(static_cast<std::size_t>(stride) * height, 0xAB);
  Paint solid = [](int x, int y) { return InDisc(x, y, 18, 11, 9) || (x > 30 && y > 15); };
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x)
      mask[y * stride + x] = solid(x, y) ? 255 : 0;
  EXPECT_EQ(TraceOutlines(MaskView{mask.data(), width, height, stride}),
            TraceOutlines(Picture(width, height, solid)));
}

TEST(OutlineTracer, SmallShapesSurviveALargeTolerance) {
  // Specks and an L of three pixels, simplified with a tolerance larger than any of them.
  Image image = Picture(12, 6, [](int x, int y) {
    return (x == 1 && y == 1) || (x == 4 && y <= 2) || (x == 3 && y == 2) || (x == 8 && y == 4);
  });
  std::vector<PixelOutline> outlines = TraceOutlines(image, ALPHA_THRESHOLD, 5.0f);
  ASSERT_EQ(outlines.size(), 3u);
  for (const PixelOutline& o : outlines) {
    EXPECT_GE(o.size(), 3u);
    EXPECT_GT(SignedArea(o), 0.4);
  }
}

TEST(OutlineTracer, ABigPictureTraces) {
  const int size = 4096;
  Image image = Picture(size, size, [](int x, int y) {
    return InDisc(x, y, 2048, 2048, 2000) && !InDisc(x, y, 1500, 2048, 300) &&
           !InDisc(x, y, 2600, 2048, 300);
  });
  std::vector<PixelOutline> outlines = TraceOutlines(image);
  ASSERT_EQ(outlines.size(), 3u);
  double area = 0.0;
  std::size_t corners = 0;
  for (const auto& o : outlines) {
    area += SignedArea(o);
    corners += o.size();
  }
  EXPECT_NEAR(area, SolidCount(image), 0.0001 * SolidCount(image));
  EXPECT_LT(corners, 500u);
}

}  // namespace
}  // namespace vantrel::testing
