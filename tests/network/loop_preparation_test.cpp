#include "network/loop_preparation.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <ostream>
#include <random>
#include <string>
#include <vector>

#include "loop_network.h"

namespace tarvo8 {
namespace {

using testing_support::count_prefix;
using testing_support::find_line;
using testing_support::LoopNet;

// ---------------------------------------------------------------------------------------------
// Bearings

TEST(LoopBearing, AxesQuadrantsAndTinyDifferences) {
  struct Case {
    double dy, dx, want;
  };
  const Case cases[] = {
      {0, 5, 0},     {5, 0, 100},   {0, -5, 200},  {-5, 0, 300},  {0, 0, 100},     {-1e-7, 1e-7, 300},
      {1, -1, 150},  {-1, -1, 250}, {1, 1, 50},    {-1, 1, 350},  {1e-7, -5, 200}, {-5, 1e-7, 300},
      {2e-6, 3, 0.0000424413181578}, {1, std::sqrt(3.0), 33.3333333333333},
  };
  for (const Case& c : cases) {
    double t = -1.0;
    RIW(c.dy, c.dx, t);
    EXPECT_NEAR(t, c.want, 1e-9) << c.dy << " " << c.dx;
  }
  // The axis cases are exact; the others use 6.28318530717959 for a full turn.
  double t = 0.0;
  RIW(-1e-7, -4, t);
  EXPECT_EQ(t, 200.0);
  RIW(-1, -1, t);
  EXPECT_EQ(t, (std::atan2(-1.0, -1.0) + 6.28318530717959) * 400.0 / 6.28318530717959);
}

// ---------------------------------------------------------------------------------------------
// Line geometry

class LoopPrep : public LoopNet {};

TEST_F(LoopPrep, OneSectionLineTakesBothBearingsFromItsSection) {
  // Triangle of connection points A(1) B(2) C(3); the line A-B is one section.
  at(1, 1000, 1000);
  at(2, 1300, 1400);
  at(3, 2000, 1000);
  section(1, 2, 0.5);
  section(2, 3, 0.5);
  section(3, 1, -1.0);
  for (double id : {1, 2, 3}) connect(id);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  const int32_t l = line(1, 2);
  ASSERT_GT(l, 0);
  const bool fwd = m->lin.LLP1(l) == pk(1);
  double ab = 0.0, ba = 0.0;
  RIW(300, 400, ab);
  RIW(-300, -400, ba);
  EXPECT_DOUBLE_EQ(m->lin.ANGL(1, l), fwd ? ab : ba);
  EXPECT_DOUBLE_EQ(m->lin.ANGL(2, l), fwd ? ba : ab);
  EXPECT_EQ(m->lin.KLSP(l), 2);
  EXPECT_DOUBLE_EQ(m->lin.YLSP(l), 1150.0);
  EXPECT_DOUBLE_EQ(m->lin.XLSP(l), 1200.0);
}

TEST_F(LoopPrep, CentroidCountsEveryLinePointButSpursAndMarksSpurSections) {
  // Nodes A(1) and B(2) joined by a line through 11 and 12, and by a line through 13; a spur
  // 12 -> 90 hangs on the first line.
  at(1, 0, 0);
  at(2, 3000, 0);
  at(11, 1000, 100);
  at(12, 2000, 100);
  at(13, 1500, -500);
  at(90, 2000, 900);
  chain({1, 11, 12, 2}, {1, 1, 1});
  const int32_t spur = section(12, 90, 5.0);
  chain({2, 13, 1}, {1, 1});
  connect(1);
  connect(2);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  ASSERT_EQ(m->zaehl.NLIN, 2);
  int32_t l = 0;
  for (int32_t k = 1; k <= 2; ++k) {
    if (m->lin.KLSP(k) == 4) l = k;
  }
  ASSERT_GT(l, 0) << "a line of three sections averages four points";
  EXPECT_DOUBLE_EQ(m->lin.YLSP(l), 6000.0 / 4);
  EXPECT_DOUBLE_EQ(m->lin.XLSP(l), 200.0 / 4);
  EXPECT_EQ(m->sec.LSLI(spur), -l);
  for (int32_t s = 1; s <= m->zaehl.NSTR; ++s) {
    if (s != spur) {
      EXPECT_GT(m->sec.LSLI(s), 0) << s;
    }
  }
  // The end bearing is the one of the last ordinary section, not of the spur.
  const bool fwd = m->lin.LLP1(l) == pk(1);
  double want = 0.0;
  RIW(fwd ? 2000 - 3000 : 1000 - 0, 100 - 0, want);
  EXPECT_DOUBLE_EQ(m->lin.ANGL(2, l), want);
}

TEST_F(LoopPrep, IdenticalLinesGetBearingsMillionthsOfAGonApart) {
  // Three single-section lines between A(1) and B(2), the second one measured in reverse.
  at(1, 0, 0);
  at(2, 1000, 1000);
  section(1, 2, 1);
  section(2, 1, -1);
  section(1, 2, 1);
  connect(1);
  connect(2);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  ASSERT_EQ(m->zaehl.NLIN, 3);
  // The bearings each line would have on its own, by its own direction.
  std::vector<double> s0, e0;
  for (int32_t l = 1; l <= 3; ++l) {
    const bool fwd = m->lin.LLP1(l) == pk(1);
    double start = 0.0, end = 0.0;
    RIW(fwd ? 1000 : -1000, fwd ? 1000 : -1000, start);
    RIW(fwd ? -1000 : 1000, fwd ? -1000 : 1000, end);
    s0.push_back(start);
    e0.push_back(end);
  }
  EXPECT_EQ(m->lin.ANGL(1, 1), s0[0]);
  EXPECT_EQ(m->lin.ANGL(2, 1), e0[0]);
  // Each later twin moves by one millionth more than the one before: 1e-6, then 1e-6 + 2e-6.
  EXPECT_NEAR(m->lin.ANGL(1, 2) - s0[1], 1e-6, 1e-12);
  EXPECT_NEAR(m->lin.ANGL(2, 2) - e0[1], -1e-6, 1e-12);
  EXPECT_NEAR(m->lin.ANGL(1, 3) - s0[2], 3e-6, 1e-12);
  EXPECT_NEAR(m->lin.ANGL(2, 3) - e0[2], -3e-6, 1e-12);
}

// Twin lines through their end-point pairs against comparing every pair of lines i < j, on
// random tables with few end points (many lines per pair, both directions, closed lines) and
// centroids on a millimetre grid, so that the 1 mm rule meets equal and borderline distances.
TEST(TwinLines, SameBearingsAsComparingEveryPair) {
  std::mt19937 rng(11);
  int moved = 0;
  for (int round = 0; round < 200; ++round) {
    auto lin = std::make_unique<Lines>();
    const int32_t nlin = 1 + static_cast<int32_t>(rng() % 300);
    const int32_t points = 2 + static_cast<int32_t>(rng() % 12);
    for (int32_t l = 1; l <= nlin; ++l) {
      lin->LLP1(l) = 1 + static_cast<int32_t>(rng() % points);
      lin->LLP2(l) = 1 + static_cast<int32_t>(rng() % points);
      lin->YLSP(l) = 3500000.0 + 0.0005 * static_cast<double>(rng() % 5);
      lin->XLSP(l) = 5800000.0 + 0.0005 * static_cast<double>(rng() % 5);
      // Bearings near 0 and 400 too, where the millionths wrap or turn negative.
      lin->ANGL(1, l) = (rng() % 4 == 0) ? 399.9999995 : 400.0 * static_cast<double>(rng() % 1000) / 1000.0;
      lin->ANGL(2, l) = (rng() % 4 == 0) ? 0.0000005 : 400.0 * static_cast<double>(rng() % 1000) / 1000.0;
    }
    Lines want = *lin;
    for (int32_t i = 1; i < nlin; ++i) {
      double n = 0.0;
      for (int32_t j = i + 1; j <= nlin; ++j) {
        const bool same = want.LLP1(i) == want.LLP1(j) && want.LLP2(i) == want.LLP2(j);
        const bool crosswise = want.LLP1(i) == want.LLP2(j) && want.LLP2(i) == want.LLP1(j);
        if (!(same || crosswise)) continue;
        if (!(std::fabs(want.YLSP(i) - want.YLSP(j)) < 0.001 && std::fabs(want.XLSP(i) - want.XLSP(j)) < 0.001)) continue;
        n += 1.0;
        want.ANGL(1, j) = std::fmod(want.ANGL(1, j) + n * 1e-6, 400.0);
        want.ANGL(2, j) = std::fmod(want.ANGL(2, j) - n * 1e-6, 400.0);
      }
    }
    const Lines before = *lin;
    separate_twin_lines(*lin, nlin);
    for (int32_t l = 1; l <= nlin; ++l) {
      for (int r = 1; r <= 2; ++r) {
        ASSERT_EQ(std::memcmp(&lin->ANGL(r, l), &want.ANGL(r, l), sizeof(double)), 0)
            << "round " << round << " line " << l << " row " << r;
        moved += lin->ANGL(r, l) != before.ANGL(r, l) ? 1 : 0;
      }
    }
  }
  EXPECT_GT(moved, 1000);
}

TEST_F(LoopPrep, LinesWithOtherCentroidsOrEndsKeepTheirBearings) {
  // Two lines between A(1) and B(2) through different points, and a single section A-B.
  at(1, 0, 0);
  at(2, 1000, 0);
  at(11, 500, 300);
  at(12, 500, -300);
  chain({1, 11, 2}, {1, 1});
  chain({1, 12, 2}, {1, 1});
  section(1, 2, 1);
  connect(1);
  connect(2);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  ASSERT_EQ(m->zaehl.NLIN, 3);
  // Each line keeps the bearings of its own end sections exactly.
  auto riw = [](double dy, double dx) {
    double t = 0.0;
    RIW(dy, dx, t);
    return t;
  };
  const int32_t A = pk(1);
  for (int32_t l = 1; l <= 3; ++l) {
    const bool fwd = m->lin.LLP1(l) == A;
    const double dy = m->lin.KLSP(l) == 2 ? 1000 : 500;
    const double dx = m->lin.KLSP(l) == 2 ? 0 : (m->lin.XLSP(l) > 0 ? 300 : -300);
    EXPECT_EQ(m->lin.ANGL(1, l), fwd ? riw(dy, dx) : riw(-dy, dx)) << l;
    EXPECT_EQ(m->lin.ANGL(2, l), fwd ? riw(-dy, dx) : riw(dy, dx)) << l;
  }
}

TEST_F(LoopPrep, PerturbedNorthBearingMayTurnSlightlyNegative) {
  // Two single-section lines due north from A(1) to B(2): the second one's bearing 0 moves
  // up, its bearing 200 down; walked the other way its bearing 0 drops below 0.
  at(1, 0, 0);
  at(2, 0, 1000);
  section(1, 2, 1);
  section(1, 2, 1);
  connect(1);
  connect(2);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  ASSERT_EQ(m->zaehl.NLIN, 2);
  const double a1 = m->lin.ANGL(1, 2), a2 = m->lin.ANGL(2, 2);
  const bool fwd = m->lin.LLP1(2) == pk(1);
  EXPECT_NEAR(a1, fwd ? 1e-6 : 200.000001, 1e-12);
  EXPECT_NEAR(a2, fwd ? 200.0 - 1e-6 : -1e-6, 1e-12);
}

// ---------------------------------------------------------------------------------------------
// Planarity check

const std::string kClosing = "**** ES IST KEINE SINNVOLLE SCHLEIFENBERECHNUNG MOEGLICH. ****";

std::string coincident(const std::string& a, const std::string& b) {
  return "**** DIE PUNKTE " + std::string(14 - a.size(), ' ') + a + " UND " + std::string(14 - b.size(), ' ') +
         b + " SIND LAGEIDENTISCH. ****";
}

// A square A(100001) B(100002) C(100003) D(100004), clockwise from the north-west corner, each
// side a line of two sections through its midpoint (1001..1004); the caller adds more.
class Planarity : public LoopNet {
 protected:
  void square() {
    at(100001, 0, 1000);
    at(100002, 1000, 1000);
    at(100003, 1000, 0);
    at(100004, 0, 0);
    at(1001, 500, 1000);
    at(1002, 1000, 500);
    at(1003, 500, 0);
    at(1004, 0, 500);
    chain({100001, 1001, 100002}, {1, 1});
    chain({100002, 1002, 100003}, {1, 1});
    chain({100003, 1003, 100004}, {1, 1});
    chain({100004, 1004, 100001}, {1, 1});
  }
  void corners() {
    for (double id : {100001, 100002, 100003, 100004}) connect(id);
  }
  int32_t check() {
    SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
    SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
    return IFSCHL;
  }
};

TEST_F(Planarity, SoundNetworkWritesNothingAndStartsNoPage) {
  square();
  corners();
  analyse();
  m->seikon.LREST = 17;
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(m->seikon.LREST, 0);
  EXPECT_EQ(count_prefix(listing(), "****"), 0);
}

TEST_F(Planarity, CoincidentPointsOfUnrelatedSections) {
  square();
  // A second network part whose point 2001 lies on the midpoint 1002.
  at(2001, 1000, 500);
  at(2002, 1500, 600);
  at(2003, 1500, 400);
  chain({2001, 2002, 2003, 2001}, {1, 1, -2});
  corners();
  connect(2002);
  connect(2003);
  analyse();
  EXPECT_EQ(check(), 1);
  const auto l = listing();
  // The sections at 1002 meet those at 2001: first as P1 of the section from 1002 against P3 of
  // the later sections, in section order.
  const int head = find_line(l, "VORBEREITUNG DER SCHLEIFENSCHLUSSFEHLERBERECHNUNG");
  ASSERT_GE(head, 0);
  EXPECT_EQ(l[head + 1], std::string(49, '-'));
  std::vector<std::string> msgs;
  for (const auto& s : l) {
    if (s.rfind("**** DIE PUNKTE", 0) == 0) msgs.push_back(s);
  }
  // Section 3 (100002 -> 1002) meets sections 9 (2001 -> 2002) and 11 (2003 -> 2001) at its
  // end point P2 = 1002; section 4 (1002 -> 100003) meets them at its start point P1.
  const std::vector<std::string> want = {coincident("1002", "2001"), coincident("1002", "2001"),
                                         coincident("1002", "2001"), coincident("1002", "2001")};
  EXPECT_EQ(msgs, want);
  EXPECT_EQ(l.back(), kClosing);
}

TEST_F(Planarity, ZeroLengthSectionNamesItsOwnPointsButNotAsTheLastSection) {
  square();
  at(1005, 0.0004, 1000.0003);  // less than 1 mm from the corner 100001
  section(100001, 1005, 0.1);
  section(1005, 100001, -0.1);
  corners();
  analyse();
  EXPECT_EQ(check(), 1);
  const auto l = listing();
  // Section 9 is reported; section 10, the last of the table, is not tested by itself.
  EXPECT_EQ(count_prefix(l, "**** DIE PUNKTE"), 1);
  EXPECT_NE(find_line(l, coincident("100001", "1005")), -1);
}

TEST_F(Planarity, CrossingOfUnrelatedLinesIsReported) {
  square();
  // A diagonal line 3001 - 3002 through the middle, and another 3003 - 3004 crossing it.
  at(3001, 100, 100);
  at(3002, 900, 900);
  at(3003, 100, 900);
  at(3004, 900, 100);
  section(3001, 3002, 0.1);
  section(3003, 3004, 0.1);
  section(3002, 3003, 0.1);
  section(3004, 3001, 0.1);
  corners();
  for (double id : {3001, 3002, 3003, 3004}) connect(id);
  analyse();
  EXPECT_EQ(check(), 1);
  const auto l = listing();
  const int32_t L1 = m->sec.LSLI(9), L2 = m->sec.LSLI(10);
  char want1[200], want2[200];
  std::snprintf(want1, sizeof want1, "**** DIE STRECKEN VON %14s NACH %14s, LINIE%8d,%17s****", "3001", "3002",
                L1, "");
  std::snprintf(want2, sizeof want2, "%14sUND VON %14s NACH %14s, LINIE%8d, SCHNEIDEN SICH.", "", "3003", "3004", L2);
  const int at1 = find_line(l, want1);
  ASSERT_GE(at1, 1);
  EXPECT_EQ(l[at1 - 1], "");
  EXPECT_EQ(l[at1 + 1], want2);
  EXPECT_EQ(count_prefix(l, "**** DIE STRECKEN"), 1);
  EXPECT_EQ(l.back(), kClosing);
}

// The bearing of line L at its end point P.
double bearing_at(const Model& m, int32_t L, int32_t P) {
  return m.lin.LLP1(L) == P ? m.lin.ANGL(1, L) : m.lin.ANGL(2, L);
}
double far_bearing(const Model& m, int32_t L, int32_t P) {
  return m.lin.LLP1(L) == P ? m.lin.ANGL(2, L) : m.lin.ANGL(1, L);
}

TEST_F(Planarity, CrossingAtACommonEndNodeExchangesBearings) {
  // From the corner 100004 two lines X (via 4013 to 4001) and Y (via 4014 to 4002), whose second
  // sections cross at (450, 450).
  square();
  at(4013, 100, 600);
  at(4001, 800, 300);
  at(4014, 600, 100);
  at(4002, 300, 800);
  chain({100004, 4013, 4001}, {1, 1});  // sections 9, 10
  chain({100004, 4014, 4002}, {1, 1});  // sections 11, 12
  section(4001, 4002, 0.1);
  corners();
  connect(4001);
  connect(4002);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  const int32_t X = m->sec.LSLI(9), Y = m->sec.LSLI(11);
  ASSERT_NE(X, Y);
  const int32_t P = pk(100004);
  const double ax = bearing_at(*m, X, P), ay = bearing_at(*m, Y, P);
  const double fx = far_bearing(*m, X, P), fy = far_bearing(*m, Y, P);
  ASSERT_NE(ax, ay);
  SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
  EXPECT_EQ(IFSCHL, 0);
  EXPECT_EQ(bearing_at(*m, X, P), ay);
  EXPECT_EQ(bearing_at(*m, Y, P), ax);
  EXPECT_EQ(far_bearing(*m, X, P), fx);
  EXPECT_EQ(far_bearing(*m, Y, P), fy);
  EXPECT_EQ(count_prefix(listing(), "****"), 0);
}

TEST_F(Planarity, SecondCrossingOfTheSamePairUndoesTheFirst) {
  square();
  // Two lines from 100004 that cross twice: X2 with Y2 near (386, 443), X3 with Y3 near (740, 632).
  at(5011, 100, 500);
  at(5012, 600, 400);
  at(5001, 900, 900);
  at(5021, 500, 100);
  at(5022, 300, 700);
  at(5002, 950, 600);
  chain({100004, 5011, 5012, 5001}, {1, 1, 1});  // sections 9 to 11
  chain({100004, 5021, 5022, 5002}, {1, 1, 1});  // sections 12 to 14
  section(5001, 5002, 0.1);
  corners();
  connect(5001);
  connect(5002);
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  std::vector<double> before;
  for (int32_t l = 1; l <= m->zaehl.NLIN; ++l) {
    before.push_back(m->lin.ANGL(1, l));
    before.push_back(m->lin.ANGL(2, l));
  }
  // The crossings, counted here from the geometry by orientation tests.
  auto crosses = [&](int32_t i, int32_t j) {
    const auto& p = m->pts;
    const auto& s = m->sec;
    auto orient = [&](int32_t a, int32_t b, int32_t c) {
      return (p.YPTR(b) - p.YPTR(a)) * (p.XPTR(c) - p.XPTR(a)) - (p.XPTR(b) - p.XPTR(a)) * (p.YPTR(c) - p.YPTR(a));
    };
    const int32_t a = s.LSP1(i), b = s.LSP2(i), c = s.LSP1(j), d = s.LSP2(j);
    if (a == c || a == d || b == c || b == d) return false;
    return orient(a, b, c) * orient(a, b, d) < 0 && orient(c, d, a) * orient(c, d, b) < 0;
  };
  int n = 0;
  for (int32_t i = 1; i <= m->zaehl.NSTR; ++i) {
    for (int32_t j = i + 1; j <= m->zaehl.NSTR; ++j) n += crosses(i, j) ? 1 : 0;
  }
  ASSERT_EQ(n, 2);
  SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
  EXPECT_EQ(IFSCHL, 0);
  std::vector<double> after;
  for (int32_t l = 1; l <= m->zaehl.NLIN; ++l) {
    after.push_back(m->lin.ANGL(1, l));
    after.push_back(m->lin.ANGL(2, l));
  }
  EXPECT_EQ(after, before);
  // One crossing alone exchanges: with 5002 moved west, X3 and Y3 no longer cross.
  m->pts.YPTR(pk(5002)) = 700;
  m->pts.XPTR(pk(5002)) = 950;
  SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
  EXPECT_EQ(IFSCHL, 0);
  const int32_t X = m->sec.LSLI(9), Y = m->sec.LSLI(12), P = pk(100004);
  EXPECT_EQ(bearing_at(*m, X, P), before[static_cast<std::size_t>(2 * (Y - 1) + (m->lin.LLP1(Y) == P ? 0 : 1))]);
}

TEST_F(Planarity, NearMissAndTouchingAreNoCrossings) {
  square();
  // P runs east from (100, 500) to (400, 500). Q crosses P's northing east of P's end (at
  // easting 475), with one end beside P; R starts exactly on P and runs north.
  at(6001, 100, 500);
  at(6002, 400, 500);
  at(6003, 600, 300);
  at(6004, 350, 700);
  at(6005, 250, 500);
  at(6006, 250, 800);
  section(6001, 6002, 0.1);
  section(6003, 6004, 0.1);
  section(6005, 6006, 0.1);
  corners();
  for (double id : {6001, 6002, 6003, 6004, 6005, 6006}) connect(id);
  analyse();
  EXPECT_EQ(check(), 0);
  EXPECT_EQ(count_prefix(listing(), "****"), 0);
}

TEST_F(Planarity, SharedPointsAndSpursAreNotReported) {
  square();
  // A spur 1001 -> 6001 that crosses the line 100002 - 100003 ... from inside: it reaches past
  // the east side. As a spur it is never compared as the first member and not tested for a
  // crossing as the second.
  at(6001, 1200, 900);
  const int32_t spur = section(1001, 6001, 0.3);
  corners();
  analyse();
  SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
  ASSERT_LT(m->sec.LSLI(spur), 0);
  SCHLPR(m->pts, m->sec, m->lin, m->zaehl, IFSCHL, lst);
  EXPECT_EQ(IFSCHL, 0);
  EXPECT_EQ(count_prefix(listing(), "****"), 0);
}

// ---------------------------------------------------------------------------------------------
// Rotation system

class Rotation : public Planarity {
 protected:
  int32_t rotation() {
    SCHLVR(m->sec, m->pts, m->lin, m->zaehl, m->kapaz);
    SLKOVR(m->pts, m->lin, m->nod, m->zaehl, IFSCHL, lst);
    return IFSCHL;
  }
  std::vector<int32_t> iris(double id) {
    const int32_t k = node(id);
    std::vector<int32_t> v;
    for (int32_t p = 1; p <= 10; ++p) v.push_back(m->nod.IRIS(p, k));
    return v;
  }
  int32_t signed_line(double a, double b) {
    const int32_t l = line(a, b);
    return m->lin.LLP1(l) == pk(a) ? l : -l;
  }
};

TEST_F(Rotation, EntriesInClockwiseOrderWithTheirDirection) {
  square();
  // A line from the corner 100004 to the middle node 7000, and from there to 100002.
  at(7000, 500, 500);
  at(7001, 250, 250);
  at(7002, 750, 750);
  chain({100004, 7001, 7000}, {1, 1});
  chain({7000, 7002, 100002}, {1, 1});
  corners();
  connect(7000);
  analyse();
  EXPECT_EQ(rotation(), 0);
  // At 100004: north (to 100001, bearing 0), north-east (to 7000, 50), east (to 100003, 100).
  EXPECT_EQ(iris(100004), (std::vector<int32_t>{signed_line(100004, 100001), signed_line(100004, 7000),
                                                signed_line(100004, 100003), 0, 0, 0, 0, 0, 0, 3}));
  EXPECT_EQ(iris(7000), (std::vector<int32_t>{signed_line(7000, 100002), signed_line(7000, 100004), 0, 0, 0, 0, 0,
                                              0, 0, 2}));
}

TEST_F(Rotation, DanglingChainIsRemovedNodeByNode) {
  square();
  // A chain of two lines hanging off 100002: 100002 - 8001 - 8002, with 8001 a connection point.
  at(8001, 1500, 1500);
  at(8002, 2000, 1500);
  at(8011, 1200, 1300);
  at(8012, 1800, 1500);
  chain({100002, 8011, 8001}, {1, 1});
  chain({8001, 8012, 8002}, {1, 1});
  corners();
  connect(8001);
  analyse();
  EXPECT_EQ(rotation(), 0);
  EXPECT_EQ(iris(8002)[9], 0);
  EXPECT_EQ(iris(8001)[9], 0);
  EXPECT_EQ(iris(100002)[9], 2);
  EXPECT_EQ(iris(8001), std::vector<int32_t>(10, 0));
}

TEST_F(Rotation, TreeEndsWithAllCountsZero) {
  at(1, 0, 0);
  at(2, 1000, 0);
  at(3, 2000, 0);
  at(4, 1000, 1000);
  at(11, 500, 10);
  at(12, 1500, 10);
  at(13, 1000, 500);
  chain({1, 11, 2}, {1, 1});
  chain({2, 12, 3}, {1, 1});
  chain({2, 13, 4}, {1, 1});
  connect(1);
  analyse();
  EXPECT_EQ(rotation(), 0);
  for (int32_t k = 1; k <= m->zaehl.NKNOT; ++k) {
    for (int32_t p = 1; p <= 10; ++p) EXPECT_EQ(m->nod.IRIS(p, k), 0) << k << " " << p;
  }
}

TEST_F(Rotation, ClosedCircleLineIsReportedAndStopsTheLoops) {
  square();
  // A line from 100001 around through 9001 and 9002 back to 100001.
  at(9001, -300, 1300);
  at(9002, -100, 1500);
  chain({100001, 9001, 9002, 100001}, {1, 1, -2});
  corners();
  analyse();
  const int32_t L = line(100001, 100001);
  ASSERT_GT(L, 0);
  EXPECT_EQ(rotation(), 1);
  const auto l = listing();
  char want[200];
  std::snprintf(want, sizeof want, "**** ACHTUNG, DIE LINIE%4d VON%12s NACH%12s IST EIN GESCHLOSSENER KREIS. ****", L,
                "100001.", "100001.");
  const int at1 = find_line(l, want);
  ASSERT_GE(at1, 0);
  EXPECT_EQ(l[at1 + 1], "     EINE SINNVOLLE SCHLEIFENBERECHNUNG IST NUR MOEGLICH, WENN ZWEI DER LINIENPUNKTE");
  EXPECT_EQ(l[at1 + 2], "     ZU ANSCHLUSSPUNKTEN GEMACHT WERDEN.");
  EXPECT_EQ(l.back(), kClosing);
}

TEST_F(Rotation, EqualBearingsFollowTheSelectionSort) {
  // Hand-made tables: one node with three lines whose bearings there are 60, 60 and 50.
  m->zaehl.NLIN = 3;
  m->zaehl.NKNOT = 4;
  for (int32_t l = 1; l <= 3; ++l) {
    m->lin.LLU1(l) = 1;
    m->lin.LLU2(l) = l + 1;
    m->lin.LLP1(l) = 1;
    m->lin.LLP2(l) = l + 1;
    m->lin.ANGL(2, l) = 0.0;
  }
  m->lin.ANGL(1, 1) = 60.0;
  m->lin.ANGL(1, 2) = 60.0;
  m->lin.ANGL(1, 3) = 50.0;
  // Nodes 2 to 4 each get a second line back so that nothing dangles.
  m->zaehl.NLIN = 6;
  for (int32_t l = 4; l <= 6; ++l) {
    m->lin.LLU1(l) = l - 2;
    m->lin.LLU2(l) = l == 6 ? 2 : l - 1;
    m->lin.LLP1(l) = l - 2;
    m->lin.LLP2(l) = l == 6 ? 2 : l - 1;
  }
  SLKOVR(m->pts, m->lin, m->nod, m->zaehl, IFSCHL, lst);
  EXPECT_EQ(IFSCHL, 0);
  EXPECT_EQ(m->nod.IRIS(1, 1), 3);
  EXPECT_EQ(m->nod.IRIS(2, 1), 2);
  EXPECT_EQ(m->nod.IRIS(3, 1), 1);
}

// A hub 1 with n spokes to the points 11, 12, ... clockwise from north, the rim closed by
// sections 11-12, 12-13, ..., back to 11.
class Hub : public Rotation {
 protected:
  void hub(int n) {
    at(1, 0, 0);
    for (int k = 0; k < n; ++k) {
      const double a = k * 6.283185307179586 / n;
      at(11 + k, 1000 * std::sin(a), 1000 * std::cos(a));
    }
    for (int k = 0; k < n; ++k) {
      section(1, 11 + k, 0.1);
      section(11 + k, 11 + (k + 1) % n, 0.1);
    }
    analyse();
  }
};

TEST_F(Hub, NodeWithMoreThanNineLinesLeavesTheLoopsOutAndIrisEmpty) {
  hub(10);
  EXPECT_EQ(rotation(), 1);
  for (int32_t k = 1; k <= m->zaehl.NKNOT; ++k) {
    for (int32_t p = 1; p <= 10; ++p) EXPECT_EQ(m->nod.IRIS(p, k), 0);
  }
  const auto l = listing();
  char want[200];
  std::snprintf(want, sizeof want, "**** ACHTUNG, DER KNOTEN %14s HAT   10 LINIEN, HOECHSTENS 9 SIND MOEGLICH. ****",
                "1");
  EXPECT_NE(find_line(l, want), -1);
  EXPECT_EQ(count_prefix(l, "**** ACHTUNG, DER KNOTEN"), 1);
  EXPECT_EQ(l.back(), kClosing);
}

TEST_F(Hub, NineLinesAtANodeFit) {
  hub(9);
  EXPECT_EQ(rotation(), 0);
  const std::vector<int32_t> spokes = iris(1);
  EXPECT_EQ(spokes[9], 9);
  // Clockwise from north: the spokes to 11, 12, ..., 19.
  for (int k = 0; k < 9; ++k) EXPECT_EQ(spokes[static_cast<std::size_t>(k)], signed_line(1, 11 + k)) << k;
}

// The two end points of a section at a distance given in mm: below 1 mm the section has zero
// length and its points are reported as coincident; from 1 mm on it is a section like others.
struct EndPointDistance {
  double mm;
  double dy, dx;  // m
  bool coincident;
};
void PrintTo(const EndPointDistance& c, std::ostream* os) { *os << c.mm << " mm"; }

class SectionEndPoints : public Planarity, public ::testing::WithParamInterface<EndPointDistance> {};

TEST_P(SectionEndPoints, CoincidentBelowOneMillimetre) {
  const EndPointDistance& c = GetParam();
  ASSERT_NEAR(std::hypot(c.dy, c.dx), c.mm / 1000.0, 1e-12);
  square();
  at(1005, c.dy, 1000.0 + c.dx);  // by the corner 100001
  section(100001, 1005, 0.1);
  section(1005, 100001, -0.1);
  corners();
  analyse();
  EXPECT_EQ(check(), c.coincident ? 1 : 0);
  const auto l = listing();
  EXPECT_EQ(count_prefix(l, "****"), c.coincident ? 2 : 0);  // the message and the closing one
  EXPECT_EQ(find_line(l, coincident("100001", "1005")) != -1, c.coincident);
}

INSTANTIATE_TEST_SUITE_P(Distances, SectionEndPoints,
                         ::testing::Values(EndPointDistance{0.5, 0.0003, 0.0004, true},
                                           EndPointDistance{0.95, 0.00057, 0.00076, true},
                                           EndPointDistance{1.05, 0.00063, 0.00084, false},
                                           EndPointDistance{1.5, 0.0009, 0.0012, false}),
                         [](const ::testing::TestParamInfo<EndPointDistance>& i) {
                           const int h = static_cast<int>(i.param.mm * 100.0 + 0.5);  // 0.01 mm
                           return "Mm" + std::to_string(h / 100) + "_" + std::to_string(h % 100 / 10) +
                                  std::to_string(h % 10);
                         });

}  // namespace
}  // namespace tarvo8
