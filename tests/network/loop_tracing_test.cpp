#include "network/loop_tracing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <functional>
#include <map>
#include <numeric>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "control/error_codes.h"
#include "loop_network.h"

namespace tarvo8 {
namespace {

using testing_support::count_prefix;
using testing_support::find_line;
using testing_support::LoopNet;

// One loop of the protocol as printed.
struct ProtoLoop {
  int number = 0;
  double start = 0.0;
  std::vector<double> nodes, R, H, W;  // per row: node reached, length, height difference, angle
  int nl = 0;
  double S = 0.0, Wsum = 0.0, A = 0.0;
  std::string limit;
  bool perimeter = false;
};

std::vector<ProtoLoop> protocol(const std::vector<std::string>& l) {
  std::vector<ProtoLoop> out;
  for (std::size_t i = 0; i < l.size(); ++i) {
    const std::string& s = l[i];
    if (s.rfind("BEGINN SCHLEIFE", 0) == 0) {
      ProtoLoop p;
      std::sscanf(s.c_str() + 15, "%3d%lf", &p.number, &p.start);
      out.push_back(p);
    } else if (!out.empty() && s.size() > 40 && s.rfind(std::string(17, ' '), 0) == 0 && s[17] != '-' &&
               s.find("UMFANGSSCHLEIFE") == std::string::npos) {
      double a = 0, b = 0, c = 0, d = 0;
      if (std::sscanf(s.c_str(), "%lf %lf %lf %lf", &a, &b, &c, &d) == 4) {
        out.back().nodes.push_back(a);
        out.back().R.push_back(b);
        out.back().H.push_back(c);
        out.back().W.push_back(d);
      }
    } else if (s.rfind("ENDE SCHLEIFE:", 0) == 0) {
      int nr = 0;
      std::sscanf(s.c_str() + 14, "%d %d %lf %lf %lf", &nr, &out.back().nl, &out.back().S, &out.back().Wsum,
                  &out.back().A);
      if (i + 1 < l.size()) out.back().limit = l[i + 1];
    } else if (s == std::string(20, ' ') + "UMFANGSSCHLEIFE") {
      out.back().perimeter = true;
    }
  }
  return out;
}

// A misclosure layer whose loop limit is +-c sqrt(S) mm, or +-fixed mm when that is set, with a
// chosen status; counts its calls.
struct FakeLimits {
  static inline double c = 0.0;
  static inline double fixed = 0.0;
  static inline int32_t ist = 0;
  static inline int calls = 0;
  static inline double last_S = -1.0;
  static void WSCH(const int32_t&, const int32_t&, const double& S, double& ZL, double& ZU, int32_t& IST) {
    ++calls;
    last_S = S;
    IST = ist;
    ZU = ist != 0 ? 0.0 : fixed != 0.0 ? fixed : c * std::sqrt(S);
    ZL = -ZU;
  }
  static MisclosureLib lib() {
    MisclosureLib l = misclosure_library();
    l.WSCH = &WSCH;
    return l;
  }
};

class Loops : public LoopNet {
 protected:
  // NW(1) NE(2) SE(3) SW(4) of a 1 km square, connection points; each side through a midpoint:
  // NW->NE +0.2 m, NE->SE +0.7 m, SE->SW -0.6 m, SW->NW +0.25 m (1 km per section), or the
  // height differences dh of the eight sections in that order.
  using SquareHeights = std::array<double, 8>;
  static constexpr SquareHeights kSquareHeights = {0.1, 0.1, 0.3, 0.4, -0.5, -0.1, 0.25, 0.0};
  void square(double off_y = 0.0, double base = 0.0, const SquareHeights& dh = kSquareHeights) {
    at(base + 1, off_y + 0, 1000);
    at(base + 2, off_y + 1000, 1000);
    at(base + 3, off_y + 1000, 0);
    at(base + 4, off_y + 0, 0);
    at(base + 11, off_y + 500, 1000);
    at(base + 12, off_y + 1000, 500);
    at(base + 13, off_y + 500, 0);
    at(base + 14, off_y + 0, 500);
    chain({base + 1, base + 11, base + 2}, {dh[0], dh[1]});
    chain({base + 2, base + 12, base + 3}, {dh[2], dh[3]});
    chain({base + 3, base + 13, base + 4}, {dh[4], dh[5]});
    chain({base + 4, base + 14, base + 1}, {dh[6], dh[7]});
    for (double id : {1, 2, 3, 4}) connect(base + id);
  }
  int32_t trace(const MisclosureLib& lib) {
    if (prepare() != 0) return -1;
    SLKORG(m->pts, m->sec, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, NUMF, IERR, CMELD, lst, lib);
    return IERR;
  }
};

TEST_F(Loops, SquareGivesPerimeterCounterClockwiseThenInnerLoopClockwise) {
  square();
  analyse();
  ASSERT_EQ(loops(), 0);
  EXPECT_EQ(m->zaehl.NSCHL, 2);
  EXPECT_EQ(NUMF, 1);
  // Table: the inner loop first, the perimeter loop behind it.
  EXPECT_NEAR(m->loops.FBSL(1), 0.55, 1e-12);
  EXPECT_NEAR(m->loops.FBSL(2), -0.55, 1e-12);
  // Centroids: the 8 line points of the square, each counted by both lines that reach it.
  EXPECT_NEAR(m->loops.YBKO(1), 500.0, 1e-9);
  EXPECT_NEAR(m->loops.XBKO(1), 500.0, 1e-9);

  const auto l = listing();
  const int h = find_line(l, "BERECHNUNG DER SCHLEIFENSCHLUSSFEHLER");
  ASSERT_GE(h, 1);
  EXPECT_EQ(l[h + 1], std::string(37, '-'));
  EXPECT_EQ(l[h + 2], "PKZ = PUNKTKENNZEICHEN" + std::string(36, ' ') + " R   = MESSWEG IN KM");
  EXPECT_EQ(l[h + 3], "H   = HOEHENUNTERSCHIED, GGF. REDUZIERT" + std::string(19, ' ') +
                          " WINKEL = BRECHUNGSWINKEL IN GON");
  EXPECT_EQ(l[h + 5], std::string(27, ' ') + "PKZ" + std::string(15, ' ') + "R" + std::string(14, ' ') + "H" +
                          std::string(9, ' ') + "WINKEL");

  const auto p = protocol(l);
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[0].start, 1);
  EXPECT_TRUE(p[0].perimeter);
  EXPECT_EQ(p[0].nodes, (std::vector<double>{4, 3, 2, 1}));
  EXPECT_EQ(p[0].H, (std::vector<double>{-0.25, 0.6, -0.7, -0.2}));
  EXPECT_EQ(p[0].R, (std::vector<double>{2, 2, 2, 2}));
  EXPECT_EQ(p[0].W, (std::vector<double>{100, 100, 100, 100}));
  EXPECT_EQ(p[0].nl, 4);
  EXPECT_EQ(p[0].S, 8.0);
  EXPECT_EQ(p[0].Wsum, -0.55);
  EXPECT_EQ(p[0].A, 400.0);
  EXPECT_FALSE(p[1].perimeter);
  EXPECT_EQ(p[1].start, 1);
  EXPECT_EQ(p[1].nodes, (std::vector<double>{2, 3, 4, 1}));
  EXPECT_EQ(p[1].H, (std::vector<double>{0.2, 0.7, -0.6, 0.25}));
  EXPECT_EQ(p[1].W, (std::vector<double>{300, 300, 300, 300}));
  EXPECT_EQ(p[1].A, 1200.0);
  EXPECT_EQ(p[1].limit, std::string(20, ' ') + "KEINE FEHLERGRENZE");
  // Exact row layout: the identifier's point blanked in column 32, numbers ending in 47/62/77.
  char buf[200];
  std::snprintf(buf, sizeof buf, "%17s%13s %15.2f%15.5f%15.4f", "", "4", 2.0, -0.25, 100.0);
  EXPECT_NE(find_line(l, buf), -1) << buf;
  std::snprintf(buf, sizeof buf, "BEGINN SCHLEIFE%3d%12s", 1, "1");
  EXPECT_NE(find_line(l, buf), -1) << buf;
  std::snprintf(buf, sizeof buf, "ENDE SCHLEIFE:%4d%12d %15.2f%15.5f%15.4f", 2, 4, 8.0, 0.55, 1200.0);
  EXPECT_NE(find_line(l, buf), -1) << buf;
  EXPECT_NE(find_line(l, std::string(20, ' ') + "UMFANGSSCHLEIFE"), -1);
  EXPECT_NE(find_line(l, std::string(20, ' ') + std::string(15, '-')), -1);
}

TEST_F(Loops, ThreeLinesBetweenTwoNodes) {
  // North node N(1), south node S(2); west line via 11, middle via 12, east via 13.
  at(1, 0, 1000);
  at(2, 0, 0);
  at(11, -300, 500);
  at(12, 0, 500);
  at(13, 300, 500);
  chain({1, 11, 2}, {0.011, 0.002});  // west, N->S: 0.013
  chain({1, 12, 2}, {0.020, 0.010});  // middle: 0.030
  chain({2, 13, 1}, {0.005, 0.002});  // east, S->N: 0.007
  connect(1);
  connect(2);
  analyse();
  ASSERT_EQ(loops(), 0);
  const double hw = 0.013, hm = 0.030, he = -0.007;  // all N->S
  ASSERT_EQ(m->zaehl.NSCHL, 3);
  EXPECT_EQ(NUMF, 1);
  EXPECT_NEAR(m->loops.FBSL(1), he - hm, 1e-12);  // down the east line, up the middle one
  EXPECT_NEAR(m->loops.FBSL(2), hm - hw, 1e-12);  // down the middle line, up the west one
  EXPECT_NEAR(m->loops.FBSL(3), hw - he, 1e-12);  // perimeter: down west, up east
  EXPECT_NEAR(m->loops.FBSL(3), -(m->loops.FBSL(1) + m->loops.FBSL(2)), 1e-12);
  const auto p = protocol(listing());
  ASSERT_EQ(p.size(), 3u);
  EXPECT_TRUE(p[0].perimeter);
  EXPECT_EQ(p[0].H, (std::vector<double>{0.013, 0.007}));
  EXPECT_EQ(p[1].H, (std::vector<double>{-0.007, -0.030}));
  EXPECT_EQ(p[2].H, (std::vector<double>{0.030, -0.013}));
}

TEST_F(Loops, SeparatePartsStoreTheLastPerimeterFirst) {
  square(0.0, 0.0);
  square(5000.0, 100.0);
  analyse();
  ASSERT_EQ(loops(), 0);
  EXPECT_EQ(m->zaehl.NSCHL, 4);
  EXPECT_EQ(NUMF, 2);
  EXPECT_NEAR(m->loops.YBKO(1), 500.0, 1e-9);
  EXPECT_NEAR(m->loops.YBKO(2), 5500.0, 1e-9);
  EXPECT_NEAR(m->loops.YBKO(3), 5500.0, 1e-9);  // perimeter of the second part
  EXPECT_NEAR(m->loops.YBKO(4), 500.0, 1e-9);
  for (int32_t k = 1; k <= m->zaehl.NKNOT; ++k) {
    EXPECT_EQ(m->nod.LUN(k), m->pts.PPKZ(m->nod.LUP(k)) < 100 ? 1 : 2);
  }
}

// Drawings whose pieces share single nodes, each line one section between two nodes. The
// loops expected are the faces, listed by hand as node walks: first the walk around the
// outside of each part (counter-clockwise), then the meshes (clockwise), each from any of its
// nodes.
struct Corner {
  double id, y, x;
};
struct Way {
  double from, to, h;     // height difference from `from` to `to`, m
  std::vector<Corner> via = {};  // intermediate points from `from` to `to`; the first section takes h
};
struct FaceCase {
  const char* name;
  std::vector<Corner> nodes;
  std::vector<Way> lines;
  std::vector<std::vector<double>> faces;  // the walks around the outside of the parts first
  int first_return_loops;  // loops when every walk ends at its first return to its start node
  int parts = 1;
  bool as_traced = false;  // the faces in tracing order, each from its start node
  // The straight connections of the nodes, which the break angles follow, bound the same faces
  // as the lines: angle sums of (n - 2) 200 gon around the outside, (n + 2) 200 gon around a
  // mesh. False where they turn the other way round every loop, which swaps the two sums.
  bool straight_faces = true;
};

const FaceCase kFaceCases[] = {
    // Two triangles joined at their northernmost node 1: the walk around the outside passes
    // it twice; ended at its first return it would close around the western triangle only.
    {"BowTieJoinedAtTheNorthernmostNode",
     {{1, 0, 1000}, {2, -1000, 0}, {3, -200, 0}, {4, 200, 0}, {5, 1000, 0}},
     {{1, 2, 0.011}, {2, 3, -0.004}, {3, 1, -0.0062}, {1, 4, 0.0213}, {4, 5, 0.0007}, {5, 1, -0.0231}},
     {{1, 2, 3, 1, 4, 5}, {1, 5, 4}, {1, 3, 2}},
     4},
    // The same pieces joined at their southernmost node 1; the walk around the outside starts
    // at the northernmost node 5.
    {"BowTieJoinedAtTheSouthernmostNode",
     {{1, 0, 0}, {2, -1000, 1000}, {3, -300, 900}, {4, 300, 900}, {5, 1000, 1100}},
     {{1, 2, 0.011}, {2, 3, -0.004}, {3, 1, -0.0062}, {1, 4, 0.0213}, {4, 5, 0.0007}, {5, 1, -0.0231}},
     {{5, 4, 1, 3, 2, 1}, {1, 2, 3}, {1, 4, 5}},
     3},
    // One triangle above the other, joined at node 1 in the middle.
    {"HourglassJoinedInTheMiddle",
     {{1, 0, 0}, {2, -500, 1000}, {3, 500, 1100}, {4, -600, -1000}, {5, 400, -900}},
     {{1, 2, 0.011}, {2, 3, -0.004}, {3, 1, -0.0062}, {1, 4, 0.0213}, {4, 5, 0.0007}, {5, 1, -0.0231}},
     {{3, 2, 1, 4, 5, 1}, {1, 2, 3}, {1, 5, 4}},
     3},
    // Three triangles in a chain west to east, joined at nodes 3 and 5; node 3 is the
    // northernmost. Ended at its first return, the walk around the outside would fall into the
    // western triangle and the rest.
    {"ChainOfThreeJoinedAtSingleNodes",
     {{1, 0, 0}, {2, 800, 0}, {3, 1000, 1000}, {4, 1500, 200}, {5, 2000, 800}, {6, 2800, 900}, {7, 2600, 200}},
     {{1, 2, 0.0101},
      {2, 3, -0.0042},
      {3, 1, 0.0033},
      {3, 4, 0.0154},
      {4, 5, -0.0025},
      {5, 3, -0.0118},
      {5, 6, 0.0071},
      {6, 7, 0.0019},
      {7, 5, -0.0087}},
     {{3, 1, 2, 3, 4, 5, 7, 6, 5}, {1, 3, 2}, {3, 5, 4}, {5, 6, 7}},
     5},
    // A triangle inside a square, hanging from the square's north-west corner 1: the mesh
    // between them passes node 1 twice, and node 1 starts it.
    {"TriangleInsideASquareJoinedAtACorner",
     {{1, 0, 1000}, {2, 1000, 1000}, {3, 1000, 0}, {4, 0, 0}, {5, 300, 500}, {6, 500, 800}},
     {{1, 2, 0.0121}, {2, 3, -0.0034}, {3, 4, 0.0056}, {4, 1, -0.0071}, {1, 5, 0.0222}, {5, 6, -0.0013}, {6, 1, 0.0044}},
     {{1, 4, 3, 2}, {1, 2, 3, 4, 1, 5, 6}, {1, 6, 5}},
     4},
    // The first two bow-ties as two parts side by side.
    {"TwoBowTiesApart",
     {{1, 0, 1000}, {2, -1000, 0}, {3, -200, 0}, {4, 200, 0}, {5, 1000, 0},
      {11, 5000, 0}, {12, 4000, 1000}, {13, 4700, 900}, {14, 5300, 900}, {15, 6000, 1100}},
     {{1, 2, 0.011}, {2, 3, -0.004}, {3, 1, -0.0062}, {1, 4, 0.0213}, {4, 5, 0.0007}, {5, 1, -0.0231},
      {11, 12, 0.0052}, {12, 13, 0.0016}, {13, 11, -0.0093}, {11, 14, -0.0128}, {14, 15, 0.0045}, {15, 11, 0.0061}},
     {{1, 2, 3, 1, 4, 5}, {15, 14, 11, 13, 12, 11}, {1, 5, 4}, {1, 3, 2}, {11, 12, 13}, {11, 14, 15}},
     7,
     2},
};

// Drawings with a line that leaves the northernmost node westward and runs north round it
// before it turns south, or passes north of it: nothing but that line lies north of the node,
// and the wedge north of the node, between its lines of largest and smallest bearing, is the
// mesh the line closes in. The walk around the outside passes the line's northernmost point
// westward, so it leaves the line's eastern end along it. Listed as traced: the outside first,
// then the meshes from the nodes in node order.
const FaceCase kBentCases[] = {
    // Node 1 in the north, 2 south-west, 3 south-east; the line from 1 to 3 leaves 1 to the
    // north-west and comes down to 3 from the north-west, over the top point 12.
    {"TriangleWithALineRoundItsNorthernmostNode",
     {{1, 0, 1000}, {2, -1000, 0}, {3, 1000, 0}},
     {{1, 2, 0.0113}, {2, 3, -0.0047}, {1, 3, 0.0021, {{11, -100, 1100}, {12, 200, 1200}, {13, 600, 800}}}},
     {{3, 1, 2}, {1, 3, 2}},
     2,
     1,
     true},
    // NW(1), NE(2), SE(3), SW(4), NW and NE at the same northing, NW the lower node: the line
    // from NW to NE leaves NW to the north-west, tops out at 22 above NW and comes down to NE.
    {"SquareWithALineRoundItsNorthernmostNode",
     {{1, 0, 1000}, {2, 1000, 1000}, {3, 1000, 0}, {4, 0, 0}},
     {{1, 2, 0.0121, {{21, -100, 1050}, {22, 0, 1150}, {23, 500, 1120}}},
      {2, 3, -0.0034},
      {3, 4, 0.0056},
      {4, 1, -0.0071}},
     {{2, 1, 4, 3}, {1, 2, 3, 4}},
     2,
     1,
     true},
    // The bow-tie of two triangles joined at their northernmost node 1, the eastern triangle's
    // line from 5 to 1 run up over 32 north of node 1 and down into it from the north-west.
    {"BowTieWithALineRoundTheSharedNode",
     {{1, 0, 1000}, {2, -1000, 0}, {3, -200, 0}, {4, 200, 0}, {5, 1000, 0}},
     {{1, 2, 0.011},
      {2, 3, -0.004},
      {3, 1, -0.0062},
      {1, 4, 0.0213},
      {4, 5, 0.0007},
      {5, 1, -0.0231, {{31, 600, 800}, {32, 100, 1200}, {33, -100, 1100}}}},
     {{5, 1, 2, 3, 1, 4}, {1, 3, 2}, {1, 5, 4}},
     3,
     1,
     true},
    // Node 1 in the middle north of nodes 2 (west) and 3 (east), the line from 2 to 3 run north
    // over it through 42: node 1 lies on no walk around the outside, which leaves 3 westward
    // along that line. Straight, 3 -> 2 -> 1 -> 3 turns clockwise, so the break angles sum to
    // 1000 gon around the outside and 200 gon around the mesh.
    {"NodeUnderALineToTheNorth",
     {{1, 0, 600}, {2, -1000, 0}, {3, 1000, 0}},
     {{1, 2, 0.0172}, {1, 3, -0.0061}, {2, 3, 0.0094, {{41, -800, 900}, {42, 0, 1100}, {43, 800, 900}}}},
     {{3, 2, 1}, {1, 2, 3}},
     2,
     1,
     true,
     false},
};

// Bearing (gon, clockwise from north) from a to b.
double bearing(const Corner& a, const Corner& b) {
  const double t = std::atan2(b.y - a.y, b.x - a.x) * 200.0 / 3.141592653589793;
  return t < 0.0 ? t + 400.0 : t;
}

// One face as the walk should trace it: misclosure and angle sum from the fixture's own height
// differences and coordinates, the centroid of the points of the lines walked.
struct WalkSums {
  double W = 0.0, A = 0.0, y = 0.0, x = 0.0;
  std::vector<double> h;  // per step
};
WalkSums walk_sums(const FaceCase& c, const std::vector<double>& f) {
  auto corner = [&](double id) {
    for (const Corner& k : c.nodes) {
      if (k.id == id) return k;
    }
    ADD_FAILURE() << id;
    return Corner{};
  };
  WalkSums s;
  const std::size_t n = f.size();
  int points = 0;
  for (std::size_t i = 0; i < n; ++i) {
    const double a = f[i], b = f[(i + 1) % n], next = f[(i + 2) % n];
    const Way* way = nullptr;
    int found = 0;
    for (const Way& w : c.lines) {
      if ((w.from == a && w.to == b) || (w.from == b && w.to == a)) way = &w, ++found;
    }
    EXPECT_EQ(found, 1) << a << " " << b;
    if (way == nullptr) continue;
    const double h = way->from == a ? way->h : -way->h;
    s.h.push_back(h);
    s.W += h;
    // The break angle at b, turned clockwise from the way back to a to the way on.
    double w = bearing(corner(b), corner(next)) - bearing(corner(b), corner(a));
    if (w < 0.0) w += 400.0;
    s.A += w;
    s.y += corner(a).y + corner(b).y;
    s.x += corner(a).x + corner(b).x;
    for (const Corner& v : way->via) s.y += v.y, s.x += v.x;
    points += 2 + static_cast<int>(way->via.size());
  }
  s.y /= points;
  s.x /= points;
  return s;
}

// The node walk of a traced loop from its start node, and the rotation of face f that it
// is, or -1.
int rotation_of(const ProtoLoop& p, const std::vector<double>& f) {
  if (p.nodes.size() != f.size()) return -1;
  std::vector<double> seq = {p.start};
  seq.insert(seq.end(), p.nodes.begin(), p.nodes.end() - 1);
  const std::size_t n = f.size();
  for (std::size_t r = 0; r < n; ++r) {
    bool same = true;
    for (std::size_t i = 0; i < n && same; ++i) same = seq[i] == f[(i + r) % n];
    if (same) return static_cast<int>(r);
  }
  return -1;
}

void PrintTo(const FaceCase& c, std::ostream* os) { *os << c.name; }

class Drawings : public Loops, public ::testing::WithParamInterface<FaceCase> {
 protected:
  void draw(const FaceCase& c) {
    for (const Corner& k : c.nodes) at(k.id, k.y, k.x);
    for (const Way& w : c.lines) {
      double from = w.from, h = w.h;
      for (const Corner& v : w.via) {
        at(v.id, v.y, v.x);
        section(from, v.id, h);
        from = v.id;
        h = 0.0;
      }
      section(from, w.to, h);
    }
    for (const Corner& k : c.nodes) connect(k.id);
    analyse();
  }

