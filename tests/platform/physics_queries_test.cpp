// Ray casts and overlap queries against real Box2D colliders, as the rope and the walking use
// them.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <functional>

#include "platform/physics_scene.h"

namespace vantrel::testing {
namespace {

::testing::AssertionResult Near(Vec2 got, Vec2 want, float tolerance = 1e-4f) {
  // A NaN in either vector makes this comparison false, so a broken hit point fails here and never
  // passes as near.
  if ((got - want).Length() <= tolerance) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure()
         << "(" << got.x << ", " << got.y << ") is not (" << want.x << ", " << want.y << ")";
}

// One ray and the hit it should give. The length is in world units whatever the size of the
// direction: from (-2, 7) along (2, 0) the wall at x 0 is 2 away, not 1. The last three fields are
// read only when a hit is expected.
struct RayCase {
  const char* what;
  Vec2 origin, direction;
  float distance;
  bool hits;
  Vec2 point, normal;
  float hit_distance;
};

// Against the U of UWithHoles (walls at the origin).
const RayCase kURays[] = {
    {"down into the gap, onto its floor", {5, 12}, {0, -1}, 20, true, {5, 4}, {0, 1}, 8},
    {"from the right onto the outer side", {12, 2}, {-1, 0}, 20, true, {10, 2}, {1, 0}, 2},
    {"a direction that is not unit length", {-2, 7}, {2, 0}, 20, true, {0, 7}, {-1, 0}, 2},
    {"across the gap onto the inner side of an arm",
     {5, 7},
     {1, -1},
     20,
     true,
     {7, 5},
     {-1, 0},
     2.0f * std::sqrt(2.0f)},
    {"out of the bar's hole onto its side",
     {5, 1.5f},
     {1, 0},
     20,
     true,
     {5.5f, 1.5f},
     {-1, 0},
     0.5f},
    {"starting inside the solid", {1.5f, 2}, {0, 1}, 20, true, {1.5f, 2}, {0, -1}, 0},
    {"away from everything", {5, 12}, {0, 1}, 20, false, {}, {}, 0},
    {"too short to reach", {5, 12}, {0, -1}, 5, false, {}, {}, 0},
    {"a negative length reaches nothing", {5, 12}, {0, -1}, -3, false, {}, {}, 0},
    {"crossing the whole U through both holes",
     {12, 1.5f},
     {-1, 0},
     20,
     true,
     {10, 1.5f},
     {1, 0},
     2},
};

// The same table runs for the four pairings of outer and hole winding, because a normal taken from
// the order of the points would flip with them. The expected normals face the side the ray comes
// from, except for a start inside the solid, where the hit is the origin itself, at distance 0,
// with the ray's direction reversed.
TEST(PhysicsRaycast, MeetsTheOutlineAtTheRightPointWithTheOutwardNormal) {
  for (bool outer_ccw : {true, false}) {
    for (bool holes_ccw : {true, false}) {
      PhysicsScene s;
      s.Walls(UWithHoles(outer_ccw, holes_ccw));
      for (const RayCase& c : kURays) {
        SCOPED_TRACE(::testing::Message() << c.what << " (outer ccw " << outer_ccw << ", holes ccw "
                                          << holes_ccw << ")");
        // The span's size caps the number of hits. The same ray is cast with one slot and with
        // four, so a second hit on the same collider would show only in the larger buffer.
        std::array<RaycastHit, 1> hit;
        std::array<RaycastHit, 4> room;
        int n = s.world.Raycast(c.origin, c.direction, c.distance, s.walls, hit);
        ASSERT_EQ(n, c.hits ? 1 : 0);
        EXPECT_EQ(s.world.Raycast(c.origin, c.direction, c.distance, s.walls, room), n)
            << "one hit per collider, however many of its edges the ray crosses";
        if (!c.hits) continue;
        EXPECT_TRUE(Near(hit[0].point, c.point));
        EXPECT_TRUE(Near(hit[0].normal, c.normal));
        EXPECT_NEAR(hit[0].distance, c.hit_distance, 1e-4f);
        // The fraction is measured against the length asked for: the ray down into the gap hits
        // after 8 of its 20 units, so 0.4.
        EXPECT_NEAR(hit[0].fraction, c.hit_distance / c.distance, 1e-5f);
      }
    }
  }
}

// Far from the origin a short ray ends where it starts in float; Box2D aborts on such a ray.
TEST(PhysicsRaycast, ARayTooShortForItsPlaceSeesNothingInsteadOfAborting) {
  // Near 1e10 neighbouring floats lie 1024 apart, so adding 0.001 or 1 gives the origin back; near
  // 3e38 even 1e8 is lost. The other combinations do have length but run far away from the walls,
  // so zero hits is right for them too.
  PhysicsScene s;
  s.Walls(UWithHoles(true, true));
  std::array<RaycastHit, 2> hits;
  for (Vec2 origin : {Vec2{1e10f, 1e10f}, Vec2{-3e38f, 5.0f}, Vec2{5.0f, 3e38f}}) {
    for (float distance : {1e-3f, 1.0f, 1e8f}) {
      EXPECT_EQ(s.world.Raycast(origin, {1, 0}, distance, s.walls, hits), 0)
          << origin.x << " " << origin.y << " " << distance;
    }
  }
  // Near the walls, the same query still meets them.
  EXPECT_EQ(s.world.Raycast({12, 2}, {-1, 0}, 20, s.walls, hits), 1);
}

TEST(PhysicsRaycast, FillsTheCallersBufferNearestFirstOneHitPerCollider) {
  PhysicsScene s;
  // The far wall is made first, so world order alone would put it first.
  BoxCollider& far_wall = s.StaticBox({20, 0}, {2, 10}, s.walls_layer);
  // Each box is 2 wide, so the near one is met at x 9 and the far one at x 19; the ball of radius
  // 1 at x 30 is met at x 29.
  BoxCollider& near_wall = s.StaticBox({10, 0}, {2, 10}, s.walls_layer);
  auto post = s.Ball({30, 0}, 1.0f);
  post.body.set_body_type(RigidBody::BodyType::Static);
  LayerMask default_layer = LayerBit(PhysicsLayers::DEFAULT_LAYER);

  // With three colliders in the ray's way and a single slot, keeping whichever was found first
  // could return the far wall. The one slot has to go to the nearest.
  std::array<RaycastHit, 1> one;
  ASSERT_EQ(s.world.Raycast({0, 0}, {1, 0}, 50, ALL_LAYERS, one), 1);
  EXPECT_EQ(one[0].collider, &near_wall);
  EXPECT_TRUE(Near(one[0].point, {9, 0}));

  std::array<RaycastHit, 4> all;
  ASSERT_EQ(s.world.Raycast({0, 0}, {1, 0}, INFINITY, ALL_LAYERS, all), 3);
  EXPECT_EQ(all[0].collider, &near_wall);
  EXPECT_EQ(all[1].collider, &far_wall);
  EXPECT_EQ(all[2].collider, &post.collider);
  EXPECT_NEAR(all[2].distance, 29.0f, 1e-3f);
  EXPECT_EQ(all[2].fraction, 0.0f) << "an unlimited ray has no fraction";

  ASSERT_EQ(s.world.Raycast({0, 0}, {1, 0}, 50, default_layer, one), 1);
  EXPECT_EQ(one[0].collider, &post.collider) << "the mask leaves the walls out";
  EXPECT_TRUE(Near(one[0].normal, {-1, 0}));

  // A ray of 15 ends between the near wall's face at 9 and the far wall's at 19, so one hit is
  // left although the buffer has room for four.
  EXPECT_EQ(s.world.Raycast({0, 0}, {1, 0}, 15, ALL_LAYERS, all), 1);
  EXPECT_EQ(s.world.Raycast({0, 0}, {0, 0}, 50, ALL_LAYERS, all), 0) << "no direction";
  EXPECT_EQ(s.world.Raycast({NAN, 0}, {1, 0}, 50, ALL_LAYERS, all), 0);
  EXPECT_EQ(s.world.Raycast({0, 0}, {1, 0}, 50, ALL_LAYERS, {}), 0) << "no room";
}

TEST(PhysicsOverlap, InteriorIsSolidHolesAreEmptyWhereverTheWallsStand) {
  PhysicsScene s;
  // The walls' object stands turned and moved: the queries work in its frame.
  PolygonCollider& walls = s.Walls(UWithHoles(false, true), {100, 50});
  // A quarter turn anticlockwise takes local (1.5, 2) to (-2, 1.5), and the move then puts it at
  // (98, 51.5). A query that skipped either part would look at empty space.
  walls.transform().local_rotation = 90.0f;
  // The object was turned after its collider was made; this step brings the physics body to the
  // new pose before the world is queried.
  s.Steps(1);
  auto world_point = [&](Vec2 local) { return walls.transform().TransformPoint(local); };
  struct Case {
    const char* where;
    Vec2 local;
    float radius;
    bool solid;
  } cases[] = {
      {"circle in the bar", {1.5f, 2}, 0.3f, true},
      {"circle inside the bar's hole", {5, 1.5f}, 0.3f, false},
      {"circle in the gap between the arms", {5, 7}, 0.3f, false},
      {"circle in the gap touching an arm", {6.8f, 7}, 0.3f, true},
      {"point in the arm", {8.5f, 7}, 0.0f, true},
      {"point in the arm's hole", {1.5f, 7}, 0.0f, false},
  };
  // A radius of 0 picks the point query. World and collider are both asked, since they are
  // separate entry points to the same shape and must agree. The circle at x 6.8 reaches 7.1, just
  // past the arm's inner side at 7.
  for (const Case& c : cases) {
    Vec2 p = world_point(c.local);
    Collider* found = c.radius > 0 ? s.world.OverlapCircle(p, c.radius, s.walls)
                                   : s.world.OverlapPoint(p, s.walls);
    EXPECT_EQ(found, c.solid ? &walls : nullptr) << c.where;
    EXPECT_EQ(c.radius > 0 ? walls.OverlapCircle(p, c.radius) : walls.OverlapPoint(p), c.solid)
        << c.where;
    EXPECT_EQ(s.world.OverlapCircle(p, c.radius, LayerBit(PhysicsLayers::DEFAULT_LAYER)), nullptr)
        << c.where << ": another layer's mask";
  }
}

// Each way of taking a body out of the world hides it from every query, and putting it back
// shows it again.
TEST(PhysicsQueries, ABodyOutOfTheWorldIsSkipped) {
  struct Case {
    const char* how;
    std::function<void(PhysicsScene::Body&, bool)> set_in_world;
  } cases[] = {
      {"object deactivated", [](PhysicsScene::Body& b, bool in) { b.object.SetActive(in); }},
      {"collider disabled", [](PhysicsScene::Body& b, bool in) { b.collider.set_enabled(in); }},
      {"rigid body disabled", [](PhysicsScene::Body& b, bool in) { b.body.set_enabled(in); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.how);
    PhysicsScene s;
    // Without gravity the ball stays at the origin through the steps, so a query that misses it
    // can only mean it was hidden.
    s.world.set_gravity({0, 0});
    auto ball = s.Ball({0, 0});
    s.Steps(1);
    // Asks four ways and reports a disagreement between them, then returns the point query's
    // answer. The circle spans x 0.4 to 1.2, so it meets the ball's edge at 0.5 without holding
    // its centre.
    auto found = [&] {
      std::array<RaycastHit, 1> hit;
      bool point = s.world.OverlapPoint({0.1f, 0}) == &ball.collider;
      bool circle = s.world.OverlapCircle({0.8f, 0}, 0.4f) == &ball.collider;
      bool ray = s.world.Raycast({-5, 0}, {1, 0}, 10, ALL_LAYERS, hit) == 1;
      bool own = ball.collider.OverlapPoint({0.1f, 0});
      EXPECT_EQ(point, circle);
      EXPECT_EQ(point, ray);
      EXPECT_EQ(point, own);
      return point;
    };
    // The ball must be found first, or the misses below would prove nothing.
    ASSERT_TRUE(found());
    c.set_in_world(ball, false);
    EXPECT_FALSE(ball.collider.in_world());
    // Asked before and after a step: the body has to vanish at once, and the step must not bring
    // it back. Its return is likewise checked without a step in between.
    EXPECT_FALSE(found());
    s.Steps(1);
    EXPECT_FALSE(found());
    c.set_in_world(ball, true);
    EXPECT_TRUE(found());
  }
}

}  // namespace
}  // namespace vantrel::testing
