// An arm told to reach for a point: the pull that lets the menus' racers reach for the finger,
// on the real soft chain and its real steps.
#include <gtest/gtest.h>

#include <cmath>

#include "character/dynamic_hand.h"
#include "platform/game_object.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render_fixture.h"

namespace vantrel::testing {
namespace {

constexpr float PULL = 90.0f;
constexpr float MAX_PULL = 60.0f;

struct Arm {
  Arm() : f(320, 180) {
    body = &f.scene().CreateObject("body");
    GameObject& o = f.scene().CreateObject("Hand1");
    o.AddComponent<MeshRenderer>();
    hand = &o.AddComponent<DynamicHand>();
    f.Frame();  // awake
    hand->Init(body, nullptr, {0.35f, -0.13f}, 1450, 1550, 0.65f, 0.54f, 20);
    hand->_update_timescale = DynamicRope::TimeScale::Update;
  }
  void Frames(int n) { f.app->RunFrames(n); }
  Vec2 Shoulder() const { return hand->point(0); }
  // How well the arm points at `target`: 1 straight at it.
  float Aim(Vec2 target) const {
    Vec2 arm = (hand->TipPosition() - Shoulder()).Normalized();
    return arm.x * (target - Shoulder()).Normalized().x +
           arm.y * (target - Shoulder()).Normalized().y;
  }
  RenderFixture f;
  GameObject* body = nullptr;
  DynamicHand* hand = nullptr;
};

TEST(DynamicHandReach, AnArmReachesForAPointAnywhereAroundItAndHangsAgainWhenLetGo) {
  struct Case {
    const char* where;
    Vec2 offset;  // from the shoulder, beyond the arm's reach
  };
  for (Case c : {Case{"above", {0.0f, 2.0f}}, Case{"up and out", {1.5f, 1.5f}},
                 Case{"across the body", {-2.0f, 0.3f}}, Case{"out to the side", {2.0f, -0.2f}}}) {
    SCOPED_TRACE(c.where);
    Arm a;
    a.Frames(60);
    Vec2 shoulder = a.Shoulder();
    ASSERT_LT(a.hand->TipPosition().y, shoulder.y - 0.5f) << "it hangs at first";
    Vec2 target = shoulder + c.offset;
    a.hand->ReachToward(target, PULL, MAX_PULL);
    a.Frames(90);
    EXPECT_GT(a.Aim(target), 0.9f) << "the arm points at the target";
    // The arm is a chain of fixed links: it stretches toward the point, never past its length.
    float reach = Vec2::Distance(a.hand->TipPosition(), shoulder);
    EXPECT_GT(reach, 0.5f);
    EXPECT_LT(reach, 0.7f);
    a.hand->StopReaching();
    a.Frames(180);
    EXPECT_LT(a.hand->TipPosition().y, shoulder.y - 0.5f) << "let go, it falls back";
  }
}

TEST(DynamicHandReach, ANearPointIsReachedWithoutOvershootingIt) {
  Arm a;
  a.Frames(30);
  Vec2 target = a.Shoulder() + Vec2{0.3f, -0.45f};
  a.hand->ReachToward(target, PULL, MAX_PULL);
  a.Frames(240);
  EXPECT_LT(Vec2::Distance(a.hand->TipPosition(), target), 0.2f);
}

}  // namespace
}  // namespace vantrel::testing
