// A program that calls the entry routine twice on the demo, the first call with its n-th
// allocation failing, for every n that call makes: once into an empty result folder and once
// with the result files of an earlier run there (their names locked while the run writes).
// The first call ends with its code and leaves no open file and no temporary file behind; the
// second one gives what a run alone gives. Each n runs in a process of its own, forked before
// any call, so that the failing call is the process's first, as the first call of a host
// program is (its allocations include the tables' and the units' first ones).
//
// Loading the library allocates nothing: the shared library loaded beside this program's own
// copy of the code runs its initializers under the counting operator new.
#include <dirent.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "control/error_codes.h"
#include "run/allocation_failure/failing_new.h"
#include "run/network_runs.h"
#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

// The open descriptors of this process that reach into `folder` (as /proc/self/fd names them).
std::vector<std::string> descriptors_into(const std::string& folder) {
  std::vector<std::string> out;
  DIR* d = ::opendir("/proc/self/fd");
  if (d == nullptr) return {"/proc/self/fd cannot be read"};
  while (const dirent* e = ::readdir(d)) {
    const std::string link = std::string("/proc/self/fd/") + e->d_name;
    char target[PATH_MAX];
    const ssize_t n = ::readlink(link.c_str(), target, sizeof target - 1);
    if (n <= 0) continue;
    const std::string t(target, static_cast<std::size_t>(n));
    if (t.compare(0, folder.size() + 1, folder + "/") == 0) out.push_back(t);
  }
  ::closedir(d);
  return out;
}

// The temporary files of result files anywhere below `folder`.
std::vector<std::string> temporaries_in(const fs::path& folder) {
  std::vector<std::string> out;
  for (const auto& e : fs::recursive_directory_iterator(folder)) {
    const std::string name = e.path().filename().string();
    if (name.find(".tarvo8-") != std::string::npos && name.size() > 4 && name.substr(name.size() - 4) == ".tmp") {
      out.push_back(fs::relative(e.path(), folder).string());
    }
  }
  return out;
}

// A name with the process and serial number of a temporary name masked, so that one fault
// reads the same in every child.
std::string unnumbered(std::string name) {
  const std::size_t at = name.find(".tarvo8-");
  const std::size_t end = name.rfind(".tmp");
  if (at != std::string::npos && end != std::string::npos && end > at) name.replace(at + 8, end - at - 8, "*");
  return name;
}

// A message line that reports a failed open or read with IOSTAT 12 (ENOMEM).
bool reports_enomem(const std::string& meld) {
  for (std::size_t at = meld.find("IOSTAT="); at != std::string::npos; at = meld.find("IOSTAT=", at + 1)) {
    std::istringstream in(meld.substr(at + 7));
    int code = 0;
    if (in >> code && code == 12) return true;
  }
  return false;
}

// What one failed call and the call after it showed, as problems found ("" when none).
struct Outcome {
  bool ran = false;  // the child reported back at all
  std::string what;  // the problems, one per line
};

// The whole folder state a run starts from.
struct Start {
  const Network* net = nullptr;
  const Outputs* before = nullptr;  // the result files already there (none: empty)
  const Result* alone = nullptr;    // the run alone from that start
};

// Lays out the result files a run starts with.
void lay_out(const Start& s) {
  for (const auto& [rel, text] : *s.before) write_file((s.net->dir / rel).string(), text);
}

