// Split loops: every iteration runs once, on blocks of at least the asked size, on no more
// threads than allowed.
#include "util/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace tarvo8 {
namespace {

// Blocks may run at the same time, so iterations are counted in atomics and the block list and
// thread ids are filled under a mutex; the checks read them only after parallel_blocks returns.
TEST(ParallelBlocks, CoverEveryIterationOnceInBlocksOfTheAskedSize) {
  struct Case {
    int32_t first, last, min_block;
  };
  const Case cases[] = {{1, 0, 1},     {1, 1, 1},        {1, 7, 1},         {5, 104, 10},
                        {1, 1000, 4096}, {1, 65000, 4096}, {-3, 100003, 1000}, {1, 9, 0}};
  for (const Case& c : cases) {
    // Widened before subtracting so the count cannot overflow int32_t; 1..0 gives 0, and
    // -3..100003 gives 100007.
    const int64_t count = c.last >= c.first ? int64_t{c.last} - c.first + 1 : 0;
    std::vector<std::atomic<int>> visits(static_cast<std::size_t>(count));
    std::mutex mu;
    std::vector<std::pair<int32_t, int32_t>> blocks;
    std::set<std::thread::id> threads;
    parallel_blocks(c.first, c.last, c.min_block, [&](int32_t lo, int32_t hi) {
      for (int32_t i = lo; i <= hi; ++i) visits[static_cast<std::size_t>(i - c.first)]++;
      const std::lock_guard<std::mutex> lock(mu);
      blocks.emplace_back(lo, hi);
      threads.insert(std::this_thread::get_id());
    });
    for (int64_t i = 0; i < count; ++i) {
      ASSERT_EQ(visits[static_cast<std::size_t>(i)], 1) << "iteration " << c.first + i << " of " << c.first << ".." << c.last;
    }
    EXPECT_EQ(blocks.empty(), count == 0);
    EXPECT_LE(static_cast<int>(threads.size()), loop_threads());
    EXPECT_LE(static_cast<int>(blocks.size()), kMaxLoopThreads);
    // A lone block may be shorter than min_block: 1..1000 cannot fill 4096.
    if (blocks.size() > 1) {
      for (const auto& [lo, hi] : blocks) EXPECT_GE(hi - lo + 1, c.min_block) << lo << ".." << hi;
    }
    // A split is demanded only where two full blocks fit: 5..104 has 100 iterations against 2 *
    // 10.
    if (count >= 2 * int64_t{c.min_block} && loop_threads() > 1 && c.min_block > 0) {
      EXPECT_GT(blocks.size(), 1u) << "a long loop is split: " << c.first << ".." << c.last;
    }
  }
}

TEST(Crew, EveryJobHasEachPartDoneOnceWhenRunReturns) {
  for (int size : {1, 2, loop_threads(), kMaxLoopThreads + 3}) {
    Crew crew(size);
    ASSERT_GE(crew.size(), 1);
    ASSERT_LE(crew.size(), std::min(std::max(size, 1), kMaxLoopThreads));
    for (int parts : {1, 3, 2 * crew.size(), 17}) {
      std::vector<std::atomic<int>> done(static_cast<std::size_t>(parts));
      std::atomic<int> total{0};
      for (int job = 1; job <= 1000; ++job) {
        crew.run(
            [&](int part, int of) {
              ASSERT_EQ(of, parts);
              ASSERT_GE(part, 0);
              ASSERT_LT(part, parts);
              done[static_cast<std::size_t>(part)]++;
              total++;
            },
            parts);
        // Every part of this job, and of none beyond it, is done when run() returns.
        ASSERT_EQ(total, job * parts) << "crew of " << crew.size() << ", " << parts << " parts";
      }
      for (int part = 0; part < parts; ++part) EXPECT_EQ(done[static_cast<std::size_t>(part)], 1000) << part;
    }
  }
}

TEST(LoopThreads, TheProcessorsLeftBesideTheOtherBusyThreadsOneToTheCap) {
  struct Case {
    int processors, others, threads;
  };
  const Case cases[] = {
      {1, 0, 1}, {1, 1, 1},   {2, 0, 2},  {2, 1, 1},  {4, 1, 3},   {8, 0, 8},  {8, 1, 7},
      {9, 1, 8}, {15, 0, 8},  {15, 1, 8}, {15, 7, 8}, {15, 8, 7},  {3, 5, 1},  {6, -2, 6},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(threads_left(c.processors, c.others), c.threads) << c.processors << " processors, " << c.others
                                                               << " busy beside";
  }
  EXPECT_EQ(loop_threads(), threads_left(available_processors(), 0));
  EXPECT_EQ(loop_threads(1), threads_left(available_processors(), 1));
  EXPECT_LE(loop_threads(), available_processors());
}

// Ends the process when the guarded code does not finish in time: a lost part or wake-up
// would otherwise hang the test until its time limit.
class Watchdog {
 public:
  explicit Watchdog(const char* what) : thread_([this, what] {
    std::unique_lock<std::mutex> lock(mu_);
    if (!cv_.wait_for(lock, std::chrono::seconds(60), [this] { return done_; })) {
      std::fprintf(stderr, "%s: not done after 60 s (a part or a wake-up was lost)\n", what);
      std::abort();
    }
  }) {}
  ~Watchdog() {
    {
      const std::lock_guard<std::mutex> lock(mu_);
      done_ = true;
    }
    cv_.notify_one();
    thread_.join();
  }

