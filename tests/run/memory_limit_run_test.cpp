// The host program on a network at capacity under a limited address space: from the least
// limit at which it is loaded at all up to more than the whole run needs, `--version` prints
// its line and every run ends with a code (its own, or 82 when the memory runs out), never by
// a signal. Just above that least limit nothing of the program's own has memory to spare: a
// static object that allocates as the program is loaded, or a runtime without its reserve for
// exceptions, ends it by a signal there.
//
// The host program under test is built without sanitizers (TARVO8_PLAIN_HOST_EXE): a
// sanitized program reserves far more address space than any such limit leaves.
#include <fcntl.h>
#include <signal.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "network_generator.h"
#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchDir;

constexpr const char* kHost = TARVO8_PLAIN_HOST_EXE;
using testing_support::kOutOfMemoryText;

// Starts the host program with one argument in `dir`, its address space limited to `limit`
// bytes, its output into `out`. Returns the child's process id (or -1).
pid_t start_limited(const fs::path& dir, const std::string& arg, rlim_t limit, const fs::path& out) {
  const std::string host = kHost;
  const std::string folder = dir.string();
  const std::string out_name = out.string();
  char* const argv[] = {const_cast<char*>(host.c_str()), const_cast<char*>(arg.c_str()), nullptr};
  const pid_t pid = ::fork();
  if (pid == 0) {
    // Only calls that are safe between fork and exec.
    const int fd = ::open(out_name.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0 || ::chdir(folder.c_str()) != 0) ::_exit(126);
    ::dup2(fd, 1);
    ::dup2(fd, 2);
    const rlimit rl{limit, limit};
    if (::setrlimit(RLIMIT_AS, &rl) != 0) ::_exit(126);
    ::execv(argv[0], argv);
    ::_exit(127);
  }
  return pid;
}

// The wait status of a child.
int wait_for(pid_t pid) {
  int status = -1;
  if (pid > 0) ::waitpid(pid, &status, 0);
  return status;
}

bool exits_with(int status, int code) { return WIFEXITED(status) && WEXITSTATUS(status) == code; }

std::string describe(int status) {
  if (WIFSIGNALED(status)) return "signal " + std::to_string(WTERMSIG(status));
  if (WIFEXITED(status)) return "exit " + std::to_string(WEXITSTATUS(status));
  return "status " + std::to_string(status);
}

