#pragma once

#include <coroutine>
#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/time.h"

namespace vantrel {

struct RoutineChain;

// Work that outlives a frame. A function returning Routine is a coroutine; nothing runs until it
// is started with Component::StartRoutine (or awaited by another routine). Started routines are
// resumed once per frame, after the frame handlers, by the component that owns them, and die with
// it (also when its object is deactivated).
//
//   Routine Blink() {
//     co_await NextFrame();          // resume on the next frame
//     co_await WaitRealSeconds(1);   // wall clock, unaffected by the time scale
//     co_await WaitGameSeconds(2);   // scaled frame clock: never ends while the scale is 0
//     co_await WaitUnscaledSeconds(3);  // frame clock without the scale (virtual when headless)
//     co_await WaitUntil([&] { return ready; });
//     co_await WaitEndOfFrame();     // after this frame has been drawn (screen captures)
//     co_await OtherRoutine();       // runs the other routine to its end, starting at once
//   }
//
// A wait never ends in the frame it began, so every co_await takes at least one frame.
// An exception escaping a routine ends it (and the routines awaiting it) with a log line.
class [[nodiscard]] Routine {
 public:
  struct promise_type;
  using Handle = std::coroutine_handle<promise_type>;

  struct FinalAwaiter {
    bool await_ready() noexcept { return false; }
    std::coroutine_handle<> await_suspend(Handle h) noexcept;
    void await_resume() noexcept {}
  };

  struct promise_type {
    Routine get_return_object() { return Routine(Handle::from_promise(*this)); }
    std::suspend_always initial_suspend() noexcept { return {}; }
    FinalAwaiter final_suspend() noexcept { return {}; }
    void return_void() {}
    void unhandled_exception() { exception = std::current_exception(); }

    std::coroutine_handle<> continuation;  // the routine awaiting this one, if any
    RoutineChain* chain = nullptr;         // the started routine this one runs inside
    std::exception_ptr exception;
  };

  Routine() = default;
  explicit Routine(Handle h) : _handle(h) {}
  Routine(Routine&& o) noexcept : _handle(std::exchange(o._handle, {})) {}
  Routine& operator=(Routine&& o) noexcept {
    if (this != &o) {
      Reset();
      _handle = std::exchange(o._handle, {});
    }
    return *this;
  }
  Routine(const Routine&) = delete;
  Routine& operator=(const Routine&) = delete;
  ~Routine() { Reset(); }

  bool valid() const { return static_cast<bool>(_handle); }
  bool done() const { return !_handle || _handle.done(); }
  Handle handle() const { return _handle; }

  // Awaiting a routine runs it inside the awaiting one until it ends.
  auto operator co_await() && noexcept {
    struct Awaiter {
      Handle child;
      bool await_ready() noexcept { return !child || child.done(); }
      std::coroutine_handle<> await_suspend(Handle parent) noexcept {
        child.promise().continuation = parent;
        child.promise().chain = parent.promise().chain;
        return child;
      }
      void await_resume() {
        if (child && child.promise().exception) std::rethrow_exception(child.promise().exception);
      }
    };
    return Awaiter{_handle};
  }

 private:
  void Reset() {
    if (_handle) _handle.destroy();
    _handle = {};
  }
  Handle _handle;
};

struct RoutineWait {
  enum class Kind { NextFrame, RealSeconds, GameSeconds, UnscaledSeconds, Until, EndOfFrame };
  Kind kind = Kind::NextFrame;
  double target = 0.0;           // the clock value at which the clock waits end
  std::int64_t frame = 0;        // the frame in which the routine suspended
  std::function<bool()> until;   // for Until
  bool in_end_of_frame = false;  // suspended during the end-of-frame pass
};

// One started routine: the outermost routine and the innermost one that is waiting.
struct RoutineChain {
  Routine root;
  Routine::Handle leaf;
  RoutineWait wait;
  const Time* time = nullptr;
  std::uint64_t id = 0;
  std::string name;
  bool running = false;
  bool finished = false;

  bool ReadyToResume(bool end_of_frame_pass) const;
};

namespace routine_detail {
void Suspend(Routine::Handle h, RoutineWait wait);
}

// What a routine awaits to wait: made by the functions below.
struct RoutineWaitAwaiter {
  RoutineWait wait;
  bool await_ready() noexcept { return false; }
  void await_suspend(Routine::Handle h) { routine_detail::Suspend(h, std::move(wait)); }
  void await_resume() noexcept {}
};

inline RoutineWaitAwaiter NextFrame() {
  return {{RoutineWait::Kind::NextFrame}};
}
inline RoutineWaitAwaiter WaitRealSeconds(double s) {
  return {{RoutineWait::Kind::RealSeconds, s}};
}
inline RoutineWaitAwaiter WaitGameSeconds(double s) {
  return {{RoutineWait::Kind::GameSeconds, s}};
}
inline RoutineWaitAwaiter WaitUnscaledSeconds(double s) {
  return {{RoutineWait::Kind::UnscaledSeconds, s}};
}
inline RoutineWaitAwaiter WaitEndOfFrame() {
  return {{RoutineWait::Kind::EndOfFrame}};
}
// Name the wait when its lambda captures anything with a destructor (a shared_ptr, a string):
//   RoutineWaitAwaiter answer = WaitUntil([pending] { return pending->done; });
//   co_await answer;
// GCC 12 destroys such captures twice when a routine is stopped while it waits in a co_await
// whose operand held the lambda (a heap use after free). The same holds for lambdas handed to
// an awaited routine: make them named std::function objects first. To wait for a callback's
// answer, WaitUntilTrue and WaitUntilHasValue below need no name.
inline RoutineWaitAwaiter WaitUntil(std::function<bool()> predicate) {
  return {{RoutineWait::Kind::Until, 0.0, 0, std::move(predicate)}};
}
// Waits for an answer that a callback fills in later: until the flag reads true, or the
// optional holds a value. The wait keeps only the address, which has nothing to destroy, so it
// may stand inside the co_await; what it points into must outlive the wait (a shared object the
// routine holds, that the callback fills).
inline RoutineWaitAwaiter WaitUntilTrue(const bool& flag) {
  return WaitUntil([&flag] { return flag; });
}
template <class T>
RoutineWaitAwaiter WaitUntilHasValue(const std::optional<T>& answer) {
  return WaitUntil([&answer] { return answer.has_value(); });
}

// The started routines of one owner (a component). Not thread-safe: main thread only.
class RoutineRunner {
 public:
  explicit RoutineRunner(const Time& time) : _time(time) {}
  ~RoutineRunner();
  RoutineRunner(const RoutineRunner&) = delete;
  RoutineRunner& operator=(const RoutineRunner&) = delete;

  // Runs the routine at once up to its first wait. Returns its id (0 if it ended already).
  std::uint64_t Start(Routine routine, std::string name = {});
  void Stop(std::uint64_t id);
  void StopAll();
  bool IsRunning(std::uint64_t id) const;
  std::size_t running_count() const;
  // Holds no routine, running or waiting to be freed.
  bool empty() const { return _chains.empty(); }

  // Resumes every routine whose wait has ended. Called once per frame by the loop after the frame
  // handlers, and once more after drawing for the end-of-frame waits.
  void ResumeReady(bool end_of_frame_pass = false);

 private:
  void Resume(RoutineChain& chain);
  void Compact();

  const Time& _time;
  std::vector<std::unique_ptr<RoutineChain>> _chains;
  std::uint64_t _next_id = 1;
  int _resume_depth = 0;
};

}  // namespace vantrel
