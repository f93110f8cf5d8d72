// The race's rules that are pure maths: the rope's search and limits, the aim, the
// character's values, the camera's window and zoom, the joystick and the route.
#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

#include "race/camera_math.h"
#include "race/character_math.h"
#include "race/controls_math.h"
#include "race/game_script.h"
#include "race/race_route_script.h"
#include "race/rope_math.h"

namespace vantrel {
namespace {

constexpr float PI = std::numbers::pi_v<float>;
constexpr float DT = 1.0f / 60.0f;

TEST(RopeMath, FreeSearchFindsTheFirstFreeWholeStep) {
  // Blocked below a threshold: the search gives the first whole step of 0.005 that is free,
  // from the first step on, and 0 when nothing short of 5 is free.
  struct Case {
    float threshold, found;
  };
  for (Case c :
       {Case{0.0f, 0.005f}, Case{0.004f, 0.005f}, Case{0.0512f, 0.055f}, Case{0.1234f, 0.125f},
        Case{0.4001f, 0.405f}, Case{2.0021f, 2.005f}, Case{4.9912f, 4.995f}, Case{6.0f, 0.0f}}) {
    int probes = 0;
    float found = rope_math::SearchFreeDistance(5.0f, 0.005f, [&](float d) {
      ++probes;
      return d < c.threshold;
    });
    EXPECT_NEAR(found, c.found, 1e-5) << c.threshold;
    EXPECT_LE(probes, 60) << "grow then bisect, not a scan";
  }
}

TEST(RopeMath, SpeedLimitHoldsTheArcSpeedAndPullsFastRatesBack) {
  // 40 units per second along the arc at most.
  float r = 10;
  float omega = rope_math::LimitRopeAngularVelocity(60 * DT / r, r, DT);
  EXPECT_NEAR(std::fabs(omega * r) / DT, 40, 1e-3);
  EXPECT_LT(rope_math::LimitRopeAngularVelocity(-60 * DT / r, r, DT), 0);
  // Below both limits nothing changes.
  EXPECT_FLOAT_EQ(rope_math::LimitRopeAngularVelocity(0.01f, r, DT), 0.01f);
  // On a short rope the rate is the limit: 40 / 1 = 40 rad/s is pulled 80 % back to 20.
  EXPECT_NEAR(rope_math::LimitRopeAngularVelocity(50 * DT, 1, DT) / DT, 24, 1e-3);
  EXPECT_EQ(rope_math::LimitRopeAngularVelocity(0.3f, 0, DT), 0);
}

// A free swing stepped on its own, without a scene: a rope of length `r` at `rotation` (from the
// joint to the body), on the race's 60 steps a second and the Earth's gravity.
struct FreeSwing {
  rope_math::Swing swing;
  rope_math::SwingControls controls;
  FreeSwing(float rotation, float r) {
    swing = {rotation, r, 0.0f};
    controls.left_right_speed = 5.0f;
    controls.up_down_speed = 4.0f;
    controls.min_distance = 0.7f;
    controls.max_distance = 16.0f;
  }
  bool Step() { return rope_math::SwingStep(swing, {0, -9.8f}, DT, controls); }
  float ArcSpeed() const { return std::fabs(swing.angular_velocity) * swing.distance / DT; }
};

TEST(RopeMath, AFreeSwingIsAPendulum) {
  // Hanging straight down it stays.
  FreeSwing rest(-PI / 2, 8);
  for (int i = 0; i < 600; ++i)
    rest.Step();
  EXPECT_NEAR(rest.swing.rotation, -PI / 2, 1e-4);
  EXPECT_NEAR(rest.ArcSpeed(), 0.0f, 1e-3);
  // A small swing on 4 units keeps a pendulum's time, 2 pi (4 / 9.8)^0.5 = 4.01 s a swing there
  // and back, and dies away slowly.
  FreeSwing small(-PI / 2 + 0.1f, 4);
  std::vector<int> upward_crossings;
  float before = small.swing.rotation + PI / 2;
  for (int i = 1; i <= 1200 && upward_crossings.size() < 2; ++i) {
    small.Step();
    float now = small.swing.rotation + PI / 2;
    if (before < 0.0f && now >= 0.0f) upward_crossings.push_back(i);
    before = now;
  }
  ASSERT_EQ(upward_crossings.size(), 2u);
  float period = static_cast<float>(upward_crossings[1] - upward_crossings[0]) * DT;
  EXPECT_NEAR(period, 4.01f, 0.08f);
  // Let go level with the joint on 5 units, the body passes under it at close to the speed of a
  // 5 unit fall, (2 x 9.8 x 5)^0.5 = 9.9 units a second, a little less for the damping.
  FreeSwing level(0.0f, 5);
  float fastest = 0.0f;
  for (int i = 0; i < 120; ++i) {
    level.Step();
    fastest = std::max(fastest, level.ArcSpeed());
  }
  EXPECT_GT(fastest, 9.0f);
  EXPECT_LT(fastest, 9.9f);
}

TEST(RopeMath, AFreeSwingReelsWithinItsLengthsAndIsDrivenAndHeldToTheSpeedLimit) {
  // Reeling in at 4 units a second from 8 units: 6 after half a second, then the shortest rope.
  FreeSwing reel(-PI / 2, 8);
  reel.controls.up = true;
  for (int i = 0; i < 30; ++i)
    EXPECT_TRUE(reel.Step());
  EXPECT_NEAR(reel.swing.distance, 6.0f, 1e-4);
  for (int i = 0; i < 600; ++i)
    reel.Step();
  EXPECT_FLOAT_EQ(reel.swing.distance, 0.7f);
  // Paying out stops at the free length.
  reel.controls.up = false;
  reel.controls.down = true;
  reel.controls.max_distance = 5.0f;
  for (int i = 0; i < 600; ++i)
    EXPECT_FALSE(reel.Step());
  EXPECT_FLOAT_EQ(reel.swing.distance, 5.0f);
  // Right turns the swing anticlockwise, left clockwise.
  for (bool right : {true, false}) {
    FreeSwing drive(-PI / 2, 8);
    drive.controls.right = right;
    drive.controls.left = !right;
    drive.Step();
    EXPECT_EQ(drive.swing.angular_velocity > 0.0f, right);
  }
  // 60 units a second along the arc is held to 40.
  FreeSwing fast(-PI / 2, 10);
  fast.swing.angular_velocity = 60.0f * DT / 10.0f;
  fast.Step();
  EXPECT_NEAR(fast.ArcSpeed(), 40.0f * (1.0f - 0.1f * DT), 1e-2);
}

TEST(RopeMath, AimWhileHangingFollowsTheRopeAngle) {
  struct Case {
    float theta, aim;
  };
  for (Case c : {Case{-1.2f, 1.2f}, Case{-PI / 2, PI / 2}, Case{-3 * PI / 4, 3 * PI / 4},
                 Case{-PI / 4, PI / 4}, Case{0.5f, PI / 4}, Case{PI / 4, PI / 4}, Case{1.5f, 1.5f},
                 Case{3 * PI / 4, 3 * PI / 4}, Case{3.0f, 3 * PI / 4}, Case{-3.0f, 3 * PI / 4}}) {
    EXPECT_NEAR(rope_math::RopeThrowRotation(c.theta, false), c.aim, 1e-6) << c.theta;
  }
  EXPECT_FLOAT_EQ(rope_math::RopeThrowRotation(-2.5f, true), 2.5f);
}

TEST(RopeMath, WrapSideIsTheSideTheWallIsOn) {
  // A rope from q down to corner p of a block. It stays wrapped while the body is beyond the
  // line from q through p on the block's side, and unwraps once it swings back over that line.
  Vec2 q{0, 20};
  Vec2 p{4, 15};
  struct Case {
    const char* block_at;
    bool (*block)(Vec2);
    Vec2 wrapped, unwrapped;
  };
  const Case cases[] = {
      {"above and right",
       [](Vec2 v) { return v.x > 4.0f && v.y > 15.0f && v.x < 8.0f; },
       {9, 10},
       {2, 10}},
      {"below and left",
       [](Vec2 v) { return v.x < 4.0f && v.y < 15.0f && v.x > 0.0f; },
       {6, 8},
       {12, 10}},
  };
  bool sides[2];
  for (int i = 0; i < 2; ++i) {
    const Case& c = cases[i];
    sides[i] = rope_math::WrapCornerSide(q, p, c.block);
    EXPECT_TRUE(rope_math::RopeStaysWrapped(q, p, c.wrapped, sides[i])) << c.block_at;
    EXPECT_FALSE(rope_math::RopeStaysWrapped(q, p, c.unwrapped, sides[i])) << c.block_at;
  }
  EXPECT_NE(sides[0], sides[1]) << "blocks on opposite sides of the rope";
}

TEST(CharacterMath, ImpactsAndStretch) {
  EXPECT_EQ(character_math::ImpactStrength(7), 0);
  EXPECT_EQ(character_math::ImpactStrength(20), 1);
  EXPECT_NEAR(character_math::ImpactStrength(13.5f), 0.5f, 1e-6);
  EXPECT_EQ(character_math::SquashScale(0).x, 1);
  EXPECT_EQ(character_math::SquashScale(7.9f).y, 1);
  EXPECT_NEAR(character_math::SquashScale(19).x, 1.05f, 1e-6);
  EXPECT_NEAR(character_math::SquashScale(19).y, 0.95f, 1e-6);
  EXPECT_FLOAT_EQ(character_math::SquashScale(50).x, 1.1f);
  EXPECT_FLOAT_EQ(character_math::SquashScale(50).y, 0.9f);
}

TEST(CharacterMath, WalkingForcesAndAlignment) {
  Vec2 up{0, 1};
  // At rest with no wish: no force either way.
  EXPECT_EQ(character_math::WalkingForce({}, up, {}, 6).SqrLength(), 0);
  EXPECT_EQ(character_math::BrakingForce(up, {}).SqrLength(), 0);
  // Short of the target speed: pushed along the wish; at it: not.
  EXPECT_FLOAT_EQ(character_math::WalkingForce({1, 0}, up, {2, 0}, 6).x, 80);
  EXPECT_EQ(character_math::WalkingForce({1, 0}, up, {7, 0}, 6).x, 0);
  // Braking opposes the motion along the surface.
  EXPECT_LT(character_math::BrakingForce(up, {3, 0}).x, 0);
  EXPECT_GT(character_math::BrakingForce(up, {-3, 0}).x, 0);
  // Alignment turns towards the slope's upright at most 500 dt degrees a step.
  Vec2 slope = Vec2{-1, 1}.Normalized();  // upright is +45 degrees
  EXPECT_NEAR(character_math::AlignToSurface(0, slope, DT), 5 * 45 * DT, 1e-4);
  EXPECT_NEAR(character_math::AlignToSurface(170, up, DT), 170 - 500 * DT, 1e-3);
  EXPECT_NEAR(character_math::AlignToSurface(350, up, DT), 350 + 5 * 10 * DT, 1e-3)
      << "the short way round";
  // Ground choice and falling off.
  RaycastHit near{};
  near.distance = 0.5f;
  near.normal = up;
  RaycastHit far = near;
  far.distance = 0.55f;
  EXPECT_EQ(character_math::ChooseGroundHit(near, far)->distance, 0.55f) << "straight down";
  far.distance = 0.65f;
  EXPECT_EQ(character_math::ChooseGroundHit(near, far)->distance, 0.5f) << "the body's own down";
  EXPECT_EQ(character_math::ChooseGroundHit(std::nullopt, far)->distance, 0.65f);
  EXPECT_FALSE(character_math::ChooseGroundHit(std::nullopt, std::nullopt));
  EXPECT_FALSE(character_math::FallsOff(near, 0.5f));
  far.distance = 1.01f;
  EXPECT_TRUE(character_math::FallsOff(far, 0.5f));
  RaycastHit ceiling = near;
  ceiling.normal = {0, -1};
  EXPECT_TRUE(character_math::FallsOff(ceiling, 0.5f));
  EXPECT_TRUE(character_math::FallsOff(std::nullopt, 0.5f));
  EXPECT_TRUE(character_math::ContactBelow({0, 0}, {0.2f, -0.4f}));
  EXPECT_FALSE(character_math::ContactBelow({0, 0}, {0.5f, -0.3f}));
}

TEST(CameraMath, WindowZoomAndParallax) {
  // The camera stays while it is within 7 either side of the character and from 2 below to 5
  // above it (the character from 5 below to 2 above the view's middle); beyond that it is
  // dragged along.
  struct Case {
    float now, min, max, camera;
  };
  for (Case c :
       {Case{6.9f, -7, 7, 0}, Case{-6.9f, -7, 7, 0}, Case{8, -7, 7, 1}, Case{1.9f, -2, 5, 0},
        Case{-4.9f, -2, 5, 0}, Case{-5.5f, -2, 5, -0.5f}, Case{3, -2, 5, 1}}) {
    EXPECT_FLOAT_EQ(camera_math::FollowAxis(0, c.now, c.now, c.min, c.max), c.camera) << c.now;
  }
  // The look-ahead leans the window ahead of the motion: 20 units in 3 seconds lean it 3.
  EXPECT_FLOAT_EQ(camera_math::FollowAxis(0, 5, -15, -7, 7), 1);
  EXPECT_FLOAT_EQ(camera_math::FollowAxis(0, 2, -18, -7, 7), 0) << "the character holds it";
  // Hanging, the camera rises until the rope's anchor is a unit below the view's top (zoom 8),
  // by at most 0.125 a step and never more than 5 above the character.
  struct Anchor {
    float camera, anchor, after;
  };
  for (Anchor c : {Anchor{0, 6, 0}, Anchor{0, 7.5f, 0.125f}, Anchor{0, 7.0625f, 0.0625f},
                   Anchor{0, 9, 0.125f}, Anchor{4.95f, 20, 5}, Anchor{6, 20, 6}}) {
    EXPECT_FLOAT_EQ(camera_math::ShowRopeAnchor(c.camera, 0, c.anchor, 8, 1, 0.125f, 5), c.after)
        << c.camera << " " << c.anchor;
  }
  EXPECT_FLOAT_EQ(camera_math::ZoomTarget(0), 8.25f);
  EXPECT_FLOAT_EQ(camera_math::ZoomTarget(5), 9.25f);
  EXPECT_FLOAT_EQ(camera_math::ZoomTarget(9), 10.25f);
  // At zoom 8.25 with the camera at the start, the background sits as placed.
  Vec2 start_camera{10, 5};
  Vec2 placed{40, 12};
  Vec2 stored = camera_math::BackgroundStartPosition(placed, start_camera, 30);
  auto p = camera_math::BackgroundParallax(start_camera, 8.25f, 30, stored, {1, 1});
  EXPECT_NEAR(p.position.x, placed.x, 1e-4);
  EXPECT_NEAR(p.position.y, placed.y, 1e-4);
  EXPECT_NEAR(p.scale.x, 1, 1e-6);
  // A deep background follows the camera more than a shallow one.
  auto deep = camera_math::BackgroundParallax({30, 5}, 8.25f, 300, stored, {1, 1});
  auto shallow = camera_math::BackgroundParallax({30, 5}, 8.25f, 1, stored, {1, 1});
  EXPECT_LT(std::fabs(deep.position.x - 30), std::fabs(shallow.position.x - 30));
  EXPECT_EQ(camera_math::ShakeFrames(1, DT), 12) << "0.2 s at 60 steps a second";
  EXPECT_EQ(camera_math::ShakeFrames(0, DT), 0);
}

TEST(ControlsMath, JoystickSnapsExceptAnUpwardAimWhileWalking) {
  Vec2 up_right = Vec2{0.3f, 1}.Normalized();
  EXPECT_EQ(controls_math::JoystickInput(up_right, true), up_right) << "walking: free aim";
  EXPECT_EQ(controls_math::JoystickInput(up_right, false), (Vec2{0, 1})) << "flying: snaps up";
  // A tie goes to the earlier direction: at the very centre all eight are as near.
  EXPECT_EQ(controls_math::NearestSnapDirection({0, 0}), (Vec2{0, 1}));
  Vec2 just_right = Vec2{std::sin(PI / 8 + 0.01f), std::cos(PI / 8 + 0.01f)};
  EXPECT_EQ(controls_math::NearestSnapDirection(just_right), Vec2(1, 1).Normalized());
  Vec2 diagonal = Vec2{-1, 1}.Normalized();
  EXPECT_EQ(controls_math::JoystickInput(Vec2{-0.9f, 0.6f}.Normalized(), true), diagonal)
      << "sideways of 45 degrees snaps even while walking";
  // The walking aim.
  EXPECT_FLOAT_EQ(controls_math::WalkingAim({0, 0}, true, false, false, false, false), PI / 4);
  EXPECT_FLOAT_EQ(controls_math::WalkingAim({0, 0}, false, false, false, false, false), 3 * PI / 4);
  EXPECT_FLOAT_EQ(controls_math::WalkingAim({0, 0}, true, false, false, true, false), PI / 2);
  EXPECT_FLOAT_EQ(controls_math::WalkingAim({0, 0}, true, false, true, true, false), PI / 4);
  EXPECT_FLOAT_EQ(controls_math::WalkingAim({0, 0}, true, false, false, false, true), -PI / 2);
  EXPECT_FLOAT_EQ(controls_math::WalkingAim(up_right, true, false, false, false, false),
                  std::atan2(up_right.y, up_right.x));
}

TEST(ControlsMath, GuideDotsStopAtTheWallAndTheArrowTurnsWithTheRope) {
  // A wall 3.5 units along the aim: dots 1 to 3 show, the rest are behind it.
  EXPECT_EQ(controls_math::VisibleGuideDots(3.5f).to_string(), "0000111");
  EXPECT_EQ(controls_math::VisibleGuideDots(3.0f).to_string(), "0000011") << "a dot on the wall";
  EXPECT_EQ(controls_math::VisibleGuideDots(INFINITY).to_string(), "1111111");
  EXPECT_EQ(controls_math::VisibleGuideDots(0.0f).to_string(), "0000000");
  // Hanging straight down the arrow points where the joystick points.
  auto arrow = controls_math::SwingArrowFor({1, 0}, -PI / 2);
  EXPECT_NEAR(arrow.direction.x, 1, 1e-6);
  EXPECT_NEAR(arrow.direction.y, 0, 1e-6);
  EXPECT_FLOAT_EQ(arrow.distance_in_radii, 2.3f);
  EXPECT_FLOAT_EQ(controls_math::SwingArrowFor({0, -1}, 0).distance_in_radii, 2.55f);
  EXPECT_FLOAT_EQ(controls_math::SwingArrowFor(Vec2{1, -1}.Normalized(), 0).distance_in_radii,
                  2.425f);
}

TEST(RaceRoute, PointsTestsAndRemainingLength) {
  // "Start" and P1..P5 along a zigzag.
  std::vector<Vec2> points{{0, 0}, {10, 0}, {20, 5}, {30, 0}, {40, 5}, {50, 0}};
  std::vector<float> d = RaceRouteScript::RemainingLengths(points);
  ASSERT_EQ(d.size(), 6u);
  EXPECT_EQ(d.back(), 0);
  EXPECT_NEAR(d[0], 10 + 4 * std::sqrt(125.0f), 1e-3);
  EXPECT_TRUE(RaceRouteScript::PointPassed(points, {0, 0}, 0));
  EXPECT_FALSE(RaceRouteScript::PointPassed(points, {0, 0}, 5));
  EXPECT_TRUE(RaceRouteScript::PointPassed(points, {14, 0}, 1));
  EXPECT_FALSE(RaceRouteScript::PointPassed(points, {8, 0}, 1));
  EXPECT_TRUE(RaceRouteScript::PointInside(points, {0, 0}, 0));
  EXPECT_FALSE(RaceRouteScript::PointInside(points, {0, 0}, 5));
}

TEST(PlaceText, OrdinalsUpToTheThird) {
  EXPECT_EQ(GameScript::PlaceText(1), "1st");
  EXPECT_EQ(GameScript::PlaceText(2), "2nd");
  EXPECT_EQ(GameScript::PlaceText(3), "3rd");
  EXPECT_EQ(GameScript::PlaceText(4), "4th");
  EXPECT_EQ(GameScript::PlaceText(11), "11th");
}

TEST(Gravity, TheEndlessRunsLevelsHaveTheirOwn) {
  using Mode = GameData::GameMode;
  struct Case {
    Mode mode;
    int level;
    Vec2 gravity;
  };
  for (Case c : {Case{Mode::InfinityRun, 2, {0, -4}}, Case{Mode::InfinityRun, 3, {0, 0}},
                 Case{Mode::InfinityRun, 4, {0, -20}}, Case{Mode::InfinityRun, 1, {0, -9.8f}},
                 Case{Mode::TimeTrial, 3, {0, -9.8f}}, Case{Mode::Multiplayer, 4, {0, -9.8f}}}) {
    EXPECT_EQ(GameScript::GravityFor(c.mode, c.level), c.gravity) << c.level;
  }
}

}  // namespace
}  // namespace vantrel
