// Several runs in one process: each gives what it gives alone, in a process of its own, and
// the reset, which clears only as far as the earlier runs reached, leaves every reset array
// at its reset value beyond that reach.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "model/model.h"
#include "network_generator.h"
#include "tarvo8/t8gros.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::ScratchDir;

// The files a run wrote (path below its folder -> content), with the run's time of day masked:
// the title line holds it in columns 76 to 80 ("DD-MM-YYYY HH:MM" from column 66 on).
using Outputs = std::map<std::string, std::string>;

std::string mask_time(std::string text) {
  std::size_t start = 0;
  while (start < text.size()) {
    std::size_t nl = text.find('\n', start);
    if (nl == std::string::npos) nl = text.size();
    if (nl - start >= 80 && text[start + 67] == '-' && text[start + 71] == '-' && text[start + 77] == ':') {
      text.replace(start + 75, 5, "HH:MM");
    }
    start = nl + 1;
  }
  return text;
}

struct Network {
  fs::path dir;
  std::string ini;  // as the run is given it: relative to dir
  std::set<std::string> inputs;

  // Collects and removes everything the last run wrote, so that the next run may create the
  // files again.
  Outputs take_outputs() const {
    Outputs out;
    for (const auto& e : fs::recursive_directory_iterator(dir)) {
      if (!e.is_regular_file()) continue;
      const std::string rel = fs::relative(e.path(), dir).string();
      if (inputs.count(rel) != 0) continue;
      out[rel] = mask_time(read_file(e.path().string()));
    }
    for (const auto& [rel, text] : out) fs::remove(dir / rel);
    return out;
  }
};

Network snapshot(const fs::path& dir, const std::string& ini) {
  Network n{dir, ini, {}};
  for (const auto& e : fs::recursive_directory_iterator(dir)) {
    if (e.is_regular_file()) n.inputs.insert(fs::relative(e.path(), dir).string());
  }
  return n;
}

struct Result {
  int32_t ierr = -1;
  std::string meld;
  Outputs files;
};

// One call of the entry routine in this process, from the network's folder.
Result run_here(const Network& n) {
  const fs::path old = fs::current_path();
  fs::current_path(n.dir);
  char cini[256];
  std::memset(cini, ' ', sizeof cini);
  std::memcpy(cini, n.ini.data(), n.ini.size());
  char meld[4 * 132];
  const int32_t l1 = 132, l2 = 256;
  Result r;
  T8GROS(&r.ierr, meld, &l1, cini, &l2);
  r.meld.assign(meld, sizeof meld);
  fs::current_path(old);
  r.files = n.take_outputs();
  return r;
}

// The same run alone: the host program in a process of its own.
Result run_alone(const Network& n) {
  const std::string cmd = "cd '" + n.dir.string() + "' && '" TARVO8_HOST_EXE "' '" + n.ini + "' >/dev/null 2>&1";
  const int st = std::system(cmd.c_str());
  Result r;
  r.ierr = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
  r.files = n.take_outputs();
  return r;
}

void expect_same(const Result& a, const Result& b, const std::string& what) {
  SCOPED_TRACE(what);
  EXPECT_EQ(a.ierr, b.ierr);
  ASSERT_EQ(a.files.size(), b.files.size());
  for (const auto& [name, text] : a.files) {
    const auto it = b.files.find(name);
    ASSERT_NE(it, b.files.end()) << name;
    EXPECT_TRUE(text == it->second) << name << " differs";  // whole files, byte for byte
  }
}

// The generated network of about 4000 points (spur sections, loops, connection points), with
// every result file the demo names as well and the register update file switched on.
Network large_network(const fs::path& dir) {
  fs::create_directories(dir);
  bench::NetworkShape shape;
  shape.points = 4000;
  shape.sections = 4400;
  shape.order = bench::IdOrder::Mixed;
  shape.control_extra = "7=3";  // the register update file as well
  bench::NetworkFiles files;
  EXPECT_TRUE(bench::write_network(dir.string(), shape, files));
  EXPECT_GT(files.spurs, 10);
  std::string ini = read_file(files.ini);
  for (const char* line : {"NAME ERGEBNIS ALT=out/bench_alt.pkt", "NAME ERGEBNIS NEU=out/bench_neu.pkt",
                           "NAME ERGEBNIS UPR=out/bench.upr", "NAME ERGEBNIS ZEI=out/bench.zei",
                           "NAME ERGEBNIS SWE=out/bench_swe.pkt"}) {
    ini += std::string(line) + "\n";
  }
  testing_support::write_file(files.ini, ini);
  fs::create_directories(dir / "out");
  return snapshot(dir, "bench.ini");
}

