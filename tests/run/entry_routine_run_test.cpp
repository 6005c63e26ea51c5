// The entry routine lets no exception out: a step made to throw ends the run with its code
// and message, every file closed and the listing whole up to the failure, and the calls after
// it run as if it had not been. Calls from two threads at once are served one after the other.
#include <dirent.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <latch>
#include <new>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "run/network_runs.h"
#include "run/run_fixture.h"
#include "run/run_sequence.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

constexpr const char* kInternalText = "**** INTERNER FEHLER, LAUF ABGEBROCHEN ****";

// The step that fails, and what it throws.
enum class Throw { BadAlloc, Runtime, Int };
RunStep fail_at = RunStep::STEUER;
Throw fail_with = Throw::BadAlloc;

void failing_hook(RunStep step) {
  if (step != fail_at) return;
  switch (fail_with) {
    case Throw::BadAlloc: throw std::bad_alloc();
    case Throw::Runtime: throw std::runtime_error("step failed");
    case Throw::Int: throw 7;
  }
}

// The hook set for one scope.
class FailingStep {
 public:
  FailingStep(RunStep step, Throw what) {
    fail_at = step;
    fail_with = what;
    set_run_hook(failing_hook);
  }
  ~FailingStep() { set_run_hook(nullptr); }
  FailingStep(const FailingStep&) = delete;
  FailingStep& operator=(const FailingStep&) = delete;
};

// Files this process holds open.
int open_files() {
  int n = 0;
  if (DIR* d = ::opendir("/proc/self/fd")) {
    while (::readdir(d) != nullptr) ++n;
    ::closedir(d);
  }
  return n;
}

struct StepCase {
  const char* name;
  RunStep step;
  Throw what;
  int32_t code;
  const char* text;
};
void PrintTo(const StepCase& c, std::ostream* os) { *os << c.name; }

class StepFailure : public RunFixture, public ::testing::WithParamInterface<StepCase> {
 protected:
  // Everything the last run wrote into the scratch folder, removed from it.
  Outputs take_outputs() const {
    std::set<std::string> inputs{"run.ini"};
    for (const auto& [name, text] : files) inputs.insert(name);
    if (!sections_override) inputs.insert("strd.txt");
    if (write_points) inputs.insert("pkt.txt");
    return Network{dir.path(), "run.ini", inputs}.take_outputs();
  }
};

TEST_P(StepFailure, EndsWithItsCodeEveryFileClosedAndTheNextRunIsWhole) {
  const StepCase& c = GetParam();
  const RunResult normal = run();
  ASSERT_EQ(normal.ierr, 0) << normal.meld[0];
  const Outputs whole = take_outputs();
  ASSERT_EQ(whole.count("list.ber"), 1u);
  const std::vector<std::string> full = testing_support::split_lines(whole.at("list.ber"));

  const int files_before = open_files();
  RunResult failed;
  {
    const FailingStep failing(c.step, c.what);
    failed = call(dir.file("run.ini"));
  }
  EXPECT_EQ(open_files(), files_before);  // every unit closed
  EXPECT_EQ(failed.ierr, c.code);
  EXPECT_EQ(failed.meld[0], line132(c.text));
  for (int i = 1; i < 4; ++i) EXPECT_EQ(failed.meld[i], line132("")) << "line " << i + 1;
  // The listing as far as the run came, then an empty line and the message.
  const Outputs cut = take_outputs();
  ASSERT_EQ(cut.count("list.ber"), 1u);
  const std::vector<std::string> lst = testing_support::split_lines(cut.at("list.ber"));
  ASSERT_GE(lst.size(), 3u);
  EXPECT_EQ(lst.back(), c.text);
  EXPECT_EQ(lst[lst.size() - 2], "");
  const std::size_t reached = lst.size() - 2;
  ASSERT_LT(reached, full.size());
  for (std::size_t i = 0; i < reached; ++i) ASSERT_EQ(lst[i], full[i]) << "listing line " << i + 1;

  // The next call runs as if the failed one had not been.
  const RunResult again = call(dir.file("run.ini"));
  EXPECT_EQ(again.ierr, 0);
  for (int i = 0; i < 4; ++i) EXPECT_EQ(again.meld[i], normal.meld[i]);
  const Outputs after = take_outputs();
  EXPECT_EQ(after.size(), whole.size());
  for (const auto& [name, text] : whole) EXPECT_TRUE(after.count(name) == 1 && after.at(name) == text) << name;
}

