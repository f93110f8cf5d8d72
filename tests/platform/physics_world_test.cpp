// The world in the loop: the stepping switch, determinism, bodies and transforms in step,
// layers, body settings, gravity and outlines from untrusted files.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <functional>
#include <vector>

#include "platform/physics_scene.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

std::uint32_t Bits(float v) {
  return std::bit_cast<std::uint32_t>(v);
}

TEST(PhysicsWorld, ASwitchedOffWorldMovesNothingAndDropsTheForcesMeantForItsSteps) {
  PhysicsScene s;
  s.Ground();
  auto ball = s.Ball({0, 5});
  auto crate = s.Crate({3, 0.5f}, {1, 1});
  ball.body.set_velocity({1, 0});
  s.world.set_stepping(false);
  Vec2 ball_at = ball.body.position(), crate_at = crate.body.position();
  for (int i = 0; i < 30; ++i) {
    ball.body.AddForce({0, 100});
    s.Steps(1);
  }
  EXPECT_EQ(Bits(ball.body.position().x), Bits(ball_at.x));
  EXPECT_EQ(Bits(ball.body.position().y), Bits(ball_at.y));
  EXPECT_EQ(Bits(ball.object.transform().position().y), Bits(ball_at.y));
  EXPECT_EQ(Bits(crate.body.position().y), Bits(crate_at.y));
  EXPECT_EQ(ball.body.velocity(), Vec2(1, 0)) << "the velocity waits for the world";

  s.world.set_stepping(true);
  s.Steps(1);
  EXPECT_NEAR(ball.body.velocity().y, s.world.gravity().y * Time::FIXED_DELTA_TIME, 1e-5f)
      << "one step of gravity, no pile of forces";
  EXPECT_GT(ball.body.position().x, ball_at.x);
}

// A scripted run touching every part of the world: walls, bodies of each kind, forces, a
// bounciness change, the stepping switch, a gravity change, a body leaving and coming back.
std::vector<std::uint32_t> ScriptedRun() {
  PhysicsScene s;
  s.Walls(UWithHoles(false, true));
  s.Ground();
  auto bouncy = std::make_shared<PhysicsMaterial>(0.3f, 0.6f);
  std::vector<PhysicsScene::Body> bodies;
  for (int i = 0; i < 5; ++i) {
    bodies.push_back(
        s.Ball({1.0f + 2.0f * static_cast<float>(i), 14.0f + 0.7f * static_cast<float>(i)},
               0.3f + 0.05f * static_cast<float>(i)));
    bodies.back().collider.set_shared_material(bouncy);
    bodies.back().body.set_velocity({0.5f * static_cast<float>(i) - 1.0f, 0});
  }
  for (int i = 0; i < 3; ++i)
    bodies.push_back(s.Crate({-6.0f + 2.5f * static_cast<float>(i), 3.0f + static_cast<float>(i)},
                             {0.8f, 0.6f}));
  auto platform = s.Crate({-15, 1}, {3, 0.5f}, "Platform");
  platform.body.set_body_type(RigidBody::BodyType::Kinematic);
  platform.body.set_velocity({0.7f, 0});
  bodies.push_back(platform);

  std::vector<std::uint32_t> trace;
  for (int step = 0; step < 300; ++step) {
    if (step % 7 == 0) bodies[1].body.AddForce({3, 20});
    if (step == 60) bouncy->set_bounciness(0.1f);
    if (step == 100) s.world.set_stepping(false);
    if (step == 110) s.world.set_stepping(true);
    if (step == 150) s.world.set_gravity({0.5f, -4.0f});
    if (step == 170) bodies[2].object.SetActive(false);
    if (step == 180) bodies[2].object.SetActive(true);
    s.Steps(1);
    for (auto& b : bodies) {
      trace.push_back(Bits(b.body.position().x));
      trace.push_back(Bits(b.body.position().y));
      trace.push_back(Bits(b.body.rotation()));
    }
  }
  return trace;
}

TEST(PhysicsWorld, TheSameScriptedRunGivesTheSameWorldBitForBit) {
  std::vector<std::uint32_t> first = ScriptedRun();
  std::vector<std::uint32_t> second = ScriptedRun();
  ASSERT_EQ(first.size(), second.size());
  EXPECT_TRUE(first == second);
  // And the run did something: the first ball's height changed over it.
  EXPECT_NE(first[1], first[first.size() - 27 + 1]);
}