  // The loops are the faces of the drawing, and a part's first loop its outside.
  void expect_faces(const FaceCase& c) {
    ASSERT_EQ(loops(), 0);

    // Per part the loop around the outside, and lines - nodes + parts meshes in all.
    const int meshes = static_cast<int>(c.lines.size()) - static_cast<int>(c.nodes.size()) + c.parts;
    ASSERT_EQ(static_cast<int>(c.faces.size()), meshes + c.parts);
    EXPECT_EQ(m->zaehl.NSCHL, meshes + c.parts);
    EXPECT_EQ(NUMF, c.parts);

    const auto proto = protocol(listing());
    ASSERT_EQ(proto.size(), c.faces.size());
    std::vector<bool> seen(c.faces.size(), false);
    int32_t outside = 0, inner = 0;
    double inner_sum = 0.0;
    for (std::size_t q = 0; q < proto.size(); ++q) {
      const ProtoLoop& p = proto[q];
      std::size_t f = 0;
      int r = -1;
      while (f < c.faces.size() && (seen[f] || (r = rotation_of(p, c.faces[f])) < 0)) ++f;
      ASSERT_LT(f, c.faces.size()) << "loop " << q + 1 << " is no face";
      seen[f] = true;
      if (c.as_traced) {
        EXPECT_EQ(f, q) << "loop " << q + 1;
        EXPECT_EQ(r, 0) << "loop " << q + 1 << " starts at " << p.start;
      }
      // A part's first loop runs around its outside; the parts come in order.
      const bool around = f < static_cast<std::size_t>(c.parts);
      EXPECT_EQ(p.perimeter, around) << q;
      if (around) {
        EXPECT_EQ(f, static_cast<std::size_t>(outside)) << q;
      }
      const std::size_t n = c.faces[f].size();
      const WalkSums s = walk_sums(c, c.faces[f]);
      // Angle sums of a plane drawing: (n + 2) 200 gon around a mesh, (n - 2) 200 gon around the
      // outside, a node passed twice counted twice.
      EXPECT_NEAR(s.A, (around == c.straight_faces ? n - 2.0 : n + 2.0) * 200.0, 1e-9) << q;
      EXPECT_EQ(p.nl, static_cast<int>(n));
      EXPECT_NEAR(p.A, s.A, 5e-5) << q;
      EXPECT_NEAR(p.Wsum, s.W, 5e-6) << q;
      for (std::size_t i = 0; i < n; ++i) {
        EXPECT_NEAR(p.H[i], s.h[(i + static_cast<std::size_t>(r)) % n], 5e-6) << q << " row " << i;
      }
      // Loop table: the meshes in the order traced, the outsides behind them, the last part's
      // first.
      const int32_t e = around ? m->zaehl.NSCHL - outside++ : ++inner;
      EXPECT_NEAR(m->loops.FBSL(e), s.W, 1e-12) << q;
      EXPECT_NEAR(m->loops.YBKO(e), s.y, 1e-9) << q;
      EXPECT_NEAR(m->loops.XBKO(e), s.x, 1e-9) << q;
      if (!around) inner_sum += s.W;
    }
    // Each line walked once each way: one part's outside closes with minus its meshes' sum.
    if (c.parts == 1) {
      EXPECT_NEAR(m->loops.FBSL(m->zaehl.NSCHL), -inner_sum, 1e-12);
    }

    // Ending every walk at its first return to the start node cuts the loops through a shared
    // start node in two.
    m->schalt.LOP(31) = 1;
    SLKORG_FIRST_RETURN(m->pts, m->sec, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, NUMF, IERR, CMELD,
                        lst);
    EXPECT_EQ(m->zaehl.NSCHL, c.first_return_loops);
  }
};

std::string case_name(const ::testing::TestParamInfo<FaceCase>& i) { return std::string(i.param.name); }

class SharedNodes : public Drawings {};

TEST_P(SharedNodes, LoopsAreTheFacesOfTheDrawing) {
  draw(GetParam());
  expect_faces(GetParam());
}

INSTANTIATE_TEST_SUITE_P(Drawings, SharedNodes, ::testing::ValuesIn(kFaceCases), case_name);

class BentLines : public Drawings {};

TEST_P(BentLines, LoopsAreTheFacesOfTheDrawing) {
  draw(GetParam());
  expect_faces(GetParam());
}

// Started at the northernmost node along the line of largest bearing, as if nothing lay north
// of it, the first walk runs clockwise around the mesh the bent line closes in, marked as the
// part's perimeter loop, with the angle sum of a mesh.
TEST_P(BentLines, TheWalkFromTheNorthernmostNodeWouldBeAMesh) {
  const FaceCase& c = GetParam();
  draw(c);
  ASSERT_EQ(prepare(), 0);
  SLKORG_NODE_START(m->pts, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, NUMF, IERR, CMELD, lst);
  ASSERT_EQ(IERR, 0);
  const auto proto = protocol(listing());
  ASSERT_EQ(proto.size(), c.faces.size());
  EXPECT_TRUE(proto[0].perimeter);
  std::size_t f = 1;
  while (f < c.faces.size() && rotation_of(proto[0], c.faces[f]) < 0) ++f;
  ASSERT_LT(f, c.faces.size()) << "the first walk is no mesh";
  EXPECT_NEAR(proto[0].A, walk_sums(c, c.faces[f]).A, 5e-5);
  EXPECT_NEAR(proto[0].A, (c.faces[f].size() + (c.straight_faces ? 2.0 : -2.0)) * 200.0, 5e-5);
}

INSTANTIATE_TEST_SUITE_P(Drawings, BentLines, ::testing::ValuesIn(kBentCases), case_name);

TEST_F(Loops, TreeHasNoLoops) {
  at(1, 0, 0);
  at(2, 1000, 0);
  at(3, 2000, 0);
  at(11, 500, 10);
  at(12, 1500, 10);
  chain({1, 11, 2}, {1, 1});
  chain({2, 12, 3}, {1, 1});
  connect(2);
  analyse();
  ASSERT_EQ(loops(), 0);
  EXPECT_EQ(m->zaehl.NSCHL, 0);
  EXPECT_EQ(NUMF, 0);
  EXPECT_EQ(count_prefix(listing(), "BEGINN"), 0);
}

TEST_F(Loops, QuietProtocolStillFillsTheTableAndAsksTheLimits) {
  square();
  analyse();
  m->schalt.LOP(31) = 1;
  m->schalt.LOP(8) = 1;
  FakeLimits::calls = 0;
  ASSERT_EQ(trace(FakeLimits::lib()), 0);
  EXPECT_EQ(FakeLimits::calls, 2);
  EXPECT_EQ(m->zaehl.NSCHL, 2);
  EXPECT_NEAR(m->loops.FBSL(1), 0.55, 1e-12);
  const auto l = listing();
  EXPECT_EQ(find_line(l, "BERECHNUNG DER SCHLEIFENSCHLUSSFEHLER"), -1);
  EXPECT_EQ(count_prefix(l, "BEGINN"), 0);
}

struct LimitCase {
  double c, fixed;
  int32_t ist;
  int32_t order;
  std::string inner, perimeter;  // limit lines of the inner loop (+W) and the perimeter (-W)
};

// The square closes with W = 0.1875 + 0.75 - 0.625 + 0.25 = 0.5625 m around its mesh and -W
// around the outside, each sum exact in binary, over 8 km.
constexpr std::array<double, 8> kExactHeights = {0.125, 0.0625, 0.25, 0.5, -0.5, -0.125, 0.25, 0.0};
const std::string kWithin = std::string(20, ' ') + "ZU(1) =" + std::string(26, ' ');
const std::string kOver = std::string(15, ' ') + " **** FEHLERGRENZUEBERSCHREITUNG ****";
const std::string kUnder = std::string(15, ' ') + " **** FEHLERGRENZUNTERSCHREITUNG ****";
const LimitCase kLimitCases[] = {
    {0.0, 0.0, 0, 0, std::string(20, ' ') + "KEINE FEHLERGRENZE", std::string(20, ' ') + "KEINE FEHLERGRENZE"},
    {200.0, 0.0, 3, 1, std::string(17, ' ') + "** ZU(1) NICHT BEKANNT **",
     std::string(17, ' ') + "** ZU(1) NICHT BEKANNT **"},
    // sqrt(8 km) = 2.828: c = 200 gives 0.56569 m, c = 190 gives 0.53740 m.
    {200.0, 0.0, 0, 1, kWithin + " 0.56569", kWithin + "-0.56569"},
    {190.0, 0.0, 0, 1, kWithin + " 0.53740" + kOver, kWithin + "-0.53740" + kUnder},
    // Limits of exactly +-562.5 mm: W on the upper and -W on the lower limit, both within;
    // 0.1 mm less and both lie outside.
    {0.0, 562.5, 0, 1, kWithin + " 0.56250", kWithin + "-0.56250"},
    {0.0, 562.4, 0, 1, kWithin + " 0.56240" + kOver, kWithin + "-0.56240" + kUnder},
};

class LoopLimits : public Loops, public ::testing::WithParamInterface<int> {};

TEST_P(LoopLimits, LimitLineOfEachLoop) {
  const LimitCase& c = kLimitCases[GetParam()];
  square(0.0, 0.0, kExactHeights);
  analyse();
  m->schalt.LOP(8) = c.order;
  FakeLimits::c = c.c;
  FakeLimits::fixed = c.fixed;
  FakeLimits::ist = c.ist;
  ASSERT_EQ(trace(FakeLimits::lib()), 0);
  EXPECT_EQ(FakeLimits::last_S, 8.0);
  ASSERT_EQ(m->loops.FBSL(1), 0.5625);
  ASSERT_EQ(m->loops.FBSL(2), -0.5625);
  const auto p = protocol(listing());
  ASSERT_EQ(p.size(), 2u);
  EXPECT_EQ(p[1].limit, c.inner);
  EXPECT_EQ(p[0].limit, c.perimeter);
}

INSTANTIATE_TEST_SUITE_P(Cases, LoopLimits, ::testing::Range(0, static_cast<int>(std::size(kLimitCases))));

TEST_F(Loops, ExactlyMaxschlLoopsAndOneMore) {
  square();
  analyse();
  m->kapaz.MAXSCHL = 2;
  ASSERT_EQ(loops(), 0);
  EXPECT_EQ(m->zaehl.NSCHL, 2);
  EXPECT_EQ(count_prefix(listing(), "**** ACHTUNG"), 0);
  EXPECT_TRUE(CMELD(1).is_blank());
}

TEST_F(Loops, MoreThanMaxschlLoopsEndsTheRunWithCode37) {
  square();
  analyse();
  m->kapaz.MAXSCHL = 1;
  EXPECT_EQ(loops(), kTooManyLoops);
  EXPECT_EQ(IERR, 37);
  const std::string l1 = "**** ACHTUNG    2 SCHLEIFEN, JEDOCH NUR";
  const std::string l2 = "         1 ZUGELASSEN   --- STOP IM PROGRAMM SLKO ---";
  EXPECT_EQ(std::string(CMELD(1).trimmed()), " " + l1);
  EXPECT_EQ(std::string(CMELD(2).trimmed()), " " + l2);
  const auto l = listing();
  const int at1 = find_line(l, l1);
  ASSERT_GE(at1, 0);
  EXPECT_EQ(l[at1 + 1], l2);
  // The perimeter loop stays where the tracing put it.
  EXPECT_NEAR(m->loops.FBSL(1), -0.55, 1e-12);
  EXPECT_EQ(NUMF, 1);
}

TEST(LoopAngle, BreakAngleTurnsClockwiseFromTheWayBack) {
  struct Case {
    double y1, x1, y3, x3, want;  // point 2 at the origin
  };
  const Case cases[] = {
      {0, 10, 10, 0, 100},   // back north, on east: a quarter turn clockwise
      {0, 10, -10, 0, 300},  // on west
      {0, 10, 0, -10, 200},  // straight on
      {10, 0, 0, 10, 300},   // back east, on north
      {0, 10, 0, 5, 0},      // turning back
      {0, 0.0009, 5, 0, 0},  // points 1 and 2 closer than 1 mm
      {0, 10, 10, 10, 50},
  };
  for (const Case& c : cases) {
    double w = -1.0;
    SLWINK(c.y1, c.x1, 0.0, 0.0, c.y3, c.x3, w);
    EXPECT_NEAR(w, c.want, 1e-9) << c.y1 << " " << c.x1 << " " << c.y3 << " " << c.x3;
  }
  // Point 2 away from the origin: the frame moves with it.
  double w = 0.0;
  SLWINK(3500000.0, 5800010.0, 3500000.0, 5800000.0, 3500010.0, 5800000.0, w);
  EXPECT_NEAR(w, 100.0, 1e-7);
}

TEST(LoopStruk, SignsRecordedClearedAndKept) {
  const double A[3] = {1.0, 2.0, 2.0};
  int32_t B[3] = {0, 0, 0};
  int32_t IS = 9;
  STRUK(A, B, 3, 1, 2, IS);  // A(1) < A(2): -1, first sign stored
  EXPECT_EQ(IS, 0);
  EXPECT_EQ(B[1], -1);
  STRUK(A, B, 3, 1, 2, IS);  // same sign again: kept
  EXPECT_EQ(IS, -1);
  EXPECT_EQ(B[1], -1);
  STRUK(A, B, 3, 3, 2, IS);  // A(3) >= A(2): +1 against -1: cleared
  EXPECT_EQ(IS, 0);
  EXPECT_EQ(B[1], 0);
}

// Line tables for the averaging of duplicate lines, set directly: end points (also used as the
// end nodes), height difference, length and weight; point k has the identifier 100000 + k.
struct DupLine {
  int32_t p1, p2;
  double h, s, p;
};

class Averaging : public Loops {
 protected:
  void lines(const std::vector<DupLine>& t) {
    m->zaehl.NLIN = m->zaehl.NLINM = static_cast<int32_t>(t.size());
    for (int32_t l = 1; l <= m->zaehl.NLIN; ++l) {
      const DupLine& x = t[static_cast<std::size_t>(l - 1)];
      m->lin.LLP1(l) = x.p1;
      m->lin.LLP2(l) = x.p2;
      m->lin.LLU1(l) = x.p1;
      m->lin.LLU2(l) = x.p2;
      m->lin.OEUL(l) = x.h;
      m->lin.WEGL(l) = x.s;
      m->lin.PL(l) = x.p;
    }
    for (int32_t k = 1; k <= 3; ++k) m->pts.PPKZ(k) = 100000 + k;
  }
  // The line count afterwards, and the mean height difference, mean length and weight sum
  // that the first line of the group keeps.
  void expect_merged(int32_t count, double h, double len, double weight) {
    EXPECT_EQ(m->zaehl.NLIN, count);
    EXPECT_EQ(m->zaehl.NLINM, count);
    EXPECT_NEAR(m->lin.OEUL(1), h, 1e-12);
    EXPECT_NEAR(m->lin.WEGL(1), len, 1e-12);
    EXPECT_NEAR(m->lin.PL(1), weight, 1e-12);
  }
  void average() { SLKOVZ(m->pts, m->lin, m->zaehl, m->schalt, lst, FakeLimits::lib()); }
  // The listing lines behind the four header lines of the averaging, checked on the way.
  std::vector<std::string> body() {
    const auto l = listing();
    const int h = find_line(l, "7. ABSCHNITT: SCHLEIFENBERECHNUNG: 1. SCHRITT: MITTELUNG VON NIV-LINIEN");
    EXPECT_GE(h, 1);
    if (h < 1 || h + 4 > static_cast<int>(l.size())) return {};
    EXPECT_EQ(l[static_cast<std::size_t>(h) + 1], std::string(111, '-'));
    EXPECT_EQ(l[static_cast<std::size_t>(h) + 2], std::string(23, ' ') + "P1" + std::string(10, ' ') + "P2" +
                                                      std::string(7, ' ') + "R" + std::string(8, ' ') + "P" +
                                                      std::string(10, ' ') + "H" + std::string(10, ' ') + "D");
    EXPECT_EQ(l[static_cast<std::size_t>(h) + 3], std::string(111, '-'));
    return {l.begin() + h + 4, l.end()};
  }
};

// Lines between 1 and 2 measured three times, one line 1-3 and one line 2-3 once.
const std::vector<DupLine> kThreeTimes = {{1, 2, 0.100, 1.0, 1.0}, {1, 2, 0.104, 1.2, 0.8}, {1, 2, 0.099, 1.1, 0.9},
                                          {1, 3, 0.5, 2.0, 0.5},   {2, 3, 0.4, 2.0, 0.5}};

TEST_F(Averaging, AveragingOfDuplicateLines) {
  lines(kThreeTimes);
  m->schalt.LOP(8) = 1;
  // +-2.5 mm per sqrt(km): the second line lies 3 mm above the mean, more than 2.74 mm.
  FakeLimits::c = 2.5;
  FakeLimits::ist = 0;
  SLKOVZ(m->pts, m->lin, m->zaehl, m->schalt, lst, FakeLimits::lib());
  expect_merged(3, 0.101, 1.1, 2.7);
  EXPECT_EQ(m->lin.LLP2(2), 3);
  EXPECT_EQ(m->lin.LLP1(3), 2);
  const auto l = listing();
  EXPECT_NE(find_line(l, "7. ABSCHNITT: SCHLEIFENBERECHNUNG: 1. SCHRITT: MITTELUNG VON NIV-LINIEN"), -1);
  EXPECT_NE(find_line(l, std::string(14, ' ') + "     100001.     100002.   1.00   1.0000    0.10000    0.00100"), -1);
  EXPECT_NE(find_line(l, "      MITTEL       100001.     100002.          2.7000    0.10100"), -1);
  EXPECT_NE(find_line(l, "      DIE URSPRUENGLICHE ANZAHL VON   5 LINIEN IST DURCH DIE MITTELUNG"), -1);
  EXPECT_NE(find_line(l, "      UM    2 LINIEN AUF    3 REDUZIERT WORDEN"), -1);
  EXPECT_EQ(count_prefix(l, "**** FEHLERGRENZUNTERSCHREITUNG (LINIENMITTEL) ****"), 1);
  EXPECT_EQ(count_prefix(l, "**** FEHLERGRENZUEBERSCHREITUNG"), 0);
}

// Switches 31 (rows and mean) and 8 (limits, here +-1.5 mm per sqrt(km)) choose the lines
// printed for the group of kThreeTimes. The mean 0.101 m lies 1 mm above the first line (limit
// 1.5 mm over 1 km), 3 mm below the second (1.64 mm over 1.2 km) and 2 mm above the third
// (1.57 mm over 1.1 km).
struct AveragingCase {
  int32_t lop31, lop8, ist;
  bool rows, limits;  // member rows and mean printed; limit verdicts printed
};
const AveragingCase kAveragingCases[] = {
    {0, 1, 0, true, true},
    {1, 0, 0, true, false},
    {2, 1, 0, false, true},
    {0, 1, 3, true, false},  // the limits not known: no verdict
};

class AveragingSwitches : public Averaging, public ::testing::WithParamInterface<int> {};

TEST_P(AveragingSwitches, RowsMeanAndLimitLines) {
  const AveragingCase& c = kAveragingCases[GetParam()];
  const std::string p12 = std::string(14, ' ') + "     100001.     100002.";
  const std::string r1 = p12 + "   1.00   1.0000    0.10000    0.00100";
  const std::string r2 = p12 + "   1.20   0.8000    0.10400   -0.00300";
  const std::string r3 = p12 + "   1.10   0.9000    0.09900    0.00200";
  const std::string under = "**** FEHLERGRENZUNTERSCHREITUNG (LINIENMITTEL) ****";
  const std::string over = "**** FEHLERGRENZUEBERSCHREITUNG (LINIENMITTEL) ****";
  std::vector<std::string> want;
  if (c.rows) want.push_back(r1);
  if (c.rows) want.push_back(r2);
  if (c.limits) want.push_back(under);
  if (c.rows) want.push_back(r3);
  if (c.limits) want.push_back(over);
  if (c.rows) {
    for (const char* t : {"", "      MITTEL       100001.     100002.          2.7000    0.10100", "", ""}) {
      want.push_back(t);
    }
  }
  for (const char* t : {"", "      DIE URSPRUENGLICHE ANZAHL VON   5 LINIEN IST DURCH DIE MITTELUNG",
                        "      UM    2 LINIEN AUF    3 REDUZIERT WORDEN"}) {
    want.push_back(t);
  }
  lines(kThreeTimes);
  m->schalt.LOP(31) = c.lop31;
  m->schalt.LOP(8) = c.lop8;
  FakeLimits::c = 1.5;
  FakeLimits::ist = c.ist;
  average();
  EXPECT_EQ(body(), want);
}

INSTANTIATE_TEST_SUITE_P(Cases, AveragingSwitches, ::testing::Values(0, 1, 2, 3));

TEST_F(Averaging, NoDuplicatesChangeNothing) {
  lines({{1, 2, 0.1, 1.0, 1.0}, {1, 3, 0.2, 1.0, 1.0}, {2, 3, 0.3, 1.0, 1.0}});
  average();
  expect_merged(3, 0.1, 1.0, 1.0);
  EXPECT_EQ(m->lin.OEUL(2), 0.2);
  EXPECT_EQ(body(), (std::vector<std::string>{"", "      KEINE DOPPELLINIEN VORHANDEN; MITTELBILDUNG NICHT ERFORDERLICH"}));
}

TEST_F(Averaging, AnEleventhIdenticalLineStaysOutOfTheGroup) {
  // Eleven lines 1 -> 2 with 0.101, 0.102, ... 0.111 m; the first ten average to 0.1055 m.
  std::vector<DupLine> t;
  for (int k = 1; k <= 11; ++k) t.push_back({1, 2, 0.1 + 0.001 * k, 1.0 * k, 0.5});
  lines(t);
  m->schalt.LOP(31) = 2;
  average();
  expect_merged(2, 0.1055, 5.5, 5.0);
  EXPECT_EQ(m->lin.LLP1(2), 1);
  EXPECT_EQ(m->lin.LLP2(2), 2);
  EXPECT_EQ(m->lin.OEUL(2), t[10].h);
  EXPECT_EQ(m->lin.WEGL(2), 11.0);
  EXPECT_EQ(body(), (std::vector<std::string>{
                        "**2031** FEHLER IN SLKOVZ..VON     100001. GEHEN  11 IDENTISCHE LINIEN AUS, MAXIMALZAHL =  10",
                        "", "      DIE URSPRUENGLICHE ANZAHL VON  11 LINIEN IST DURCH DIE MITTELUNG",
                        "      UM    9 LINIEN AUF    2 REDUZIERT WORDEN"}));
}

// ---------------------------------------------------------------------------------------------
// Generated plane networks, checked against the faces of their grids

struct GenPart {
  int nx = 0, ny = 0;
  double base = 0.0;
  std::vector<std::vector<double>> jid;               // junction identifiers [i][j]
  std::map<std::pair<int, int>, double> jy, jx;       // junction coordinates
  // Present edges by their junction pair (a < b as keys i*ny + j): h from a to b, the line's
  // point sums and count (both ends and every intermediate point).
  struct Edge {
    double h = 0.0, ysum = 0.0, xsum = 0.0;
    int npt = 0;
  };
  std::map<std::pair<int, int>, Edge> edges;
  double top = -1e300;  // the largest northing of the edges' intermediate points
  int key(int i, int j) const { return i * ny + j; }
  // The largest northing of the junctions.
  double top_junction() const {
    double t = -1e300;
    for (const auto& [ij, x] : jx) t = std::max(t, x);
    return t;
  }
};

// How the edges along the top row of a grid bend: as any other edge, or all to the south (so
// that the top row's junctions are the grid's northernmost points), or all to the north, over
// the junctions (so that intermediate points are), with one to three intermediate points each.
enum class TopRow { AsAnyEdge, South, North };

// The loops of one way of tracing, as the listing and the tables show them.
struct Traced {
  int32_t NSCHL = 0, NUMF = 0, IERR = 0;
  std::vector<double> FBSL, YBKO, XBKO;
  std::vector<int32_t> IRIS, LUN;
  std::vector<std::string> listing;
  std::vector<ProtoLoop> proto;
};

enum class Rule { Faces, FirstReturn, NodeStart };

// Two ways of tracing gave the same loops, field by field.
void expect_same(const Traced& now, const Traced& other) {
  ASSERT_EQ(now.IERR, 0);
  EXPECT_EQ(other.IERR, 0);
  EXPECT_EQ(now.NUMF, 3);
  EXPECT_GT(now.NSCHL, 3);
  EXPECT_EQ(other.NSCHL, now.NSCHL);
  EXPECT_EQ(other.NUMF, now.NUMF);
  EXPECT_EQ(other.FBSL, now.FBSL);
  EXPECT_EQ(other.YBKO, now.YBKO);
  EXPECT_EQ(other.XBKO, now.XBKO);
  EXPECT_EQ(other.IRIS, now.IRIS);
  EXPECT_EQ(other.LUN, now.LUN);
  ASSERT_EQ(other.proto.size(), now.proto.size());
  for (std::size_t q = 0; q < now.proto.size(); ++q) {
    const ProtoLoop &a = now.proto[q], &b = other.proto[q];
    EXPECT_EQ(b.number, a.number);
    EXPECT_EQ(b.start, a.start) << q;
    EXPECT_EQ(b.nodes, a.nodes) << q;
    EXPECT_EQ(b.R, a.R) << q;
    EXPECT_EQ(b.H, a.H) << q;
    EXPECT_EQ(b.W, a.W) << q;
    EXPECT_EQ(b.nl, a.nl) << q;
    EXPECT_EQ(b.S, a.S) << q;
    EXPECT_EQ(b.Wsum, a.Wsum) << q;
    EXPECT_EQ(b.A, a.A) << q;
    EXPECT_EQ(b.limit, a.limit) << q;
    EXPECT_EQ(b.perimeter, a.perimeter) << q;
  }
  EXPECT_EQ(other.listing, now.listing);
}

class GeneratedLoops : public LoopNet, public ::testing::WithParamInterface<uint32_t> {
 protected:
  std::mt19937 rng{GetParam()};
  TopRow top_row = TopRow::AsAnyEdge;
  double uni(double a, double b) { return std::uniform_real_distribution<double>(a, b)(rng); }
  int pick(int a, int b) { return std::uniform_int_distribution<int>(a, b)(rng); }
  double next_id = 0.0;

