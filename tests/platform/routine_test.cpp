/*
 * Drives coroutine routines through a test app one frame at a time and checks when each part of
 * them runs. The small coroutines at the top write their progress into variables or lists that
 * belong to the test. A test starts them on a component, which runs the part before the first wait
 * at once, then steps the app with Frames and reads what was written. The coroutines hold
 * references to those variables, so the variables must live as long as a routine that may still
 * touch them.
 */
#include "platform/routine.h"

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "platform/test_app.h"
#include "support/log_capture.h"

namespace vantrel::testing {
namespace {

// Lives in a routine's frame: tells when the frame is freed.
struct Sentinel {
  // Refers to a flag in the test. The destructor sets it both when the routine runs to its end and
  // when it is destroyed in the middle of a wait.
  bool& freed;
  ~Sentinel() { freed = true; }
};

Routine Steps(int& step) {
  step = 1;
  co_await NextFrame();
  step = 2;
  co_await NextFrame();
  step = 3;
}

// This routine and the next two differ only in the clock they wait on; done is set after the wait,
// so it marks the actual resumption.
Routine WaitGame(double seconds, bool& done) {
  co_await WaitGameSeconds(seconds);
  done = true;
}

Routine WaitUnscaled(double seconds, bool& done) {
  co_await WaitUnscaledSeconds(seconds);
  done = true;
}

Routine WaitReal(double seconds, bool& done) {
  co_await WaitRealSeconds(seconds);
  done = true;
}

Routine WaitFlag(const bool& flag, bool& done) {
  // The lambda refers to the caller's flag, so each check sees its present value and the test can
  // end the wait by changing it.
  co_await WaitUntil([&flag] { return flag; });
  done = true;
}

// A request's answer as the network fills it in: shared by the waiting routine and the callback.
struct Answer {
  bool done = false;
  std::optional<std::string> text;
};

// The answer is taken by value, so the routine's frame owns a share of it for as long as it waits
// on its fields. Destroying the frame gives that share back.
Routine WaitAnswer(std::shared_ptr<Answer> answer, bool& freed, std::vector<std::string>& got) {
  Sentinel s{freed};
  co_await WaitUntilTrue(answer->done);
  got.push_back("done");
  co_await WaitUntilHasValue(answer->text);
  got.push_back(*answer->text);
}

Routine Child(std::vector<std::string>& order) {
  order.push_back("child start");
  co_await NextFrame();
  order.push_back("child end");
}

Routine Parent(std::vector<std::string>& order, const Time& time) {
  order.push_back("parent start " + std::to_string(time.frame_count));
  // The child runs up to its first wait right here, and the parent goes on only when the child has
  // ended.
  co_await Child(order);
  order.push_back("parent after child " + std::to_string(time.frame_count));
  co_await NextFrame();
  order.push_back("parent end " + std::to_string(time.frame_count));
}

Routine Throws() {
  // Waiting first makes the error arise during a later frame and not inside StartRoutine.
  co_await NextFrame();
  throw std::runtime_error("boom");
}

Routine CatchesChild(std::string& caught) {
  try {
    // The child's error comes out of the co_await, so an ordinary try block catches it even though
    // it was thrown a frame later.
    co_await Throws();
  } catch (const std::exception& e) {
    caught = e.what();
  }
}

// Counts once when started and once per frame, so two frames give 3 ticks. The loop has no end, so
// the Sentinel reports only a routine that was destroyed.
Routine Forever(bool& freed, int& ticks) {
  Sentinel s{freed};
  while (true) {
    ++ticks;
    co_await NextFrame();
  }
}

TEST(Routine, RunsAtOnceThenOneStepPerFrame) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  int step = 0;
  host.StartRoutine(Steps(step));
  EXPECT_EQ(step, 1) << "the first part runs inside StartRoutine";
  t.Frames(1);
  EXPECT_EQ(step, 2);
  t.Frames(1);
  EXPECT_EQ(step, 3);
  t.Frames(3);
  EXPECT_EQ(step, 3);
}

TEST(Routine, GameSecondsStopWithTheTimeScaleUnscaledDoNot) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  bool game_done = false, unscaled_done = false;
  host.StartRoutine(WaitGame(0.5, game_done));
  host.StartRoutine(WaitUnscaled(0.5, unscaled_done));
  t.app->time().time_scale = 0.0f;
  // Sixty frames are one virtual second: well past the unscaled half second, while game time has
  // not moved.
  t.Frames(60);
  EXPECT_FALSE(game_done);
  EXPECT_TRUE(unscaled_done);
  t.app->time().time_scale = 1.0f;
  // Half a second is 30 frames. Checking after 29 and again after 31 leaves a frame on each side
  // for rounding.
  t.Frames(29);
  EXPECT_FALSE(game_done);
  t.Frames(2);
  EXPECT_TRUE(game_done);
}

