// The cubic curves of timed moves: where and how fast they start and end, and the upright landing.
#include "platform/polynomial_lerp.h"

#include <gtest/gtest.h>

#include <cmath>

namespace vantrel {
namespace {

TEST(PolynomialLerp, StartsAndEndsWhereAndHowFastItIsTold) {
  // The arguments run start speed, end speed, start position, end position, duration. With both
  // speeds 0 the curve is symmetric, so after 1 of its 2 it stands at 5.
  PolynomialLerp rest(0, 0, 0, 10, 2);
  EXPECT_FLOAT_EQ(rest.Position(0), 0);
  EXPECT_FLOAT_EQ(rest.Position(1), 5);
  EXPECT_FLOAT_EQ(rest.Position(2), 10);
  // At either end one sample lies just outside the move, so the curve must run on there: held at
  // its end, the start slope of 3 would measure 1.5.
  auto slope = [](const PolynomialLerp& p, float x) {
    return (p.Position(x + 1e-3f) - p.Position(x - 1e-3f)) / 2e-3f;
  };
  EXPECT_NEAR(slope(rest, 0), 0, 1e-2);
  EXPECT_NEAR(slope(rest, 2), 0, 1e-2);
  PolynomialLerp moving(3, -2, 1, 4, 1.5f);
  EXPECT_FLOAT_EQ(moving.Position(0), 1);
  EXPECT_NEAR(moving.Position(1.5f), 4, 1e-5);
  EXPECT_NEAR(slope(moving, 0), 3, 1e-2);
  EXPECT_NEAR(slope(moving, 1.5f), -2, 1e-2);
}

TEST(PolynomialLerp3D, LandsUprightAfterAsManyTurnsAsTheSpinSuggests) {
  struct Case {
    float rotation, spin, end;
  };
  // Each end is the whole turn nearest to rotation + spin * 1.5 / 2: for 10 and 400 that is 310,
  // hence 360.
  for (Case c : {Case{30, 0, 0}, Case{-30, 0, 360}, Case{0, 900, 720}, Case{10, 400, 360},
                 Case{200, 0, 360}, Case{0, -900, -720}}) {
    PolynomialLerp3D path({0, 0}, {4, 2}, {1, 1}, {0, 0}, c.rotation, c.spin, 1.5f);
    EXPECT_NEAR(path.Rotation(1.5f), c.end, 1e-3) << c.rotation << " spinning " << c.spin;
    EXPECT_NEAR(path.Rotation(0), std::fmod(c.rotation + 360, 360), 1e-3);
  }
  PolynomialLerp3D path({1, 2}, {5, -3}, {0, 0}, {0, 0}, 0, 0, 2);
  EXPECT_NEAR(path.Position(2).x, 5, 1e-5);
  EXPECT_NEAR(path.Position(2).y, -3, 1e-5);
}

}  // namespace
}  // namespace vantrel