Network demo_network(const fs::path& dir) {
  fs::create_directories(dir);
  fs::copy(TARVO8_DEMO_DIR, dir, fs::copy_options::recursive);
  // Results of an earlier ./run in the source tree are no inputs of this copy.
  fs::remove_all(dir / "out");
  fs::create_directories(dir / "out");
  return snapshot(dir, "demo.ini");
}

TEST(RunsInOneProcess, LargeSmallLargeEachGiveWhatTheyGiveAlone) {
  ScratchDir scratch;
  const Network large = large_network(scratch.path() / "large");
  const Network small = demo_network(scratch.path() / "small");
  const Result large1 = run_here(large);
  const Result small1 = run_here(small);
  const Result large2 = run_here(large);
  const Result small2 = run_here(small);
  ASSERT_EQ(large1.ierr, 0) << large1.meld.substr(0, 132);
  ASSERT_EQ(small1.ierr, 0) << small1.meld.substr(0, 132);
  // The listing and the net-map file of both; the register update file of the large one,
  // the procedure point file of the demo.
  EXPECT_GE(large1.files.size(), 3u);
  EXPECT_EQ(large1.files.count("out/bench.upr"), 1u);
  EXPECT_GE(small1.files.size(), 3u);
  EXPECT_EQ(small1.files.count("out/demo_neu.pkt"), 1u);
  const Result large_alone = run_alone(large);
  const Result small_alone = run_alone(small);
  expect_same(large1, large_alone, "large, first in the process");
  expect_same(small1, small_alone, "small after large");
  expect_same(large2, large_alone, "large after small");
  expect_same(small2, small_alone, "small after large again");
  EXPECT_EQ(large1.meld, large2.meld);
  EXPECT_EQ(small1.meld, small2.meld);

  // Beyond the reach the runs noted (plus the one element the reset also clears) nothing
  // of a reset array has been written: it still holds its reset value, so the next reset
  // need not go there. The entry routine's point and section texts hold zero bytes where no
  // run has reached, a heap Model's blanks: either is untouched.
  const Model& m = entry_model();
  const KAPAZ& k = m.kapaz;
  const ResetExtent& e = m.extent;
  EXPECT_GE(e.NPKT, 4000);
  EXPECT_GT(e.NSTICH, 10);
  auto beyond = [](int32_t mark) { return mark + 2; };
  auto untouched = [](const auto& t) {
    return t.is_blank() || std::all_of(t.c.begin(), t.c.end(), [](char c) { return c == 0; });
  };
  for (int i = beyond(e.NPKT); i <= k.MAXPKT; ++i) {
    ASSERT_TRUE(m.pts.LPS(i) == 0 && m.pts.KLJP(i) == 0 && m.pts.DPHO(i) == 0.0 && untouched(m.pts.CMARK(i)) &&
                untouched(m.pts.CNAM(i)))
        << "point " << i;
  }
  for (int i = beyond(e.NSTR); i <= k.MAXSTR - e.NSTICH - 1; ++i) {
    bool clean = m.sec.LSP1(i) == 0 && m.sec.LSP2(i) == 0 && m.sec.LSS1(i) == 0 && m.sec.LSS2(i) == 0 &&
                 m.sec.MDAT(i) == 0 && m.sec.MDJH(i) == 0 && m.sec.WEGS(i) == 0.0 && m.sec.DIFF(i) == 0.0 &&
                 m.sec.LISQ(i) == 0 && untouched(m.sec.CBEZ(i)) && untouched(m.sec.CBEZA(i)) &&
                 untouched(m.sec.CRRZ(i)) && untouched(m.sec.CMA(i));
    for (int r = 1; r <= 4; ++r) clean = clean && m.sec.ITRU(r, i) == 0;
    ASSERT_TRUE(clean) << "section " << i;
  }
  for (int i = beyond(e.NLIN); i <= k.MAXLIN; ++i) {
    ASSERT_TRUE(m.lin.LLP1(i) == 0 && m.lin.LLP2(i) == 0 && m.lin.LLU1(i) == 0 && m.lin.LLU2(i) == 0 &&
                m.lin.WEGL(i) == 0.0 && m.lin.WEGLP(i) == 0.0 && m.lin.PL(i) == 0.0 && m.lin.VOE(i) == 0.0 &&
                m.lin.ANGL(1, i) == 0.0 && m.lin.ANGL(2, i) == 0.0)
        << "line " << i;
  }
  for (int i = beyond(e.NKNOT); i <= k.MAXKNOT; ++i) {
    bool clean = m.nod.PAPL(i) == 0.0;
    for (int r = 1; r <= 10; ++r) clean = clean && m.nod.IRIS(r, i) == 0;
    ASSERT_TRUE(clean) << "node " << i;
  }
  for (int i = beyond(e.NAP); i <= k.MAXAP; ++i) {
    ASSERT_TRUE(m.ap.LAP(i) == 0 && m.ap.GAP(i) == 0.0 && m.ap.VAP(i) == 0.0) << "connection point " << i;
  }
  for (int i = beyond(e.NSCHL); i <= k.MAXSCHL; ++i) {
    ASSERT_TRUE(m.loops.KARTE(1, i) == 0 && m.loops.KARTE(2, i) == 0) << "loop " << i;
  }
  for (int i = beyond(e.NMEST); i <= k.MAXMST; ++i) ASSERT_TRUE(m.keys.MEST(i) == 0 && m.keys.CMEST(i).is_blank());
  for (int i = beyond(e.NBEO); i <= k.MAXBEO; ++i) ASSERT_TRUE(m.keys.MBEO(i) == 0 && m.keys.CBEO(i).is_blank());
  for (int i = beyond(e.NINS); i <= k.MAXINS; ++i) {
    ASSERT_TRUE(m.keys.MINS(i) == 0 && m.keys.CINS(i).is_blank() && m.keys.MLAT(i) == 0 && m.keys.CLAT(i).is_blank());
  }
}