TEST(Routine, RealSecondsFollowTheWallClockInHeadlessMode) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  bool done = false;
  host.StartRoutine(WaitReal(0.3, done));
  t.Frames(120);  // two virtual seconds, a few wall-clock milliseconds
  EXPECT_FALSE(done);
  std::this_thread::sleep_for(std::chrono::milliseconds(350));
  // The time has already passed during the sleep, but it takes a frame to resume the routine.
  t.Frames(1);
  EXPECT_TRUE(done);
}

TEST(Routine, WaitUntilChecksOncePerFrameAndNeverInTheSameFrame) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  bool flag = true, done = false;
  host.StartRoutine(WaitFlag(flag, done));
  EXPECT_FALSE(done);
  t.Frames(1);
  EXPECT_TRUE(done);

  flag = false;
  done = false;
  host.StartRoutine(WaitFlag(flag, done));
  t.Frames(5);
  EXPECT_FALSE(done);
  flag = true;
  t.Frames(1);
  EXPECT_TRUE(done);
}

TEST(Routine, AnAnswerFilledInByACallbackEndsTheWaitAndAStoppedWaitLeavesItAlone) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  auto answer = std::make_shared<Answer>();
  bool freed = false;
  std::vector<std::string> got;
  host.StartRoutine(WaitAnswer(answer, freed, got));
  t.Frames(3);
  EXPECT_TRUE(got.empty());
  answer->done = true;
  t.Frames(1);
  EXPECT_EQ(got, std::vector<std::string>{"done"});
  answer->text = "hello";
  t.Frames(1);
  EXPECT_EQ(got, (std::vector<std::string>{"done", "hello"}));
  EXPECT_TRUE(freed);

  // Stopped while it waits: the frame goes, and the answer, kept by the callback, arrives into
  // nothing.
  auto late = std::make_shared<Answer>();
  // Watches the answer without owning it, so it shows when the last owner lets go.
  std::weak_ptr<Answer> watch = late;
  // Copies the pointer before it is moved into the routine below; after that the routine and the
  // callback are the only two owners.
  std::function<void()> callback = [kept = late] { kept->done = true; };
  freed = false;
  got.clear();
  std::uint64_t id = host.StartRoutine(WaitAnswer(std::move(late), freed, got));
  t.Frames(1);
  host.StopRoutine(id);
  EXPECT_TRUE(freed);
  callback();
  t.Frames(2);
  EXPECT_TRUE(got.empty());
  EXPECT_FALSE(watch.expired()) << "the callback still holds it";
  callback = nullptr;
  EXPECT_TRUE(watch.expired());
}

TEST(Routine, AwaitedRoutineRunsInsideTheParentAndHandsBackInTheSameFrame) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  std::vector<std::string> order;
  host.StartRoutine(Parent(order, t.app->time()));
  t.Frames(3);
  // No frame has run at the start, hence 0. The child ends in frame 1 and the parent goes on in
  // that same frame, its own wait ends in frame 2, and the third frame adds nothing.
  EXPECT_EQ(order, (std::vector<std::string>{"parent start 0", "child start", "child end",
                                             "parent after child 1", "parent end 2"}));
}

