// Contacts and surfaces: what the landing test and the flying bounce rely on.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/physics_scene.h"

namespace vantrel::testing {
namespace {

// Whatever the tracer's winding, a body lands on a traced outline from the empty side and
// reports the contact below it; the list is reused without allocating.
TEST(PhysicsContacts, ABodyRestingOnTheWallsReportsAContactBelowIt) {
  for (bool outer_ccw : {true, false}) {
    SCOPED_TRACE(outer_ccw ? "counter-clockwise outline" : "clockwise outline");
    PhysicsScene s;
    PolygonCollider& walls = s.Walls(UWithHoles(outer_ccw, !outer_ccw));
    int other_layer = s.world.layers().NameToLayer("Coins");
    auto ball = s.Ball({5, 8}, 0.5f);  // above the floor of the gap between the arms
    s.Steps(120);
    Vec2 centre = ball.body.position();
    EXPECT_NEAR(centre.y, 4.5f, 0.02f) << "resting on the gap's floor";

    std::vector<ContactPoint> contacts;
    contacts.reserve(8);
    const ContactPoint* storage = contacts.data();
    ASSERT_GE(ball.collider.GetContacts(contacts), 1);
    for (const ContactPoint& c : contacts) {
      Vec2 d = centre - c.point;
      EXPECT_GT(d.y, std::fabs(d.x)) << "below the centre";
      EXPECT_NEAR(c.normal.y, 1.0f, 1e-3f) << "from the floor towards the ball";
      EXPECT_EQ(c.other_collider, &walls);
      EXPECT_EQ(c.collider, &ball.collider);
    }
    EXPECT_EQ(ball.collider.GetContacts(contacts), static_cast<int>(contacts.size()));
    EXPECT_EQ(contacts.data(), storage) << "the caller's list is reused";

    std::vector<ContactPoint> seen_by_walls;
    ASSERT_GE(walls.GetContacts(seen_by_walls), 1);
    EXPECT_NEAR(seen_by_walls[0].normal.y, -1.0f, 1e-3f);
    EXPECT_TRUE(ball.collider.IsTouchingLayers(s.walls));
    EXPECT_FALSE(ball.collider.IsTouchingLayers(LayerBit(other_layer)));
    EXPECT_TRUE(ball.collider.IsTouching(walls));
  }
}

// Rebound speed over impact speed at one bounce.
struct Bounce {
  float impact = 0, rebound = 0;
  float ratio() const { return rebound / impact; }
};

// Steps until the ball's vertical speed jumps up by more than gravity can explain. The impact
// speed is the one the solver meets: gravity acts first within the step.
Bounce NextBounce(PhysicsScene& s, RigidBody& body) {
  for (int i = 0; i < 600; ++i) {
    float before = body.velocity().y;
    s.Steps(1);
    float after = body.velocity().y;
    if (before < -1.0f && after - before > 1.0f)
      return {-before - s.world.gravity().y * Time::FIXED_DELTA_TIME, after};
  }
  ADD_FAILURE() << "no bounce";
  return {1, 0};
}

// The bounciness is changed while the ball rises from its first bounce. In the second case the
// bounce is so low that Box2D keeps the contact between the two bounces, which would keep the
// old bounciness unless the contact is told.
TEST(PhysicsContacts, ABouncinessChangeTakesEffectOnTheNextBounce) {
  struct Case {
    const char* what;
    float start_y, start_speed, first, second;
  } cases[] = {
      {"a high bounce", 3.0f, 0.0f, 0.9f, 0.2f},
      {"a low bounce that keeps its contact", 0.52f, -3.0f, 0.5f, 1.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    s.Ground();
    auto material = std::make_shared<PhysicsMaterial>(0.0f, c.first);
    auto ball = s.Ball({0, c.start_y});
    ball.collider.set_shared_material(material);
    ball.body.set_velocity({0, c.start_speed});
    EXPECT_NEAR(NextBounce(s, ball.body).ratio(), c.first, 0.03f);
    material->set_bounciness(c.second);
    EXPECT_NEAR(NextBounce(s, ball.body).ratio(), c.second, 0.03f);
  }
}

TEST(PhysicsContacts, AFrictionChangeReachesASlidingBody) {
  PhysicsScene s;
  s.Ground().set_shared_material(std::make_shared<PhysicsMaterial>(1.0f, 0.0f));
  auto crate = s.Crate({0, 0.5f}, {1, 1});
  EXPECT_EQ(crate.collider.shared_material(), nullptr);
  PhysicsMaterial& material = crate.collider.material();  // made for the crate alone
  EXPECT_EQ(material.friction(), PhysicsMaterial::DEFAULT_FRICTION);
  material.set_friction(0.0f);  // frictions mix as a geometric mean: none at all
  crate.body.set_velocity({3, 0});
  s.Steps(30);
  EXPECT_NEAR(crate.body.velocity().x, 3.0f, 0.05f) << "no friction, no slowing";
  material.set_friction(1.0f);
  s.Steps(30);
  EXPECT_NEAR(crate.body.velocity().x, 0.0f, 0.01f) << "stopped within half a second";
}

}  // namespace
}  // namespace vantrel::testing
