// The drawing of ropes, arms and the joystick, where it is easy to get wrong: the rope quad's
// width and picture offsets, the soft chains (arms following a turn, tearing, their clock), the
// arm behind the body and the knob under the finger, in real pixels of the software renderer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "character/dynamic_hand.h"
#include "character/dynamic_rope.h"
#include "character/rope_drawing.h"
#include "character/rope_thread_script.h"
#include "platform/animation/animator.h"
#include "platform/game_object.h"
#include "platform/input/input.h"
#include "platform/render/camera.h"
#include "platform/render/mesh_renderer.h"
#include "platform/render/sprite_renderer.h"
#include "platform/render/sprite_shape_renderer.h"
#include "platform/render/trail_renderer.h"
#include "platform/render_fixture.h"
#include "platform/resources/resources.h"
#include "platform/time.h"
#include "platform/ui/canvas.h"
#include "platform/ui/rect_transform.h"
#include "race/field_race.h"
#include "race/fixed_joystick.h"
#include "race/replay_object_script.h"
#include "race/tear_rope.h"
#include "race_fixture.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

constexpr Color kRed{1, 0, 0, 1};
constexpr Color kBlue{0, 0, 1, 1};

// The segment's width: the distance between its two vertices at one end.
float Width(const rope_drawing::SegmentQuad& q) {
  return Vec2::Distance(q.vertices[0], q.vertices[1]);
}

TEST(RopeSegment, ThirtyTwoPixelsAreAWidthOf048AndTenUnitsAThirdOfARepeat) {
  auto q = rope_drawing::RopeSegmentQuad({0, 0}, {0, 10}, 0.0f, 32.0f);
  EXPECT_NEAR(Width(q), 0.48f, 1e-6f);
  EXPECT_FLOAT_EQ(q.uvs[0].y, 0.0f);
  EXPECT_NEAR(q.uvs[2].y, 0.32f, 1e-6f);
  // u runs across the rope, the same at both ends.
  EXPECT_EQ(q.uvs[0].x, 1.0f);
  EXPECT_EQ(q.uvs[1].x, 0.0f);
  EXPECT_EQ(q.uvs[3].x, 0.0f);
}

TEST(RopeSegment, SegmentsPassedTheirSummedLengthsContinueThePicture) {
  // A 64-pixel picture is a rope 0.96 wide. Each quad's end at the shared point b straddles b
  // across its own segment; only where the rope runs straight on do the corners coincide.
  struct Case {
    Vec2 a, b, c;
    float v_end;  // the second segment's v at c: the summed length over 31.25
    bool straight;
  };
  for (const Case& k : {Case{{0, 0}, {0, 5}, {3, 9}, 10.0f / 31.25f, false},
                        Case{{2, 2}, {-3, 2}, {-3, -40}, 47.0f / 31.25f, false},
                        Case{{0, 0}, {3, 4}, {6, 8}, 10.0f / 31.25f, true}}) {
    auto first = rope_drawing::RopeSegmentQuad(k.a, k.b, 0.0f, 64.0f);
    auto second = rope_drawing::RopeSegmentQuad(k.b, k.c, Vec2::Distance(k.a, k.b), 64.0f);
    EXPECT_NEAR(first.uvs[2].y, second.uvs[0].y, 1e-6f) << "no seam";
    EXPECT_NEAR(second.uvs[2].y, k.v_end, 1e-5f);
    struct End {
      Vec2 left, right, along;
    };
    for (const End& e : {End{first.vertices[2], first.vertices[3], k.b - k.a},
                         End{second.vertices[0], second.vertices[1], k.c - k.b}}) {
      EXPECT_NEAR(Vec2::Distance((e.left + e.right) * 0.5f, k.b), 0.0f, 1e-5f);
      EXPECT_NEAR(Vec2::Distance(e.left, e.right), 0.96f, 1e-5f);
      EXPECT_NEAR(Vec2::Dot(e.left - e.right, e.along.Normalized()), 0.0f, 1e-5f) << "square";
    }
    if (k.straight) {
      EXPECT_NEAR(Vec2::Distance(first.vertices[2], second.vertices[0]), 0.0f, 1e-5f);
      EXPECT_NEAR(Vec2::Distance(first.vertices[3], second.vertices[1]), 0.0f, 1e-5f);
    }
  }
}

