#include "network/approximate_heights.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/point_tree.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

class ApproximateHeights : public ::testing::Test {
 protected:
  ApproximateHeights() {
    m->titel.CARB.assign("19/07 NAEHERUNGSHOEHEN");
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }

  // A point with the given identifier and no height yet; returns its point number.
  int32_t point(double id) {
    int32_t k = 0, status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, k, status);
    EXPECT_EQ(status, 2);
    m->pts.HPON(k) = m->fehlw.HMISS;
    return k;
  }
  void section(int32_t from, int32_t to, double dh) {
    const int32_t s = ++m->zaehl.NSTR;
    m->sec.LSP1(s) = from;
    m->sec.LSP2(s) = to;
    m->sec.OEUS(s) = dh;
  }
  void run() { NAEHOE(m->sec, m->pts, m->zaehl, m->fehlw, lst); }
  double h(int32_t k) const { return m->pts.HPON(k); }
  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }
  // Page head and the six header lines of the list, as the listing shows them.
  std::vector<std::string> head(int page) const {
    const std::string rule(123, '-');
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return {"\f",
            rule,
            std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num,
            rule,
            "BERECHNUNG VON NAEHERUNGSHOEHEN",
            "-------------------------------",
            "**** FUER FOLGENDE PUNKTE KANN KEINE NAEHERUNGSHOEHE BERECHNET WERDEN, EVENTUELL "
            "\"SCHWIMMENDE NETZTEILE\". ****",
            "  LFD-           PKZ",
            "  NR.",
            ""};
  }

  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
};

// ---- propagation ----------------------------------------------------------------------------

TEST_F(ApproximateHeights, ChainWithHeightAtFarEndNeedsSeveralSweeps) {
  const int32_t p1 = point(100001), p2 = point(100002), p3 = point(100003);
  section(p1, p2, 1.25);  // the first sweep cannot use it yet
  section(p2, p3, -0.5);
  m->pts.HPON(p3) = 50.0;
  run();
  EXPECT_EQ(h(p3), 50.0);
  EXPECT_DOUBLE_EQ(h(p2), 50.5);   // 50 - (-0.5), set in the first sweep
  EXPECT_DOUBLE_EQ(h(p1), 49.25);  // 50.5 - 1.25, set in the second sweep
}

TEST_F(ApproximateHeights, HeightSetInASweepServesTheSectionsAfterIt) {
  // A reaches Q through P within the first sweep, before B's section comes up.
  const int32_t a = point(1), p = point(2), q = point(3), b = point(4);
  m->pts.HPON(a) = 10.0;
  m->pts.HPON(b) = 20.0;
  section(a, p, 1.0);
  section(p, q, 2.0);
  section(b, q, 5.0);
  run();
  EXPECT_DOUBLE_EQ(h(p), 11.0);
  EXPECT_DOUBLE_EQ(h(q), 13.0);  // from P (section 2), not 25 from B
}

TEST_F(ApproximateHeights, FileOrderNotDistanceDecides) {
  // Q is two sections away from A but three from B; B's path comes first in file order within
  // the first sweep, while A's section (P,Q) stands before P has a height.
  const int32_t a = point(1), b = point(2), p = point(3), q = point(4), r1 = point(5), r2 = point(6);
  m->pts.HPON(a) = 100.0;
  m->pts.HPON(b) = 200.0;
  section(p, q, 1.0);
  section(a, p, 1.0);
  section(b, r1, 0.5);
  section(r1, r2, 0.25);
  section(r2, q, 0.125);
  run();
  EXPECT_DOUBLE_EQ(h(p), 101.0);
  EXPECT_DOUBLE_EQ(h(q), 200.875);  // not 102 through P
}

