/*
 * Dirties chosen elements of the model's tables, runs INIINI over them and checks what came back
 * as zero or blank and what stayed. The first test covers arrays that must be cleared up to their
 * capacity; the second covers values that must survive, among them an element past a lowered
 * capacity. Both build a fresh model on the heap and go through one helper, which fixes the
 * argument order of INIINI in a single place.
 */
#include <gtest/gtest.h>

#include <memory>

#include "model/model.h"

namespace tarvo8 {
namespace {

void run_reset(Model& m) { INIINI(m.kapaz, m.pts, m.sec, m.lin, m.nod, m.ap, m.loops, m.keys); }

TEST(Reset, ClearsEveryResetArrayUpToItsCapacityInAllRows) {
  auto m = std::make_unique<Model>();
  const KAPAZ& k = m->kapaz;
  // Dirty the last element of every group and all rows of the multi-row arrays.
  m->pts.LPS(k.MAXPKT) = 5;
  m->pts.KLJP(k.MAXPKT) = 3;
  m->pts.DPHO(k.MAXPKT) = 1.5;
  m->pts.CMARK(k.MAXPKT).assign("VM");
  m->pts.CNAM(1).assign("NAME");
  // Each row gets its own non-zero value, so a reset that stops after the first row leaves 2, 3 or
  // 4 behind.
  for (int r = 1; r <= 4; ++r) m->sec.ITRU(r, k.MAXSTR) = r;
  m->sec.CBEZ(k.MAXSTR).assign("B");
  m->sec.LISQ(k.MAXSTR) = 9;
  m->sec.MDJH(1) = 19;
  m->lin.ANGL(2, k.MAXLIN) = 100.0;
  m->lin.WEGLP(k.MAXLIN) = 1.0;
  m->loops.KARTE(2, k.MAXSCHL) = 7;
  m->nod.IRIS(10, k.MAXKNOT) = 4;
  m->nod.PAPL(k.MAXKNOT) = 2.0;
  m->ap.GAP(k.MAXAP) = 1e4;
  m->keys.CMEST(k.MAXMST).assign("AMT");
  m->keys.MBEO(k.MAXBEO) = 4;
  m->keys.CLAT(k.MAXINS).assign("LATTE");
  run_reset(*m);
  EXPECT_EQ(m->pts.LPS(k.MAXPKT), 0);
  EXPECT_EQ(m->pts.KLJP(k.MAXPKT), 0);
  EXPECT_EQ(m->pts.DPHO(k.MAXPKT), 0.0);
  EXPECT_TRUE(m->pts.CMARK(k.MAXPKT).is_blank());
  EXPECT_TRUE(m->pts.CNAM(1).is_blank());
  for (int r = 1; r <= 4; ++r) EXPECT_EQ(m->sec.ITRU(r, k.MAXSTR), 0);
  EXPECT_TRUE(m->sec.CBEZ(k.MAXSTR).is_blank());
  EXPECT_EQ(m->sec.LISQ(k.MAXSTR), 0);
  EXPECT_EQ(m->sec.MDJH(1), 0);
  EXPECT_EQ(m->lin.ANGL(2, k.MAXLIN), 0.0);
  EXPECT_EQ(m->lin.WEGLP(k.MAXLIN), 0.0);
  EXPECT_EQ(m->loops.KARTE(2, k.MAXSCHL), 0);
  EXPECT_EQ(m->nod.IRIS(10, k.MAXKNOT), 0);
  EXPECT_EQ(m->nod.PAPL(k.MAXKNOT), 0.0);
  EXPECT_EQ(m->ap.GAP(k.MAXAP), 0.0);
  EXPECT_TRUE(m->keys.CMEST(k.MAXMST).is_blank());
  EXPECT_EQ(m->keys.MBEO(k.MAXBEO), 0);
  EXPECT_TRUE(m->keys.CLAT(k.MAXINS).is_blank());
}

TEST(Reset, LeavesArraysWithoutResetAndBeyondLoweredCapacityAlone) {
  auto m = std::make_unique<Model>();
  m->pts.PPKZ(1) = 12300001.0;
  m->sec.OEUS(1) = 1.25;
  m->sec.OK(1) = 0.001;
  m->pts.YPTR(1) = 3500000.0;
  m->pts.XPTR(1) = 5800000.0;
  // Must be lowered before the reset runs. Elements 10 and 11 both get 4; with a capacity of 10
  // the first is cleared and the second keeps its 4.
  m->kapaz.MAXLIN = 10;  // each group stops at its own capacity
  m->lin.LLP1(11) = 4;
  m->lin.LLP1(10) = 4;
  run_reset(*m);
  EXPECT_EQ(m->pts.PPKZ(1), 12300001.0);
  EXPECT_EQ(m->sec.OEUS(1), 1.25);
  EXPECT_EQ(m->sec.OK(1), 0.001);
  EXPECT_EQ(m->pts.YPTR(1), 3500000.0);
  EXPECT_EQ(m->pts.XPTR(1), 5800000.0);
  EXPECT_EQ(m->lin.LLP1(10), 0);
  EXPECT_EQ(m->lin.LLP1(11), 4);
}

}  // namespace
}  // namespace tarvo8