// In a child process: the first call with allocation `n` failing (0: none, counting only),
// then the second call. Returns what was wrong, or for n = 0 the count and what was wrong.
std::string failed_and_next_call(const Start& s, int64_t n) {
  std::string report;
  auto problem = [&](const std::string& p) { report += p + "\n"; };
  const std::string folder = fs::canonical(s.net->dir).string();
  fs::current_path(s.net->dir);
  lay_out(s);
  // Armed for the call alone: its buffers are made before and read after.
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  std::memcpy(cini, s.net->ini.data(), std::min<std::size_t>(s.net->ini.size(), sizeof cini));
  char meld[4 * 132];
  const int32_t lmeld = 132;
  const int32_t lini = 256;
  Result first;
  failing_new::arm(n);
  T8GROS(&first.ierr, meld, &lmeld, cini, &lini);
  const int64_t made = failing_new::disarm();
  first.meld.assign(meld, sizeof meld);
  if (n == 0) {
    report = std::to_string(made) + "\n";
    if (first.ierr != 0) problem("the counting call ended with " + std::to_string(first.ierr));
  } else if (n <= made) {
    if (first.ierr != kOutOfMemory) {
      problem("first call: IERR " + std::to_string(first.ierr) + ": " + rtrim(first.meld.substr(0, 132)));
    } else if (first.meld.substr(0, 132) != line132(kOutOfMemoryText)) {
      problem("first call: IERR 82 with line 1: " + rtrim(first.meld.substr(0, 132)));
    }
    if (reports_enomem(first.meld)) problem("first call: IOSTAT 12 in the message lines");
  } else {
    problem("allocation " + std::to_string(n) + " not made: the call made " + std::to_string(made));
  }
  for (const std::string& fd : descriptors_into(folder)) problem("open after the first call: " + unnumbered(fs::relative(fd, folder).string()));
  for (const std::string& t : temporaries_in(s.net->dir)) problem("temporary file left: " + unnumbered(t));
  // The second call, on what the first one left.
  Result second;
  call_entry(s.net->ini, second);
  second.files = s.net->take_outputs();
  if (second.ierr != s.alone->ierr) {
    problem("second call: IERR " + std::to_string(second.ierr) + ": " + rtrim(second.meld.substr(0, 132)));
  }
  for (const auto& [rel, text] : s.alone->files) {
    const auto it = second.files.find(rel);
    if (it == second.files.end()) problem("second call: " + rel + " missing");
    else if (it->second != text) problem("second call: " + rel + " differs");
  }
  for (const auto& [rel, text] : second.files) {
    if (s.alone->files.count(rel) == 0) problem("second call: " + unnumbered(rel) + " written, the run alone has none");
  }
  return report;
}

// The child's side: the calls, and their report through the pipe.
[[noreturn]] void child(const Start& s, int64_t n, int out) {
  std::string report;
  try {
    report = failed_and_next_call(s, n);
  } catch (const std::exception& e) {
    report = std::string("the test itself failed: ") + e.what() + "\n";
  }
  std::size_t done = 0;
  while (done < report.size()) {
    const ssize_t w = ::write(out, report.data() + done, report.size() - done);
    if (w <= 0) break;
    done += static_cast<std::size_t>(w);
  }
  ::close(out);
  ::_exit(0);
}

// A child at work on one allocation.
struct Child {
  pid_t pid = -1;
  int report = -1;  // the reading end of its pipe
};

Child start_child(const Start& s, int64_t n) {
  int p[2];
  if (::pipe(p) != 0) return {};
  const pid_t pid = ::fork();
  if (pid == 0) {
    ::close(p[0]);
    child(s, n, p[1]);
  }
  ::close(p[1]);
  return {pid, p[0]};
}

// What the child that ended with `status` reported, or how it ended when it did not report.
Outcome finish_child(const Child& c, int status) {
  std::string text;
  char buf[4096];
  for (ssize_t r; (r = ::read(c.report, buf, sizeof buf)) > 0;) text.append(buf, static_cast<std::size_t>(r));
  ::close(c.report);
  if (WIFSIGNALED(status)) return {false, "ended by signal " + std::to_string(WTERMSIG(status)) + "\n"};
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) return {false, "ended with " + std::to_string(WEXITSTATUS(status)) + "\n"};
  return {true, text};
}

Outcome in_child(const Start& s, int64_t n) {
  const Child c = start_child(s, n);
  if (c.pid < 0) return {false, "no child"};
  int status = 0;
  ::waitpid(c.pid, &status, 0);
  return finish_child(c, status);
}

// "3-7, 9, 12" for a sorted list.
std::string ranges(const std::vector<int64_t>& ns) {
  std::string out;
  for (std::size_t i = 0; i < ns.size();) {
    std::size_t j = i;
    while (j + 1 < ns.size() && ns[j + 1] == ns[j] + 1) ++j;
    if (!out.empty()) out += ", ";
    out += std::to_string(ns[i]) + (j > i ? "-" + std::to_string(ns[j]) : "");
    i = j + 1;
  }
  return out;
}

