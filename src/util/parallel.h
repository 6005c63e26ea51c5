// Loops whose iterations are independent, split into blocks on several threads.
//
// An iteration may write only its own elements and read only what no iteration writes; each
// then computes the same values in the same order as in the plain loop, so the results are
// those of the plain loop bit for bit, whatever the number of threads.
#pragma once

#include <algorithm>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvo8 {

// At most this many threads share a loop (the caller's own included).
inline constexpr int kMaxLoopThreads = 8;

// Threads a loop may use on this machine, the caller's own included: 1 to kMaxLoopThreads.
inline int loop_threads() {
  static const int n = std::clamp(static_cast<int>(std::thread::hardware_concurrency()), 1, kMaxLoopThreads);
  return n;
}

// Calls body(lo, hi) on blocks that cover first..last once each, no block shorter than
// min_block iterations (short loops run plainly on the caller's thread). A thread that cannot
// be started leaves its block to the caller.
template <class Body>
void parallel_blocks(int32_t first, int32_t last, int32_t min_block, const Body& body) {
  const int64_t count = static_cast<int64_t>(last) - first + 1;
  if (count <= 0) return;
  const int64_t by_size = count / std::max<int32_t>(min_block, 1);
  const int parts = static_cast<int>(std::clamp<int64_t>(by_size, 1, loop_threads()));
  if (parts == 1) {
    body(first, last);
    return;
  }
  auto bound = [&](int i) { return static_cast<int32_t>(first + count * i / parts); };
  std::thread pool[kMaxLoopThreads];
  for (int i = 1; i < parts; ++i) {
    try {
      pool[i] = std::thread([&body, lo = bound(i), hi = bound(i + 1) - 1] { body(lo, hi); });
    } catch (const std::system_error&) {
      body(bound(i), bound(i + 1) - 1);
    }
  }
  body(bound(0), bound(1) - 1);
  for (int i = 1; i < parts; ++i) {
    if (pool[i].joinable()) pool[i].join();
  }
}

// A task run on a thread of its own beside the caller's work, until wait() (or the end of
// the scope). The task must touch nothing that the caller touches meanwhile. When no thread
// can be started, wait() runs the task on the caller's thread.
template <class Task>
class Beside {
 public:
  explicit Beside(Task task) : task_(std::move(task)) {
    try {
      thread_ = std::thread([this] { task_(); });
    } catch (const std::system_error&) {
      // left to wait()
    }
  }
  Beside(const Beside&) = delete;
  Beside& operator=(const Beside&) = delete;
  ~Beside() { wait(); }

  void wait() {
    if (done_) return;
    if (thread_.joinable()) {
      thread_.join();
    } else {
      task_();
    }
    done_ = true;
  }

 private:
  Task task_;
  bool done_ = false;
  std::thread thread_;
};

}  // namespace tarvo8
