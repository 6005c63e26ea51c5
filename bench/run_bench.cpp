// The whole run against its I/O floor, and the demo run as a whole process.
//
// WholeRun calls the entry routine on the generated network of the run's capacity (65000
// points, 66368 sections, 1441 nodes) with every default listing, the full course (switch
// 10 = 0: adjustment and every step after it). IOFloor reads the same input files line by
// line and writes a file of the listing's size line by line: what any program that reads
// these inputs and writes this listing must spend. DemoProcess starts the host program on the
// shipped demo network and waits for it; ProcessStart starts it with --version, the cost of a
// process of this program that computes nothing. Counters give the largest resident set of
// each (max_rss_MiB, measured through /usr/bin/time; -1 without it) beside its time. EditF
// and EditFExpanded format one F14.3 field by the record writer and by the whole decimal
// expansion. FinalSolution times the solution of the final pass alone (NORM, the factor, the
// heights and the inverse) on the same network's tables. WholeRun and FinalSolution also give
// the processor time of the whole process (user + system, every thread) against their wall
// time. The ratios of one and the same run are printed at the end.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "network/line_quantities.h"
#include "network/normal_equations.h"
#include "network_generator.h"
#include "ratio_reporter.h"
#include "run/run_sequence.h"
#include "run_support.h"
#include "scratch_folder.h"
#include "tarvo8/t8gros.h"
#include "util/record.h"
#include "util/units.h"

extern char** environ;

namespace tarvo8::bench {
namespace {

namespace fs = std::filesystem;

// Scratch folder of the run, removed at exit.
fs::path scratch_path() {
  static ScratchFolder s("tarvo8_runbench");
  return s.root();
}

struct Capacity {
  NetworkFiles files;
  bool ok = false;
};

const Capacity& capacity_network() {
  static Capacity c = [] {
    Capacity n;
    if (scratch_path().empty()) return n;
    const fs::path dir = scratch_path() / "capacity";
    fs::create_directories(dir);
    NetworkShape shape;  // 65000 points, mixed identifiers, every default listing
    n.ok = write_network(dir.string(), shape, n.files);
    return n;
  }();
  return c;
}

// Processor time of the whole process so far, user + system over all its threads, in seconds.
double process_cpu_seconds() {
  rusage use{};
  getrusage(RUSAGE_SELF, &use);
  auto sec = [](const timeval& t) { return static_cast<double>(t.tv_sec) + 1e-6 * static_cast<double>(t.tv_usec); };
  return sec(use.ru_utime) + sec(use.ru_stime);
}

// Wall and processor time of the timed parts of a benchmark, for its counters.
class CpuAgainstWall {
 public:
  void start() {
    cpu0_ = process_cpu_seconds();
    wall0_ = std::chrono::steady_clock::now();
  }
  void stop() {
    cpu_ += process_cpu_seconds() - cpu0_;
    wall_ += std::chrono::duration<double>(std::chrono::steady_clock::now() - wall0_).count();
    ++count_;
  }
  // cpu_ms: user + system time per iteration; cpu_per_wall: processors kept busy on average.
  void report(benchmark::State& state) const {
    if (count_ == 0 || wall_ <= 0.0) return;
    state.counters["cpu_ms"] = 1e3 * cpu_ / count_;
    state.counters["cpu_per_wall"] = cpu_ / wall_;
  }

