#include "network/line_quantities.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <vector>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

// Sections s = 1..n from point a to point b with distance km and order F; the line sequence is
// written by hand as the line assembly would.
class LineQuantities : public ::testing::Test {
 protected:
  LineQuantities() { EXPECT_EQ(units.open(7, dir.file("l.txt"), OpenStatus::Either, true), 0); }
  void section(int s, int a, int b, double km, int order = 1, double dh = 0.0) {
    m->sec.LSP1(s) = a;
    m->sec.LSP2(s) = b;
    m->sec.WEGS(s) = km;
    m->sec.ITRU(4, s) = order * 1000000 + 10101;
    m->sec.OEUS(s) = dh;
    m->sec.OK(s) = 0.0;
    m->zaehl.NSTR = std::max(m->zaehl.NSTR, s);
  }
  // Entries: +/-L ordinary, 'S' spur (MAXSTR + L), last (2 MAXSTR + L).
  int32_t spur(int32_t e) const { return e > 0 ? e + m->kapaz.MAXSTR : e - m->kapaz.MAXSTR; }
  int32_t last(int32_t e) const { return e > 0 ? e + 2 * m->kapaz.MAXSTR : e - 2 * m->kapaz.MAXSTR; }
  void sequence(const std::vector<int32_t>& e, int32_t nlin) {
    for (std::size_t j = 0; j < e.size(); ++j) m->sec.LISQ(static_cast<int>(j) + 1) = e[j];
    m->zaehl.NLIN = nlin;
  }
  int32_t linmac() {
    int32_t ierr = 0;
    Listing lst{units, m->kanal, m->seikon, m->titel};  // m may have been replaced
    LINMAC(ierr, meld, m->sec, m->lin, m->zaehl, m->kapaz, m->ausgl, lst);
    return ierr;
  }

  ScratchDir dir;
  UnitTable units;
  std::unique_ptr<Model> m = std::make_unique<Model>();
  Cmeld meld;
};

TEST_F(LineQuantities, WeightsByLengthAndNumerator) {
  struct Case {
    double km;
    double gewf;
    double pl;
  };
  for (const Case& c : {Case{0.05, 1.0, 8.75}, Case{0.05, 10.0, 87.5}, Case{0.2, 1.0, 5.0}, Case{0.0, 1.0, 10.0},
                        Case{2.0, 1.0, 0.5}, Case{4.0, 10.0, 2.5}}) {
    m = std::make_unique<Model>();
    m->ausgl.GEWF = c.gewf;
    section(1, 1, 2, c.km);
    sequence({last(1)}, 1);
    ASSERT_EQ(linmac(), 0);
    EXPECT_DOUBLE_EQ(m->lin.PL(1), c.pl) << c.km << " " << c.gewf;
    EXPECT_EQ(m->zaehl.NLINM, 1);
  }
}

TEST_F(LineQuantities, OrderEightCountsSquareRootOfTwoInSinglePrecision) {
  section(1, 1, 2, 1.0);
  section(2, 2, 3, 1.0, 8);
  section(3, 3, 4, 1.0);
  sequence({1, 2, last(3)}, 1);
  ASSERT_EQ(linmac(), 0);
  EXPECT_DOUBLE_EQ(m->lin.WEGL(1), 3.0);
  EXPECT_DOUBLE_EQ(m->lin.WEGLP(1), 2.0 + static_cast<double>(static_cast<float>(std::sqrt(2.0))));
  EXPECT_EQ(m->lin.LLP1(1), 1);
  EXPECT_EQ(m->lin.LLP2(1), 4);
}