TEST(DynamicHandLook, HandNumbersOutsideThePicturesDrawHandFour) {
  struct Case {
    int hand, picture;
    float width;
  };
  for (Case c : {Case{2, 2, 0.432f}, Case{3, 3, 0.378f}, Case{4, 4, 0.54f}, Case{6, 6, 0.54f},
                 Case{7, 4, 0.54f}, Case{1, 4, 0.54f}, Case{-3, 4, 0.54f}}) {
    EXPECT_EQ(DynamicHand::HandPicture(c.hand), c.picture) << c.hand;
    EXPECT_FLOAT_EQ(DynamicHand::HandWidth(c.hand), c.width) << c.hand;
  }
}

// A body and its two arms in a scene of their own, with every part drawn in one plain colour:
// a unit square body, 36 pixels a unit.
struct ArmsScene {
  ArmsScene() : f(640, 360) {
    body = &f.scene().CreateObject("body");
    auto& sprite = body->AddComponent<SpriteRenderer>();
    sprite.sprite = Sprite::Create(f.Solid(10, 10, kRed), 10.0f, {0.5f, 0.5f});
    sprite.sorting_order = 257;
    for (int i = 0; i < 2; ++i) {
      GameObject& o = f.scene().CreateObject(i == 0 ? "Hand1" : "Hand2");
      o.AddComponent<MeshRenderer>();
      hands[i] = &o.AddComponent<DynamicHand>();
    }
    f.Frame();  // awake
    const Vec2 offsets[2] = {{-0.35f, -0.13f}, {0.35f, -0.13f}};
    for (int i = 0; i < 2; ++i) {
      hands[i]->Init(body, nullptr, offsets[i], 57, 15050, 0.65f, 0.54f, 10);
      hands[i]->mesh_renderer()->texture = f.Solid(4, 4, kBlue);
    }
  }
  RenderFixture f;
  GameObject* body = nullptr;
  DynamicHand* hands[2] = {nullptr, nullptr};
};

TEST(DynamicHandLook, TheArmOnTheSideTheBodyFacesIsDrawnBehindIt) {
  ArmsScene s;
  Image frame = s.f.Frame();
  // Facing right: the right arm behind the body, the left one over it; both show below it.
  EXPECT_EQ(s.f.Rgb(frame, {0.35f, -0.35f}), "255,0,0");
  EXPECT_EQ(s.f.Rgb(frame, {-0.35f, -0.35f}), "0,0,255");
  EXPECT_EQ(s.f.Rgb(frame, {0.35f, -0.75f}), "0,0,255");
  // Turned to face left, the arms swap.
  s.body->transform().local_scale = {-1.0f, 1.0f};
  frame = s.f.Frame();
  EXPECT_EQ(s.f.Rgb(frame, {0.35f, -0.35f}), "0,0,255");
  EXPECT_EQ(s.f.Rgb(frame, {-0.35f, -0.35f}), "255,0,0");
}

TEST(DynamicHandLook, ATurnedBodyTakesItsArmsAlongGradually) {
  ArmsScene s;
  DynamicHand& arm = *s.hands[1];
  s.f.app->time().time_scale = 0.0f;  // only the steps below move the arm
  Vec2 tip = arm.TipPosition();
  s.body->transform().set_rotation(90.0f);
  arm.HandPhysicsUpdate(Time::FIXED_DELTA_TIME);
  // The shoulder goes with the body at once; the tip 2 % of the way round.
  Vec2 shoulder = arm.point(0);
  EXPECT_NEAR(shoulder.x, 0.13f, 1e-5f);
  EXPECT_NEAR(shoulder.y, 0.35f, 1e-5f);
  Vec2 turned{-tip.y, tip.x};
  EXPECT_NEAR(Vec2::Distance(arm.TipPosition(), Vec2::Lerp(tip, turned, 0.02f)), 0.0f, 1e-5f);
  // With its own swing added, the arm comes round over the next steps.
  s.f.app->time().time_scale = 1.0f;
  for (int i = 0; i < 240; ++i)
    s.f.app->RunFrames(1);
  EXPECT_NEAR(arm.TipPosition().x, shoulder.x, 0.05f) << "hanging from the turned shoulder";
  EXPECT_LT(arm.TipPosition().y, shoulder.y - 0.6f);
}

