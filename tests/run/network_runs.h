// Whole runs of the entry routine on networks in folders of their own (the generated network
// and a copy of the demo), and what each run wrote.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "network_generator.h"
#include "run/run_fixture.h"
#include "test_support.h"

namespace tarvo8::testing_support {

// The files a run wrote (path below its folder -> content), with the run's date and time masked.
using Outputs = std::map<std::string, std::string>;

struct Network {
  std::filesystem::path dir;
  std::string ini;  // as the run is given it: relative to dir, or absolute
  std::set<std::string> inputs;

  // Collects and removes everything the last run wrote, so that the next run may create the
  // files again.
  Outputs take_outputs() const {
    namespace fs = std::filesystem;
    Outputs out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), dir).string();
      if (inputs.count(rel) != 0) continue;
      out[rel] = mask_run_clock(read_file(e.path().string()));
    }
    for (const auto& [rel, text] : out) fs::remove(dir / rel);
    return out;
  }
};

inline Network snapshot(const std::filesystem::path& dir, const std::string& ini) {
  Network n{dir, ini, {}};
  for (const auto& e : std::filesystem::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) n.inputs.insert(std::filesystem::relative(e.path(), dir).string());
  }
  return n;
}

struct Result {
  int32_t ierr = -1;
  std::string meld;
  Outputs files;
};

// One call of the entry routine on the INI file `ini`, from the working folder.
inline void call_entry(const std::string& ini, Result& r) {
  const RunResult one = call_entry(ini);
  r.ierr = one.ierr;
  r.meld = one.meld[0] + one.meld[1] + one.meld[2] + one.meld[3];
}

// One call of the entry routine in this process, from the network's folder.
inline Result run_here(const Network& n) {
  const std::filesystem::path old = std::filesystem::current_path();
  std::filesystem::current_path(n.dir);
  Result r;
  call_entry(n.ini, r);
  std::filesystem::current_path(old);
  r.files = n.take_outputs();
  return r;
}

// The same run alone: the host program in a process of its own.
inline Result run_alone(const Network& n) {
  const std::string cmd = "cd '" + n.dir.string() + "' && '" TARVO8_HOST_EXE "' '" + n.ini + "' >/dev/null 2>&1";
  const int st = std::system(cmd.c_str());
  Result r;
  r.ierr = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.files = n.take_outputs();
  return r;
}

inline void expect_same(const Result& a, const Result& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.ierr, b.ierr);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (const auto& [name, text] : a.files) {
    const auto it = b.files.find(name);
    ASSERT_NE(it, b.files.end()) << name;
    EXPECT_TRUE(text == it->second) << name << " differs";  // whole files, byte for byte
  }
}

// What sets one generated network apart from another; `absolute` names every file in the
// INI file by its absolute path, so that the run needs no working folder.
struct LargeShape {
  int32_t points = 4000;
  int32_t sections = 4400;
  uint32_t seed = 1;
  bool absolute = false;
};

// The generated network of about 4000 points (spur sections, loops, connection points), with
// every result file the demo names as well and the register update file switched on.
inline Network large_network(const std::filesystem::path& dir, const LargeShape& how = {}) {
  std::filesystem::create_directories(dir);
  bench::NetworkShape shape;
  shape.points = how.points;
  shape.sections = how.sections;
  shape.seed = how.seed;
  shape.order = bench::IdOrder::Mixed;
  shape.control_extra = "7=3";  // the register update file as well
  bench::NetworkFiles files;
  EXPECT_TRUE(bench::write_network(dir.string(), shape, files));
  EXPECT_GT(files.spurs, 10);
  std::string ini = read_file(files.ini);
  const std::string out = how.absolute ? (dir / "out").string() + "/" : "out/";
  for (const char* line : {"ALT=bench_alt.pkt", "NEU=bench_neu.pkt", "UPR=bench.upr", "ZEI=bench.zei",
                           "SWE=bench_swe.pkt"}) {
    const std::string l = line;
    ini += "NAME ERGEBNIS " + l.substr(0, 4) + out + l.substr(4) + "\n";
  }
  write_file(files.ini, ini);
  std::filesystem::create_directories(dir / "out");
  return snapshot(dir, how.absolute ? files.ini : "bench.ini");
}

inline Network demo_network(const std::filesystem::path& dir) {
  namespace fs = std::filesystem;
  fs::create_directories(dir);
  fs::copy(TARVO8_DEMO_DIR, dir, fs::copy_options::recursive);
  // Results of an earlier ./run in the source tree are no inputs of this copy.
  fs::remove_all(dir / "out");
  fs::create_directories(dir / "out");
  return snapshot(dir, "demo.ini");
}

}  // namespace tarvo8::testing_support