INSTANTIATE_TEST_SUITE_P(
    All, StepFailure,
    ::testing::Values(StepCase{"ControlStepOutOfMemory", RunStep::STEUER, Throw::BadAlloc, 82, kOutOfMemoryText},
                      StepCase{"ControlStepOther", RunStep::STEUER, Throw::Int, 83, kInternalText},
                      StepCase{"SectionsReaderOther", RunStep::BEOLIS, Throw::Runtime, 83, kInternalText},
                      StepCase{"SolutionOutOfMemory", RunStep::INVPRO, Throw::BadAlloc, 82, kOutOfMemoryText},
                      StepCase{"ResultFilesOther", RunStep::NIPPFI, Throw::Runtime, 83, kInternalText}),
    [](const auto& info) { return std::string(info.param.name); });

using StepFailureNoListing = RunFixture;

TEST_F(StepFailureNoListing, MessageLinesOnly) {
  // The listing cannot be opened (code 45); the step after it fails all the same.
  ini["NAME ERGEBNIS BER"] = "nix/list.ber";
  write_inputs();
  const int files_before = open_files();
  RunResult r;
  {
    const FailingStep failing(RunStep::STEUER, Throw::BadAlloc);
    r = call(dir.file("run.ini"));
  }
  EXPECT_EQ(open_files(), files_before);
  EXPECT_EQ(r.ierr, 82);
  EXPECT_EQ(r.meld[0], line132(kOutOfMemoryText));
  EXPECT_EQ(r.meld[1], line132(""));
  EXPECT_FALSE(fs::exists(dir.file("nix")));
}

// A run stopped in the middle of a large network, while the inverse is being computed beside
// the loop steps: the runs after it, of a smaller network and of the large one again, give
// what each gives alone in a process of its own, so the stopped run left neither a thread nor
// any of its tables behind.
TEST(StoppedRun, TheRunsAfterItGiveWhatTheyGiveAlone) {
  ScratchDir scratch;
  const Network large = large_network(scratch.path() / "large");
  const Network small = demo_network(scratch.path() / "small");
  Result stopped;
  {
    const FailingStep failing(RunStep::INVPRO, Throw::BadAlloc);
    stopped = run_here(large);
  }
  EXPECT_EQ(stopped.ierr, 82);
  EXPECT_EQ(stopped.meld.substr(0, 132), line132(kOutOfMemoryText));
  ASSERT_EQ(stopped.files.count("bench.ber"), 1u);
  const std::vector<std::string> lst = testing_support::split_lines(stopped.files.at("bench.ber"));
  ASSERT_GE(lst.size(), 2u);
  EXPECT_EQ(lst.back(), kOutOfMemoryText);

  const Result small_after = run_here(small);
  const Result large_after = run_here(large);
  ASSERT_EQ(small_after.ierr, 0) << small_after.meld.substr(0, 132);
  ASSERT_EQ(large_after.ierr, 0) << large_after.meld.substr(0, 132);
  expect_same(small_after, run_alone(small), "small after the stopped run");
  expect_same(large_after, run_alone(large), "large after the stopped run and the small one");
}

// Two threads call the entry routine at once, each on a folder of its own (every file named
// by its absolute path): each folder gets the files of its run alone.
TEST(ConcurrentCalls, TwoThreadsOnTwoFoldersEachGiveTheFilesOfTheRunAlone) {
  ScratchDir scratch;
  const Network a = large_network(scratch.path() / "a", LargeShape{3000, 3300, 5, true});
  const Network b = large_network(scratch.path() / "b", LargeShape{4000, 4400, 9, true});
  const Network* nets[2] = {&a, &b};
  Result alone[2];
  for (int i = 0; i < 2; ++i) {
    call_entry(nets[i]->ini, alone[i]);
    alone[i].files = nets[i]->take_outputs();
    ASSERT_EQ(alone[i].ierr, 0) << alone[i].meld.substr(0, 132);
  }
  ASSERT_NE(alone[0].files.at("bench.ber"), alone[1].files.at("bench.ber"));
  for (int round = 0; round < 2; ++round) {
    Result together[2];
    std::latch start(2);
    std::thread threads[2];
    for (int i = 0; i < 2; ++i) {
      threads[i] = std::thread([&, i] {
        start.arrive_and_wait();
        call_entry(nets[i]->ini, together[i]);
      });
    }
    for (auto& t : threads) t.join();
    for (int i = 0; i < 2; ++i) {
      together[i].files = nets[i]->take_outputs();
      EXPECT_EQ(together[i].meld, alone[i].meld);
      expect_same(together[i], alone[i], std::string("folder ") + (i == 0 ? "a" : "b") + ", round " +
                                             std::to_string(round + 1));
    }
  }
}

}  // namespace
}  // namespace tarvo8
