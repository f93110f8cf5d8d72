#pragma once

#include <functional>
#include <mutex>
#include <vector>

namespace vantrel {

// Completions from worker threads (HTTP, file store, sign-in) are posted here and run on the main
// thread once per frame, before the frame handlers. A posted task must not assume the objects it
// refers to still exist: capture a lifetime token or look them up again.
class MainThreadQueue {
 public:
  // Any thread.
  void Post(std::function<void()> task);
  // Main thread: runs every task posted so far, in posting order. Tasks posted while draining
  // wait for the next call.
  std::size_t Drain();
  std::size_t pending() const;

 private:
  mutable std::mutex _mutex;
  std::vector<std::function<void()>> _tasks;
};

}  // namespace vantrel
