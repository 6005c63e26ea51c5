#include "network/topology.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <ostream>
#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "control/error_codes.h"
#include "data/point_tree.h"
#include "data/sections_file.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

using Section = std::pair<double, double>;  // identifiers of the start and the end point

const std::string kHead1 = "3.ABSCHNITT: FOLGENDE STICHSTRECKEN WERDEN VOR DER AUSGLEICHUNG ELIMINIERT";
const std::string kHead2 = std::string(74, '-');

// The tables of one network as they stand before the topology steps.
struct Snapshot {
  std::vector<int32_t> LSP1, LSP2, KLJP;
  std::vector<double> PPKZ;
};

class Topology : public ::testing::Test {
 protected:
  Topology() : m(std::make_unique<Model>()) {
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    // A small offset unit keeps the LISQ codes readable: 203 is the last section 3 of a line,
    // -105 the spur section 5 walked from its end point.
    m->kapaz.MAXSTR = 100;
  }

  // An empty network again, with a fresh listing, as a new run would start.
  // used > 0: the tables are cleared only that far (the earlier network was no larger).
  void reset(int32_t maxstr, int32_t used = 0) {
    KAPAZ clear{};
    if (used > 0) clear.MAXAP = clear.MAXSCHL = clear.MAXLIN = clear.MAXPKT = clear.MAXSTR = clear.MAXKNOT = used;
    INIINI(clear, m->pts, m->sec, m->lin, m->nod, m->ap, m->loops, m->keys);
    m->kapaz = KAPAZ{};
    m->kapaz.MAXSTR = maxstr;
    m->zaehl = ZAEHL{};
    m->pbaum = PBAUM{};
    NSTICH = 0;
    IERR = 0;
    CMELD.blank();
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }

  // Sections in the order given; points are created as the sections reader does it.
  void build(const std::vector<Section>& sections) {
    for (const auto& [a, b] : sections) add(a, b);
  }

  int32_t add(double id1, double id2) {
    ZAEHL& z = m->zaehl;
    const int32_t L = ++z.NSTR;
    const int32_t K1 = enter(id1, L, 1);
    m->sec.LSP1(L) = K1;
    const int32_t K2 = enter(id2, L, 2);
    m->sec.LSP2(L) = K2;
    return L;
  }

  // A connection point: negative degree and an entry of LAP with a weight that names it.
  void connect(double id) {
    const int32_t K = pk(id);
    m->pts.KLJP(K) = -m->pts.KLJP(K);
    m->zaehl.NAP += 1;
    m->ap.LAP(m->zaehl.NAP) = K;
    m->ap.GAP(m->zaehl.NAP) = id / 1000.0;
  }

  int32_t pk(double id) {
    int32_t K = 0;
    int32_t status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 2, K, status);
    EXPECT_EQ(status, 1) << id;
    return K;
  }

  Snapshot snapshot() const {
    Snapshot s;
    for (int32_t L = 1; L <= m->zaehl.NSTR; ++L) {
      s.LSP1.push_back(m->sec.LSP1(L));
      s.LSP2.push_back(m->sec.LSP2(L));
    }
    for (int32_t k = 1; k <= m->zaehl.NPKT; ++k) {
      s.KLJP.push_back(m->pts.KLJP(k));
      s.PPKZ.push_back(m->pts.PPKZ(k));
    }
    return s;
  }

  // The run's order of the topology steps; with_spurs false stands for switch 5 not 0.
  int32_t run(bool with_spurs = true) {
    if (with_spurs) LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
    KNOT(IERR, CMELD, m->pts, m->nod, m->zaehl, m->kapaz, lst);
    if (IERR != 0) return IERR;
    SORTS(m->nod, m->pts, m->zaehl);
    SORTGA(m->ap, m->pts, m->zaehl);
    LINZUS(IERR, CMELD, m->pts, m->sec, m->nod, m->zaehl, m->kapaz, NSTICH, lst);
    return IERR;
  }

  std::vector<int32_t> lisq() const {
    std::vector<int32_t> v;
    for (int32_t j = 1; j <= m->zaehl.NSTR; ++j) v.push_back(m->sec.LISQ(j));
    return v;
  }
  std::vector<int32_t> parked() const {
    std::vector<int32_t> v;
    for (int32_t i = 1; i <= NSTICH; ++i) v.push_back(m->sec.LISQ(m->kapaz.MAXSTR + 1 - i));
    return v;
  }
  std::vector<double> node_ids() const {
    std::vector<double> v;
    for (int32_t i = 1; i <= m->zaehl.NKNOT; ++i) v.push_back(m->pts.PPKZ(m->nod.LUP(i)));
    return v;
  }

  // LSP1, LSP2, PPKZ and the degrees KLJP as before; the spur marks at the two ends of every
  // parked spur (1 the dead end, 3 the foot) and nowhere else.
  void expect_restored(const Snapshot& s) const {
    std::vector<int32_t> marks(s.KLJP.size(), 0);
    for (int32_t e : parked()) {
      const int32_t L = std::abs(e) - m->kapaz.MAXSTR;
      const int32_t p1 = s.LSP1[static_cast<std::size_t>(L - 1)];
      const int32_t p2 = s.LSP2[static_cast<std::size_t>(L - 1)];
      marks[static_cast<std::size_t>((e > 0 ? p1 : p2) - 1)] = 3;  // the entry runs from the foot
      marks[static_cast<std::size_t>((e > 0 ? p2 : p1) - 1)] = 1;
    }
    const Snapshot now = snapshot();
    EXPECT_EQ(now.LSP1, s.LSP1);
    EXPECT_EQ(now.LSP2, s.LSP2);
    EXPECT_EQ(now.KLJP, s.KLJP);
    EXPECT_EQ(now.PPKZ, s.PPKZ);
    std::vector<int32_t> got;
    for (int32_t k = 1; k <= m->zaehl.NPKT; ++k) got.push_back(m->pts.KSTM(k));
    EXPECT_EQ(got, marks);
  }

  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }
  std::string meld1() const { return std::string(CMELD(1).trimmed()); }

  std::unique_ptr<Model> m;
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  int32_t IERR = 0;
  Cmeld CMELD;
  int32_t NSTICH = 0;

 private:
  int32_t enter(double id, int32_t L, int32_t direction) {
    int32_t K = 0;
    int32_t status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, K, status);
    EXPECT_NE(status, 3);
    if (status == 2) {
      m->pts.LPS(K) = direction == 1 ? L : -L;
      m->pts.KLJP(K) = 0;
    } else {
      LSS(m->sec.LSS1, m->sec.LSS2, m->pts.LPS, K, L, direction);
    }
    m->pts.KLJP(K) += 1;
    return K;
  }
};

