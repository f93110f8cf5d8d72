/*
 * Runs the app's frame loop through TestApp at a chosen frame time and checks the fixed steps,
 * clocks and handler calls that come out. Small components either count their calls or append
 * their name and handler to one shared journal, so the order of calls across objects reads
 * straight from that list. Waking and starting write to the journal too, so tests of a settled
 * loop run a frame and clear the journal before the frames they check. The last tests cover tasks
 * posted to the main thread, the frame limit and a pause.
 */
#include <gtest/gtest.h>

#include "platform/test_app.h"

namespace vantrel::testing {
namespace {

class StepCounter : public Component {
 public:
  int fixed = 0;
  int frames = 0;
  float fixed_dt = 0.0f;
  void FixedUpdate() override {
    ++fixed;
    // DeltaTime is read inside the handler because its answer depends on the phase: here it has to
    // be the fixed step, not the frame's own delta.
    fixed_dt = app().time().DeltaTime();
  }
  void Update() override { ++frames; }
};

// One row of the table below: how the clock is set up, how many frames run, and the total of fixed
// steps over all those frames.
struct LoopCase {
  float time_scale;
  double frame_time;
  int frames;
  int expected_fixed_steps;
};

class LoopSteps : public ::testing::TestWithParam<LoopCase> {};

TEST_P(LoopSteps, FixedStepsFollowScaledTime) {
  const LoopCase& c = GetParam();
  TestApp t(c.frame_time);
  auto& counter = t.Object("o").AddComponent<StepCounter>();
  t.app->time().time_scale = c.time_scale;
  t.Frames(c.frames);
  EXPECT_EQ(counter.fixed, c.expected_fixed_steps);
  EXPECT_EQ(counter.frames, c.frames) << "frames go on whatever the scale";
  // The loop's own step counter has to agree with the number of calls the component received.
  EXPECT_EQ(t.app->time().fixed_step_count, c.expected_fixed_steps);
}

// Steps are frames x frame time x scale x 60. Half speed gives 120 x 1/60 x 0.5 = 1 s, so 60
// steps. One-second frames count as 0.25 s, so 4 frames x 15 steps = 60. In the last row 0.25 s at
// scale 4 asks for 60 steps a frame, but 30 over 2 frames means each frame stops at 15.
INSTANTIATE_TEST_SUITE_P(
    Cases, LoopSteps,
    ::testing::Values(LoopCase{1.0f, 1.0 / 60, 600, 600},  // one step per frame, exactly
                      LoopCase{0.0f, 1.0 / 60, 120, 0},    // paused: no fixed steps at all
                      LoopCase{0.5f, 1.0 / 60, 120, 60},   // slow motion
                      LoopCase{2.0f, 1.0 / 60, 30, 60},    // fast forward
                      LoopCase{1.0f, 1.0 / 30, 30, 60},    // a slow display
                      LoopCase{1.0f, 1.0, 4, 60},          // long frames are capped at 0.25 s
                      LoopCase{4.0f, 0.25, 2, 30}));       // catch-up is capped per frame

TEST(Loop, FixedClockIsExactAndHandlersSeeTheFixedStep) {
  TestApp t;
  auto& counter = t.Object("o").AddComponent<StepCounter>();
  t.Frames(6000);
  // Compared without tolerance: 6000 steps of 1/60 s must be 100 s to the last bit, which a
  // running sum of rounded steps could miss. The unscaled clock below is allowed a tiny error.
  EXPECT_EQ(t.app->time().fixed_time(), 100.0);
  EXPECT_EQ(counter.fixed_dt, Time::FIXED_DELTA_TIME);
  EXPECT_EQ(t.app->time().frame_count, 6000);
  EXPECT_NEAR(t.app->time().unscaled_time, 100.0, 1e-9);
}

// A scale of zero stops the scaled clock and its delta at exactly 0, while 60 frames of 1/60 s
// still move the unscaled clock on by 1 s.
TEST(Loop, ClocksUnderTimeScaleZero) {
  TestApp t;
  t.app->time().time_scale = 0.0f;
  t.Frames(60);
  EXPECT_EQ(t.app->time().time, 0.0);
  EXPECT_NEAR(t.app->time().unscaled_time, 1.0, 1e-9);
  EXPECT_EQ(t.app->time().delta_time, 0.0);
}

TEST(Loop, PhasesRunInOrderEachFrame) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  t.Object("a").AddComponent<Journal>(out, "a");
  t.Object("b").AddComponent<Journal>(out, "b");
  t.Frames(2);
  // Awake and OnEnable are logged while the components are added, before a frame runs. Start waits
  // for the first frame and precedes its fixed step. Each phase visits both components before the
  // next phase begins.
  EXPECT_EQ(out, (std::vector<std::string>{
                     "a:Awake", "a:OnEnable", "b:Awake", "b:OnEnable",        // when added
                     "a:Start", "b:Start", "a:FixedUpdate", "b:FixedUpdate",  // frame 1
                     "a:Update", "b:Update", "a:LateUpdate", "b:LateUpdate", "a:FixedUpdate",
                     "b:FixedUpdate", "a:Update", "b:Update",  // frame 2
                     "a:LateUpdate", "b:LateUpdate"}));
}

// Overrides only what it is told to, so the others stay the empty defaults.
class OnlyUpdate : public Component {
 public:
  // Keeps a reference to the caller's list, so the list has to outlive the component.
  OnlyUpdate(std::vector<std::string>& out, std::string name) : _out(out), _name(std::move(name)) {}
  void Update() override { _out.push_back(_name + ":Update"); }

