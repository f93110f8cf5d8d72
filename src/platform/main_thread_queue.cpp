/*
 * Hands tasks from any thread to the main one through a mutex-guarded list that Drain empties and
 * runs.
 */
#include "platform/main_thread_queue.h"

#include <exception>

#include "platform/log.h"

namespace vantrel {

void MainThreadQueue::Post(std::function<void()> task) {
  std::lock_guard lock(_mutex);
  _tasks.push_back(std::move(task));
}

std::size_t MainThreadQueue::Drain() {
  std::vector<std::function<void()>> tasks;
  {
    std::lock_guard lock(_mutex);
    // Tasks run after the lock is released, so one may call Post without deadlocking; its task
    // lands in the emptied list.
    tasks.swap(_tasks);
  }
  for (auto& task : tasks) {
    // A task that throws a std::exception is logged and still counted, and the rest run.
    try {
      task();
    } catch (const std::exception& e) {
      Log::Error("Main-thread task failed: {}", e.what());
    }
  }
  return tasks.size();
}

std::size_t MainThreadQueue::pending() const {
  std::lock_guard lock(_mutex);
  return _tasks.size();
}

}  // namespace vantrel
