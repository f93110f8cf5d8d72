// The race core on its own: the rope and the character stepped by the core's functions against
// walls of a real physics world, with no race scene, no race controller and no drawing.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <numbers>

#include "platform/physics_scene.h"
#include "race/character_core.h"
#include "race/physics_walls.h"
#include "race/race_core.h"
#include "race/rope_core.h"

namespace vantrel::testing {
namespace {

constexpr float DT = 1.0f / 60.0f;
constexpr float PI = std::numbers::pi_v<float>;
const Vec2 EARTH{0.0f, -9.8f};

// A room of walls and a core whose rope hangs from `anchor` with the body at `body`.
struct CoreRoom {
  PhysicsScene physics;
  PhysicsWalls walls{physics.world, physics.walls};
  RaceCore core;

  // A solid rectangle of wall.
  void Wall(Vec2 lo, Vec2 hi) {
    physics.Walls({{{lo.x, lo.y}, {hi.x, lo.y}, {hi.x, hi.y}, {lo.x, hi.y}}});
  }
  void Hang(Vec2 anchor, Vec2 body, Vec2 velocity = {}) {
    core._character._state = MoveState::Rope;
    core._rope._attach_velocity = velocity;
    rope_core::AddedPoint added = rope_core::AddRopePoint(core._rope, anchor, body, DT, walls);
    ASSERT_TRUE(added.added);
    this->body = body;
  }
  rope_core::SwingOutcome Swing(rope_core::SwingKeys keys = {}) {
    rope_core::SwingOutcome out = rope_core::SwingAgainstWalls(
        core._rope, core._rope_stats, keys, EARTH, DT, 0.5f, core._clock._frame_count, walls);
    core._rope._was_prev_state_rope = true;
    ++core._clock._frame_count;
    body = out.body;
    return out;
  }
  Vec2 body;
};

TEST(RaceCore, AThrowFliesTheRopesLengthAndOnePressThrowsOnce) {
  RaceCore core;
  core._rope_stats.MAX_ROPE_DISTANCE = 10.0f;
  core._rope_stats._rope_throw_speed = 48.0f;  // 0.8 a step
  core._rope._throw_rope_rotation = PI / 4.0f;
  RopeState& rope = core._rope;
  // The button held since before the race's first step throws nothing.
  EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Walking, true, 1),
            rope_core::RopeButton::None);
  EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Walking, false, 1),
            rope_core::RopeButton::None);
  EXPECT_TRUE(rope._space_pressed) << "on the first step a press still counts as held";
  EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Walking, false, 2),
            rope_core::RopeButton::None);
  ASSERT_EQ(rope_core::PressRopeButton(rope, MoveState::Walking, true, 3),
            rope_core::RopeButton::Throw);
  EXPECT_TRUE(rope._throwing_rope);
  EXPECT_FLOAT_EQ(rope._rope_rotation, 5.0f * PI / 4.0f) << "thrown along the aim";
  // Held, the button neither throws again nor lets go; 10 / 0.8: gone on the thirteenth step.
  for (int step = 1; step <= 13; ++step) {
    EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Flying, true, 3 + step),
              rope_core::RopeButton::None);
    bool gone = rope_core::ExtendThrownRope(rope, core._rope_stats, DT);
    EXPECT_EQ(gone, step == 13) << step;
    if (!gone) {
      EXPECT_NEAR(rope._rope_distance, 0.8f * static_cast<float>(step), 1e-4f);
    }
  }
  EXPECT_FALSE(rope._throwing_rope);
  EXPECT_EQ(rope._rope_distance, 0.0f);
  // Let go and pressed again: a throw walking or flying, a release hanging.
  rope_core::PressRopeButton(rope, MoveState::Flying, false, 20);
  EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Flying, true, 21),
            rope_core::RopeButton::Throw);
  rope._throwing_rope = false;
  rope_core::PressRopeButton(rope, MoveState::Rope, false, 22);
  EXPECT_EQ(rope_core::PressRopeButton(rope, MoveState::Rope, true, 23),
            rope_core::RopeButton::Release);
}