TEST(DynamicRopeLook, FewerThanTwoPointsOnlyLog) {
  RenderFixture f;
  auto& rope = f.scene().CreateObject("rope").AddComponent<DynamicRope>();
  LogCapture log;
  rope.Init({0, 0}, {0, -2}, 1, 0, 0, 0.3f, true, 10);
  EXPECT_TRUE(log.Contains("Not Initializing Rope with 1 points"));
  EXPECT_FALSE(rope._initialized);
  EXPECT_EQ(rope.point_count(), 0);
}

TEST(DynamicRopeLook, DependsSimulatesOnFixedStepsOnlyAtFullSpeed) {
  RenderFixture f;
  auto& rope = f.scene().CreateObject("rope").AddComponent<DynamicRope>();
  rope._update_timescale = DynamicRope::TimeScale::Depends;
  EXPECT_TRUE(rope.IsPhysicsFixed());
  f.app->time().time_scale = 0.25f;  // the slow-motion finish
  EXPECT_FALSE(rope.IsPhysicsFixed());
  rope._update_timescale = DynamicRope::TimeScale::Fixed;
  EXPECT_TRUE(rope.IsPhysicsFixed());
  rope._update_timescale = DynamicRope::TimeScale::Update;
  f.app->time().time_scale = 1.0f;
  EXPECT_FALSE(rope.IsPhysicsFixed());
}

TEST(TearRopeLook, ATearAtPointNineLeavesHalvesOfTenAndThirteenPoints) {
  RenderFixture f;
  GameObject& o = f.scene().CreateObject("tear");
  o.transform().local_position = {1, 2, 0};
  auto& shape = o.AddComponent<SpriteShapeRenderer>();
  for (Vec2 p : {Vec2{0, 0}, Vec2{21, 0}})
    shape.spline.InsertPointAt(shape.spline.GetPointCount(), p);
  auto& tear = o.AddComponent<TearRope>();
  tear._dynamic_rope1 = &o.CreateChild("half1").AddComponent<DynamicRope>();
  tear._dynamic_rope2 = &o.CreateChild("half2").AddComponent<DynamicRope>();
  f.Frame();
  ASSERT_FALSE(tear._teared);
  EXPECT_FALSE(tear._dynamic_rope1->game_object().active_self()) << "hidden until torn";
  tear.Tear(9);
  EXPECT_TRUE(tear._teared);
  EXPECT_FALSE(shape.enabled());
  ASSERT_EQ(tear._dynamic_rope1->point_count(), 10);
  ASSERT_EQ(tear._dynamic_rope2->point_count(), 13);
  // Each half hangs from its outer end and reaches the tear (the object's place added).
  EXPECT_EQ(tear._dynamic_rope1->point(0), (Vec2{1, 2}));
  EXPECT_EQ(tear._dynamic_rope2->point(0), (Vec2{22, 2}));
  EXPECT_NEAR(tear._dynamic_rope1->point(9).x, 10.0f, 1e-4f);
  EXPECT_NEAR(tear._dynamic_rope2->point(12).x, 10.0f, 1e-4f);
  tear.Init({0, 0}, {21, 0});
  EXPECT_FALSE(tear._teared) << "whole again";
  EXPECT_TRUE(shape.enabled());
}

// A picture with its top half one colour and its bottom half another, tall along the rope.
std::shared_ptr<Texture> HalvesAlong(RenderFixture& f) {
  Image image(8, 8);
  for (int y = 0; y < 8; ++y) {
    for (int x = 0; x < 8; ++x) {
      std::uint8_t* p = image.pixel(x, y);
      p[0] = y < 4 ? 255 : 0;
      p[1] = 0;
      p[2] = y < 4 ? 0 : 255;
      p[3] = 255;
    }
  }
  std::string error;
  auto t = Texture::FromImage(f.renderer().device(), image, false, &error);
  EXPECT_TRUE(t) << error;
  return t;
}