// Every allocation of the first call failed in turn from the starts `s`, one start (a folder
// of its own) per child at work at once.
void fail_each_allocation(const std::vector<Start>& s) {
  const Outcome counted = in_child(s[0], 0);
  ASSERT_TRUE(counted.ran) << counted.what;
  const int64_t count = std::atoll(counted.what.c_str());
  ASSERT_GT(count, 0) << counted.what;
  ASSERT_EQ(counted.what.find('\n'), counted.what.size() - 1) << counted.what;
  // Every folder's first call makes the same allocations.
  for (const Start& other : s) {
    const Outcome again = in_child(other, 0);
    ASSERT_EQ(again.what, counted.what) << "the calls do not make the same allocations";
  }
  // Allocations grouped by what went wrong.
  std::map<std::string, std::vector<int64_t>> wrong;
  std::vector<Child> busy(s.size());
  std::vector<int64_t> at(s.size(), 0);
  int64_t next = 1;
  std::size_t running = 0;
  for (;;) {
    for (std::size_t k = 0; k < s.size() && next <= count; ++k) {
      if (busy[k].pid >= 0) continue;
      busy[k] = start_child(s[k], next);
      ASSERT_GE(busy[k].pid, 0) << "no child for allocation " << next;
      at[k] = next++;
      ++running;
    }
    if (running == 0) break;
    int status = 0;
    const pid_t pid = ::waitpid(-1, &status, 0);
    ASSERT_GT(pid, 0);
    for (std::size_t k = 0; k < s.size(); ++k) {
      if (busy[k].pid != pid) continue;
      const Outcome o = finish_child(busy[k], status);
      if (!o.what.empty()) wrong[o.what].push_back(at[k]);
      busy[k] = Child{};
      --running;
    }
  }
  for (auto& [what, ns] : wrong) {
    std::sort(ns.begin(), ns.end());
    ADD_FAILURE() << ns.size() << " of " << count << " allocations (" << ranges(ns) << "):\n" << what;
  }
}

// Children at work at once.
constexpr int kChildren = 4;

class AllocationFailure : public ::testing::Test {
 protected:
  void SetUp() override {
    for (int k = 0; k < kChildren; ++k) {
      Folder& f = folders[static_cast<std::size_t>(k)];
      f.net = demo_network(scratch.path() / ("demo" + std::to_string(k)));
      // The runs alone: from an empty result folder, and from the files that run left.
      f.fresh = run_alone(f.net);
      ASSERT_EQ(f.fresh.ierr, 0);
      ASSERT_FALSE(f.fresh.files.empty());
      lay_out(Start{&f.net, &f.fresh.files, nullptr});
      f.over = run_alone(f.net);
      ASSERT_EQ(f.over.ierr, 0);
    }
  }

  std::vector<Start> into_empty_folders() const {
    std::vector<Start> s;
    for (const Folder& f : folders) s.push_back(Start{&f.net, &none, &f.fresh});
    return s;
  }
  std::vector<Start> over_earlier_results() const {
    std::vector<Start> s;
    for (const Folder& f : folders) s.push_back(Start{&f.net, &f.fresh.files, &f.over});
    return s;
  }

  struct Folder {
    Network net;
    Result fresh, over;
  };
  ScratchDir scratch;
  Folder folders[kChildren];
  const Outputs none;
};

TEST_F(AllocationFailure, IntoAnEmptyResultFolder) { fail_each_allocation(into_empty_folders()); }

TEST_F(AllocationFailure, OverTheResultFilesOfAnEarlierRun) { fail_each_allocation(over_earlier_results()); }

TEST(LoadingTheLibrary, AllocatesNothing) {
  failing_new::arm(0);
  void* lib = ::dlopen(TARVO8_SHARED_LIB, RTLD_NOW | RTLD_LOCAL);
  const int64_t made = failing_new::disarm();
  ASSERT_NE(lib, nullptr) << ::dlerror();
  EXPECT_EQ(made, 0);
  ::dlclose(lib);
}

}  // namespace
}  // namespace tarvo8
