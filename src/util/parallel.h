// Loops whose iterations are independent, split into blocks on several threads.
//
// An iteration may write only its own elements and read only what no iteration writes; each
// then computes the same values in the same order as in the plain loop, so the results are
// those of the plain loop bit for bit, whatever the number of threads.
#pragma once

#include <sched.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <system_error>
#include <thread>
#include <utility>

namespace tarvo8 {

// At most this many threads share a loop (the caller's own included).
inline constexpr int kMaxLoopThreads = 8;

// Processors this process may run on, as taskset or a container's cpuset leaves them (at
// least 1).
inline int available_processors() {
  static const int n = [] {
    int cpus = static_cast<int>(std::thread::hardware_concurrency());
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) cpus = CPU_COUNT(&set);
    return std::max(cpus, 1);
  }();
  return n;
}

// Threads a loop may keep busy, its caller's own included, on the given processors while
// `others` further threads of the process are busy beside it (a thread that waits for it
// counts for none): the processors left over, 1 to kMaxLoopThreads.
constexpr int threads_left(int processors, int others) {
  return std::clamp(processors - std::max(others, 0), 1, kMaxLoopThreads);
}

// Threads a loop may use, the caller's own included, with `others` threads busy beside it.
inline int loop_threads(int others = 0) { return threads_left(available_processors(), others); }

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
// up the job. Between jobs the members spin for about twenty microseconds, so that the next
// job of a quick succession costs little to hand out, and then sleep until a job or the end
// comes, keeping no processor busy; the caller likewise waits for the last parts. A member
// that cannot be started leaves the crew smaller; a crew of one runs every job on the
// caller's thread.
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
    stop_.store(true, std::memory_order_seq_cst);
    posted_.fetch_add(1, std::memory_order_seq_cst);
    posted_.notify_all();
    for (int i = 1; i < size_; ++i) members_[i - 1].join();
  }

  int size() const { return size_; }

  template <class Job>
  void run(const Job& job, int parts) {
    if (parts <= 0) return;
    if (size_ == 1 || parts == 1 || parts > kMaxParts) {
      for (int part = 0; part < parts; ++part) job(part, parts);
      return;
    }
    job_ = [](const void* j, int part, int parts) { (*static_cast<const Job*>(j))(part, parts); };
    context_ = &job;
    done_.store(0, std::memory_order_relaxed);
    const uint64_t generation = ((claim_.load(std::memory_order_relaxed) >> 32) + 1) & 0xffffffffU;
    claim_.store(generation << 32 | static_cast<uint64_t>(parts) << 16, std::memory_order_release);
    // A member that counted itself asleep before this store sees the count here and is woken;
    // one that counts itself later sees the new job before it sleeps.
    posted_.store(static_cast<uint32_t>(generation), std::memory_order_seq_cst);
    if (asleep_.load(std::memory_order_seq_cst) != 0) posted_.notify_all();
    work(generation);
    wait_for_parts(parts);
  }

 private:
  // How long a waiting thread spins before it sleeps: longer than nearly all the pauses the
  // caller makes between the jobs of a quick succession (the solver's columns: a few
  // microseconds), so that a sleep and a wake-up are paid only where the jobs pause.
  static constexpr std::chrono::microseconds kSpin{20};
  // Parts of one job handed out (more are done on the caller's thread alone).
  static constexpr int kMaxParts = 0xffff;

  // Spins until ready() holds (true) or the spin time has passed (false).
  template <class Ready>
  static bool spin(const Ready& ready) {
    const auto end = std::chrono::steady_clock::now() + kSpin;
    for (;;) {
      for (int i = 0; i < 16; ++i) {
        if (ready()) return true;
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#endif
      }
      if (std::chrono::steady_clock::now() >= end) return false;
    }
  }

  // Claims and does parts of the job of this generation until none is left. The number of
  // parts comes with the claim, in the same word: a member that looks at a finished job while
  // the next one is handed out sees its own job's parts, never the next one's.
  void work(uint64_t generation) {
    uint64_t c = claim_.load(std::memory_order_acquire);
    for (;;) {
      const int parts = static_cast<int>((c >> 16) & 0xffffU);
      const int part = static_cast<int>(c & 0xffffU);
      if ((c >> 32) != generation || part >= parts) return;
      if (!claim_.compare_exchange_weak(c, c + 1, std::memory_order_acq_rel, std::memory_order_acquire)) continue;
      job_(context_, part, parts);
      // The last part wakes the caller if it went to sleep (the caller's flag and this count
      // are ordered as the job's count and asleep_ are in run()).
      if (done_.fetch_add(1, std::memory_order_seq_cst) + 1 == parts &&
          caller_asleep_.load(std::memory_order_seq_cst)) {
        done_.notify_one();
      }
      c = claim_.load(std::memory_order_acquire);
    }
  }

  // The caller's wait for the parts that members still do.
  void wait_for_parts(int parts) {
    if (spin([&] { return done_.load(std::memory_order_acquire) == parts; })) return;
    caller_asleep_.store(true, std::memory_order_seq_cst);
    for (int d = done_.load(std::memory_order_seq_cst); d != parts; d = done_.load(std::memory_order_seq_cst)) {
      done_.wait(d, std::memory_order_seq_cst);
    }
    caller_asleep_.store(false, std::memory_order_relaxed);
  }

  // A member's wait for the next job (or the end): the value of posted_ once it is not seen.
  uint32_t next_post(uint32_t seen) {
    uint32_t now = seen;
    if (spin([&] { return (now = posted_.load(std::memory_order_acquire)) != seen; })) return now;
    asleep_.fetch_add(1, std::memory_order_seq_cst);
    for (now = posted_.load(std::memory_order_seq_cst); now == seen; now = posted_.load(std::memory_order_seq_cst)) {
      posted_.wait(seen, std::memory_order_seq_cst);
    }
    asleep_.fetch_sub(1, std::memory_order_relaxed);
    return now;
  }

  void serve() {
    uint32_t seen = 0;
    for (;;) {
      seen = next_post(seen);
      if (stop_.load(std::memory_order_acquire)) return;
      work(claim_.load(std::memory_order_acquire) >> 32);
    }
  }

  int size_ = 1;
  std::thread members_[kMaxLoopThreads];  // members 1 to size_ - 1 at index 0 to size_ - 2
  // The job: written by the caller before it publishes a generation in claim_, read after.
  void (*job_)(const void*, int, int) = nullptr;
  const void* context_ = nullptr;
  // Each group of counters on a cache line of its own, so that the claims of a job do not
  // disturb the members that spin on posted_, nor the count of the parts done the claims.
  // Generation of the job (high half), its number of parts (bits 16 to 31), next part to
  // claim (bits 0 to 15).
  alignas(64) std::atomic<uint64_t> claim_{0};
  alignas(64) std::atomic<int> done_{0};  // parts of the job done
  std::atomic<bool> caller_asleep_{false};
  alignas(64) std::atomic<uint32_t> posted_{0};  // the generation's low half, or a change for the end
  std::atomic<int> asleep_{0};                   // members asleep on posted_ (or about to be)
  std::atomic<bool> stop_{false};
};

}  // namespace tarvo8