  GenPart make_part(int nx, int ny, double y0, double x0, double base) {
    const double D = 1000.0;
    GenPart g;
    g.nx = nx;
    g.ny = ny;
    g.base = base;
    next_id = base + 10000;
    g.jid.assign(static_cast<std::size_t>(nx), std::vector<double>(static_cast<std::size_t>(ny)));
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        const double id = base + 1 + i * ny + j;
        g.jid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)] = id;
        g.jy[{i, j}] = y0 + i * D + uni(-30, 30);
        g.jx[{i, j}] = x0 + j * D + uni(-30, 30);
        at(id, g.jy[{i, j}], g.jx[{i, j}]);
      }
    }
    // Interior edges removed, at most one per junction, merging meshes.
    std::set<int> touched;
    auto interior = [&](int i, int j) { return i > 0 && i < nx - 1 && j > 0 && j < ny - 1; };
    std::set<std::pair<std::pair<int, int>, std::pair<int, int>>> removed;
    for (int i = 1; i < nx - 1; ++i) {
      for (int j = 1; j < ny - 1; ++j) {
        for (int dir = 0; dir < 2; ++dir) {
          const int i2 = dir == 0 ? i + 1 : i, j2 = dir == 0 ? j : j + 1;
          if (!interior(i2, j2) || touched.count(g.key(i, j)) || touched.count(g.key(i2, j2))) continue;
          if (pick(0, 3) != 0) continue;
          touched.insert(g.key(i, j));
          touched.insert(g.key(i2, j2));
          removed.insert({{i, j}, {i2, j2}});
        }
      }
    }
    for (int i = 0; i < nx; ++i) {
      for (int j = 0; j < ny; ++j) {
        for (int dir = 0; dir < 2; ++dir) {
          const int i2 = dir == 0 ? i + 1 : i, j2 = dir == 0 ? j : j + 1;
          if (i2 >= nx || j2 >= ny || removed.count({{i, j}, {i2, j2}})) continue;
          g.edges[{g.key(i, j), g.key(i2, j2)}] = edge(g, i, j, i2, j2);
        }
      }
    }
    // Corners would join two lines: connection points make them nodes.
    for (int i : {0, nx - 1}) {
      for (int j : {0, ny - 1}) connect_later.push_back(g.jid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]);
    }
    // A dangling chain of two lines off a border junction, outward to the west.
    const int jd = pick(1, ny - 2);
    const double hub = g.jid[0][static_cast<std::size_t>(jd)];
    const double p1 = next_id++, p2 = next_id++, mid = next_id++;
    at(mid, g.jy[{0, jd}] - 300, g.jx[{0, jd}] + 20);
    at(p1, g.jy[{0, jd}] - 600, g.jx[{0, jd}]);
    at(p2, g.jy[{0, jd}] - 900, g.jx[{0, jd}] - 40);
    section(hub, mid, uni(-1, 1));
    section(mid, p1, uni(-1, 1));
    section(p2, p1, uni(-1, 1));
    connect_later.push_back(p1);
    return g;
  }

  // The sections of one grid edge through 0 to 3 intermediate points, some with a spur.
  GenPart::Edge edge(GenPart& g, int i, int j, int i2, int j2) {
    const double ya = g.jy[{i, j}], xa = g.jx[{i, j}], yb = g.jy[{i2, j2}], xb = g.jx[{i2, j2}];
    const bool top = j == g.ny - 1 && j2 == g.ny - 1;
    int k = pick(0, 3);
    if (top && top_row == TopRow::North) k = std::max(k, 1);
    std::vector<double> ids = {g.jid[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)]};
    std::vector<std::pair<double, double>> xy = {{ya, xa}};
    const double len = std::hypot(yb - ya, xb - xa);
    const double ny_ = -(xb - xa) / len, nx_ = (yb - ya) / len;  // unit normal
    double bump = uni(-50, 50);
    // The normal points north along the top row, which runs east.
    if (top && top_row == TopRow::South) bump = -std::fabs(bump);
    if (top && top_row == TopRow::North) bump = 40.0 + std::fabs(bump) / 5.0;
    for (int q = 1; q <= k; ++q) {
      const double f = static_cast<double>(q) / (k + 1);
      const double off = bump * std::sin(3.141592653589793 * f);
      const double id = next_id++;
      ids.push_back(id);
      xy.push_back({ya + f * (yb - ya) + off * ny_, xa + f * (xb - xa) + off * nx_});
      at(id, xy.back().first, xy.back().second);
      g.top = std::max(g.top, xy.back().second);
    }
    ids.push_back(g.jid[static_cast<std::size_t>(i2)][static_cast<std::size_t>(j2)]);
    xy.push_back({yb, xb});
    GenPart::Edge e;
    const bool reverse = pick(0, 1) == 1;
    for (std::size_t q = 0; q + 1 < ids.size(); ++q) {
      const double dh = std::round(uni(-2, 2) * 1e5) / 1e5;
      e.h += dh;
      if (reverse) {
        section(ids[q + 1], ids[q], -dh);
      } else {
        section(ids[q], ids[q + 1], dh);
      }
    }
    for (const auto& [y, x] : xy) {
      e.ysum += y;
      e.xsum += x;
    }
    e.npt = static_cast<int>(xy.size());
    // A spur at an intermediate point, off to one side by 80 m.
    if (k > 0 && pick(0, 2) == 0) {
      const int q = pick(1, k);
      const double id = next_id++;
      const double side = pick(0, 1) == 0 ? 80.0 : -80.0;
      at(id, xy[static_cast<std::size_t>(q)].first + side * ny_, xy[static_cast<std::size_t>(q)].second + side * nx_);
      section(ids[static_cast<std::size_t>(q)], id, uni(-1, 1));
    }
    return e;
  }

  std::vector<double> connect_later;

  // The loops of the prepared network by one rule, the listing on a file of its own from the
  // same page on.
  Traced trace_by(Rule rule, const std::string& file) {
    const int32_t page = m->seikon.NSEITE;
    units.close(m->kanal.IOUT);
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file(file), OpenStatus::Either, true), 0);
    for (int32_t e = 1; e <= m->kapaz.MAXSCHL; ++e) m->loops.FBSL(e) = m->loops.YBKO(e) = m->loops.XBKO(e) = -1.0;
    Traced r;
    switch (rule) {
      case Rule::Faces:
        SLKORG(m->pts, m->sec, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, r.NUMF, r.IERR, CMELD, lst);
        break;
      case Rule::FirstReturn:
        SLKORG_FIRST_RETURN(m->pts, m->sec, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, r.NUMF, r.IERR,
                            CMELD, lst);
        break;
      case Rule::NodeStart:
        SLKORG_NODE_START(m->pts, m->lin, m->nod, m->loops, m->zaehl, m->kapaz, m->schalt, r.NUMF, r.IERR, CMELD, lst);
        break;
    }
    m->seikon.NSEITE = page;
    r.NSCHL = m->zaehl.NSCHL;
    for (int32_t e = 1; e <= r.NSCHL; ++e) {
      r.FBSL.push_back(m->loops.FBSL(e));
      r.YBKO.push_back(m->loops.YBKO(e));
      r.XBKO.push_back(m->loops.XBKO(e));
    }
    for (int32_t k = 1; k <= m->zaehl.NKNOT; ++k) {
      r.LUN.push_back(m->nod.LUN(k));
      for (int32_t p = 1; p <= 10; ++p) r.IRIS.push_back(m->nod.IRIS(p, k));
    }
    units.close(m->kanal.IOUT);
    r.listing = testing_support::read_lines(dir.file(file));
    r.proto = protocol(r.listing);
    return r;
  }

  // The grids traced with every part started at its northernmost node give the loops of the
  // tracing itself.
  void expect_node_start_same() {
    ASSERT_EQ(prepare(), 0);
    const Traced now = trace_by(Rule::Faces, "faces.txt");
    const Traced node = trace_by(Rule::NodeStart, "node_start.txt");
    expect_same(now, node);
  }

  // Three grids of random sizes, side by side, analysed.
  std::vector<GenPart> three_parts() {
    const int sizes[3][2] = {{pick(3, 6), pick(3, 5)}, {pick(3, 5), pick(3, 6)}, {pick(2, 4), pick(3, 4)}};
    std::vector<GenPart> parts;
    for (int p = 0; p < 3; ++p) {
      parts.push_back(make_part(sizes[p][0], sizes[p][1], 3500000.0 + p * 10000.0, 5800000.0 - p * 3000.0,
                                (p + 1) * 100000.0));
    }
    for (double id : connect_later) connect(id);
    analyse();
    return parts;
  }
};

