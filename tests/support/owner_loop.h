#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>

namespace atalaya {

// The owner's thread as an event loop: posted calls wait in a queue until it runs them.
class OwnerLoop {
 public:
  void Post(std::function<void()> call) {
    const std::lock_guard<std::mutex> lock(mutex_);
    calls_.push_back(std::move(call));
    ready_.notify_one();
  }
  void Drain() {
    std::deque<std::function<void()>> calls;
    {
      const std::lock_guard<std::mutex> lock(mutex_);
      calls.swap(calls_);
    }
    for (auto& call : calls) call();
  }
  // Runs posted calls, and `between` after each pass, until `done` says to stop.
  void RunUntil(const std::function<bool()>& done, const std::function<void()>& between) {
    while (!done()) {
      std::deque<std::function<void()>> calls;
      {
        std::unique_lock<std::mutex> lock(mutex_);
        ready_.wait_for(lock, std::chrono::milliseconds(1), [this] { return !calls_.empty(); });
        calls.swap(calls_);
      }
      for (auto& call : calls) call();
      between();
    }
  }

 private:
  std::mutex mutex_;
  std::condition_variable ready_;
  std::deque<std::function<void()>> calls_;
};

}  // namespace atalaya
