// The fuzz seeds and every kept finding, replayed through the fuzz harness in the test build:
// each run keeps the entry routine's promises, and each base network runs through.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;

// Replays stored byte files through the fuzz harness, one target at a time, and checks two
// results: the error code and the promise value, where 0 is a pass. The names here serve both as
// harness target names and as directory names under seeds and findings, so the two must match.
const char* const kTargets[] = {"ini", "control", "sections", "key", "primary", "secondary"};

std::vector<fs::path> files_in(const fs::path& dir) {
  std::vector<fs::path> v;
  std::error_code ec;
  // A missing directory gives an empty list instead of an exception, so a target without findings
  // is accepted.
  if (!fs::is_directory(dir, ec)) return v;
  for (const auto& e : fs::directory_iterator(dir, ec)) {
    if (e.is_regular_file()) v.push_back(e.path());
  }
  return v;
}

int32_t replay(fuzz::Target t, const fs::path& file, int& promise) {
  const std::string bytes = testing_support::read_file(file.string());
  // Starts negative so that a run which never sets the code fails both tests.
  int32_t ierr = -1;
  // The seeds root is passed even when the replayed file comes from findings.
  promise = fuzz::run_once(std::string(TARVO8_FUZZ_DIR) + "/seeds", t,
                           reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size(), &ierr);
  return ierr;
}

TEST(FuzzReplay, BaseNetworkRunsThroughForEveryTarget) {
  for (const char* name : kTargets) {
    SCOPED_TRACE(name);
    fuzz::Target t{};
    ASSERT_TRUE(fuzz::target_named(name, t));
    int promise = -1;
    EXPECT_EQ(replay(t, fs::path(TARVO8_FUZZ_DIR) / "seeds" / name / "base", promise), 0);
    EXPECT_EQ(promise, 0);
  }
}

TEST(FuzzReplay, SeedsAndFindingsKeepThePromises) {
  int n = 0;
  for (const char* name : kTargets) {
    fuzz::Target t{};
    ASSERT_TRUE(fuzz::target_named(name, t));
    for (const char* where : {"seeds", "findings"}) {
      for (const fs::path& f : files_in(fs::path(TARVO8_FUZZ_DIR) / where / name)) {
        SCOPED_TRACE(f.string());
        int promise = -1;
        const int32_t ierr = replay(t, f, promise);
        // Unlike the base network, these inputs may end with a positive error code.
        EXPECT_GE(ierr, 0);
        EXPECT_EQ(promise, 0);
        ++n;
      }
    }
  }
  // Guards against passing on empty directories: one file for each of the six targets already
  // gives 6.
  EXPECT_GE(n, 6);
}

}  // namespace
}  // namespace tarvo8
