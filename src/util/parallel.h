// Loops whose iterations are independent, split into blocks on several threads.
//
// An iteration may write only its own elements and read only what no iteration writes; each
// then computes the same values in the same order as in the plain loop, so the results are
// those of the plain loop bit for bit, whatever the number of threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvo8 {

// At most this many threads share a loop (the caller's own included).
inline constexpr int kMaxLoopThreads = 8;

// Threads a loop may use, the caller's own included: the processors this process may run on
// (as taskset or a container's cpuset leaves them), 1 to kMaxLoopThreads.
inline int loop_threads() {
  static const int n = [] {
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
    return std::clamp(cpus, 1, kMaxLoopThreads);
  }();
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
    } catch (...) {  // std::system_error, or std::bad_alloc when not even that can be made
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
    } catch (...) {  // as in parallel_blocks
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

// Threads that share many short jobs, one after the other (the columns of one pivot, pivot by
// pivot): run(job, parts) has job(part, parts) done for every part 0 to parts - 1 and returns
// when all are done. The members, the caller included, claim the parts one by one, so a
// member that the system has not scheduled leaves its parts to the others instead of holding
// up the job. Between jobs the members wait spinning, then yielding, so a job costs no more
// than a few microseconds to hand out. A member that cannot be started leaves the crew
// smaller; a crew of one runs every job on the caller's thread.
class Crew {
 public:
  explicit Crew(int size) {
    const int want = std::clamp(size, 1, kMaxLoopThreads);
    for (int i = 1; i < want; ++i) {
      try {
        members_[size_ - 1] = std::thread([this] { serve(); });
      } catch (...) {  // as in parallel_blocks
        break;
      }
      ++size_;
    }
  }
  Crew(const Crew&) = delete;
  Crew& operator=(const Crew&) = delete;
  ~Crew() {
    stop_.store(true, std::memory_order_release);
    for (int i = 1; i < size_; ++i) members_[i - 1].join();
  }

  int size() const { return size_; }

  template <class Job>
  void run(const Job& job, int parts) {
    if (parts <= 0) return;
    if (size_ == 1 || parts == 1) {
      for (int part = 0; part < parts; ++part) job(part, parts);
      return;
    }
    job_ = [](const void* j, int part, int parts) { (*static_cast<const Job*>(j))(part, parts); };
    context_ = &job;
    parts_.store(parts, std::memory_order_relaxed);
    done_.store(0, std::memory_order_relaxed);
    const uint64_t generation = (claim_.load(std::memory_order_relaxed) >> 32) + 1;
    claim_.store(generation << 32, std::memory_order_release);
    work(generation);
    for (int spins = 0; done_.load(std::memory_order_acquire) != parts; ++spins) {
      if (spins > kSpins) std::this_thread::yield();
    }
  }

 private:
  static constexpr int kSpins = 2000;

  // Claims and does parts of the job of this generation until none is left.
  void work(uint64_t generation) {
    uint64_t c = claim_.load(std::memory_order_acquire);
    int parts = parts_.load(std::memory_order_relaxed);
    while ((c >> 32) == generation && static_cast<int>(c & 0xffffffffU) < parts) {
      if (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) {
        parts = parts_.load(std::memory_order_relaxed);
        continue;
      }
      job_(context_, static_cast<int>(c & 0xffffffffU), parts);
      done_.fetch_add(1, std::memory_order_acq_rel);
      c = claim_.load(std::memory_order_acquire);
    }
  }

  void serve() {
    uint64_t seen = 0;
    for (;;) {
      uint64_t now = claim_.load(std::memory_order_acquire) >> 32;
      for (int spins = 0; now == seen; ++spins) {
        if (stop_.load(std::memory_order_acquire)) return;
        if (spins > kSpins) std::this_thread::yield();
        now = claim_.load(std::memory_order_acquire) >> 32;
      }
      seen = now;
      work(now);
    }
  }

  int size_ = 1;
  std::thread members_[kMaxLoopThreads];  // members 1 to size_ - 1 at index 0 to size_ - 2
  // The job: written by the caller before it publishes a generation in claim_, read after.
  void (*job_)(const void*, int, int) = nullptr;
  const void* context_ = nullptr;
  std::atomic<int> parts_{0};
  std::atomic<uint64_t> claim_{0};  // generation of the job (high half), next part to claim (low half)
  std::atomic<int> done_{0};         // parts of the job done
  std::atomic<bool> stop_{false};
};

}  // namespace tarvo8