 private:
  double cpu0_ = 0.0, cpu_ = 0.0, wall_ = 0.0;
  std::chrono::steady_clock::time_point wall0_;
  int count_ = 0;
};

bool call_entry(const std::string& ini, int32_t& ierr, std::string& msg) {
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  if (ini.size() > sizeof cini) return false;
  std::memcpy(cini, ini.data(), ini.size());
  char meld[4 * 132];
  const int32_t l1 = 132, l2 = 256;
  T8GROS(&ierr, meld, &l1, cini, &l2);
  msg.assign(meld, 132);
  return true;
}

void WholeRun(benchmark::State& state) {
  const Capacity& net = capacity_network();
  if (!net.ok) {
    state.SkipWithError("cannot write the network");
    return;
  }
  CpuAgainstWall clock;
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(net.files.listing);
    state.ResumeTiming();
    int32_t ierr = -1;
    std::string msg;
    clock.start();
    call_entry(net.files.ini, ierr, msg);
    clock.stop();
    if (ierr != 0) {
      state.SkipWithError(("run ended with code " + std::to_string(ierr) + ": " + msg).c_str());
      return;
    }
  }
  state.counters["listing_MiB"] = static_cast<double>(fs::file_size(net.files.listing)) / (1 << 20);
  clock.report(state);
}

// The tables of the capacity network as a run stopped after the adjustment (switch 10 = 1)
// leaves them, with the profile's bandwidth; made once.
struct Adjusted {
  std::unique_ptr<Model> model;
  int32_t IBW = 0;
  std::string error;
};

const Adjusted& adjusted() {
  static const Adjusted a = [] {
    Adjusted out;
    if (scratch_path().empty()) {
      out.error = "no scratch folder";
      return out;
    }
    const fs::path dir = scratch_path() / "adjusted";
    fs::create_directories(dir);
    NetworkShape shape;  // the whole run's network
    shape.control_extra = "10=1";
    NetworkFiles files;
    if (!write_network(dir.string(), shape, files)) {
      out.error = "cannot write the network";
      return out;
    }
    auto m = std::make_unique<Model>();
    UnitTable units;
    Cmeld cmeld;
    int32_t ierr = -1;
    run(ierr, cmeld, ini_text(files.ini), *m, units);
    if (ierr != 0) {
      out.error = failure(ierr, cmeld);
      return out;
    }
    NPR(m->nod, m->lin, m->zaehl, out.IBW);
    out.model = std::move(m);
    return out;
  }();
  return a;
}

// The solution of the final pass: the system built, factored (the factor a former pass kept
// is dropped first, outside the timing), the heights and the inverse.
void FinalSolution(benchmark::State& state) {
  const Adjusted& a = adjusted();
  if (!a.model) {
    state.SkipWithError(a.error.c_str());
    return;
  }
  Model& m = work_model();
  m = *a.model;
  const int32_t n = m.zaehl.NKNOT;
  CpuAgainstWall clock;
  for (auto _ : state) {
    state.PauseTiming();
    m.nm.kept.NK = 0;
    state.ResumeTiming();
    clock.start();
    double pll = 0.0;
    int32_t ifsing = 0;
    NORM(m.nm, m.nod, m.lin, m.ap, m.pts, m.zaehl, pll);
    INVPRO(m.nm, m.nod, n, 1e-10, a.IBW, ifsing, Solution::FactorOnly);
    if (ifsing == 0) complete_inverse(m.nm, m.nod, n, a.IBW);
    clock.stop();
    if (ifsing != 0) {
      state.SkipWithError("INVPRO found the matrix singular");
      return;
    }
    benchmark::DoNotOptimize(m.nm.AMA(m.nod.K1I(2) + 1));
  }
  state.counters["unknowns"] = n;
  state.counters["profile"] = m.nod.K1I(n + 1);
  clock.report(state);
}

// The listing of one whole run, kept as lines for the floor to write.
const std::vector<std::string>& listing_lines() {
  static std::vector<std::string> lines = [] {
    std::vector<std::string> out;
    const Capacity& net = capacity_network();
    if (!net.ok) return out;
    if (!fs::exists(net.files.listing)) {
      int32_t ierr = -1;
      std::string msg;
      call_entry(net.files.ini, ierr, msg);
    }
    std::FILE* f = std::fopen(net.files.listing.c_str(), "rb");
    if (f == nullptr) return out;
    char buf[2048];
    while (std::fgets(buf, sizeof buf, f) != nullptr) out.emplace_back(buf);
    std::fclose(f);
    return out;
  }();
  return lines;
}

void IOFloor(benchmark::State& state) {
  const Capacity& net = capacity_network();
  const auto& lines = listing_lines();
  if (!net.ok || lines.empty()) {
    state.SkipWithError("no network or no listing");
    return;
  }
  const std::string out = (scratch_path() / "floor.ber").string();
  const std::vector<std::string> inputs{net.files.ini, net.files.sections_file, net.files.key_file,
                                        net.files.primary};
  char buf[512];
  for (auto _ : state) {
    state.PauseTiming();
    fs::remove(out);
    state.ResumeTiming();
    int64_t n = 0;
    for (const auto& name : inputs) {
      std::FILE* f = std::fopen(name.c_str(), "rb");
      if (f == nullptr) {
        state.SkipWithError("cannot open an input file");
        return;
      }
      while (std::fgets(buf, sizeof buf, f) != nullptr) n += buf[0];
      std::fclose(f);
    }
    std::FILE* w = std::fopen(out.c_str(), "wb");
    if (w == nullptr) {
      state.SkipWithError("cannot write the floor's listing");
      return;
    }
    for (const auto& l : lines) std::fputs(l.c_str(), w);
    std::fclose(w);
    benchmark::DoNotOptimize(n);
  }
}

// The demo network copied into the scratch folder, its results going to out/.
fs::path demo_dir() {
  static fs::path dir = [] {
    const fs::path d = scratch_path() / "demo";
    std::error_code ec;
    fs::copy(TARVO8_DEMO_DIR, d, fs::copy_options::recursive, ec);
    return ec ? fs::path() : d;
  }();
  return dir;
}

// Starts exe with args in dir and waits for it: its exit status and resource use.
int spawn(const std::string& exe, const fs::path& dir, const std::vector<std::string>& args, rusage& use) {
  std::vector<std::string> a = args;
  std::string e = exe;
  std::vector<char*> argv{e.data()};
  for (auto& s : a) argv.push_back(s.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t fa;
  posix_spawn_file_actions_init(&fa);
  posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
  posix_spawn_file_actions_addchdir_np(&fa, dir.c_str());
  pid_t pid = 0;
  const int rc = posix_spawn(&pid, e.c_str(), &fa, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&fa);
  if (rc != 0) return -1;
  int st = 0;
  if (wait4(pid, &st, 0, &use) != pid) return -1;
  return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int spawn_host(const fs::path& dir, const std::vector<std::string>& args) {
  rusage use{};
  return spawn(TARVO8_HOST_EXE, dir, args, use);
}

// The host program's largest resident set in MiB, or -1. A child started from this process
// inherits its large tables in the count until it replaces its image, so /usr/bin/time
// starts the host instead and reports what the host itself held.
double peak_rss_mib(const fs::path& dir, const std::vector<std::string>& args) {
  const std::string time = "/usr/bin/time";
  if (!fs::exists(time)) return -1.0;
  const std::string out = (scratch_path() / "rss.txt").string();
  std::vector<std::string> a{"-f", "%M", "-o", out, TARVO8_HOST_EXE};
  a.insert(a.end(), args.begin(), args.end());
  rusage use{};
  if (spawn(time, dir, a, use) != 0) return -1.0;
  std::FILE* f = std::fopen(out.c_str(), "r");
  if (f == nullptr) return -1.0;
  long kib = -1;
  if (std::fscanf(f, "%ld", &kib) != 1) kib = -1;
  std::fclose(f);
  return kib < 0 ? -1.0 : static_cast<double>(kib) / 1024.0;
}

void reset_demo_out(const fs::path& dir) {
  std::error_code ec;
  fs::remove_all(dir / "out", ec);
  fs::create_directories(dir / "out", ec);
}

void DemoProcess(benchmark::State& state) {
  const fs::path dir = demo_dir();
  if (dir.empty()) {
    state.SkipWithError("cannot copy the demo");
    return;
  }
  for (auto _ : state) {
    state.PauseTiming();
    reset_demo_out(dir);
    state.ResumeTiming();
    if (spawn_host(dir, {"demo.ini"}) != 0) {
      state.SkipWithError("the demo run failed");
      return;
    }
  }
  reset_demo_out(dir);
  state.counters["max_rss_MiB"] = peak_rss_mib(dir, {"demo.ini"});
}

void ProcessStart(benchmark::State& state) {
  for (auto _ : state) {
    if (spawn_host(scratch_path(), {"--version"}) != 0) {
      state.SkipWithError("the host program does not start");
      return;
    }
  }
  state.counters["max_rss_MiB"] = peak_rss_mib(scratch_path(), {"--version"});
}

// One F field as the listings hold them (heights, differences, coordinates: F8.3 to F14.3 of
// values up to 10^7), by the record writer and by the whole decimal expansion it keeps for
// other fields.
const std::vector<double>& field_values() {
  static const std::vector<double> v = [] {
    std::vector<double> out;
    uint32_t x = 12345;
    for (int i = 0; i < 4096; ++i) {
      x = x * 1664525u + 1013904223u;
      const double mag = std::pow(10.0, static_cast<double>(x % 8));
      out.push_back((static_cast<double>(x >> 8) / 16777216.0 - 0.5) * mag);
    }
    return out;
  }();
  return v;
}

void EditF(benchmark::State& state) {
  const auto& v = field_values();
  char buf[16];
  std::size_t i = 0;
  for (auto _ : state) {
    edit_F(v[i++ & 4095], 14, 3, buf);
    benchmark::DoNotOptimize(buf);
  }
}

void EditFExpanded(benchmark::State& state) {
  const auto& v = field_values();
  char buf[16];
  std::size_t i = 0;
  for (auto _ : state) {
    edit_F_expanded(v[i++ & 4095], 14, 3, buf);
    benchmark::DoNotOptimize(buf);
  }
}

BENCHMARK(EditF);
BENCHMARK(EditFExpanded);
BENCHMARK(DemoProcess)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(ProcessStart)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(WholeRun)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(IOFloor)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(FinalSolution)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter({
      {"WholeRun", "IOFloor", "whole run at capacity / I/O floor (goal: at most 4)"},
      {"DemoProcess", "ProcessStart", "demo process / process start of the host (--version)"},
      {"EditFExpanded", "EditF", "F14.3 field: whole expansion / record writer"},
      {"FinalSolution", "WholeRun", "solution of the final pass / whole run at capacity"},
  });
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