// ---------------------------------------------------------------------------------------------
// Line sequence iterator

struct Delivered {
  int32_t JS, LS, IR, NS, KA, KE, ISP;
  bool operator==(const Delivered&) const = default;
};

class GibstrWalk : public Topology, public ::testing::WithParamInterface<int32_t> {};

// Nine sections of four lines: a line with a spur behind its first section, a closed line of
// one section, a reversed single-section line, a line with a spur walked from its end point.
TEST_P(GibstrWalk, DeliversEveryEntryWithItsPositionInTheLine) {
  const int32_t M = GetParam();
  m->kapaz.MAXSTR = M;
  const int32_t ends[9][2] = {{1, 2}, {2, 3}, {1, 4}, {1, 5}, {3, 3}, {6, 7}, {4, 3}, {4, 7}, {7, 1}};
  for (int32_t L = 1; L <= 9; ++L) {
    m->sec.LSP1(L) = ends[L - 1][0];
    m->sec.LSP2(L) = ends[L - 1][1];
  }
  m->zaehl.NSTR = 9;
  const int32_t seq[9] = {-3, M + 4, 1, 2 * M + 2, 2 * M + 5, -(2 * M + 7), 8, -(M + 6), 2 * M + 9};
  for (int32_t j = 1; j <= 9; ++j) m->sec.LISQ(j) = seq[j - 1];

  const std::vector<Delivered> want = {
      {1, 3, -1, 1, 4, 1, 0}, {2, 4, 1, 2, 1, 5, 1},  {3, 1, 1, 3, 1, 2, 0},
      {4, 2, 1, -4, 2, 3, 0}, {5, 5, 1, -1, 3, 3, 0}, {6, 7, -1, -1, 3, 4, 0},
      {7, 8, 1, 1, 4, 7, 0},  {8, 6, -1, 2, 7, 6, 1}, {9, 9, 1, -3, 7, 1, 0},
  };
  std::vector<Delivered> got;
  int32_t JS = 0, IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  GIBSTR(m->sec, m->zaehl, m->kapaz, JS, IR, NS, KA, KE, LS, ISP);
  while (NS != 0 && got.size() < 20) {
    got.push_back({JS, LS, IR, NS, KA, KE, ISP});
    GIBSTR(m->sec, m->zaehl, m->kapaz, JS, IR, NS, KA, KE, LS, ISP);
  }
  EXPECT_EQ(got, want);
  // The end leaves everything but NS as the last entry had it.
  EXPECT_EQ((Delivered{JS, LS, IR, NS, KA, KE, ISP}), (Delivered{9, 9, 1, 0, 7, 1, 0}));
}

INSTANTIATE_TEST_SUITE_P(OffsetUnits, GibstrWalk, ::testing::Values(100, 68000));

TEST_F(Topology, GibstrOutsideTheSequenceDeliversNothing) {
  m->zaehl.NSTR = 2;
  m->sec.LSP1(1) = 1;
  m->sec.LSP2(1) = 2;
  m->sec.LISQ(1) = 1;
  m->sec.LISQ(2) = 202;
  for (int32_t start : {-1, 2, 5}) {
    int32_t JS = start, IR = 7, NS = 3, KA = 7, KE = 7, LS = 7, ISP = 7;
    GIBSTR(m->sec, m->zaehl, m->kapaz, JS, IR, NS, KA, KE, LS, ISP);
    EXPECT_EQ(NS, 0) << start;
    EXPECT_EQ(JS, start);
    EXPECT_EQ(IR + KA + KE + LS + ISP, 35);
  }
}

// ---------------------------------------------------------------------------------------------
// Spurs, nodes and lines on hand-built networks (expected sequences worked out by hand from
// the section lists; MAXSTR = 100)

struct NetCase {
  const char* name;
  std::vector<Section> sections;
  std::vector<double> connections;
  bool with_spurs;
  std::vector<int32_t> parked;  // LISQ(100), LISQ(99), ...
  std::vector<double> nodes;    // identifiers in LUP order
  std::vector<int32_t> lisq;
  int32_t nlin;
};