TEST(RaceCore, AThrowUpSticksToTheCeilingAndTheSwingCarriesTheFlightOn) {
  CoreRoom room;
  room.Wall({-20, 10}, {20, 12});  // the ceiling's face at y 10
  RopeState& rope = room.core._rope;
  Vec2 body{0, 5};
  rope._throw_rope_rotation = PI / 2.0f;  // straight up
  rope_core::PressRopeButton(rope, MoveState::Flying, false, 2);
  ASSERT_EQ(rope_core::PressRopeButton(rope, MoveState::Flying, true, 3),
            rope_core::RopeButton::Throw);
  std::optional<Vec2> hit;
  int steps = 0;
  while (!hit && steps < 30) {
    rope_core::ExtendThrownRope(rope, room.core._rope_stats, DT);
    hit = rope_core::RopeWallHit(rope, body, 0.5f, room.walls);
    ++steps;
  }
  ASSERT_TRUE(hit);
  // 0.8 a step: the tip reaches the ceiling, 5 above the body's centre, in the seventh step.
  EXPECT_EQ(steps, 7);
  EXPECT_NEAR(hit->x, 0.0f, 1e-4f);
  EXPECT_NEAR(hit->y, 10.0f, 1e-3f);
  // Flying right at 3 units a second: hanging 5 below, the swing turns 3/60 / 5 a step.
  room.Hang(*hit, body, {3, 0});
  EXPECT_EQ(rope._rope_points_count, 1);
  EXPECT_NEAR(rope._rope_distance, 5.0f, 1e-3f);
  EXPECT_NEAR(rope._rope_rotation, -PI / 2.0f, 1e-4f);
  EXPECT_NEAR(rope._rope_angular_velocity, 0.01f, 1e-6f);
  // Let go at once: the body leaves with that velocity, spinning the way the swing turned
  // (counter-clockwise about the anchor above it), 0.05 of its speed a step.
  rope_core::ReleaseMotion off = rope_core::ReleaseVelocity(rope, body, DT);
  EXPECT_NEAR(off.velocity.x, 3.0f, 1e-3f);
  EXPECT_NEAR(off.velocity.y, 0.0f, 1e-3f);
  EXPECT_NEAR(off.torque, 3.0f * 0.05f * 60.0f, 1e-3f);
}

TEST(RaceCore, TheFreeSwingIsADampedPendulum) {
  CoreRoom room;
  const float L = 5.0f;
  const float a0 = 0.2f;  // radians from the bottom, to the left
  Vec2 anchor{0, 10};
  room.Hang(anchor, anchor + Vec2{-std::sin(a0), -std::cos(a0)} * L);
  RopeState& rope = room.core._rope;
  // The bottom is at -pi/2; the swing starts still on the left and comes back up on the right.
  auto from_bottom = [&] { return rope._rope_rotation + PI / 2.0f; };
  EXPECT_NEAR(from_bottom(), -a0, 1e-5f);
  int steps = 0;
  float far = 0.0f;
  for (; steps < 600; ++steps) {
    room.Swing();
    if (steps > 10 && rope._rope_angular_velocity <= 0.0f) break;  // the far side's turn
    far = from_bottom();
  }
  // Half a period of sqrt(L / g) pi (2.24 s, 134 steps), the amplitude damped by exp(-0.05 t).
  const float half_period = PI * std::sqrt(L / 9.8f);
  EXPECT_NEAR(static_cast<float>(steps) * DT, half_period, 0.04f);
  EXPECT_NEAR(far, a0 * std::exp(-0.05f * half_period), 0.004f);
  EXPECT_NEAR(rope._rope_distance, L, 1e-4f) << "no key reels";
  EXPECT_NEAR(Vec2::Distance(room.body, anchor), L, 1e-3f);
}

TEST(RaceCore, ASwingIntoAWallReboundsByTheWallKick) {
  CoreRoom room;
  room.Wall({3, 0}, {5, 20});  // a wall whose face is at x 3
  room.core._rope_stats._rope_wall_kick = 0.6f;
  Vec2 anchor{0, 10};
  room.Hang(anchor, {0, 5});
  RopeState& rope = room.core._rope;
  rope._rope_angular_velocity = 6.0f * DT / 5.0f;  // 6 units a second to the right
  float before = 0.0f;
  rope_core::SwingOutcome hit;
  for (int i = 0; i < 120 && !hit.rebounded; ++i) {
    before = rope._rope_angular_velocity;
    hit = room.Swing();
  }
  ASSERT_TRUE(hit.rebounded);
  EXPECT_FALSE(hit.still_in_wall);
  EXPECT_GT(room.body.x + 0.5f, 2.95f) << "against the wall";
  EXPECT_LE(room.body.x + 0.5f, 3.0f + 1e-3f) << "not in it";
  // Gravity slowed the swing on its way up; the wall sends back 0.6 of what reached it.
  EXPECT_LT(rope._rope_angular_velocity, 0.0f);
  EXPECT_NEAR(-rope._rope_angular_velocity, 0.6f * before, 0.05f * before);
  EXPECT_NEAR(hit.hit_speed, std::fabs(before) * 5.0f / DT, 0.3f);
  // The sound is loud from 5 units a second, silent below 2.5.
  EXPECT_NEAR(hit.hit_volume, std::clamp((hit.hit_speed - 2.5f) / 2.5f, 0.0f, 1.0f), 1e-5f);
  // Driven straight back in, the second hit within 0.04 s loses a further fifth.
  rope._rope_angular_velocity = -rope._rope_angular_velocity;
  float again = rope._rope_angular_velocity;
  rope_core::SwingOutcome second = room.Swing();
  ASSERT_TRUE(second.rebounded);
  EXPECT_NEAR(-rope._rope_angular_velocity, 0.6f * 0.8f * again, 0.02f * again);
}