 private:
  std::mutex mu_;
  std::condition_variable cv_;
  bool done_ = false;
  std::thread thread_;
};

// Jobs of changing sizes, one right after the other: a member still looking at a finished job
// when the next one is handed out must neither claim a part beyond the finished job's parts
// nor take a part of the new job twice.
TEST(Crew, JobsOfChangingSizesHaveEachPartDoneOnce) {
  const Watchdog guard("Crew.JobsOfChangingSizesHaveEachPartDoneOnce");
  Crew crew(kMaxLoopThreads);
  if (crew.size() < 2) GTEST_SKIP() << "no thread could be started beside the caller";
  const int sizes[] = {2, 9, 3, 16, 5, 12, 2, 7};
  std::vector<std::atomic<int>> done(16);
  for (int job = 0; job < 200000; ++job) {
    const int parts = sizes[job % 8];
    for (auto& d : done) d.store(0, std::memory_order_relaxed);
    std::atomic<int> wrong{0};
    crew.run(
        [&](int part, int of) {
          if (of != parts || part < 0 || part >= parts) {
            wrong++;
            return;
          }
          done[static_cast<std::size_t>(part)]++;
        },
        parts);
    ASSERT_EQ(wrong.load(), 0) << "job " << job << " of " << parts << " parts";
    for (int part = 0; part < 16; ++part) {
      ASSERT_EQ(done[static_cast<std::size_t>(part)].load(), part < parts ? 1 : 0) << "job " << job << ", part " << part;
    }
  }
}

// Between jobs the members go to sleep after their spin; a job that comes later must wake
// every one of them, and the caller, asleep while a member finishes the last part, must be
// woken by it. Each part waits until every part is taken, so each thread of the crew holds
// exactly one: a member that stays asleep leaves a part untaken and the job undone.
TEST(Crew, MembersAndCallerWokenFromSleepDoEveryJob) {
  const Watchdog guard("Crew.MembersAndCallerWokenFromSleepDoEveryJob");
  Crew crew(4);
  const int parts = crew.size();
  if (parts < 2) GTEST_SKIP() << "no thread could be started beside the caller";
  const std::thread::id caller = std::this_thread::get_id();
  for (int job = 1; job <= 40; ++job) {
    // Even jobs come after a pause far beyond the spin, so that every member sleeps first.
    if (job % 2 == 0) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    std::atomic<int> taken{0};
    std::atomic<int> done{0};
    std::mutex mu;
    std::set<std::thread::id> threads;
    crew.run(
        [&](int, int) {
          {
            const std::lock_guard<std::mutex> lock(mu);
            threads.insert(std::this_thread::get_id());
          }
          taken++;
          while (taken.load() < parts) std::this_thread::yield();
          // The members' parts end well after the caller's, so that the caller sleeps.
          if (job % 4 == 0 && std::this_thread::get_id() != caller) {
            std::this_thread::sleep_for(std::chrono::milliseconds(3));
          }
          done++;
        },
        parts);
    ASSERT_EQ(done.load(), parts) << "job " << job;
    ASSERT_EQ(static_cast<int>(threads.size()), parts) << "job " << job << ": a part per thread of the crew";
  }
}

TEST(Beside, RunsTheTaskOnceOnAnotherThreadByWaitOrScopeEnd) {
  for (bool wait_first : {true, false}) {
    std::atomic<int> runs{0};
    // Not atomic: reading it below relies on the task having finished by then.
    std::thread::id where;
    {
      auto task = [&] {
        where = std::this_thread::get_id();
        runs++;
      };
      // Declared after task, so it is destroyed first; without wait(), its destructor must see the
      // task finished before the checks below.
      Beside<decltype(task)> beside(task);
      if (wait_first) {
        beside.wait();
        EXPECT_EQ(runs, 1);
        // A repeated wait must return without running the task again.
        beside.wait();
      }
    }
    EXPECT_EQ(runs, 1) << "wait first: " << wait_first;
    EXPECT_NE(where, std::this_thread::get_id());
  }
}

}  // namespace
}  // namespace tarvo8