const std::vector<NetCase> kNets = {
    // A(1000) B(3000) C(2000) S(5000) D(4000): B is the foot of the spur B-S, A has a closed line.
    {"SpurInsertedBehindTheSectionReachingTheFoot",
     {{1000, 3000}, {2000, 3000}, {1000, 2000}, {3000, 5000}, {1000, 4000}, {4000, 2000}, {1000, 1000}},
     {},
     true,
     {104},
     {1000, 2000},
     {1, 104, -202, 203, 5, 206, 207},
     4},
    // The same without spur elimination: foot and dead end are nodes.
    {"WithoutSpurEliminationFootAndDeadEndAreNodes",
     {{1000, 3000}, {2000, 3000}, {1000, 2000}, {3000, 5000}, {1000, 4000}, {4000, 2000}, {1000, 1000}},
     {},
     false,
     {},
     {1000, 2000, 3000, 5000},
     {201, 203, 5, 206, 207, 202, 204},
     6},
    // The dead end S(5000) is the start point of its section: the spur entry is negative.
    {"SpurWalkedFromItsEndPoint", {{5000, 2000}, {1000, 2000}, {2000, 3000}}, {}, true, {-101},
     {1000, 3000}, {2, -101, 203}, 1},
    // Dead ends 9000 (point 3) and 4000 (point 4) at F(2000) with three section ends: the
    // smaller point number goes, the other dead end stays a node.
    {"TwoDeadEndsAtOneFootSmallerPointNumberGoes",
     {{1000, 1000}, {1000, 2000}, {2000, 9000}, {4000, 2000}},
     {},
     true,
     {103},
     {1000, 4000},
     {201, 2, 103, -204},
     2},
    {"FootWithFourSectionEndsKeepsBothDeadEnds",
     {{1000, 2000}, {1000, 2000}, {2000, 9000}, {4000, 2000}},
     {},
     true,
     {},
     {2000, 4000, 9000},
     {-1, 202, 203, -204},
     3},
    {"DeadEndThatIsAConnectionPointStays",
     {{2000, 1000}, {1000, 3000}, {3000, 2000}, {4000, 2000}},
     {4000},
     true,
     {},
     {2000, 4000},
     {1, 2, 203, -204},
     2},
    {"DeadEndAtAConnectionPointStays",
     {{2000, 1000}, {1000, 3000}, {3000, 2000}, {4000, 2000}},
     {2000},
     true,
     {},
     {2000, 4000},
     {1, 2, 203, -204},
     2},
    {"ChainOfTwoSectionsToADeadEndStays",
     {{2000, 1000}, {1000, 3000}, {3000, 2000}, {2000, 5000}, {5000, 4000}},
     {},
     true,
     {},
     {2000, 4000},
     {1, 2, 203, 4, 205},
     2},
    // A line over two feet: each spur follows the section that reaches its foot.
    {"TwoFeetOnOneLine",
     {{5000, 2000}, {6000, 3000}, {1000, 2000}, {2000, 3000}, {3000, 4000}},
     {},
     true,
     {-101, -102},
     {1000, 4000},
     {3, -101, 4, -102, 205},
     1},
    // Three parallel sections: a line each, in list order, the second walked backwards.
    {"ParallelSectionsAreLinesOfOneSection", {{1000, 2000}, {2000, 1000}, {1000, 2000}}, {}, true, {},
     {1000, 2000}, {201, -202, 203}, 3},
};

void PrintTo(const NetCase& c, std::ostream* os) { *os << c.name; }

class Networks : public Topology, public ::testing::WithParamInterface<NetCase> {};

TEST_P(Networks, LinesSpursAndNodes) {
  const NetCase& c = GetParam();
  build(c.sections);
  for (double id : c.connections) connect(id);
  const Snapshot before = snapshot();
  ASSERT_EQ(run(c.with_spurs), 0) << meld1();
  EXPECT_EQ(NSTICH, static_cast<int32_t>(c.parked.size()));
  EXPECT_EQ(parked(), c.parked);
  EXPECT_EQ(node_ids(), c.nodes);
  EXPECT_EQ(lisq(), c.lisq);
  EXPECT_EQ(m->zaehl.NLIN, c.nlin);
  EXPECT_TRUE(CMELD(1).is_blank());
  expect_restored(before);
}

INSTANTIATE_TEST_SUITE_P(Hand, Networks, ::testing::ValuesIn(kNets),
                         [](const auto& info) { return std::string(info.param.name); });

// ---------------------------------------------------------------------------------------------
// Listing section 3

TEST_F(Topology, SpurLinesShowSectionFootAndSidePoint) {
  m->kapaz.MAXSTR = 68000;
  // Spur 1: side point 512300042 is the end point of section 1 (printed negative); spur 2:
  // side point 700000005 is the start point of section 4. The dead ends 512300001 and
  // 512300004 stay: their feet already carry the foot mark.
  build({{512300002, 512300042},
         {512300001, 512300002},
         {512300002, 512300003},
         {700000005, 512300003},
         {512300003, 512300004}});
  LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
  EXPECT_EQ(NSTICH, 2);
  EXPECT_EQ(m->sec.LISQ(68000), 68001);
  EXPECT_EQ(m->sec.LISQ(67999), -68004);
  const auto lines = listing();
  ASSERT_EQ(lines.size(), 10u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[1], std::string(123, '-'));
  EXPECT_EQ(lines[4], kHead1);
  EXPECT_EQ(lines[5], kHead2);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "    1. STICHSTRECKE = NIV-STRECKE NR.   -1 VON FUSS-   512300002. NACH SEITW.-PUNKT =  512300042.");
  EXPECT_EQ(lines[8], "");
  EXPECT_EQ(lines[9], "    2. STICHSTRECKE = NIV-STRECKE NR.    4 VON FUSS-   512300003. NACH SEITW.-PUNKT =  700000005.");
}

