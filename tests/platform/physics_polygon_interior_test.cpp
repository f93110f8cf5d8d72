// The solid of traced outlines: the grid-accelerated even-odd test and the cleaning of paths.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics/polygon_interior.h"
#include "platform/physics/polygon_paths.h"
#include "platform/physics_shapes.h"

namespace vantrel::testing {
namespace {

struct ProbeCase {
  const char* where;
  Vec2 centre;
  float radius;  // 0: a point test
  bool solid;
};

// On the U of UWithHoles: solid bar and arms, an empty gap between the arms, two holes.
const ProbeCase kUProbes[] = {
    {"bottom bar", {1.5f, 2.0f}, 0.0f, true},
    {"right arm", {8.5f, 7.0f}, 0.0f, true},
    {"hole in the bar", {5.0f, 1.5f}, 0.0f, false},
    {"hole in the arm", {1.5f, 7.0f}, 0.0f, false},
    {"gap between the arms", {5.0f, 7.0f}, 0.0f, false},
    {"outside", {12.0f, 5.0f}, 0.0f, false},
    {"circle in the bar", {1.5f, 2.0f}, 0.3f, true},
    {"circle clear inside the bar hole", {5.0f, 1.5f}, 0.3f, false},
    {"circle reaching the bar hole's sides", {5.0f, 1.5f}, 0.6f, true},
    {"circle clear in the gap", {5.0f, 7.0f}, 0.3f, false},
    {"circle wide enough to reach both arms", {5.0f, 7.0f}, 2.5f, true},
    {"circle in the gap reaching the left arm", {3.2f, 7.0f}, 0.3f, true},
    {"circle outside, short of the right side", {10.5f, 5.0f}, 0.4f, false},
};

TEST(PolygonInterior, ConcaveOutlineWithHolesWhateverTheWinding) {
  for (bool outer_ccw : {true, false}) {
    for (bool holes_ccw : {true, false}) {
      Paths paths = UWithHoles(outer_ccw, holes_ccw);
      PolygonInterior interior(paths);
      for (const ProbeCase& c : kUProbes) {
        bool got = c.radius > 0 ? interior.OverlapsCircle(c.centre, c.radius)
                                : interior.Contains(c.centre);
        EXPECT_EQ(got, c.solid) << c.where << " (outer ccw " << outer_ccw << ", holes ccw "
                                << holes_ccw << ")";
      }
    }
  }
}

// Every point and circle answer on a traced-size level agrees with testing every edge.
TEST(PolygonInterior, AgreesWithTheBruteForceTestOnATracedLevel) {
  Paths level = CaveLevel();
  PolygonInterior interior(level);
  ASSERT_EQ(interior.edge_count(), EdgeCount(level));
  PointSource source({-5, -5}, {125, 45});
  int solid = 0, checked = 0;
  for (int i = 0; i < 6000; ++i) {
    Vec2 p = source.Next();
    float nearest = NearestEdgeSq(level, p);
    if (nearest < 1e-8f) continue;  // on the outline either answer is right
    bool expected = EvenOddContains(level, p);
    ASSERT_EQ(interior.Contains(p), expected) << p.x << ", " << p.y;
    float r = 0.05f + 0.5f * source.Unit();
    if (std::fabs(std::sqrt(nearest) - r) < 1e-4f) continue;  // grazing
    ASSERT_EQ(interior.OverlapsCircle(p, r), expected || nearest < r * r) << p.x << ", " << p.y;
    solid += expected;
    ++checked;
  }
  EXPECT_GT(solid, checked / 10) << "the sample must reach the solid";
  EXPECT_LT(solid, checked * 9 / 10) << "and the empty cave";
}

// A point right on a grid line, a vertex or an edge's line must not break the parity of the
// points around it: probe along lines through the U's vertices.
TEST(PolygonInterior, PointsInLineWithVerticesKeepTheirParity) {
  Paths paths = UWithHoles();
  PolygonInterior interior(paths);
  for (float y : {0.5f, 1.0f, 2.0f, 4.0f, 6.0f, 8.0f}) {
    for (float x = -1.0f; x <= 11.0f; x += 0.125f) {
      Vec2 p{x, y + 0.03125f};
      if (NearestEdgeSq(paths, p) < 1e-6f) continue;
      EXPECT_EQ(interior.Contains(p), EvenOddContains(paths, p)) << x << ", " << p.y;
    }
  }
}

TEST(PolygonInterior, SolidSideOfEachPath) {
  Paths paths = UWithHoles(true, false);
  PolygonInterior interior(paths);
  EXPECT_TRUE(interior.SolidOnLeft(paths[0])) << "outer boundary, counter-clockwise";
  EXPECT_FALSE(interior.SolidOnLeft(Reversed(paths[0])));
  EXPECT_TRUE(interior.SolidOnLeft(paths[1])) << "hole, clockwise: the bar is on its left";
  EXPECT_FALSE(interior.SolidOnLeft(Reversed(paths[1])));
}

TEST(PolygonInterior, NoPathsNoSolid) {
  PolygonInterior empty;
  EXPECT_FALSE(empty.Contains({0, 0}));
  EXPECT_FALSE(empty.OverlapsCircle({0, 0}, 100.0f));
  Paths degenerate = {{{0, 0}}, {{1, 1}, {1, 1}}};
  EXPECT_TRUE(PolygonInterior(degenerate).empty());
}

// Points at the float range's ends made the grid's sizes NaN and its arrays endless.
TEST(PolygonInterior, AnyFiniteOutlineBuildsAndAnswers) {
  const float big = 3e38f;
  Paths cases[] = {
      {{{-big, -big}, {big, -big}, {big, big}, {-big, big}}},
      {{{0, 0}, {big, 0}, {0, 1}}},
      {{{0, 0}, {1, 0}, {1, 1}}, {{-big, big}, {-big, big * 0.5f}, {-big * 0.5f, big}}},
      {{{1e-30f, 0}, {2e-30f, 0}, {1e-30f, 1e-30f}}},
  };
  for (const Paths& paths : cases) {
    PolygonInterior interior(paths);
    EXPECT_FALSE(interior.empty());
    for (Vec2 p : {Vec2{0, 0}, Vec2{big, big}, Vec2{-big, 0}, Vec2{0.5f, 0.25f}, Vec2{1e10f, 1}}) {
      (void)interior.Contains(p);
      (void)interior.OverlapsCircle(p, 1.0f);
      (void)interior.OverlapsCircle(p, big);
      (void)interior.CrossesOutline(p, -p);
    }
  }
  // The wide square still holds its middle and not what lies past it.
  PolygonInterior square(cases[0]);
  EXPECT_TRUE(square.Contains({0, 0}));
  EXPECT_TRUE(square.Contains({1e37f, -1e37f}));
}

TEST(PolygonInterior, SegmentsThatCrossTheOutline) {
  Paths paths = UWithHoles(true, false);
  PolygonInterior interior(paths);
  EXPECT_TRUE(interior.CrossesOutline({5, 12}, {5, 3}));           // down onto the floor of the gap
  EXPECT_TRUE(interior.CrossesOutline({12, 3}, {-2, 3}));          // through the bar
  EXPECT_FALSE(interior.CrossesOutline({5, 12}, {5, 6}));          // into the gap only
  EXPECT_FALSE(interior.CrossesOutline({12, 5}, {12, -5}));        // beside everything
  EXPECT_FALSE(interior.CrossesOutline({5, 1.5f}, {5.2f, 1.6f}));  // inside the bar's hole
}

TEST(CleanPath, MakesAnyOutlineFitForBox2D) {
  const float nan = std::nanf("");
  struct Case {
    const char* what;
    std::vector<Vec2> in;
    std::vector<Vec2> out;
  } cases[] = {
      {"a clean square stays", {{0, 0}, {1, 0}, {1, 1}, {0, 1}}, {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"the first point repeated at the end",
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}, {0, 0}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"repeated and nearly repeated points",
       {{0, 0}, {0, 0}, {1, 0}, {1.004f, 0}, {1, 1}, {0, 1}},
       {{0, 0}, {1, 0}, {1, 1}, {0, 1}}},
      {"points that are not numbers", {{0, 0}, {nan, 1}, {1, 0}, {1, 1}}, {{0, 0}, {1, 0}, {1, 1}}},
      {"too few points left", {{0, 0}, {1, 0}, {1.001f, 0}}, {}},
      {"empty", {}, {}},
  };
  for (const Case& c : cases) {
    std::vector<Vec2> got = CleanPath(c.in);
    EXPECT_EQ(got, c.out) << c.what;
    for (std::size_t i = 0; i < got.size(); ++i) {
      Vec2 d = got[i] - got[(i + 1) % got.size()];
      EXPECT_GT(d.Length(), 0.005f) << c.what << ": Box2D's slop between neighbours";
    }
  }
}

}  // namespace
}  // namespace vantrel::testing
