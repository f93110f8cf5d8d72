/*
 * Pins down the order in which components receive their handlers, and how objects are found,
 * moved, destroyed and replaced by scene loads. Journal components append lines such as "j:Awake"
 * to the journal of the TestApp, and the tests compare that list after stepping frames. The order
 * of steps matters throughout: some handlers run at once inside SetActive, while Start, the
 * updates and destruction wait for a frame. The transform tests need no frames and check computed
 * values directly.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "platform/test_app.h"

namespace vantrel::testing {
namespace {

using Lines = std::vector<std::string>;

// Works on its own copy and removes lines that equal a dropped one exactly; the rest keep their
// order.
Lines Without(Lines lines, std::initializer_list<std::string> drop) {
  std::erase_if(lines, [&](const std::string& s) {
    return std::find(drop.begin(), drop.end(), s) != drop.end();
  });
  return lines;
}

TEST(SceneObjects, LifecycleOfOneComponent) {
  TestApp t;
  Lines& out = t.journal;
  GameObject& o = t.Object("o");
  o.AddComponent<Journal>(out, "j");
  t.Frames(1);
  o.SetActive(false);
  // The object is inactive, so this frame adds nothing to the journal.
  t.Frames(1);
  o.SetActive(true);
  // The object is active again when it is destroyed, so it still gets one full round of updates
  // before OnDisable and OnDestroy.
  t.app->scenes().Destroy(o);
  EXPECT_EQ(out.back(), "j:OnEnable") << "destruction waits for the end of the frame";
  t.Frames(1);
  // Awake and Start appear once each, though the object was enabled twice; the second activation
  // brings just OnEnable.
  EXPECT_EQ(out, (Lines{"j:Awake", "j:OnEnable", "j:Start", "j:FixedUpdate", "j:Update",
                        "j:LateUpdate", "j:OnDisable", "j:OnEnable", "j:FixedUpdate", "j:Update",
                        "j:LateUpdate", "j:OnDisable", "j:OnDestroy"}));
}

TEST(SceneObjects, AComponentOnAnInactiveObjectSleepsUntilActivated) {
  TestApp t;
  Lines& out = t.journal;
  GameObject& parent = t.Object("parent");
  parent.SetActive(false);
  parent.CreateChild("child").AddComponent<Journal>(out, "j");
  t.Frames(3);
  EXPECT_TRUE(out.empty());
  parent.SetActive(true);
  // Activating the parent wakes the child's component inside the SetActive call; Start is left for
  // the next frame.
  EXPECT_EQ(out, (Lines{"j:Awake", "j:OnEnable"}));
  t.Frames(1);
  EXPECT_EQ(out[2], "j:Start");
}

TEST(SceneObjects, DestroyingAnObjectThatNeverWokeCallsNoHandler) {
  TestApp t;
  Lines& out = t.journal;
  GameObject& o = t.Object("o");
  o.SetActive(false);
  o.AddComponent<Journal>(out, "j");
  t.app->scenes().Destroy(o);
  t.Frames(1);
  EXPECT_TRUE(out.empty());
  // The object itself must be gone, even though its component heard nothing of it.
  EXPECT_EQ(t.scene().root_count(), 0u);
}

// Adds one Journal to its own object in the middle of an update pass, so the component list grows
// while it is in use. The flag stops later updates from adding more.
class Spawner : public Component {
 public:
  explicit Spawner(Lines& out) : _out(out) {}
  void Update() override {
    if (!_spawned) {
      _spawned = true;
      game_object().AddComponent<Journal>(_out, "late");
    }
  }

 private:
  Lines& _out;
  bool _spawned = false;
};

TEST(SceneObjects, AComponentAddedDuringUpdateStartsBeforeItsFirstUpdateNextFrame) {
  TestApp t;
  Lines& out = t.journal;
  t.Object("o").AddComponent<Spawner>(out);
  t.Frames(1);
  EXPECT_EQ(out, (Lines{"late:Awake", "late:OnEnable"})) << "no LateUpdate before its Start";
  t.Frames(1);
  // The second frame brings Start first and then the whole round, FixedUpdate included.
  EXPECT_EQ(out, (Lines{"late:Awake", "late:OnEnable", "late:Start", "late:FixedUpdate",
                        "late:Update", "late:LateUpdate"}));
}

// Asks for another object's destruction from inside its own OnDestroy, that is, while a
// destruction pass is already under way. The victim must still exist at that moment.
class DestroysOther : public Component {
 public:
  GameObject* victim = nullptr;
  void OnDestroy() override {
    if (victim) game_object().scenes().Destroy(*victim);
  }
};

TEST(SceneObjects, DestructionTakesTheSubtreeAndCascadesFromHandlers) {
  TestApp t;
  Lines& out = t.journal;
  GameObject& a = t.Object("a");
  GameObject& b = t.Object("b");
  a.CreateChild("child").AddComponent<Journal>(out, "child");
  b.AddComponent<Journal>(out, "b");
  a.AddComponent<DestroysOther>().victim = &b;
  t.Frames(1);
  // Drops the lines of the first frame, so that the lists below hold just what follows Destroy.
  out.clear();
  t.app->scenes().Destroy(a);
  EXPECT_NE(t.scene().Find("a/child"), nullptr) << "still there until the frame ends";
  t.Frames(1);
  // Both objects still update in the frame that ends with their destruction. Those lines are taken
  // out to leave the teardown order alone.
  out = Without(out, {"child:FixedUpdate", "child:Update", "child:LateUpdate", "b:FixedUpdate",
                      "b:Update", "b:LateUpdate"});
  // b was never destroyed by the test itself, yet it goes in the same frame as a, after a's child.
  EXPECT_EQ(out, (Lines{"child:OnDisable", "child:OnDestroy", "b:OnDisable", "b:OnDestroy"}));
  EXPECT_EQ(t.scene().root_count(), 0u);
  EXPECT_EQ(t.app->scenes().live_component_count(), 0u);
}

TEST(SceneObjects, FindByPathAndTag) {
  TestApp t;
  GameObject& canvas = t.Object("Canvas");
  GameObject& board = canvas.CreateChild("PauseBoard");
  GameObject& menu = board.CreateChild("PauseMenu");
  menu.SetActive(false);
  board.set_tag("Board");
  GameObject& other = t.Object("PauseMenu");

  EXPECT_EQ(t.scene().Find("PauseBoard/PauseMenu"), &menu) << "a path matches anywhere";
  EXPECT_EQ(t.scene().Find("PauseMenu"), &menu) << "first in depth-first order, inactive too";
  EXPECT_EQ(t.scene().Find("/PauseMenu"), &other) << "a leading slash starts at a root";
  // PauseBoard is a child of Canvas, so a path anchored at the roots does not match it.
  EXPECT_EQ(t.scene().Find("/PauseBoard/PauseMenu"), nullptr);
  EXPECT_EQ(canvas.Find("PauseBoard/PauseMenu"), &menu);
  EXPECT_EQ(canvas.Find("PauseBoard/Nothing"), nullptr);
  EXPECT_EQ(t.scene().FindWithTag("Board"), &board);
  EXPECT_EQ(menu.Path(), "Canvas/PauseBoard/PauseMenu");
}

TEST(SceneObjects, ReparentingKeepsLocalValuesAndRefusesCycles) {
  TestApp t;
  GameObject& a = t.Object("a");
  GameObject& b = t.Object("b");
  GameObject& c = a.CreateChild("c");
  a.transform().local_position = {10, 0};
  c.transform().local_position = {1, 2};
  c.SetParent(&b);
  EXPECT_EQ(c.parent(), &b);
  // c keeps its local (1, 2). Under a it stood at (11, 2) in the world; b is at the origin, so it
  // now stands at (1, 2).
  EXPECT_EQ(c.transform().position().xy(), (Vec2{1, 2}));
  b.SetParent(&c);  // b would be its own ancestor
  EXPECT_EQ(b.parent(), nullptr);
  // A null parent turns c into a root, beside a and b.
  c.SetParent(nullptr);
  EXPECT_EQ(t.scene().root_count(), 3u);
}

TEST(SceneObjects, WorldTransformUnderARotatedScaledParent) {
  TestApp t;
  GameObject& parent = t.Object("p");
  GameObject& child = parent.CreateChild("c");
  parent.transform().local_position = {5, 1, 2};
  parent.transform().local_rotation = 90.0f;  // counter-clockwise
  parent.transform().local_scale = {2, 2};
  child.transform().local_position = {1, 0, 1};
  child.transform().local_rotation = 30.0f;

  // Scale, then rotation, then translation: (1, 0) doubles to (2, 0), turns by 90 degrees to (0,
  // 2) and moves by (5, 1) to (5, 3). Depth is simply added, 2 + 1 = 3, and the rotations add up
  // to 120.
  Vec3 p = child.transform().position();
  EXPECT_NEAR(p.x, 5.0f, 1e-5f);
  EXPECT_NEAR(p.y, 3.0f, 1e-5f);
  EXPECT_FLOAT_EQ(p.z, 3.0f);
  EXPECT_FLOAT_EQ(child.transform().rotation(), 120.0f);
  EXPECT_EQ(child.transform().lossy_scale(), (Vec2{2, 2}));
  Vec2 up = child.transform().up();
  EXPECT_NEAR(up.x, -std::sin(120.0f * 3.14159265f / 180.0f), 1e-5f);

  // The setters take world values and work back to local ones through the parent.
  child.transform().set_position(Vec3{0, 0, 0});
  Vec3 back = child.transform().position();
  EXPECT_NEAR(back.x, 0.0f, 1e-5f);
  EXPECT_NEAR(back.y, 0.0f, 1e-5f);
  child.transform().set_rotation(0.0f);
  // A world rotation of 0 under a parent turned by 90 needs a local one of -90.
  EXPECT_FLOAT_EQ(child.transform().local_rotation, -90.0f);
}

// Scene builder shared by the loading tests: one object whose journal lines start with its own
// name.
void BuildNamed(Scene& scene, Lines& out, const std::string& name) {
  scene.CreateObject(name).AddComponent<Journal>(out, name);
}

TEST(SceneLoading, HeldActivationWaitsAtNinetyPercentWithTheOldSceneIntact) {
  TestApp t;
  Lines& out = t.journal;
  t.app->scenes().RegisterScene("One", [&out](Scene& s) { BuildNamed(s, out, "one"); });
  t.app->scenes().RegisterScene("Two", [&out](Scene& s) { BuildNamed(s, out, "two"); });
  auto first = t.app->scenes().LoadSceneAsync("One");
  t.Frames(2);
  ASSERT_TRUE(first->is_done);
  EXPECT_EQ(t.app->scenes().active_scene().name(), "One");

  auto load = t.app->scenes().LoadSceneAsync("Two");
  // Must be set before the next frame, because a load that is not held can activate within a
  // single one.
  load->allow_scene_activation = false;
  t.Frames(3);
  EXPECT_FLOAT_EQ(load->progress, 0.9f);
  EXPECT_FALSE(load->is_done);
  EXPECT_EQ(t.app->scenes().active_scene().name(), "One");
  EXPECT_EQ(std::count(out.begin(), out.end(), "two:Awake"), 0) << "a held scene sleeps";

  load->allow_scene_activation = true;
  t.Frames(1);
  EXPECT_TRUE(load->is_done);
  EXPECT_EQ(load->progress, 1.0f);
  EXPECT_EQ(t.app->scenes().active_scene().name(), "Two");
  // The position of each line in the journal stands for its time, so comparing the iterators
  // compares the order of events.
  auto destroyed = std::find(out.begin(), out.end(), "one:OnDestroy");
  auto woke = std::find(out.begin(), out.end(), "two:Awake");
  ASSERT_NE(destroyed, out.end());
  EXPECT_LT(destroyed, woke) << "the old scene goes before the new one wakes";
}

TEST(SceneLoading, SurvivorsStayAndASecondLoadAbandonsTheFirst) {
  TestApp t;
  Lines& out = t.journal;
  t.app->scenes().RegisterScene("One", [&out](Scene& s) { BuildNamed(s, out, "one"); });
  t.app->scenes().RegisterScene("Two", [&out](Scene& s) { BuildNamed(s, out, "two"); });
  t.app->scenes().RegisterScene("Three", [&out](Scene& s) { BuildNamed(s, out, "three"); });
  GameObject& keeper = t.Object("keeper");
  keeper.AddComponent<Journal>(out, "keeper");
  t.app->scenes().DontDestroyOnLoad(keeper);

  auto two = t.app->scenes().LoadSceneAsync("Two");
  // Holding the first load keeps it unfinished, so there is something left to abandon when the
  // second is requested.
  two->allow_scene_activation = false;
  t.Frames(1);
  auto three = t.app->scenes().LoadSceneAsync("Three");
  t.Frames(1);
  EXPECT_TRUE(two->abandoned);
  EXPECT_FALSE(two->is_done);
  EXPECT_TRUE(three->is_done);
  EXPECT_EQ(t.app->scenes().active_scene().name(), "Three");
  EXPECT_EQ(std::count(out.begin(), out.end(), "two:Awake"), 0);
  // The lookup goes through the scene manager, not the active scene, and must return the very same
  // object.
  EXPECT_EQ(t.app->scenes().Find("keeper"), &keeper);
  EXPECT_EQ(std::count(out.begin(), out.end(), "keeper:OnDestroy"), 0);
  // A name that was never registered yields null instead of a handle.
  EXPECT_EQ(t.app->scenes().LoadSceneAsync("Nowhere"), nullptr);
}

}  // namespace
}  // namespace vantrel::testing
