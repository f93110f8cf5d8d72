/*
 * Runs coroutines that pause across frames. Start runs a routine up to its first wait, where
 * Suspend records in its chain which coroutine stopped and what it waits for; ResumeReady later
 * checks every chain and continues those whose wait has ended. Ended or stopped chains are only
 * marked, and Compact frees them once no Resume is on the stack.
 */
#include "platform/routine.h"

#include <algorithm>

#include "platform/log.h"

namespace vantrel {

// Returning the parent's handle continues it within the same resume call, so an awaiting routine
// goes on in the frame its child ended. The outermost routine has no parent, and the no-op handle
// returns control to Resume.
std::coroutine_handle<> Routine::FinalAwaiter::await_suspend(Handle h) noexcept {
  if (auto parent = h.promise().continuation) return parent;
  return std::noop_coroutine();
}

namespace routine_detail {
void Suspend(Routine::Handle h, RoutineWait wait) {
  RoutineChain& chain = *h.promise().chain;
  const Time& t = *chain.time;
  wait.frame = t.frame_count;
  // Durations become points on their clock: WaitRealSeconds(1) begun at 12.5 gets the target 13.5.
  if (wait.kind == RoutineWait::Kind::RealSeconds) wait.target += t.realtime;
  if (wait.kind == RoutineWait::Kind::GameSeconds) wait.target += t.time;
  if (wait.kind == RoutineWait::Kind::UnscaledSeconds) wait.target += t.unscaled_time;
  wait.in_end_of_frame = t.in_end_of_frame;
  // The innermost routine is the one to resume, not the root, which may itself be awaiting it.
  chain.leaf = h;
  chain.wait = std::move(wait);
}
}  // namespace routine_detail

bool RoutineChain::ReadyToResume(bool end_of_frame_pass) const {
  if (finished || running) return false;
  if (wait.kind == RoutineWait::Kind::EndOfFrame) {
    // This frame's end, unless the wait began during this very pass.
    return end_of_frame_pass && (time->frame_count > wait.frame || !wait.in_end_of_frame);
  }
  // Even WaitRealSeconds(0) begun in frame 10 is not ready before frame 11.
  if (end_of_frame_pass || time->frame_count <= wait.frame) return false;
  switch (wait.kind) {
    case RoutineWait::Kind::NextFrame:
      return true;
    case RoutineWait::Kind::RealSeconds:
      return time->realtime >= wait.target;
    case RoutineWait::Kind::GameSeconds:
      return time->time >= wait.target;
    case RoutineWait::Kind::UnscaledSeconds:
      return time->unscaled_time >= wait.target;
    case RoutineWait::Kind::Until:
      return !wait.until || wait.until();
    case RoutineWait::Kind::EndOfFrame:
      break;
  }
  return true;
}

RoutineRunner::~RoutineRunner() {
  _chains.clear();
}

std::uint64_t RoutineRunner::Start(Routine routine, std::string name) {
  if (!routine.valid() || routine.done()) return 0;
  auto chain = std::make_unique<RoutineChain>();
  chain->root = std::move(routine);
  chain->leaf = chain->root.handle();
  chain->time = &_time;
  chain->id = _next_id++;
  chain->name = std::move(name);
  // Must be set before the first resume, as Suspend finds the chain through the promise.
  chain->root.handle().promise().chain = chain.get();
  // The chain lives on the heap, so this reference holds even if the routine starts others and
  // _chains grows.
  RoutineChain& c = *chain;
  _chains.push_back(std::move(chain));
  ++_resume_depth;
  Resume(c);
  --_resume_depth;
  std::uint64_t id = c.finished ? 0 : c.id;
  if (_resume_depth == 0) Compact();
  return id;
}

void RoutineRunner::Resume(RoutineChain& chain) {
  chain.running = true;
  chain.leaf.resume();
  chain.running = false;
  if (!chain.root.done()) return;
  chain.finished = true;
  // Nobody awaits the root, so its exception ends here as a log line; a child's is rethrown in its
  // parent.
  if (auto e = chain.root.handle().promise().exception) {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& ex) {
      Log::Error("Routine {} ended by an error: {}", chain.name, ex.what());
    } catch (...) {
      Log::Error("Routine {} ended by an unknown error", chain.name);
    }
  }
}

void RoutineRunner::Stop(std::uint64_t id) {
  for (auto& c : _chains) {
    if (c->id == id) c->finished = true;
  }
  // A running routine's frame is on the stack: it is freed once it has suspended again.
  if (_resume_depth == 0) Compact();
}

void RoutineRunner::StopAll() {
  for (auto& c : _chains)
    c->finished = true;
  if (_resume_depth == 0) Compact();
}

bool RoutineRunner::IsRunning(std::uint64_t id) const {
  return std::any_of(_chains.begin(), _chains.end(),
                     [id](const auto& c) { return c->id == id && !c->finished; });
}

std::size_t RoutineRunner::running_count() const {
  return static_cast<std::size_t>(
      std::count_if(_chains.begin(), _chains.end(), [](const auto& c) { return !c->finished; }));
}

void RoutineRunner::ResumeReady(bool end_of_frame_pass) {
  // Index loop: routines started meanwhile are appended and wait for the next frame.
  ++_resume_depth;
  // While the depth is above 0, Start and Stop called by a routine skip Compact, so no entry moves
  // under the index.
  for (std::size_t i = 0; i < _chains.size(); ++i) {
    RoutineChain& c = *_chains[i];
    if (c.ReadyToResume(end_of_frame_pass)) Resume(c);
  }
  --_resume_depth;
  if (_resume_depth == 0) Compact();
}

// Call only at depth 0; erasing during a pass would shift the chains it walks over.
void RoutineRunner::Compact() {
  // Erasing destroys the coroutine frames (and the routines they await).
  std::erase_if(_chains, [](const auto& c) { return c->finished && !c->running; });
}

}  // namespace vantrel