TEST(RaceCore, TheRopeWrapsRoundACornerAndLetsGoOnTheWayBack) {
  CoreRoom room;
  room.Wall({4, 10}, {8, 15});  // a block whose lower left corner is (4, 10)
  Vec2 anchor{0, 20};
  Vec2 body{5.5f, 9.0f};  // below the block, the rope from the anchor through it
  room.Hang(anchor, body);
  RopeState& rope = room.core._rope;
  const float length = rope._rope_distance;
  EXPECT_NEAR(length, std::hypot(5.5f, 11.0f), 1e-4f);
  // A point within a tenth of the last one is no corner; one the body is inside of neither.
  EXPECT_FALSE(rope_core::AddRopePoint(rope, anchor + Vec2{0.05f, 0}, body, DT, room.walls).added);
  EXPECT_FALSE(rope_core::AddRopePoint(rope, {4, 10}, {5, 12}, DT, room.walls).added);
  rope_core::AddedPoint wrap = rope_core::AddRopePoint(rope, {4, 10}, body, DT, room.walls);
  ASSERT_TRUE(wrap.added && wrap.wrapped);
  EXPECT_EQ(wrap.from, anchor);
  EXPECT_EQ(wrap.threads_distance_before, 0.0f);
  EXPECT_EQ(rope._rope_points_count, 2);
  EXPECT_EQ(rope._rope_joint, Vec2(4, 10));
  // The rope's length is kept: what the new segment takes, the free part gives.
  const float segment = std::hypot(4.0f, 10.0f);
  EXPECT_NEAR(rope._rope_threads_distance, segment, 1e-4f);
  EXPECT_NEAR(rope._rope_distance, length - segment, 1e-4f);
  EXPECT_NEAR(rope._rope_rotation, std::atan2(-1.0f, 1.5f), 1e-5f);
  // Still beyond the line anchor -> corner, the rope stays wrapped; back across it, it lets go
  // and hangs from the anchor again, the body's distance from it free.
  EXPECT_EQ(rope_core::UnwrapRope(rope, {6.0f, 8.5f}), 0);
  EXPECT_EQ(rope._rope_points_count, 2);
  Vec2 back{3.0f, 9.0f};
  EXPECT_EQ(rope_core::UnwrapRope(rope, back), 1);
  EXPECT_EQ(rope._rope_points_count, 1);
  EXPECT_EQ(rope._rope_joint, anchor);
  EXPECT_NEAR(rope._rope_threads_distance, 0.0f, 1e-4f);
  EXPECT_NEAR(rope._rope_distance, segment + Vec2::Distance({4, 10}, back), 1e-4f);
}

TEST(RaceCore, ImpactsAreTheChangeOfVelocityOfAFlight) {
  // Two steps of flight at 13.5 units a second to the right, then the step being judged.
  struct Case {
    const char* what;
    float back;  // the velocity after, units a second to the left
    MoveState before;
    bool game_ended;
    bool impact;
    float strength;
  };
  for (Case c : {Case{"coasting on", -13.5f, MoveState::Flying, false, true, 0.0f},
                 Case{"a dead stop", 0.0f, MoveState::Flying, false, true, 0.5f},
                 Case{"a bounce back", 6.5f, MoveState::Flying, false, true, 1.0f},
                 Case{"just off the rope", 0.0f, MoveState::Rope, false, false, 0.0f},
                 Case{"after the finish", 0.0f, MoveState::Flying, true, false, 0.0f}}) {
    CharacterState character;
    character._state = MoveState::Flying;
    character._prev_state = c.before;
    character._prev_prev_state = MoveState::Flying;
    character._position_2 = {0, 0};
    character._position_1 = {13.5f * DT, 0};
    Vec2 p = character._position_1 - Vec2{c.back * DT, 0};
    std::optional<character_core::Impact> impact =
        character_core::StepImpacts(character, p, DT, c.game_ended);
    ASSERT_EQ(impact.has_value(), c.impact) << c.what;
    if (impact) {
      // The lightest hit that counts is 7 units a second, the hardest 20.
      EXPECT_NEAR(impact->delta, 13.5f + c.back, 1e-3f) << c.what;
      EXPECT_NEAR(impact->strength, c.strength, 1e-4f) << c.what;
      EXPECT_NEAR(impact->before.x, 13.5f, 1e-3f) << c.what;
    }
    // The history moves on whatever was judged.
    EXPECT_EQ(character._position_1, p) << c.what;
    EXPECT_EQ(character._position_2, Vec2(13.5f * DT, 0)) << c.what;
    EXPECT_EQ(character._prev_state, MoveState::Flying) << c.what;
    EXPECT_EQ(character._prev_prev_state, c.before) << c.what;
  }
}

}  // namespace
}  // namespace vantrel::testing