// Faces of one part: cells joined across removed edges. Each face with its clockwise
// misclosure, the point sums of its boundary lines and their number.
struct Face {
  double W = 0.0, ysum = 0.0, xsum = 0.0;
  int npt = 0, nl = 0;
};

std::vector<Face> faces_of(const GenPart& g, Face& outer) {
  const int cx = g.nx - 1, cy = g.ny - 1;
  std::vector<int> parent(static_cast<std::size_t>(cx * cy));
  std::iota(parent.begin(), parent.end(), 0);
  std::function<int(int)> root = [&](int a) {
    return parent[static_cast<std::size_t>(a)] == a ? a : parent[static_cast<std::size_t>(a)] = root(parent[static_cast<std::size_t>(a)]);
  };
  auto present = [&](int i, int j, int i2, int j2) { return g.edges.count({g.key(i, j), g.key(i2, j2)}) > 0; };
  for (int i = 0; i < cx; ++i) {
    for (int j = 0; j < cy; ++j) {
      // The east side of cell (i, j) is the edge (i+1, j)-(i+1, j+1); the north side (i, j+1)-(i+1, j+1).
      if (i + 1 < cx && !present(i + 1, j, i + 1, j + 1)) parent[static_cast<std::size_t>(root(i * cy + j))] = root((i + 1) * cy + j);
      if (j + 1 < cy && !present(i, j + 1, i + 1, j + 1)) parent[static_cast<std::size_t>(root(i * cy + j))] = root(i * cy + j + 1);
    }
  }
  std::map<int, Face> by_root;
  outer = Face{};
  // Edge (a, b) walked from a to b adds h or -h.
  auto walk = [&](Face& f, int i, int j, int i2, int j2) {
    const bool fwd = g.key(i, j) < g.key(i2, j2);
    const auto it = fwd ? g.edges.find({g.key(i, j), g.key(i2, j2)}) : g.edges.find({g.key(i2, j2), g.key(i, j)});
    if (it == g.edges.end()) return false;
    f.W += fwd ? it->second.h : -it->second.h;
    f.ysum += it->second.ysum;
    f.xsum += it->second.xsum;
    f.npt += it->second.npt;
    f.nl += 1;
    return true;
  };
  for (int i = 0; i < cx; ++i) {
    for (int j = 0; j < cy; ++j) {
      Face& f = by_root[root(i * cy + j)];
      const int me = root(i * cy + j);
      auto other = [&](int ci, int cj) { return ci < 0 || cj < 0 || ci >= cx || cj >= cy || root(ci * cy + cj) != me; };
      // Clockwise seen from above: north side west to east, east side north to south, ...
      if (other(i, j + 1)) walk(f, i, j + 1, i + 1, j + 1);
      if (other(i + 1, j)) walk(f, i + 1, j + 1, i + 1, j);
      if (other(i, j - 1)) walk(f, i + 1, j, i, j);
      if (other(i - 1, j)) walk(f, i, j, i, j + 1);
      // The outer face takes the border the other way round.
      if (j + 1 == cy) walk(outer, i + 1, j + 1, i, j + 1);
      if (i + 1 == cx) walk(outer, i + 1, j, i + 1, j + 1);
      if (j == 0) walk(outer, i, j, i + 1, j);
      if (i == 0) walk(outer, i, j + 1, i, j);
    }
  }
  std::vector<Face> out;
  for (auto& [r, f] : by_root) out.push_back(f);
  return out;
}