// The bounded reset gives what the full reset gives wherever the extent covers the writes.
TEST(Reset, BoundedResetEqualsTheFullResetWithinTheExtent) {
  auto full = std::make_unique<Model>();
  auto bounded = std::make_unique<Model>();
  for (Model* m : {full.get(), bounded.get()}) {
    for (int i = 1; i <= 30; ++i) {
      m->pts.LPS(i) = i;
      m->pts.CNAM(i).assign("NAME");
      m->sec.LISQ(i) = i;
      m->sec.ITRU(4, i) = 1010101;
      m->sec.LISQ(m->kapaz.MAXSTR + 1 - i) = -i;  // spur sections parked at the tail
      m->nod.IRIS(10, i) = 3;
      m->lin.ANGL(2, i) = 1.0;
      m->ap.GAP(i) = 2.0;
      m->loops.KARTE(1, i) = 5;
      m->keys.CLAT(i).assign("L");
    }
  }
  ZAEHL z;
  z.NPKT = z.NSTR = z.NKNOT = z.NLIN = z.NAP = z.NSCHL = z.NLAT = 29;  // one short: the slack element
  note_extent(bounded->extent, z, 29);
  INIINI(full->kapaz, full->pts, full->sec, full->lin, full->nod, full->ap, full->loops, full->keys);
  INIINI(bounded->kapaz, bounded->extent, bounded->pts, bounded->sec, bounded->lin, bounded->nod, bounded->ap,
         bounded->loops, bounded->keys);
  EXPECT_EQ(std::memcmp(&full->pts, &bounded->pts, sizeof(Points)), 0);
  EXPECT_EQ(std::memcmp(&full->sec, &bounded->sec, sizeof(Sections)), 0);
  EXPECT_EQ(std::memcmp(&full->lin, &bounded->lin, sizeof(Lines)), 0);
  EXPECT_EQ(std::memcmp(&full->nod, &bounded->nod, sizeof(Nodes)), 0);
  EXPECT_EQ(std::memcmp(&full->ap, &bounded->ap, sizeof(ConnPoints)), 0);
  EXPECT_EQ(std::memcmp(&full->loops, &bounded->loops, sizeof(Loops)), 0);
  EXPECT_EQ(std::memcmp(&full->keys, &bounded->keys, sizeof(KeySets)), 0);
  EXPECT_EQ(bounded->sec.LISQ(bounded->kapaz.MAXSTR - 29), 0);
}

}  // namespace
}  // namespace tarvo8