TEST(PhysicsWorld, BodiesAndTransformsStayInStep) {
  PhysicsScene s;
  GameObject& parent = s.t.Object("Parent");
  parent.transform().local_position = {10, 0, 0};
  parent.transform().local_rotation = 90.0f;
  GameObject& child = parent.CreateChild("Ball");
  child.transform().local_position = {0, 0, 2};  // world (10, 0), depth 2
  auto& body = child.AddComponent<RigidBody>();
  child.AddComponent<CircleCollider>(0.5f);
  body.set_angular_velocity(90.0f);
  body.set_angular_drag(0.0f);

  s.Steps(60);
  Vec3 world = child.transform().position();
  EXPECT_LT(body.position().y, -4.0f) << "falls down the world, not the parent's frame";
  EXPECT_NEAR(world.x, body.position().x, 1e-4f);
  EXPECT_NEAR(world.y, body.position().y, 1e-4f);
  EXPECT_EQ(world.z, 2.0f) << "the depth is the scene's, not the physics'";
  EXPECT_NEAR(child.transform().rotation(), body.rotation(), 1e-3f);
  EXPECT_NEAR(body.rotation(), 90.0f + 90.0f, 0.05f) << "degrees, counter-clockwise";

  // Moved by hand: the body follows at the next synchronisation, keeping its velocity.
  Vec2 velocity = body.velocity();
  child.transform().set_position(Vec2{-5, 3});
  EXPECT_EQ(body.position(), Vec2(-5, 3)) << "read before the body has followed";
  s.Steps(1);
  EXPECT_NEAR(body.position().x, -5.0f + velocity.x * Time::FIXED_DELTA_TIME, 1e-3f);
  EXPECT_LT(body.position().y, 3.0f);
  EXPECT_GT(body.position().y, 2.5f);

  // Placed through the body: both move at once, and queries see it at once.
  body.set_position({40, 40});
  EXPECT_EQ(body.position(), Vec2(40, 40));
  EXPECT_NEAR(child.transform().position().x, 40.0f, 1e-4f);
  EXPECT_NE(s.world.OverlapPoint({40, 40}), nullptr);
}

// The finish area: a trigger box whose object is moved and scaled when the race is set up.
TEST(PhysicsWorld, AStaticColliderFollowsItsObjectAndItsScale) {
  PhysicsScene s;
  int finish_layer = s.world.layers().NameToLayer("Finish");
  BoxCollider& finish = s.StaticBox({0, 0}, {1, 1}, finish_layer);
  finish.set_is_trigger(true);
  s.Steps(1);
  finish.transform().local_position = {20, 5, 0};
  finish.transform().local_scale = {4, 2};
  EXPECT_TRUE(finish.OverlapPoint({21.5f, 5.5f})) << "the collider's own query looks at once";
  EXPECT_FALSE(finish.OverlapPoint({17.5f, 5.0f}));
  EXPECT_FALSE(finish.OverlapPoint({0, 0}));
  s.Steps(1);
  EXPECT_EQ(s.world.OverlapPoint({18.2f, 4.2f}), &finish);
  EXPECT_NEAR(finish.bounds().min.x, 18.0f, 1e-4f);
  EXPECT_NEAR(finish.bounds().max.y, 6.0f, 1e-4f);

  // A trigger does not stop a body, and the world's queries can be told to pass it by.
  auto ball = s.Ball({20, 8}, 0.3f);
  s.Steps(60);
  EXPECT_LT(ball.body.position().y, 4.0f);
  s.world.set_queries_hit_triggers(false);
  EXPECT_EQ(s.world.OverlapPoint({20, 5}), nullptr);
}