TEST_F(LineQuantities, SpurEntriesAndWalkingDirection) {
  // Line 1: node 10 -> 2 -> node 30 against section 2's direction, spur 3 (2 -> 9) at point 2.
  // Line 2: node 10 -> node 30 over section 4 alone.
  section(1, 10, 2, 1.0, 1, 0.5);
  section(2, 30, 2, 2.0, 1, -0.25);
  section(3, 2, 9, 7.0, 1, 3.0);
  section(4, 10, 30, 0.5, 1, 0.74);
  sequence({1, spur(3), last(-2), last(4)}, 2);
  ASSERT_EQ(linmac(), 0);
  EXPECT_EQ(m->lin.LLP1(1), 10);
  EXPECT_EQ(m->lin.LLP2(1), 30);
  EXPECT_DOUBLE_EQ(m->lin.WEGL(1), 3.0);  // the spur adds nothing
  EXPECT_EQ(m->lin.LLP1(2), 10);
  EXPECT_EQ(m->lin.LLP2(2), 30);
  EXPECT_EQ(m->zaehl.NLINM, 2);
}

TEST_F(LineQuantities, LineCountDisagreementIsReported) {
  section(1, 1, 2, 1.0);
  section(2, 2, 3, 1.0);
  sequence({last(1), last(2)}, 1);  // two lines in the sequence, one counted
  EXPECT_EQ(linmac(), 20);
  EXPECT_EQ(meld(1), " **2052** L IN LINMAC =   2, LL IN LINZUS =   1    PROGRAMMFEHLER");

  m = std::make_unique<Model>();
  section(1, 1, 2, 1.0);
  sequence({last(1)}, 3);
  EXPECT_EQ(linmac(), 21);
  EXPECT_EQ(meld(1), " **2052** L IN LINMAC =   1, LL IN LINZUS =   3    PROGRAMMFEHLER");

  m = std::make_unique<Model>();
  section(1, 1, 2, 1.0);
  section(2, 2, 3, 1.0);
  sequence({1, 2}, 1);  // the sequence ends inside its line
  EXPECT_EQ(linmac(), 21);
  units.close(7);
  const auto lst_lines = read_lines(dir.file("l.txt"));
  ASSERT_FALSE(lst_lines.empty());
  EXPECT_EQ(lst_lines.back(), "**2052** L IN LINMAC =   1, LL IN LINZUS =   1    PROGRAMMFEHLER");
}

TEST_F(LineQuantities, EndNodesAsUnknownNumbers) {
  m->zaehl.NKNOT = 3;
  m->nod.LUP(1) = 7;
  m->nod.LUP(2) = 4;
  m->nod.LUP(3) = 9;
  m->zaehl.NLIN = 2;
  m->lin.LLP1(1) = 7;
  m->lin.LLP2(1) = 9;
  m->lin.LLP1(2) = 4;
  m->lin.LLP2(2) = 4;  // a closed line
  LLU(m->lin, m->nod, m->zaehl, m->pts.KPUN);
  EXPECT_EQ(m->lin.LLU1(1), 1);
  EXPECT_EQ(m->lin.LLU2(1), 3);
  EXPECT_EQ(m->lin.LLU1(2), 2);
  EXPECT_EQ(m->lin.LLU2(2), 2);
}

TEST_F(LineQuantities, ProfileOfClosedLinesAndNodesWithoutLineEnds) {
  m->zaehl.NKNOT = 4;
  m->zaehl.NLIN = 3;
  const int a[] = {1, 2, 1};
  const int b[] = {3, 2, 2};  // 1-3, closed at 2, 1-2; node 4 has no line end
  for (int l = 1; l <= 3; ++l) {
    m->lin.LLU1(l) = a[l - 1];
    m->lin.LLU2(l) = b[l - 1];
  }
  int32_t ibw = -1;
  NPR(m->nod, m->lin, m->zaehl, ibw);
  EXPECT_EQ(ibw, 2);
  // Column 2: rows 1..2; column 3: rows 1..3; column 4: its diagonal only; rhs: rows 1..5.
  const int k1n[] = {0, 0, 0, 3, 0};
  for (int k = 2; k <= 5; ++k) EXPECT_EQ(m->nod.K1N(k), k1n[k - 1]) << k;
  const int k1i[] = {0, 1, 3, 3, 7};
  for (int k = 1; k <= 5; ++k) EXPECT_EQ(m->nod.K1I(k), k1i[k - 1]) << k;
}

}  // namespace
}  // namespace tarvo8