TEST_F(Topology, NoSpurGivesTheClosingLineOnANewPage) {
  m->seikon.LREST = 30;  // the section starts a new page whatever is left
  build({{1000, 2000}, {2000, 3000}});
  LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
  EXPECT_EQ(NSTICH, 0);
  EXPECT_EQ(m->seikon.NSEITE, 1);
  const auto lines = listing();
  ASSERT_EQ(lines.size(), 8u);
  EXPECT_EQ(lines[0], "\f");
  EXPECT_EQ(lines[4], kHead1);
  EXPECT_EQ(lines[6], "");
  EXPECT_EQ(lines[7], "   -- KEINE STICHSTRECKEN GEFUNDEN --");
  // No LISQ entry carries the spur offset.
  EXPECT_EQ(m->sec.LISQ(100), 0);
}

TEST_F(Topology, SpurSectionNumberBeyondFiveDigitsPrintsAsStars) {
  m->kapaz.MAXSTR = 68000;
  // A chain of 10000 sections from a dead end to the foot, then the spur to 20000000 and one
  // more section. The identifiers along the chain are scattered to keep the point tree shallow.
  auto id = [](int32_t k) { return 1000.0 + (k * 6007) % 10007; };
  for (int32_t k = 1; k <= 10000; ++k) add(id(k), id(k + 1));
  ASSERT_EQ(id(10001), 4986.0);
  add(4986, 20000000);
  add(4986, 99999);
  LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
  ASSERT_EQ(NSTICH, 1);  // the chain's first point is a dead end too, but its neighbour has two ends
  EXPECT_EQ(m->sec.LISQ(68000), 68000 + 10001);
  const auto lines = listing();
  EXPECT_EQ(lines.back(), "    1. STICHSTRECKE = NIV-STRECKE NR.***** VON FUSS-        4986. NACH SEITW.-PUNKT =   20000000.");
}