TEST(Routine, ErrorsReachTheAwaitingRoutineOrEndItWithALogLine) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  std::string caught;
  host.StartRoutine(CatchesChild(caught));
  t.Frames(1);
  EXPECT_EQ(caught, "boom");

  // Nothing awaits this second routine, so its error has nowhere to go but the log, under the name
  // given at the start.
  LogCapture log;
  auto id = host.StartRoutine(Throws(), "Thrower");
  t.Frames(2);
  EXPECT_FALSE(host.IsRoutineRunning(id));
  EXPECT_TRUE(log.Contains("Routine Thrower ended by an error: boom"));
}

TEST(Routine, DiesWithItsObjectAtTheEndOfTheFrame) {
  bool freed = false;
  int ticks = 0;
  TestApp t;
  GameObject& object = t.Object("host");
  auto& host = object.AddComponent<Host>();
  host.StartRoutine(Forever(freed, ticks));
  t.Frames(2);
  EXPECT_EQ(ticks, 3);
  t.app->scenes().Destroy(object);
  // Destroy leaves the object and its routine in place until the next frame has run.
  EXPECT_FALSE(freed);
  t.Frames(1);
  EXPECT_TRUE(freed);
  EXPECT_EQ(t.scene().Find("host"), nullptr);
}

TEST(Routine, StopsWhenTheObjectIsDeactivatedButNotWhenTheComponentIsDisabled) {
  // Declared before the app and so destroyed after it: the last routine started below is still
  // waiting when the test ends, and its Sentinel writes to freed when it goes.
  bool freed = false;
  int ticks = 0;
  TestApp t;
  GameObject& parent = t.Object("parent");
  auto& host = parent.CreateChild("child").AddComponent<Host>();
  auto id = host.StartRoutine(Forever(freed, ticks));
  host.set_enabled(false);
  t.Frames(2);
  EXPECT_EQ(ticks, 3) << "a disabled component keeps its routines";
  // The routine belongs to the child, so deactivating the parent must reach down to it, and at
  // once, without a frame in between.
  parent.SetActive(false);
  EXPECT_TRUE(freed);
  EXPECT_FALSE(host.IsRoutineRunning(id));
  parent.SetActive(true);
  t.Frames(2);
  EXPECT_EQ(ticks, 3) << "reactivating does not bring a routine back";
  EXPECT_EQ(host.StartRoutine(Forever(freed, ticks)) != 0, true);
}

Routine StopsItself(Component& owner, std::uint64_t& id, int& after_stop) {
  // This wait is needed: StartRoutine returns the id only after the first part has run, so before
  // it the caller's id would still be 0.
  co_await NextFrame();
  owner.StopRoutine(id);
  ++after_stop;  // runs on to its next wait, then is gone
  co_await NextFrame();
  ++after_stop;
}

Routine StartsAnother(Component& owner, int& step) {
  co_await NextFrame();
  owner.StartRoutine(Steps(step));
}

TEST(Routine, StoppingAndStartingFromInsideARoutine) {
  TestApp t;
  auto& host = t.Object("host").AddComponent<Host>();
  std::uint64_t id = 0;
  int after_stop = 0;
  id = host.StartRoutine(StopsItself(host, id, after_stop));
  t.Frames(3);
  EXPECT_EQ(after_stop, 1);
  EXPECT_FALSE(host.IsRoutineRunning(id));

  int step = 0;
  host.StartRoutine(StartsAnother(host, step));
  t.Frames(1);
  EXPECT_EQ(step, 1) << "a routine started during the pass waits for the next frame";
  t.Frames(1);
  EXPECT_EQ(step, 2);
}

Routine AtEndOfFrame(std::vector<std::string>& out) {
  co_await WaitEndOfFrame();
  out.push_back("end of frame");
  co_await WaitEndOfFrame();
  out.push_back("end of next frame");
}

