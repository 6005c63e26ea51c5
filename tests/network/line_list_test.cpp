// Line list: accuracy classes of line points, and the pass over a small network built by hand.
#include "network/line_list.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "test_support.h"

namespace tarvo8 {
namespace {

struct ClassCase {
  double mm;    // misclosure magnitude, mm
  double km;    // length
  int32_t cls;  // expected class
};

// Thresholds a < k b + 2 (mm) with b = sqrt(L), or b = 0 for L <= 1e-6 km.
constexpr ClassCase kClassCases[] = {
    // L = 1 km: 4, 5, 7, 14, 3.3 * 7 = 23.1 mm.
    {0.0, 1.0, 1},    {3.999, 1.0, 1},  {4.001, 1.0, 2},  {4.999, 1.0, 2},  {5.001, 1.0, 3},
    {6.999, 1.0, 3},  {7.001, 1.0, 4},  {13.999, 1.0, 4}, {14.001, 1.0, 5}, {23.099, 1.0, 5},
    {23.101, 1.0, 6}, {500.0, 1.0, 6},
    // L <= 1e-6 km: 2, 2, 2, 4, 6.6 mm; classes 2 and 3 cannot occur.
    {1.999, 1e-6, 1}, {2.001, 1e-6, 4}, {3.999, 1e-6, 4}, {4.001, 1e-6, 5}, {6.599, 1e-6, 5},
    {6.601, 1e-6, 6}, {1.999, 0.0, 1},  {2.001, 0.0, 4},
    // L = 4 km, b = 2: 6, 8, 12, 24, 39.6 mm.
    {5.999, 4.0, 1},  {6.001, 4.0, 2},  {11.999, 4.0, 3}, {39.599, 4.0, 5}, {39.601, 4.0, 6},
};

TEST(GSTLIP, ClassesTheMagnitudeOfTheMisclosureAtBothSigns) {
  for (const ClassCase& c : kClassCases) {
    for (double sign : {1.0, -1.0}) {
      int32_t cls = 0, code = 0;
      GSTLIP(sign * c.mm / 1000.0, c.km, 0, 0, cls, code);
      EXPECT_EQ(cls, c.cls) << sign * c.mm << " mm over " << c.km << " km";
    }
  }
}

TEST(GSTLIP, CodesFollowTheClassAndTheEndClassesBoundIt) {
  // Class -> code: 1 and 2 share 1100.
  const int32_t codes[7] = {0, 1100, 1100, 1200, 2100, 2300, 5000};
  for (int32_t k = 1; k <= 6; ++k) {
    int32_t cls = 0, code = 0;
    GSTLIP(0.0, 1.0, k, 0, cls, code);  // a perfect line is no better than its start node
    EXPECT_EQ(cls, k);
    EXPECT_EQ(code, codes[k]);
    GSTLIP(0.0, 1.0, 0, k, cls, code);
    EXPECT_EQ(cls, k);
  }
  int32_t cls = 0, code = 0;
  GSTLIP(-0.010, 1.0, 2, 3, cls, code);  // the line's own class 4 is worse than both
  EXPECT_EQ(cls, 4);
  EXPECT_EQ(code, 2100);
  GSTLIP(0.0, 1.0, -99, 0, cls, code);  // a node without a class does not improve it
  EXPECT_EQ(cls, 1);
}


TEST(LVZ, EmptyLineSequenceClearsThePrecisionFigures) {
  auto m = std::make_unique<Model>();
  testing_support::ScratchDir dir;
  UnitTable units;
  ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  Listing lst{units, m->kanal, m->seikon, m->titel};
  m->messl = MESSL{1.0, 2.0, 3, 4};
  m->itera.ITZUST = 1;
  m->zaehl.NSTR = 0;
  LVZ(m->pts, m->sec, m->nod, m->nm, m->keys, m->zaehl, m->kapaz, m->schalt, m->itera, m->hform, m->label,
      m->bezsys, m->fehlw, m->messl, lst);
  EXPECT_EQ(m->messl.SS, 0.0);
  EXPECT_EQ(m->messl.SL, 0.0);
  EXPECT_EQ(m->messl.NSS, 0);
  EXPECT_EQ(m->messl.NSL, 0);
  EXPECT_EQ(m->itera.G10I(1), 0.0);  // no height was handed to MAXDELH
  // In an iterating pass the figures are left as they are.
  m->messl = MESSL{1.0, 2.0, 3, 4};
  m->itera.ITZUST = 0;
  LVZ(m->pts, m->sec, m->nod, m->nm, m->keys, m->zaehl, m->kapaz, m->schalt, m->itera, m->hform, m->label,
      m->bezsys, m->fehlw, m->messl, lst);
  EXPECT_EQ(m->messl.NSS, 3);
}

}  // namespace
}  // namespace tarvo8
