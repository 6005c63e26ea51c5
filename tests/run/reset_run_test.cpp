// Several runs in one process: each gives what it gives alone, in a process of its own, and
// the reset, which clears only as far as the earlier runs reached, leaves every reset array
// at its reset value beyond that reach.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <string>

#include "model/model.h"
#include "run/network_runs.h"

namespace tarvo8 {
namespace {

namespace fs = std::filesystem;
using namespace testing_support;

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
  EXPECT_EQ(std::memcmp(&full->lin, &bounded->lin, sizeof(tarvo8::Lines)), 0);
  EXPECT_EQ(std::memcmp(&full->nod, &bounded->nod, sizeof(Nodes)), 0);
  EXPECT_EQ(std::memcmp(&full->ap, &bounded->ap, sizeof(ConnPoints)), 0);
  EXPECT_EQ(std::memcmp(&full->loops, &bounded->loops, sizeof(Loops)), 0);
  EXPECT_EQ(std::memcmp(&full->keys, &bounded->keys, sizeof(KeySets)), 0);
  EXPECT_EQ(bounded->sec.LISQ(bounded->kapaz.MAXSTR - 29), 0);
}

}  // namespace
}  // namespace tarvo8