// A wall under a moving platform: its own values never change, only its parent's (or its parent).
TEST(PhysicsWorld, AStaticColliderFollowsWhatItsParentsDo) {
  PhysicsScene s;
  GameObject& platform = s.t.Object("Platform");
  GameObject& arm = platform.CreateChild("Arm");
  arm.transform().local_position = {2, 0, 0};
  GameObject& wall = arm.CreateChild("Wall");
  wall.transform().local_position = {1, 0, 0};
  auto& box = wall.AddComponent<BoxCollider>(Vec2{1, 1});
  box.set_layer(s.walls_layer);
  s.Steps(2);
  EXPECT_EQ(s.world.OverlapPoint({3, 0}), &box);

  struct Move {
    const char* what;
    std::function<void()> apply;
    Vec2 inside, outside;
  };
  const Move moves[] = {
      {"the platform moves",
       [&] {
         platform.transform().local_position = {10, 0, 0};
       },
       {13, 0},
       {3, 0}},
      {"the arm turns", [&] { arm.transform().local_rotation = 90.0f; }, {12, 1}, {13, 0}},
      {"the platform grows",
       [&] {
         platform.transform().local_scale = {2, 2};
       },
       {14, 2.8f},
       {12, 1}},
      {"the wall leaves its parents", [&] { wall.SetParent(nullptr); }, {1, 0}, {14, 2}},
  };
  for (const Move& m : moves) {
    m.apply();
    s.Steps(1);
    EXPECT_EQ(s.world.OverlapPoint(m.inside), &box) << m.what;
    EXPECT_EQ(s.world.OverlapPoint(m.outside), nullptr) << m.what;
  }
  // The scale reached the shape: two units across under the grown platform, one on its own.
  EXPECT_NEAR(box.bounds().max.x - box.bounds().min.x, 1.0f, 1e-4f);
  wall.SetParent(&platform);
  s.Steps(1);
  EXPECT_NEAR(box.bounds().max.x - box.bounds().min.x, 2.0f, 1e-4f);
}

TEST(PhysicsWorld, LayersThatDoNotCollidePassThroughEachOther) {
  PhysicsScene s;
  s.Ground();
  int ghosts = s.world.layers().NameToLayer("Ghosts");
  s.world.layers().SetCollision(ghosts, s.walls_layer, false);
  EXPECT_EQ(s.world.layers().NameToLayer("Ghosts"), ghosts);
  EXPECT_EQ(s.world.layers().GetMask({"Walls", "Ghosts"}), s.walls | LayerBit(ghosts));
  auto solid = s.Ball({-2, 2});
  auto ghost = s.Ball({2, 2});
  ghost.collider.set_layer(ghosts);
  s.Steps(60);
  EXPECT_NEAR(solid.body.position().y, 0.5f, 0.02f);
  EXPECT_LT(ghost.body.position().y, -1.0f);
  EXPECT_TRUE(solid.collider.IsTouchingLayers(s.walls));
  EXPECT_FALSE(ghost.collider.IsTouchingLayers(s.walls));
}

TEST(PhysicsWorld, BodySettingsActAsDocumented) {
  PhysicsScene s;
  s.world.set_gravity({0, 0});
  auto small = s.Ball({0, 0}, 0.2f, "Small");
  auto large = s.Ball({10, 0}, 2.0f, "Large");
  auto frozen = s.Crate({20, 0}, {1, 1}, "Frozen");
  auto kinematic = s.Crate({30, 0}, {1, 1}, "Kinematic");
  for (auto* b : {&small, &large})
    b->body.set_mass(2.0f);
  frozen.body.set_freeze_rotation(true);
  kinematic.body.set_body_type(RigidBody::BodyType::Kinematic);
  kinematic.body.set_velocity({2, 0});

  small.body.AddForce({10, 0});
  large.body.AddForce({10, 0});
  frozen.body.AddTorque(50.0f);
  large.body.AddTorque(50.0f);
  s.Steps(1);
  float expected = 10.0f / 2.0f * Time::FIXED_DELTA_TIME;
  EXPECT_NEAR(small.body.velocity().x, expected, 1e-5f) << "the mass, not the size, answers";
  EXPECT_NEAR(large.body.velocity().x, expected, 1e-5f);
  EXPECT_EQ(frozen.body.angular_velocity(), 0.0f);
  EXPECT_GT(large.body.angular_velocity(), 0.0f) << "a positive torque turns anticlockwise";

  s.world.set_gravity({0, -9.81f});
  s.Steps(59);
  EXPECT_NEAR(kinematic.body.position().x, 32.0f, 1e-3f);
  EXPECT_EQ(kinematic.body.position().y, 0.0f) << "no gravity for a kinematic body";

  // A collider put on before its body moves with the body once it comes.
  GameObject& late = s.t.Object("Late");
  late.transform().local_position = {40, 0, 0};
  auto& collider = late.AddComponent<CircleCollider>(0.5f);
  EXPECT_EQ(collider.attached_rigid_body(), nullptr);
  auto& body = late.AddComponent<RigidBody>();
  EXPECT_EQ(collider.attached_rigid_body(), &body);
  s.Steps(30);
  EXPECT_LT(collider.bounds().max.y, -0.5f);
  EXPECT_EQ(s.world.OverlapPoint({40, 0}), nullptr) << "nothing stays behind at the start";

  // Without its body the collider stays, static, where the body left it.
  Vec2 left_at = body.position();
  s.t.app->scenes().Destroy(body);
  s.Steps(30);
  EXPECT_EQ(collider.attached_rigid_body(), nullptr);
  EXPECT_EQ(s.world.OverlapPoint(left_at), &collider);
}