TEST(RopeThreadLook, TheQuadIsAsWideAsThePictureSaysAndStartsWhereItIsTold) {
  RenderFixture f(640, 360);            // 36 pixels a unit
  f.camera->orthographic_size = 20.0f;  // 9 pixels a unit, 40 units tall
  auto& thread = f.scene().CreateObject("thread").AddComponent<RopeThreadScript>();
  thread.SetEnabled(true);
  auto texture = HalvesAlong(f);
  thread.SetTexture(texture);
  // An 8-pixel picture is 0.12 wide: too thin to measure; say it is 200 pixels wide (3 units).
  thread._texture_width = 200.0f;
  // Upwards over one whole repeat: the first half of the way is the picture's top half.
  float repeat = rope_drawing::TEXTURE_UNITS_PER_REPEAT;
  thread.SetPosition({0, -repeat / 2}, {0, repeat / 2}, 0.0f);
  Image frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, -repeat / 4}), "255,0,0");
  EXPECT_EQ(f.Rgb(frame, {0, repeat / 4}), "0,0,255");
  EXPECT_EQ(f.Rgb(frame, {1.3f, -repeat / 4}), "255,0,0");
  EXPECT_EQ(f.Rgb(frame, {-1.3f, repeat / 4}), "0,0,255");
  EXPECT_EQ(f.Rgb(frame, {1.8f, 0}), "0,0,0") << "3 units wide";
  EXPECT_EQ(f.Rgb(frame, {-1.8f, 0}), "0,0,0");
  // Half a repeat further along the picture, the halves swap.
  thread.SetPosition({0, -repeat / 2}, {0, repeat / 2}, repeat / 2);
  frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, -repeat / 4}), "0,0,255");
  EXPECT_EQ(f.Rgb(frame, {0, repeat / 4}), "255,0,0");
  // A see-through rope.
  thread.SetAlpha(0.5f);
  frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, repeat / 4}), "128,0,0");
  thread.SetEnabled(false);
  frame = f.Frame();
  EXPECT_EQ(f.Rgb(frame, {0, repeat / 4}), "0,0,0");
}

TEST(JoystickLook, TheKnobIsDrawnAtTheRimTowardsTheFinger) {
  RaceRun run(905, std::nullopt, GameData::GameMode::TimeTrial, {}, true);
  GameScript& race = run.Started();
  run.app->input().set_last_device(Input::Device::Touch);  // shown while touch is in use
  run.Frames(60);                                          // the controls faded in
  FixedJoystick& stick = *race._joystick;
  Vec2 centre = stick.background_position;  // screen pixels, y up
  float radius = stick.background_width / 2.0f;
  ASSERT_GT(radius, 50.0f);
  auto knob_colour = [&](const Image& frame, Vec2 screen) {
    int x = static_cast<int>(screen.x), y = frame.height - 1 - static_cast<int>(screen.y);
    const std::uint8_t* p = frame.pixel(x, y);
    // The knob is gold: strong red and green, far less blue (the base is grey-white).
    return p[0] > 200 && p[1] > 150 && p[2] < 150;
  };
  auto read = [&] {
    std::string error;
    std::optional<Image> frame = run.app->renderer().ReadScreen(&error);
    EXPECT_TRUE(frame) << error;
    return frame ? *frame : Image();
  };
  Image rest = read();
  EXPECT_TRUE(knob_colour(rest, centre)) << "at rest in the middle";
  GameObject* knob = stick.game_object().FindChild("Handle");
  race._touches = {RaceTouch{centre + Vec2{radius * 3, 0}, knob}};
  run.Frames(2);
  Image pushed = read();
  EXPECT_TRUE(knob_colour(pushed, centre + Vec2{radius * 0.95f, 0})) << "at the right rim";
  EXPECT_FALSE(knob_colour(pushed, centre - Vec2{radius * 0.5f, 0}));
  race._touches = {RaceTouch{centre + Vec2{0, -radius * 3}, knob}};
  run.Frames(2);
  Image down = read();
  EXPECT_TRUE(knob_colour(down, centre + Vec2{0, -radius * 0.95f})) << "at the bottom rim";
  EXPECT_FALSE(knob_colour(down, centre + Vec2{radius * 0.95f, 0}));
}