TEST_F(Topology, DeadEndWithoutSectionListStopsTheSpurSearch) {
  build({{1000, 2000}, {2000, 3000}, {2000, 4000}});
  // Point 1 is a dead end at the point 2000 with three ends; point 3 has lost its list.
  m->pts.LPS(3) = 0;
  LINZST(m->pts, m->sec, m->zaehl, m->kapaz, NSTICH, lst);
  EXPECT_EQ(NSTICH, 1);  // point 1 went before point 3 was looked at
  const auto lines = listing();
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines.back(), "**2026** ZEIGER LPS(     3) = NULL");
  EXPECT_NE(lines[lines.size() - 2].find("STICHSTRECKE"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Nodes and sorting

TEST_F(Topology, NodesAreThePointsWithDegreeOtherThanTwoAndNoSpurMark) {
  // Points 15 and 16 are the ends of a parked spur; 11, 33 and 100 section ends are degrees.
  const int32_t degrees[] = {0, 1, 2, 3, 4, 11, 33, -1, -2, -3, 12, 34, 22, 100, 1, 3};
  const int8_t marks[] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1, 3};
  const bool node[] = {false, true, false, true, true, true, true, true,
                       true,  true, true,  true, true, true, false, false};
  int32_t n = 0;
  for (int32_t d : degrees) {
    ++n;
    m->pts.KLJP(n) = d;
    m->pts.KSTM(n) = marks[n - 1];
    m->pts.PPKZ(n) = 1000.0 * (20 - n);
  }
  m->zaehl.NPKT = n;
  KNOT(IERR, CMELD, m->pts, m->nod, m->zaehl, m->kapaz, lst);
  ASSERT_EQ(IERR, 0);
  std::vector<int32_t> want;
  for (int32_t k = 1; k <= n; ++k) {
    if (node[k - 1]) want.push_back(k);
  }
  std::vector<int32_t> got;
  for (int32_t i = 1; i <= m->zaehl.NKNOT; ++i) got.push_back(m->nod.LUP(i));
  EXPECT_EQ(got, want);  // point-number order before the sort
  SORTS(m->nod, m->pts, m->zaehl);
  got.clear();
  for (int32_t i = 1; i <= m->zaehl.NKNOT; ++i) got.push_back(m->nod.LUP(i));
  std::reverse(want.begin(), want.end());  // identifiers fall with the point number
  EXPECT_EQ(got, want);
}

TEST_F(Topology, OneNodeTooManyEndsTheRunWithCode12) {
  const int32_t degrees[] = {1, 2, 3, -2, 1};  // nodes: points 1, 3, 4, 5
  for (int32_t k = 1; k <= 5; ++k) {
    m->pts.KLJP(k) = degrees[k - 1];
    m->pts.PPKZ(k) = 11000.0 * k;
  }
  m->zaehl.NPKT = 5;
  m->kapaz.MAXKNOT = 4;
  KNOT(IERR, CMELD, m->pts, m->nod, m->zaehl, m->kapaz, lst);
  EXPECT_EQ(IERR, 0);
  EXPECT_EQ(m->zaehl.NKNOT, 4);

  m->kapaz.MAXKNOT = 3;
  KNOT(IERR, CMELD, m->pts, m->nod, m->zaehl, m->kapaz, lst);
  EXPECT_EQ(IERR, 12);
  const std::string text = " **2021** PUNKT         55000. IST DER    4. KNOTENPUNKT. ES SIND JEDOCH NUR     3 ERLAUBT";
  EXPECT_EQ(meld1(), text);
  EXPECT_EQ(listing().back(), text.substr(1));
}

// Selection sort: the smallest key is exchanged into place, so of two equal keys the later one
// can end up first (a stable sort would give 3, 1, 2, 4); the weights travel with their points.
TEST_F(Topology, ConnectionPointsSortWithTheirWeights) {
  const double ids[] = {5000, 5000, 1000, 9000};
  for (int32_t k = 1; k <= 4; ++k) {
    m->pts.PPKZ(k) = ids[k - 1];
    m->ap.LAP(k) = k;
    m->ap.GAP(k) = 10.0 * k;
  }
  m->zaehl.NPKT = 4;
  m->zaehl.NAP = 4;
  SORTGA(m->ap, m->pts, m->zaehl);
  // i=1: 1000 at 3 -> [3,2,1,4]; i=2: nothing below 5000 -> stays; i=3 likewise.
  const int32_t want_lap[] = {3, 2, 1, 4};
  for (int32_t i = 1; i <= 4; ++i) {
    EXPECT_EQ(m->ap.LAP(i), want_lap[i - 1]) << i;
    EXPECT_EQ(m->ap.GAP(i), 10.0 * want_lap[i - 1]) << i;
  }
}

// ---------------------------------------------------------------------------------------------
// Failures of the line assembly

TEST_F(Topology, OneLineTooManyEndsTheRunWithCode75) {
  build({{1000, 2000}, {1000, 2000}, {9000, 2000}, {4000, 2000}});  // lines from 2000: 3
  const Snapshot before = snapshot();
  m->kapaz.MAXLIN = 3;
  ASSERT_EQ(run(), 0);
  EXPECT_EQ(m->zaehl.NLIN, 3);

  reset(100);
  build({{1000, 2000}, {1000, 2000}, {9000, 2000}, {4000, 2000}});
  m->kapaz.MAXLIN = 2;
  EXPECT_EQ(run(), 75);
  const std::string text = " **2051** MIT    3 NIV-LINIEN IST DIE ZULAESSIGE ANZAHL VON    2 UEBERSCHRITTEN";
  EXPECT_EQ(meld1(), text);
  EXPECT_TRUE(CMELD(2).is_blank());
  EXPECT_EQ(listing().back(), text.substr(1));
  expect_restored(before);
}

// Five sections and two parked spurs need seven places: the line entries must stop short of the
// parked area, in the walk (MAXSTR 6) or when a spur is put back (MAXSTR 5).
TEST_F(Topology, LineSequenceFullEndsTheRunWithCode79) {
  const std::vector<Section> net = {{5000, 2000}, {6000, 3000}, {1000, 2000}, {2000, 3000}, {3000, 4000}};
  for (int32_t cap : {7, 6, 5}) {
    SCOPED_TRACE(cap);
    reset(cap);
    build(net);
    const Snapshot before = snapshot();
    const int32_t rc = run();
    EXPECT_EQ(NSTICH, 2);
    EXPECT_EQ(parked(), (std::vector<int32_t>{-(cap + 1), -(cap + 2)}));  // untouched
    expect_restored(before);
    if (cap == 7) {
      EXPECT_EQ(rc, 0);
      EXPECT_EQ(lisq(), (std::vector<int32_t>{3, -8, 4, -9, 19}));
      continue;
    }
    EXPECT_EQ(rc, 79);
    char want[160];
    std::snprintf(want, sizeof want,
                  " **** LINIENFOLGE LISQ VOLL: LINIEN UND STICHSTRECKEN UEBERSCHREITEN %6d EINTRAEGE ****", cap);
    EXPECT_EQ(meld1(), want);
  }
  EXPECT_EQ(listing().back(), "**** LINIENFOLGE LISQ VOLL: LINIEN UND STICHSTRECKEN UEBERSCHREITEN      5 EINTRAEGE ****");
}

TEST_F(Topology, PartWithoutNodeEndsTheRunWithCode78) {
  struct Case {
    const char* name;
    std::vector<Section> sections;
    std::vector<std::string> named;
  };
  const std::vector<Case> cases = {
      {"RingBesideALine",
       {{1000, 2000}, {7000, 8000}, {8000, 9000}, {9000, 7000}},
       {"**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     2 VON        7000. NACH        8000.",
        "**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     3 VON        8000. NACH        9000.",
        "**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     4 VON        9000. NACH        7000."}},
      // The dead end 4000 goes, its foot 2000 is marked: no node is left, the spur is not named.
      {"RingWhoseSpurWasSetAside",
       {{2000, 1000}, {1000, 3000}, {3000, 2000}, {4000, 2000}},
       {"**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     1 VON        2000. NACH        1000.",
        "**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     2 VON        1000. NACH        3000.",
        "**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     3 VON        3000. NACH        2000."}},
      {"SectionFromAPointToItself",
       {{1000, 2000}, {5000, 5000}},
       {"**** NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE     2 VON        5000. NACH        5000."}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    reset(100);
    build(c.sections);
    const Snapshot before = snapshot();
    EXPECT_EQ(run(), 78);
    EXPECT_EQ(meld1(), " **** NETZTEILE OHNE KNOTENPUNKT KOENNEN NICHT AUSGEGLICHEN WERDEN ****");
    expect_restored(before);
    const auto lines = listing();
    ASSERT_GT(lines.size(), c.named.size());
    const std::vector<std::string> tail(lines.end() - static_cast<long>(c.named.size()) - 1, lines.end() - 1);
    EXPECT_EQ(tail, c.named);
    EXPECT_EQ(lines.back(), "**** NETZTEILE OHNE KNOTENPUNKT KOENNEN NICHT AUSGEGLICHEN WERDEN ****");
  }
}

TEST_F(Topology, LongNodeFreeRingNamesTwentySectionsAndCountsTheRest) {
  for (int32_t k = 1; k <= 25; ++k) add(1000.0 * k, 1000.0 * (k % 25 + 1));
  EXPECT_EQ(run(), 78);
  const auto lines = listing();
  int32_t named = 0;
  for (const auto& l : lines) named += l.find("NETZTEIL OHNE KNOTENPUNKT: NIV-STRECKE") != std::string::npos;
  EXPECT_EQ(named, 20);
  ASSERT_GE(lines.size(), 2u);
  EXPECT_EQ(lines[lines.size() - 2], "**** UND     5 WEITERE NIV-STRECKEN OHNE KNOTENPUNKT");
}

// A point with 11, 33 or 100 section ends is a node like any other: the degree is no spur
// mark, and the count of free ends does not wrap at 100.
TEST_F(Topology, ElevenThirtyThreeAndHundredSectionEndsAtOnePoint) {
  struct Case {
    int32_t ends;
    bool second_dead_end;  // a second section 3000-2000 besides 1000-2000
  };
  for (const Case& c : {Case{11, false}, Case{33, false}, Case{100, true}}) {
    SCOPED_TRACE(c.ends);
    reset(100);
    add(1000, 2000);
    if (c.second_dead_end) add(3000, 2000);
    const int32_t loops = (c.ends - (c.second_dead_end ? 2 : 1)) / 2;
    for (int32_t i = 0; i < loops; ++i) add(2000, 2000);
    ASSERT_EQ(m->pts.KLJP(2), c.ends);
    const Snapshot before = snapshot();
    EXPECT_EQ(run(), 0);
    EXPECT_EQ(NSTICH, 0);
    std::vector<double> nodes = {1000, 2000};
    if (c.second_dead_end) nodes.push_back(3000);
    EXPECT_EQ(node_ids(), nodes);
    expect_restored(before);
    // One line per dead end, then one closed line per loop at 2000, each section once.
    std::vector<int32_t> want = {201};
    if (c.second_dead_end) want.push_back(-202);  // from 2000 to 3000 against its direction
    const int32_t first_loop = c.second_dead_end ? 3 : 2;
    for (int32_t i = 0; i < loops; ++i) want.push_back(200 + first_loop + i);
    EXPECT_EQ(lisq(), want);
    EXPECT_EQ(m->zaehl.NLIN, static_cast<int32_t>(want.size()));
  }
}

TEST_F(Topology, BrokenListsAndParkingArea) {
  build({{1000, 2000}, {2000, 3000}});
  // A section whose start point is 0.
  m->sec.LSP1(1) = 0;
  int32_t K = 2, LS = -1, IR = -1;
  FPS(IERR, CMELD, m->pts, m->sec, K, LS, IR, lst);
  EXPECT_EQ(IERR, 77);
  EXPECT_EQ(LS, 0);
  EXPECT_EQ(meld1(), " **2023** IRRTUM , ZEIGER LSP1(     1) = NULL");

  // An empty parked entry, with the capacity too wide for its I4 field.
  m->kapaz.MAXSTR = 68000;
  IERR = 0;
  CMELD.blank();
  int32_t J = 0;
  LINZSQ(IERR, CMELD, m->pts, m->sec, m->kapaz, 2, J, 1, lst);
  EXPECT_EQ(IERR, 22);
  EXPECT_EQ(J, 0);
  EXPECT_EQ(meld1(), " **2028** IRRTUM :    LISQ(****-   1+1) = 0");
  const auto lines = listing();
  ASSERT_EQ(lines.size(), 2u);
  EXPECT_EQ(lines[0], "**2023** IRRTUM , ZEIGER LSP1(     1) = NULL");
  EXPECT_EQ(lines[1], "**2028** IRRTUM :    LISQ(****-   1+1) = 0");
}

TEST_F(Topology, StepOverTheNextFreeSection) {
  // Point 2000 (point 2) has the list -1, +2, -3.
  build({{1000, 2000}, {2000, 3000}, {4000, 2000}});
  struct Case {
    std::vector<int32_t> used;
    int32_t K, LS, IR;
  };
  for (const Case& c : {Case{{}, 1, 1, 2}, Case{{1}, 3, 2, 1}, Case{{1, 2}, 4, 3, 2}}) {
    for (int32_t s : c.used) m->sec.LSP1(s) = -m->sec.LSP1(s);
    int32_t K = 2, LS = 0, IR = 0;
    FPS(IERR, CMELD, m->pts, m->sec, K, LS, IR, lst);
    EXPECT_EQ(IERR, 0);
    EXPECT_EQ(std::vector<int32_t>({K, LS, IR}), std::vector<int32_t>({c.K, c.LS, c.IR}));
    for (int32_t s : c.used) m->sec.LSP1(s) = -m->sec.LSP1(s);
  }
  for (int32_t s = 1; s <= 3; ++s) m->sec.LSP1(s) = -m->sec.LSP1(s);
  int32_t K = 2, LS = 9, IR = 0;
  FPS(IERR, CMELD, m->pts, m->sec, K, LS, IR, lst);
  EXPECT_EQ(IERR, 76);
  EXPECT_EQ(LS, 0);
  EXPECT_EQ(K, 2);
  EXPECT_EQ(meld1(), " **2022** R-ROHR , ZEIGER LPS (     2) = NULL");
}

// ---------------------------------------------------------------------------------------------
// Random connected networks

// Walks the finished line sequence and checks what every later step relies on.
void check_lines(const Model& mo, int32_t NSTICH, bool spurs, const Snapshot& before) {
  const int32_t M = mo.kapaz.MAXSTR;
  const int32_t nstr = mo.zaehl.NSTR;
  std::vector<int32_t> pos(static_cast<std::size_t>(mo.zaehl.NPKT) + 1, 0);  // LUP position, 0 no node
  for (int32_t i = 1; i <= mo.zaehl.NKNOT; ++i) pos[static_cast<std::size_t>(mo.nod.LUP(i))] = i;
  auto deg0 = [&](int32_t k) { return before.KLJP[static_cast<std::size_t>(k - 1)]; };

  // The nodes are exactly the points with a degree other than 0 and 2 and no spur mark.
  for (int32_t k = 1; k <= mo.zaehl.NPKT; ++k) {
    const int32_t d = mo.pts.KLJP(k);
    EXPECT_EQ(pos[static_cast<std::size_t>(k)] != 0, d != 0 && d != 2 && mo.pts.KSTM(k) == 0) << k;
  }
  for (int32_t i = 2; i <= mo.zaehl.NKNOT; ++i) {
    EXPECT_LT(mo.pts.PPKZ(mo.nod.LUP(i - 1)), mo.pts.PPKZ(mo.nod.LUP(i)));
  }
  for (int32_t i = 1; i <= mo.zaehl.NAP; ++i) {
    EXPECT_EQ(mo.ap.GAP(i), mo.pts.PPKZ(mo.ap.LAP(i)) / 1000.0);
    if (i > 1) {
      EXPECT_LT(mo.pts.PPKZ(mo.ap.LAP(i - 1)), mo.pts.PPKZ(mo.ap.LAP(i)));
    }
  }

  // Parked spurs: a dead end (degree 1) at a foot with three ends, one per foot, the dead end
  // with the smallest point number at its foot, entry directed from the foot.
  std::vector<int32_t> spur_of(static_cast<std::size_t>(nstr) + 1, 0);
  std::set<int32_t> feet;
  for (int32_t i = 1; i <= NSTICH; ++i) {
    const int32_t e = mo.sec.LISQ(M + 1 - i);
    const int32_t L = std::abs(e) - M;
    ASSERT_TRUE(L >= 1 && L <= nstr) << e;
    spur_of[static_cast<std::size_t>(L)] = e;
    const int32_t foot = e > 0 ? mo.sec.LSP1(L) : mo.sec.LSP2(L);
    const int32_t side = e > 0 ? mo.sec.LSP2(L) : mo.sec.LSP1(L);
    EXPECT_EQ(deg0(side), 1);
    EXPECT_EQ(deg0(foot), 3);
    EXPECT_TRUE(feet.insert(foot).second);
    for (int32_t s = 1; s <= nstr; ++s) {
      const int32_t a = mo.sec.LSP1(s), b = mo.sec.LSP2(s);
      const int32_t other = a == foot ? b : b == foot ? a : 0;
      if (s != L && other != 0 && other != foot && deg0(other) == 1) {
        EXPECT_GT(other, side);
      }
    }
  }
  // Nothing left that should have been set aside.
  if (spurs) {
    for (int32_t s = 1; s <= nstr; ++s) {
      const int32_t a = mo.sec.LSP1(s), b = mo.sec.LSP2(s);
      if (spur_of[static_cast<std::size_t>(s)] != 0 || a == b) continue;
      for (auto [dead, foot] : {std::pair{a, b}, std::pair{b, a}}) {
        EXPECT_FALSE(mo.pts.KLJP(dead) == 1 && mo.pts.KSTM(dead) == 0 && mo.pts.KLJP(foot) == 3 &&
                     mo.pts.KSTM(foot) == 0)
            << "section " << s;
      }
    }
  }

  // Every section exactly once; lines run from node to node through non-nodes; spur entries
  // sit behind the section that reaches their foot.
  std::vector<int32_t> seen(static_cast<std::size_t>(nstr) + 1, 0);
  int32_t JS = 0, IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  int32_t visits = 0, lines = 0, start = 0, at = 0, prev_spur = 0;
  GIBSTR(mo.sec, mo.zaehl, mo.kapaz, JS, IR, NS, KA, KE, LS, ISP);
  while (NS != 0 && visits <= nstr) {
    ++visits;
    ASSERT_TRUE(LS >= 1 && LS <= nstr);
    seen[static_cast<std::size_t>(LS)] += 1;
    if (std::abs(NS) == 1) {
      ++lines;
      EXPECT_EQ(ISP, 0);
      start = KA;
      at = KA;
      EXPECT_NE(pos[static_cast<std::size_t>(KA)], 0) << "line starts at a node";
    } else {
      EXPECT_EQ(KA, at);
    }
    if (ISP == 1) {
      EXPECT_NE(spur_of[static_cast<std::size_t>(LS)], 0);
      EXPECT_GT(NS, 0) << "a spur never ends a line";
      EXPECT_EQ(prev_spur, 0) << "two spurs in a row";
      EXPECT_EQ(mo.pts.KSTM(KA), 3);
      EXPECT_EQ(mo.pts.KSTM(KE), 1);
      EXPECT_EQ(mo.pts.KLJP(KA), 3);
      EXPECT_EQ(mo.pts.KLJP(KE), 1);
      prev_spur = 1;  // the walk goes on from the foot
    } else {
      EXPECT_EQ(spur_of[static_cast<std::size_t>(LS)], 0);
      prev_spur = 0;
      at = KE;
      if (NS < 0) {
        EXPECT_NE(pos[static_cast<std::size_t>(KE)], 0) << "line ends at a node";
        EXPECT_LE(pos[static_cast<std::size_t>(start)], pos[static_cast<std::size_t>(KE)]);
      } else {
        EXPECT_EQ(pos[static_cast<std::size_t>(KE)], 0) << "line passes a node";
      }
    }
    GIBSTR(mo.sec, mo.zaehl, mo.kapaz, JS, IR, NS, KA, KE, LS, ISP);
  }
  EXPECT_EQ(visits, nstr);
  EXPECT_EQ(lines, mo.zaehl.NLIN);
  for (int32_t s = 1; s <= nstr; ++s) EXPECT_EQ(seen[static_cast<std::size_t>(s)], 1) << "section " << s;
}

TEST_F(Topology, RandomConnectedNetworks) {
  std::mt19937 rng(20240611);
  auto uni = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
  int32_t node_free = 0, with_spurs = 0;
  for (int iter = 0; iter < 2000; ++iter) {
    SCOPED_TRACE(iter);
    reset(68000, 64);

    const int n = uni(2, 30);
    std::set<double> taken;
    std::vector<double> id(static_cast<std::size_t>(n));
    for (auto& x : id) {
      do {
        x = uni(1, 3) * 100000.0 + uni(1, 99999);
      } while (!taken.insert(x).second);
    }
    // A random tree (many dead ends), then extra sections: loops, parallels, self-loops. No
    // point gets more than 10 section ends, so none reads as a spur code.
    std::vector<int> deg(static_cast<std::size_t>(n), 0);
    std::vector<std::pair<int, int>> edges;
    auto link = [&](int u, int v) {
      edges.push_back(uni(0, 1) ? std::pair{u, v} : std::pair{v, u});
      deg[static_cast<std::size_t>(u)] += 1;
      deg[static_cast<std::size_t>(v)] += 1;
    };
    for (int v = 1; v < n; ++v) {
      int u = 0;
      do {
        u = uni(0, v - 1);
      } while (deg[static_cast<std::size_t>(u)] >= 8);
      link(u, v);
    }
    const int extra = uni(0, n);
    for (int i = 0; i < extra; ++i) {
      const int u = uni(0, n - 1);
      const int v = uni(0, 9) == 0 ? u : uni(0, n - 1);
      if (deg[static_cast<std::size_t>(u)] + 2 > 10 || deg[static_cast<std::size_t>(v)] + 2 > 10) continue;
      link(u, v);
    }
    std::shuffle(edges.begin(), edges.end(), rng);
    for (auto [u, v] : edges) add(id[static_cast<std::size_t>(u)], id[static_cast<std::size_t>(v)]);
    for (int v = 0; v < n; ++v) {
      if (uni(0, 9) == 0) connect(id[static_cast<std::size_t>(v)]);
    }
    std::shuffle(&m->ap.LAP(1), &m->ap.LAP(1) + m->zaehl.NAP, rng);
    for (int32_t i = 1; i <= m->zaehl.NAP; ++i) m->ap.GAP(i) = m->pts.PPKZ(m->ap.LAP(i)) / 1000.0;

    const Snapshot before = snapshot();
    const bool spurs = uni(0, 4) != 0;
    const int32_t rc = run(spurs);
    expect_restored(before);
    if (m->zaehl.NKNOT == 0) {
      // Connected and without a node: a ring, perhaps with its spur set aside.
      ++node_free;
      EXPECT_EQ(rc, 78);
      continue;
    }
    ASSERT_EQ(rc, 0) << meld1();
    with_spurs += NSTICH > 0;
    check_lines(*m, NSTICH, spurs, before);
    if (HasFatalFailure() || HasFailure()) return;
  }
  // The generator reaches the interesting cases.
  EXPECT_GT(with_spurs, 300);
  EXPECT_GT(node_free, 5);
}

}  // namespace
}  // namespace tarvo8
