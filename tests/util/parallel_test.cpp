// Split loops: every iteration runs once, on blocks of at least the asked size, on no more
// threads than allowed.
#include "util/parallel.h"

#include <gtest/gtest.h>

#include <atomic>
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

TEST(Crew, EveryJobRunsEachPartOnceAndIsDoneWhenRunReturns) {
  for (int size : {1, 2, loop_threads(), kMaxLoopThreads + 3}) {
    Crew crew(size);
    ASSERT_GE(crew.size(), 1);
    ASSERT_LE(crew.size(), std::min(std::max(size, 1), kMaxLoopThreads));
    std::vector<std::atomic<int>> done(static_cast<std::size_t>(kMaxLoopThreads));
    std::atomic<int> total{0};
    // One crew serves all the jobs and total is never reset, so a crew of 2 must stand at 6 after
    // job 3.
    for (int job = 1; job <= 2000; ++job) {
      crew.run([&](int part, int parts) {
        ASSERT_EQ(parts, crew.size());
        done[static_cast<std::size_t>(part)]++;
        total++;
      });
      // Every part of this job, and of none beyond it, has run when run() returns.
      ASSERT_EQ(total, job * crew.size()) << "crew of " << crew.size();
    }
    // The total alone would miss one part running twice in place of another.
    for (int part = 0; part < crew.size(); ++part) EXPECT_EQ(done[static_cast<std::size_t>(part)], 2000);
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