 private:
  std::vector<std::string>& _out;
  std::string _name;
};

// The counterpart of OnlyUpdate: it leaves Update empty, so placing the two side by side puts a
// gap in each of the three phases.
class FixedAndLate : public Component {
 public:
  FixedAndLate(std::vector<std::string>& out, std::string name)
      : _out(out), _name(std::move(name)) {}
  void FixedUpdate() override { _out.push_back(_name + ":FixedUpdate"); }
  void LateUpdate() override { _out.push_back(_name + ":LateUpdate"); }

 private:
  std::vector<std::string>& _out;
  std::string _name;
};

TEST(Loop, HandlersLeftAsDefaultsAreSkippedWithoutDisturbingTheOthersOrOrder) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  // Each one's neighbours leave some handlers empty: the loop drops those after their first
  // call, and must still reach the component right after a dropped one, in wake-up order.
  t.Object("a").AddComponent<OnlyUpdate>(out, "a");
  t.Object("b").AddComponent<FixedAndLate>(out, "b");
  GameObject& c = t.Object("c");
  c.AddComponent<Journal>(out, "c");
  t.Object("d").AddComponent<OnlyUpdate>(out, "d");
  t.Frames(1);
  // The first frame also logs Start and is where the empty handlers get their one call, so only
  // the second frame shows the thinned-out lists.
  out.clear();
  t.Frames(1);
  EXPECT_EQ(out, (std::vector<std::string>{"b:FixedUpdate", "c:FixedUpdate", "a:Update", "c:Update",
                                           "d:Update", "b:LateUpdate", "c:LateUpdate"}));

  // Woken later: last in every phase. Destroyed: gone from every phase. Disabled and enabled
  // again: back in its place.
  t.Object("e").AddComponent<FixedAndLate>(out, "e");
  t.app->scenes().Destroy(c);
  auto& b = *t.scene().Find("b")->GetComponent<FixedAndLate>();
  // One whole frame passes with b disabled. Had its place followed the moment of enabling, b would
  // come after e from then on; the expected list has it ahead of e.
  b.set_enabled(false);
  t.Frames(1);
  b.set_enabled(true);
  out.clear();
  // Two frames, so that the order is seen to repeat and not just to come out right once.
  t.Frames(2);
  EXPECT_EQ(out, (std::vector<std::string>{"b:FixedUpdate", "e:FixedUpdate", "a:Update", "d:Update",
                                           "b:LateUpdate", "e:LateUpdate", "b:FixedUpdate",
                                           "e:FixedUpdate", "a:Update", "d:Update", "b:LateUpdate",
                                           "e:LateUpdate"}));
}

TEST(Loop, MainThreadTasksRunBeforeUpdate) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  t.Object("a").AddComponent<Journal>(out, "a");
  t.Frames(1);
  out.clear();
  // Posted between frames, the task still waits for the next frame's drain, which comes after the
  // fixed steps and before Update.
  t.app->main_thread().Post([&out] { out.push_back("task"); });
  t.Frames(1);
  EXPECT_EQ(out, (std::vector<std::string>{"a:FixedUpdate", "task", "a:Update", "a:LateUpdate"}));
}

TEST(Loop, MaxFramesEndsRun) {
  // Declared before the app so that it is destroyed after it: the app's data directory lasts as
  // long as the app does.
  TempDir dir;
  AppOptions o;
  o.headless = true;
  o.data_dir = dir.path();
  o.max_frames = 42;
  App app(o);
  EXPECT_EQ(app.Run(), 0);
  EXPECT_EQ(app.time().frame_count, 42);
}

TEST(Loop, PauseReachesComponentsAndSavesTheStore) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  t.Object("a").AddComponent<Journal>(out, "a");
  t.Frames(1);
  t.app->prefs().SetInt("x", 7);
  t.app->NotifyPause(true);
  t.app->NotifyPause(false);
  EXPECT_EQ(out.back(), "a:Resume");
  EXPECT_EQ(out[out.size() - 2], "a:Pause");
  // A second store opened on the same directory, while the app is still running, can see the 7
  // only if the pause wrote it to disk; nothing here saves explicitly.
  PreferenceStore reread(t.dir.path());
  EXPECT_EQ(reread.GetInt("x", 0), 7);
}

}  // namespace
}  // namespace vantrel::testing