TEST_P(GeneratedLoops, LoopsAreTheFacesOfTheGrids) {
  const std::vector<GenPart> parts = three_parts();
  ASSERT_EQ(loops(), 0) << CMELD(1).trimmed();
  const auto l = listing();
  EXPECT_EQ(count_prefix(l, "****"), 0);

  // Per part: one perimeter loop, lines - nodes + 1 inner loops (dangling lines removed).
  std::vector<std::vector<Face>> inner;
  std::vector<Face> outer(parts.size());
  std::size_t ninner = 0;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    inner.push_back(faces_of(parts[p], outer[p]));
    const int V = parts[p].nx * parts[p].ny;
    const int E = static_cast<int>(parts[p].edges.size());
    EXPECT_EQ(static_cast<int>(inner[p].size()), E - V + 1);
    ninner += inner[p].size();
  }
  ASSERT_EQ(NUMF, 3);
  ASSERT_EQ(m->zaehl.NSCHL, static_cast<int32_t>(ninner + 3));

  // Every inner loop of the table is a face: same centroid, misclosure from the sections.
  std::vector<bool> used(ninner, false);
  std::vector<const Face*> flat;
  std::vector<std::size_t> part_of;
  for (std::size_t p = 0; p < parts.size(); ++p) {
    for (const Face& f : inner[p]) {
      flat.push_back(&f);
      part_of.push_back(p);
    }
  }
  std::vector<const Face*> match(ninner + 4, nullptr);
  for (int32_t e = 1; e <= static_cast<int32_t>(ninner); ++e) {
    for (std::size_t q = 0; q < flat.size(); ++q) {
      if (used[q]) continue;
      if (std::fabs(flat[q]->ysum / flat[q]->npt - m->loops.YBKO(e)) < 1e-6 &&
          std::fabs(flat[q]->xsum / flat[q]->npt - m->loops.XBKO(e)) < 1e-6) {
        used[q] = true;
        match[static_cast<std::size_t>(e)] = flat[q];
        EXPECT_NEAR(m->loops.FBSL(e), flat[q]->W, 1e-9) << e;
        break;
      }
    }
    EXPECT_NE(match[static_cast<std::size_t>(e)], nullptr) << "inner loop " << e << " is no face";
  }
  // Perimeters, the last part first: centroid of the border, minus the sum of the inner loops.
  for (std::size_t p = 0; p < parts.size(); ++p) {
    const int32_t e = static_cast<int32_t>(ninner + parts.size() - p);
    double sum = 0.0;
    for (const Face& f : inner[p]) sum += f.W;
    EXPECT_NEAR(m->loops.FBSL(e), -sum, 1e-9) << p;
    EXPECT_NEAR(m->loops.FBSL(e), outer[p].W, 1e-9) << p;
    EXPECT_NEAR(m->loops.YBKO(e), outer[p].ysum / outer[p].npt, 1e-6) << p;
    EXPECT_NEAR(m->loops.XBKO(e), outer[p].xsum / outer[p].npt, 1e-6) << p;
    match[static_cast<std::size_t>(e)] = &outer[p];
  }

  // The protocol in tracing order: per part the perimeter loop, then its inner loops. Line
  // counts and angle sums: (n + 2) 200 gon around a mesh, (n - 2) 200 gon around a part.
  const auto proto = protocol(l);
  ASSERT_EQ(proto.size(), ninner + 3);
  int32_t next_inner = 0, perims = 0;
  for (const ProtoLoop& pl : proto) {
    int32_t e = 0;
    if (pl.perimeter) {
      ++perims;
      e = static_cast<int32_t>(ninner) + 3 - perims + 1;
    } else {
      e = ++next_inner;
    }
    const Face* f = match[static_cast<std::size_t>(e)];
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(pl.nl, f->nl) << e;
    EXPECT_NEAR(pl.Wsum, m->loops.FBSL(e), 6e-6) << e;
    EXPECT_NEAR(pl.A, (pl.perimeter ? pl.nl - 2 : pl.nl + 2) * 200.0, 2e-4) << e;
  }
  EXPECT_EQ(perims, 3);
}