TEST(MemoryLimit, EveryLimitEndsTheRunWithACodeNeverASignal) {
  ScratchDir scratch;
  const fs::path dir = scratch.path();
  bench::NetworkShape shape;  // the capacity network: 65000 points, up to 68000 sections
  bench::NetworkFiles files;
  ASSERT_TRUE(bench::write_network(dir.string(), shape, files));
  ASSERT_GT(files.points, 60000);
  // Runs side by side, each with an INI file of its own that names a listing of its own.
  constexpr int kSide = 4;
  const std::string ini = read_file(files.ini);
  const std::string listing_key = "NAME ERGEBNIS BER=";
  const std::size_t at = ini.find(listing_key);
  ASSERT_NE(at, std::string::npos);
  for (int k = 0; k < kSide; ++k) {
    const std::string name = "run" + std::to_string(k);
    testing_support::write_file((dir / (name + ".ini")).string(),
                                ini.substr(0, at) + listing_key + (dir / (name + ".ber")).string() + "\n");
  }

  // The least limit at which the program is loaded at all (to a page): below it the kernel
  // cannot map the program (the exec ends with SIGSEGV before any of its code runs) or the
  // dynamic loader cannot map a library (status 127). Its tables are static, so this is most
  // of what a run needs.
  const fs::path version_out = dir / "version.out";
  auto version_at = [&](rlim_t limit) { return wait_for(start_limited(dir, "--version", limit, version_out)); };
  auto loaded = [](int status) {
    return !exits_with(status, 127) && !(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV);
  };
  constexpr rlim_t kPage = 4096;
  rlim_t lo = 1024 * 1024, hi = rlim_t{2} << 30;
  ASSERT_FALSE(loaded(version_at(lo))) << "loaded within 1 MiB";
  ASSERT_TRUE(exits_with(version_at(hi), 0)) << "no start with 2 GiB";
  while (hi - lo > kPage) {
    const rlim_t mid = lo + (hi - lo) / 2;
    (loaded(version_at(mid)) ? hi : lo) = mid;
  }
  const rlim_t start = hi;
  EXPECT_TRUE(exits_with(version_at(start - kPage), 127)) << "the loader does not refuse just below the start";
  // From there on the program prints its version, at every limit.
  constexpr rlim_t kFine = 20 * 1024;
  constexpr rlim_t kFineSpan = 300 * 1024;
  for (rlim_t limit = start; limit <= start + kFineSpan; limit += kFine) {
    SCOPED_TRACE("--version at " + std::to_string((limit - start) / 1024) + " KiB above the start");
    const int status = version_at(limit);
    EXPECT_TRUE(exits_with(status, 0)) << describe(status);
    EXPECT_EQ(read_file(version_out.string()).substr(0, 7), "tarvo8 ");
  }

  // Runs at up to kSide limits at once; true when one of them completed.
  int stopped = 0, completed = 0;
  auto run_at = [&](const std::vector<rlim_t>& limits) {
    pid_t pids[kSide];
    for (std::size_t k = 0; k < limits.size(); ++k) {
      const std::string name = "run" + std::to_string(k);
      fs::remove(dir / (name + ".ber"));
      pids[k] = start_limited(dir, name + ".ini", limits[k], dir / (name + ".out"));
    }
    bool done = false;
    for (std::size_t k = 0; k < limits.size(); ++k) {
      const int status = wait_for(pids[k]);
      SCOPED_TRACE("limit " + std::to_string(limits[k] / 1024) + " KiB");
      EXPECT_TRUE(WIFEXITED(status)) << describe(status);
      if (!WIFEXITED(status)) continue;
      const int code = WEXITSTATUS(status);
      // Success or the memory running out; never the open failure of a file whose buffer is
      // not to be had, nor 83 (an exception that is no allocation failure).
      EXPECT_TRUE(code == 0 || code == 82) << code;
      if (code == 82) {
        ++stopped;
        const std::string printed = read_file((dir / ("run" + std::to_string(k) + ".out")).string());
        EXPECT_EQ(printed.substr(0, 48), std::string(kOutOfMemoryText) + "\n");
      }
      if (code == 0) ++completed;
      done = done || code == 0;
    }
    return done;
  };
  // Upward from there: in fine steps over the limits just above the start, then in small
  // steps until a run completes, then in steps of 1 MiB for 12 MiB more, over the limits at
  // which the first of the threads start.
  constexpr rlim_t kStep = 64 * 1024;
  rlim_t limit = start;
  for (; limit <= start + kFineSpan; limit += kSide * kFine) {
    run_at({limit, limit + kFine, limit + 2 * kFine, limit + 3 * kFine});
  }
  const rlim_t most = start + (rlim_t{64} << 20);
  bool done = false;
  for (; !done && limit < most; limit += kSide * kStep) {
    done = run_at({limit, limit + kStep, limit + 2 * kStep, limit + 3 * kStep});
  }
  ASSERT_TRUE(done) << "no run completed within 64 MiB above the start";
  for (rlim_t more = 1; more <= 12; more += kSide) {
    std::vector<rlim_t> limits;
    for (rlim_t m = more; m < more + kSide; ++m) limits.push_back(limit + (m << 20));
    run_at(limits);
  }
  EXPECT_GE(stopped, 1) << "no limit made the run run out of memory";
  EXPECT_GE(completed, 12);
}

}  // namespace
}  // namespace tarvo8
