// The editor's handle rules: the starting rope's reach, the finish kept a rectangle whichever
// corner moves, the podium following the finish, and which handle a touch grabs.
#include <gtest/gtest.h>

#include <vector>

#include "maps/map_editor_rules.h"

namespace vantrel::map_editor {
namespace {

void ExpectNear(Vec2 actual, Vec2 expected, const char* what) {
  EXPECT_NEAR(actual.x, expected.x, 1e-4f) << what;
  EXPECT_NEAR(actual.y, expected.y, 1e-4f) << what;
}

TEST(MapEditorRules, TheRopeNeverReachesFartherThanItsLimit) {
  // The character dragged 30 units away from the rope end pulls the rope end along, 10 behind.
  Handles h = DEFAULT_HANDLES;
  h[CHARACTER] = h[ROPE_END] + Vec2{30, 0};
  ApplyRules(h, CHARACTER);
  ExpectNear(h[ROPE_END], h[CHARACTER] - Vec2{10, 0}, "rope end follows the character");

  // The rope end dragged away pulls the character, along the direction to where it was.
  h = DEFAULT_HANDLES;
  Vec2 character = h[CHARACTER];
  h[ROPE_END] = {-10, 40};
  ApplyRules(h, ROPE_END);
  EXPECT_NEAR(Vec2::Distance(h[CHARACTER], h[ROPE_END]), ROPE_LENGTH_LIMIT, 1e-4f);
  Vec2 along = (character - h[ROPE_END]).Normalized();
  ExpectNear(h[CHARACTER], h[ROPE_END] + along * ROPE_LENGTH_LIMIT, "character on the old line");

  // Within reach nothing else moves.
  h = DEFAULT_HANDLES;
  h[CHARACTER] = {-12, 1};
  ApplyRules(h, CHARACTER);
  ExpectNear(h[ROPE_END], DEFAULT_HANDLES[ROPE_END], "rope end stays");
}

TEST(MapEditorRules, TheFinishStaysARectangleWhicheverCornerMoves) {
  struct Case {
    int dragged;
    Vec2 to;
  };
  for (Case c :
       {Case{LEVEL_END_P1, {30, -8}}, Case{LEVEL_END_P2, {2, -6}}, Case{LEVEL_END_P3, {12, 15}},
        Case{LEVEL_END_P4, {40, 20}}, Case{LEVEL_END_P3, {30, -10}}}) {
    Handles h = DEFAULT_HANDLES;
    int partner = LEVEL_END_P1 + (c.dragged - LEVEL_END_P1 + 2) % 4;
    Vec2 fixed = h[partner];
    h[c.dragged] = c.to;
    ApplyRules(h, c.dragged);
    SCOPED_TRACE(HANDLE_NAMES[c.dragged]);
    ExpectNear(h[c.dragged], c.to, "dragged corner stays where it was put");
    ExpectNear(h[partner], fixed, "the diagonal partner stays");
    EXPECT_FLOAT_EQ(h[LEVEL_END_P1].y, h[LEVEL_END_P2].y);
    EXPECT_FLOAT_EQ(h[LEVEL_END_P2].x, h[LEVEL_END_P3].x);
    EXPECT_FLOAT_EQ(h[LEVEL_END_P3].y, h[LEVEL_END_P4].y);
    EXPECT_FLOAT_EQ(h[LEVEL_END_P4].x, h[LEVEL_END_P1].x);
    // The file's two corners are P2 and P4 whichever was dragged, and they are diagonal.
    auto corners = FinishCorners(h);
    ExpectNear(corners[0], h[LEVEL_END_P2], "p1 of the file");
    ExpectNear(corners[1], h[LEVEL_END_P4], "p2 of the file");
  }
  // Dragging P3 keeps P1 and moves P2 to (P3.x, P1.y), P4 to (P1.x, P3.y).
  Handles h = DEFAULT_HANDLES;
  h[LEVEL_END_P3] = {12, 15};
  ApplyRules(h, LEVEL_END_P3);
  ExpectNear(h[LEVEL_END_P2], {12, -3}, "P2");
  ExpectNear(h[LEVEL_END_P4], {22, 15}, "P4");
  // Moving a non-finish handle leaves the finish alone.
  h = DEFAULT_HANDLES;
  h[CHARACTER] = {-14, 0};
  ApplyRules(h, CHARACTER);
  for (int i = LEVEL_END_P1; i <= LEVEL_END_P4; ++i)
    ExpectNear(h[i], DEFAULT_HANDLES[i], "finish");
}

TEST(MapEditorRules, ThePodiumFollowsTheFinish) {
  // By default P2 lies left of P1: the left podium, at P2 (the lower of P2 and P3).
  Podium p = PlacePodium(DEFAULT_HANDLES);
  EXPECT_FALSE(p.right);
  ExpectNear(p.position, DEFAULT_HANDLES[LEVEL_END_P2] + PODIUM_LEFT_OFFSET, "left podium");

  // P2 dragged right of P1 switches to the right podium.
  Handles h = DEFAULT_HANDLES;
  h[LEVEL_END_P2] = {30, -3};
  ApplyRules(h, LEVEL_END_P2);
  p = PlacePodium(h);
  EXPECT_TRUE(p.right);
  ExpectNear(p.position, Vec2{30, -3} + PODIUM_RIGHT_OFFSET, "right podium");

  // P3 below P2 (the rectangle turned upside down): the podium stands at P3.
  h = DEFAULT_HANDLES;
  h[LEVEL_END_P3] = {7, -20};
  ApplyRules(h, LEVEL_END_P3);
  p = PlacePodium(h);
  ExpectNear(p.position, h[LEVEL_END_P3] + PODIUM_LEFT_OFFSET, "podium at the lower corner");
}

TEST(MapEditorRules, ATouchGrabsTheNearestHandleWithinReach) {
  std::vector<Vec2> screen = {{100, 100}, {300, 100}, {600, 500}};
  EXPECT_EQ(PickHandle(screen, {120, 110}, 1000), 0);
  EXPECT_EQ(PickHandle(screen, {250, 90}, 1000), 1);
  EXPECT_EQ(PickHandle(screen, {600, 690}, 1000), 2);             // 190 px: within 20 % of 1000
  EXPECT_EQ(PickHandle(screen, {600, 710}, 1000), std::nullopt);  // 210 px: too far
  EXPECT_EQ(PickHandle(screen, {600, 710}, 0), std::nullopt);     // no screen
  EXPECT_EQ(PickHandle({}, {0, 0}, 1000), std::nullopt);
}

}  // namespace
}  // namespace vantrel::map_editor