// No node of a grid joins pieces that share only it, so ending every walk at its first return
// to its start node gives the same loops: the same protocol, loop table and walked entries.
TEST_P(GeneratedLoops, FirstReturnGivesTheSameLoopsOnTheGrids) {
  three_parts();
  ASSERT_EQ(prepare(), 0);
  const Traced now = trace_by(Rule::Faces, "faces.txt");
  const Traced first = trace_by(Rule::FirstReturn, "first_return.txt");
  expect_same(now, first);
}

// Where a part's northernmost line point is a node, or lines run north past that node without
// running round it, the walk from the northernmost node along its largest bearing is the walk
// around the outside: starting every part there gives the same loops, byte for byte.
TEST_P(GeneratedLoops, NodeStartGivesTheSameLoopsWhereTheNorthernmostPointIsANode) {
  top_row = TopRow::South;
  for (const GenPart& g : three_parts()) ASSERT_LT(g.top, g.top_junction());
  expect_node_start_same();
}

TEST_P(GeneratedLoops, NodeStartGivesTheSameLoopsWhereLinesRunNorthPastTheNode) {
  top_row = TopRow::North;
  for (const GenPart& g : three_parts()) ASSERT_GT(g.top, g.top_junction());
  expect_node_start_same();
}

INSTANTIATE_TEST_SUITE_P(Seeds, GeneratedLoops, ::testing::Values(1u, 2u, 3u, 4u, 5u, 6u));

}  // namespace
}  // namespace tarvo8