TEST_F(ApproximateHeights, FirstSectionInFileOrderDecidesInEitherDirection) {
  // Q lies between A (10 m) and B (20 m); the section that comes first fixes its height, in
  // either direction of either section.
  const struct {
    bool a_first;
    bool q_is_start_of_a;  // section A-Q written as (Q, A)
    bool q_is_start_of_b;
    double expected;
  } cases[] = {
      {true, false, false, 13.0}, {true, true, false, 7.0},   {true, false, true, 13.0},
      {true, true, true, 7.0},    {false, false, false, 16.0}, {false, false, true, 16.0},
      {false, true, false, 16.0}, {false, true, true, 16.0},
  };
  for (const auto& c : cases) {
    m->zaehl = ZAEHL{};  // a fresh table and tree; the listing stays on the same model
    m->pbaum = PBAUM{};
    const int32_t a = point(1), q = point(2), b = point(3);
    m->pts.HPON(a) = 10.0;
    m->pts.HPON(b) = 20.0;
    // Section A-Q carries +3 m from its start to its end, so Q is 13 m as its end and 7 m as its
    // start; section B-Q puts Q 4 m below B in both directions.
    auto add_a = [&] { c.q_is_start_of_a ? section(q, a, 3.0) : section(a, q, 3.0); };
    auto add_b = [&] { c.q_is_start_of_b ? section(q, b, 4.0) : section(b, q, -4.0); };
    if (c.a_first) {
      add_a();
      add_b();
    } else {
      add_b();
      add_a();
    }
    run();
    EXPECT_DOUBLE_EQ(m->pts.HPON(q), c.expected)
        << c.a_first << c.q_is_start_of_a << c.q_is_start_of_b;
    EXPECT_EQ(m->pts.HPON(a), 10.0);
    EXPECT_EQ(m->pts.HPON(b), 20.0);
  }
}

TEST_F(ApproximateHeights, DisagreeingFileHeightsStayAsRead) {
  const int32_t a = point(1), b = point(2), c = point(3);
  m->pts.HPON(a) = 100.0;
  m->pts.HPON(b) = 105.0;
  section(a, b, 1.0);  // says 101
  section(b, c, 2.0);
  run();
  EXPECT_EQ(h(a), 100.0);
  EXPECT_EQ(h(b), 105.0);
  EXPECT_DOUBLE_EQ(h(c), 107.0);
}

// ---- list of points without height ----------------------------------------------------------

TEST_F(ApproximateHeights, NothingListedStillForcesNewPage) {
  const int32_t a = point(1), b = point(2);
  m->pts.HPON(a) = 1.0;
  section(a, b, 0.5);
  m->seikon.LREST = 17;
  run();
  EXPECT_DOUBLE_EQ(h(b), 1.5);
  EXPECT_EQ(m->seikon.LREST, 0);
  EXPECT_EQ(m->seikon.NSEITE, 0);
  EXPECT_TRUE(listing().empty());
}

TEST_F(ApproximateHeights, FloatingPartListedInIdentifierOrder) {
  // Point numbers follow insertion, the list follows the identifiers.
  const int32_t f1 = point(12300500), known = point(100), f2 = point(12300017), f3 = point(9900001);
  m->pts.HPON(known) = 3.0;
  section(f1, f2, 1.0);  // a floating part: no file height anywhere in it
  section(f2, f3, 1.0);
  m->seikon.LREST = 30;
  run();
  EXPECT_EQ(h(f1), m->fehlw.HMISS);
  EXPECT_EQ(h(f2), m->fehlw.HMISS);
  EXPECT_EQ(h(f3), m->fehlw.HMISS);
  EXPECT_EQ(h(known), 3.0);

  std::vector<std::string> expected = head(1);
  // " " I6 (point number) F15.0 (identifier, its point blanked at column 22).
  expected.push_back("     4       9900001");
  expected.push_back("     3      12300017");
  expected.push_back("     1      12300500");
  EXPECT_EQ(listing(), expected);
  // New page: 40 lines less the three head lines, the six header lines and the first point,
  // then one line for each further point.
  EXPECT_EQ(m->seikon.LREST, 40 - 10 - 2);
}

TEST_F(ApproximateHeights, HeaderBlockRepeatedOnEveryNewPage) {
  m->seikon.LPAGE = 12;  // room for 3 points on each page (12 - 3 - 6)
  m->seikon.IFORM = 1;
  for (int i = 7; i >= 1; --i) point(1000 * i);  // 7000 is point 1
  run();
  const std::vector<std::string> rows = {
      "     7          1000", "     6          2000", "     5          3000", "     4          4000",
      "     3          5000", "     2          6000", "     1          7000",
  };
  std::vector<std::string> expected;
  for (int page = 1; page <= 3; ++page) {
    for (const auto& line : head(page)) expected.push_back(line);
    for (int r = 3 * (page - 1); r < 3 * page && r < 7; ++r) expected.push_back(rows[static_cast<size_t>(r)]);
  }
  EXPECT_EQ(listing(), expected);
  EXPECT_EQ(m->seikon.NSEITE, 3);
}

}  // namespace
}  // namespace tarvo8
