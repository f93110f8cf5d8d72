#pragma once

#include <atomic>
#include <memory>

namespace vantrel {

// A flag one side raises and the other reads, from any thread. A default token is never
// cancelled.
class CancellationToken {
 public:
  CancellationToken() = default;
  bool IsCancellationRequested() const { return _flag && _flag->load(std::memory_order_acquire); }

 private:
  friend class CancellationSource;
  explicit CancellationToken(std::shared_ptr<std::atomic<bool>> flag) : _flag(std::move(flag)) {}
  std::shared_ptr<std::atomic<bool>> _flag;
};

// The owner of a cancellation flag. Copies share the flag.
class CancellationSource {
 public:
  CancellationSource() : _flag(std::make_shared<std::atomic<bool>>(false)) {}
  void Cancel() { _flag->store(true, std::memory_order_release); }
  bool IsCancellationRequested() const { return _flag->load(std::memory_order_acquire); }
  CancellationToken Token() const { return CancellationToken(_flag); }

 private:
  std::shared_ptr<std::atomic<bool>> _flag;
};

}  // namespace vantrel