// Box2D lets a body at rest sleep; what the race does to it next must wake it.
TEST(PhysicsWorld, ChangesReachBodiesAtRest) {
  struct Case {
    const char* what;
    std::function<void(PhysicsScene&, PhysicsScene::Body&)> change;
    float rises_above, falls_below;  // the height after half a second lies between
  } cases[] = {
      {"gravity turned upwards",
       [](PhysicsScene& s, auto&) {
         s.world.set_gravity({0, 5});
       },
       1.0f, INFINITY},
      {"put in the air through the body",
       [](PhysicsScene&, PhysicsScene::Body& b) {
         b.body.set_position({0, 5});
       },
       -INFINITY, 4.0f},
      {"put in the air through the transform",
       [](PhysicsScene&, PhysicsScene::Body& b) {
         b.object.transform().local_position = {0, 5, 0};
       },
       -INFINITY, 4.0f},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    PhysicsScene s;
    s.Ground();
    auto ball = s.Ball({0, 0.6f});
    s.Steps(180);
    ASSERT_FALSE(ball.body.IsAwake()) << "at rest long enough to sleep";
    c.change(s, ball);
    s.Steps(30);
    EXPECT_GT(ball.body.position().y, c.rises_above);
    EXPECT_LT(ball.body.position().y, c.falls_below);
  }
}

// Outlines come from map files anyone may have made. Box2D aborts the program on repeated
// chain points and on a box without area; none of that must get through.
TEST(PhysicsWorld, OutlinesAndShapesFromUntrustedFilesAreMadeSafe) {
  LogCapture log;
  PhysicsScene s;
  Paths paths = UWithHoles();
  paths[0].push_back(paths[0].front());  // the tracer closed the loop itself
  paths[1].insert(paths[1].begin() + 1, paths[1][1]);
  paths.push_back({{50, 50}, {NAN, 1}, {51, 50}});
  paths.push_back({{60, 60}, {60.001f, 60}, {60, 60.002f}});
  paths.push_back({});
  PolygonCollider& walls = s.Walls(paths);
  walls.SetPath(99, paths[0]);  // logged, ignored
  auto ball = s.Ball({5, 8});
  auto flat = s.Crate({-8, 3}, {1, 1});
  flat.object.transform().local_scale = {0, 1};
  s.Steps(120);
  EXPECT_NEAR(ball.body.position().y, 4.5f, 0.02f) << "the good part of the outline holds";
  EXPECT_EQ(s.world.OverlapPoint({1.5f, 2}), &walls);
  EXPECT_EQ(s.world.OverlapPoint({5, 1.5f}), nullptr);
  EXPECT_TRUE(log.Contains("no path 99"));

  flat.object.transform().local_position = {NAN, 0, 0};
  ball.body.set_position({NAN, 1});
  s.Steps(2);
  EXPECT_TRUE(std::isfinite(flat.body.position().x));
  EXPECT_TRUE(std::isfinite(ball.body.position().x));
}

}  // namespace
}  // namespace vantrel::testing