// A ghost wears its run's skin and is drawn as the player is: its picture, its arms and its
// trail, seen on the screen where it stands.
TEST(GhostLook, AGhostIsDrawnWithItsSkinArmsAndTrail) {
  const ReplayData far = StraightRun({8, 0.5f}, {}, 2, 500.0f);
  FieldRace race(Mode::Multiplayer, {{-1, 1500, "Far", 0, 1, &far}}, {}, LEVEL, "600 -\n", true);
  race.run.UntilStarted();
  race.run.Steps(30);
  GameScript& r = race.race();
  auto* ghost = dynamic_cast<ReplayObjectScript*>(r._replays->_replay_objects_scripts[0]);
  ASSERT_NE(ghost, nullptr);
  ASSERT_TRUE(ghost->_initialized);
  auto* sprite = ghost->_character_animation->GetComponent<SpriteRenderer>();
  ASSERT_NE(sprite, nullptr);
  ASSERT_NE(sprite->sprite, nullptr);
  EXPECT_EQ(sprite->sorting_order, ghost->_layer + 202);
  EXPECT_EQ(ghost->_character_animation->GetComponent<Animator>()->controller, "Character");
  // Flying, in skin 1's pictures.
  std::vector<const Texture*> skin1;
  for (const char* pose : {"fly/animation1", "fly/animation2"}) {
    skin1.push_back(
        race.run.app->resources().LoadSprite(std::string("character1/") + pose)->texture.get());
  }
  EXPECT_NE(std::find(skin1.begin(), skin1.end(), sprite->sprite->texture.get()), skin1.end());
  for (DynamicHand* hand : {ghost->_hand1, ghost->_hand2}) {
    ASSERT_NE(hand->mesh_renderer(), nullptr);
    EXPECT_FALSE(hand->mesh_renderer()->mesh.triangles.empty());
    EXPECT_NE(hand->mesh_renderer()->material, nullptr) << "the ghost's hand picture";
  }
  EXPECT_GT(ghost->_trail->start_width, 0.0f);
  // The same frame with and without the ghost differs where it stands.
  auto frame = [&] {
    race.run.Frames(1);
    std::string error;
    std::optional<Image> image = race.run.app->renderer().ReadScreen(&error);
    EXPECT_TRUE(image) << error;
    return image ? *image : Image();
  };
  Image with = frame();
  Vec2 at = r._main_camera->GetComponent<Camera>()->View().ToPixel({8.0f, 0.5f});
  ghost->game_object().SetActive(false);
  Image without = frame();
  const std::uint8_t* a = with.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
  const std::uint8_t* b = without.pixel(static_cast<int>(at.x), static_cast<int>(at.y));
  EXPECT_GT(std::abs(a[0] - b[0]) + std::abs(a[1] - b[1]) + std::abs(a[2] - b[2]), 60);
}

// "3", "2", "1" and "GO!" stand above the character waiting at the start, even at their largest.
TEST(CountdownLook, TheCountdownStandsClearOfTheWaitingCharacter) {
  for (auto [w, h] : {std::pair{1280, 720}, std::pair{1024, 768}, std::pair{1680, 720}}) {
    RaceRun run(RaceRun::Choice(906, std::string("600 -\n"), Mode::TimeTrial), {}, false, "offline",
                1.0 / 60.0, {w, h});
    run.UntilStarted();
    GameScript& r = run.race();
    GameObject* count = r._canvas->Find("StartRace");
    ASSERT_TRUE(count && count->active_self()) << "GO! shows as the race starts";
    auto* box = count->GetComponent<RectTransform>();
    const Camera& camera = *r._main_camera->GetComponent<Camera>();
    Vec2 body = camera.WorldToScreenPoint(r.CharacterPosition());
    float radius = camera.WorldToScreenPoint(r.CharacterPosition() + Vec2{0.0f, 0.6f}).y - body.y;
    // The numbers pop up to 1.6 times their size about the box's middle.
    Vec2 middle = box->ScreenCenter();
    float scale = r._canvas->GetComponent<Canvas>()->scale_factor();
    float bottom = middle.y - 1.6f * 0.5f * box->rect().size.y * scale;
    EXPECT_GT(bottom, body.y + radius) << w << "x" << h;
  }
}

}  // namespace
}  // namespace vantrel::testing