TEST(Routine, EndOfFrameWaitsResumeAfterLateUpdateOfTheSameFrame) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  GameObject& o = t.Object("o");
  o.AddComponent<Journal>(out, "j");
  auto& host = o.AddComponent<Host>();
  // Lets the object start up, so that its first entries can be cleared away.
  t.Frames(1);
  out.clear();
  host.StartRoutine(AtEndOfFrame(out));
  t.Frames(2);
  // Only the place of the waits relative to LateUpdate is of interest, so the other per-frame
  // entries are taken out.
  std::erase_if(out, [](const std::string& s) { return s == "j:FixedUpdate" || s == "j:Update"; });
  EXPECT_EQ(out, (std::vector<std::string>{"j:LateUpdate", "end of frame", "j:LateUpdate",
                                           "end of next frame"}));
}

// The name is taken by value because the routine uses it in later frames, when the caller's string
// may be gone. Nothing is written at the start, just one entry in each of the next count frames.
Routine Ticks(std::vector<std::string>& out, std::string name, int count) {
  for (int i = 0; i < count; ++i) {
    co_await NextFrame();
    out.push_back(name);
  }
}

Routine StartsOn(Component& other, std::vector<std::string>& out, std::string name) {
  co_await NextFrame();
  other.StartRoutine(Ticks(out, name, 2));
}

// Starts a routine from its LateUpdate, to be resumed after that frame is drawn.
class LateStarter : public Component {
 public:
  explicit LateStarter(std::vector<std::string>& out) : _out(out) {}
  bool start = false;

 protected:
  void LateUpdate() override {
    if (start) StartRoutine(AtEndOfFrame(_out));
    // Cleared so that one request starts one routine, not one in every frame.
    start = false;
  }

 private:
  std::vector<std::string>& _out;
};

TEST(Routine, ComponentsResumeTheirRoutinesInWakeUpOrderWhenEverTheyStartThem) {
  TestApp t;
  std::vector<std::string>& out = t.journal;
  auto& a = t.Object("a").AddComponent<Host>();
  auto& b = t.Object("b").AddComponent<Host>();
  auto& c = t.Object("c").AddComponent<Host>();
  t.Frames(1);
  c.StartRoutine(Ticks(out, "c", 5));
  a.StartRoutine(Ticks(out, "a", 1));
  t.Frames(1);
  b.StartRoutine(Ticks(out, "b", 2));
  t.Frames(1);
  // The first frame gives a before c, although c was started first. By the second a has ended, and
  // b, started last of all, still comes before c.
  EXPECT_EQ(out, (std::vector<std::string>{"a", "c", "b", "c"}));

  // a's routines have all ended; b's routine starts another on a, which then comes first again.
  out.clear();
  b.StartRoutine(StartsOn(a, out, "a again"));
  t.Frames(3);
  // The first frame has b's last tick and c's third, while a's new routine waits for the next one.
  // The two frames after that each give a before c and use up c's five ticks, so nothing is left
  // to disturb the next part.
  EXPECT_EQ(out, (std::vector<std::string>{"b", "c", "a again", "c", "a again", "c"}));

  // Started after the frame's other routines, from LateUpdate: still due at that frame's end.
  out.clear();
  auto& late = t.Object("late").AddComponent<LateStarter>(out);
  // The new component gets one frame with start still false, so it is awake before it is asked to
  // start anything.
  t.Frames(1);
  late.start = true;
  t.Frames(2);
  EXPECT_EQ(out, (std::vector<std::string>{"end of frame", "end of next frame"}));
}

TEST(Routine, NeedsAnActiveObject) {
  TestApp t;
  GameObject& o = t.Object("o");
  auto& host = o.AddComponent<Host>();
  o.SetActive(false);
  int step = 0;
  LogCapture log;
  EXPECT_EQ(host.StartRoutine(Steps(step), "Steps"), 0u);
  // The id 0 means refused, and not even the part before the first wait has run.
  EXPECT_EQ(step, 0);
  EXPECT_TRUE(log.Contains("not started"));
}

}  // namespace
}  // namespace vantrel::testing
