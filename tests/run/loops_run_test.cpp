// Whole runs through the loop computation of the final pass: its gate by switches 30, 31 and
// 43, the protocol and the chart of the fixture's loop, the loop around the outside of a bow-tie
// and of a triangle with a line round its northernmost point, a planarity finding that leaves
// the loops out while the run goes on, and the loop capacity of 2000 loops.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::end_record;
using testing_support::PRec;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

const std::string kProtocol = "BERECHNUNG DER SCHLEIFENSCHLUSSFEHLER";
const std::string kChart = "UEBERSICHT DER SCHLEIFENSCHLUSSFEHLER";
const std::string kResults = "AUSGLEICHUNGSERGEBNIS: 1. LINIENLISTE";

class LoopsRun : public RunFixture {
 protected:
  LoopsRun() { control = "K 40=3 3=0"; }  // no gravity reduction: the lines keep their sums

  static int find_sub(const std::vector<std::string>& lst, const std::string& text) {
    for (int i = 0; i < static_cast<int>(lst.size()); ++i) {
      if (lst[static_cast<std::size_t>(i)].find(text) != std::string::npos) return i;
    }
    return -1;
  }
  static int count_sub(const std::vector<std::string>& lst, const std::string& text) {
    int n = 0;
    for (const auto& l : lst) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  static bool closing_block(const std::vector<std::string>& lst) {
    return lst.size() >= 6 && lst[lst.size() - 1] == std::string(111, '*') && lst[lst.size() - 6].empty();
  }

  // Point `number` of district 1 at easting E and northing N; a connection point of height H
  // (m), or a new point when H is 0.
  static PRec point(int number, double E, double N, double H) {
    PRec p;
    char buf[32];
    std::snprintf(buf, sizeof buf, "    1%5d", number);
    p.id = buf;
    std::snprintf(buf, sizeof buf, "%12.2f", E);
    p.E = buf;
    std::snprintf(buf, sizeof buf, "%11.3f", N);
    p.N = buf;
    if (H != 0.0) {
      p.AP = " 3";
      std::snprintf(buf, sizeof buf, "%9.3f", H);
      p.H = buf;
    } else {
      p.new_point();
    }
    return p;
  }

  // A grid of n x n points 500 m apart, numbered 1 to n*n, joined east and north, and the
  // first `diagonals` cells split by a diagonal; heights on a plane so that every loop closes.
  // Point 1 is the connection point. It has (n - 1)^2 + 1 + diagonals loops.
  void grid(int n, int diagonals) {
    auto id = [n](int i, int j) { return 1 + i * n + j; };
    auto h = [](int i, int j) { return 100.0 + 0.01 * i + 0.02 * j; };
    auto sec = [&](int i, int j, int i2, int j2) {
      const long long dh = std::llround((h(i2, j2) - h(i, j)) * 1e5);
      section_records.push_back(section_record(1, id(i, j), 1, id(i2, j2), dh, 50));
    };
    section_records.clear();
    points.clear();
    int d = 0;
    for (int i = 0; i < n; ++i) {
      for (int j = 0; j < n; ++j) {
        if (i + 1 < n) sec(i, j, i + 1, j);
        if (j + 1 < n) sec(i, j, i, j + 1);
        if (i + 1 < n && j + 1 < n && d < diagonals) {
          sec(i, j, i + 1, j + 1);
          ++d;
        }
        points.push_back(point(id(i, j), 3500000.0 + 500.0 * i, 5800000.0 + 500.0 * j, id(i, j) == 1 ? 100.0 : 0.0));
      }
    }
    section_records.push_back(end_record());
  }
};

TEST_F(LoopsRun, ProtocolAndChartOfTheFixturesLoop) {
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  const int proto = find_sub(lst, kProtocol);
  const int chart = find_sub(lst, kChart);
  const int results = find_sub(lst, kResults);
  ASSERT_GE(proto, 0);
  ASSERT_GE(chart, 0);
  EXPECT_LT(proto, chart);
  EXPECT_LT(chart, results);
  EXPECT_EQ(count_sub(lst, "BEGINN SCHLEIFE"), 2);
  // The points 100001 (south-west), 100002 (north), 100003 (east): the inner loop runs
  // clockwise 1 -> 2 -> 3 -> 1 and closes with 0.5 + 0.5 - 1.0008 = -0.0008 m over 4.7 km.
  const int end2 = find_sub(lst, "ENDE SCHLEIFE:   2");
  ASSERT_GE(end2, 0);
  char want[200];
  std::snprintf(want, sizeof want, "ENDE SCHLEIFE:%4d%12d %15.2f%15.5f", 2, 2, 4.7, -0.0008);
  EXPECT_EQ(lst[static_cast<std::size_t>(end2)].substr(0, std::string(want).size()), want);
  std::snprintf(want, sizeof want, "ENDE SCHLEIFE:%4d%12d %15.2f%15.5f", 1, 2, 4.7, 0.0008);
  EXPECT_EQ(find_sub(lst, want) >= 0, true) << want;
  EXPECT_EQ(count_sub(lst, "UMFANGSSCHLEIFE"), 2);  // the mark in the protocol and the chart's border
  // Chart: the perimeter loop's +1 mm in the bottom border, the inner loop's -1 mm inside.
  EXPECT_GE(count_sub(lst, "UMFANGSSCHLEIFE =   +1-"), 1);
  EXPECT_GE(count_sub(lst, " -1 "), 1);
  EXPECT_TRUE(closing_block(lst));
}

// Two triangles joined at their northernmost point 100001 (a bow-tie), every other corner a
// connection point, each side one section of 1 km. The sections' sums around the western
// triangle 1 -> 2 -> 3 -> 1 close with +2 mm and around the eastern one 1 -> 4 -> 5 -> 1 with
// +1 mm. One part, two meshes: one loop around the outside through both triangles (6 lines,
// (6 - 2) 200 gon, +3 mm), then the two meshes clockwise (3 lines, (3 + 2) 200 gon), the
// eastern first as it leaves 100001 on the smaller bearing.
TEST_F(LoopsRun, BowTieHasOneLoopAroundTheOutsideThroughTheSharedPoint) {
  section_records = {section_record(1, 1, 1, 2, -50000, 100), section_record(1, 2, 1, 3, 10000, 100),
                     section_record(1, 3, 1, 1, 40200, 100),  section_record(1, 1, 1, 4, -60000, 100),
                     section_record(1, 4, 1, 5, 5000, 100),   section_record(1, 5, 1, 1, 55100, 100),
                     end_record()};
  points = {point(1, 3501000, 5801000, 0.0), point(2, 3500000, 5800000, 100.5), point(3, 3500800, 5800000, 100.598),
            point(4, 3501200, 5800000, 100.6), point(5, 3502000, 5800000, 100.549)};
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_EQ(count_sub(lst, "BEGINN SCHLEIFE"), 3);
  struct End {
    int loop, lines;
    double S, W, A;
  };
  const End ends[] = {{1, 6, 6.0, 0.003, 800.0}, {2, 3, 3.0, -0.001, 1000.0}, {3, 3, 3.0, -0.002, 1000.0}};
  for (const End& e : ends) {
    char want[200];
    std::snprintf(want, sizeof want, "ENDE SCHLEIFE:%4d%12d %15.2f%15.5f%15.4f", e.loop, e.lines, e.S, e.W, e.A);
    EXPECT_GE(find_sub(lst, want), 0) << want;
  }
  // The chart: one loop around the outside, its +3 mm in the bottom border.
  EXPECT_EQ(count_sub(lst, "--UMFANGSSCHLEIFE =   +3-"), 1);
  EXPECT_EQ(count_sub(lst, "UMFANGSSCHLEIFEN="), 0);
  EXPECT_TRUE(closing_block(lst));
}

// A triangle of connection points 100001 (north), 100002 (south-west) and 100003 (south-east)
// whose line from 100001 to 100003 leaves 100001 to the north-west and runs round its north over
// the new points 100011, 100012 (the northernmost point) and 100013, 1 km per section. North of
// 100001 lies the mesh, so the loop around the outside leaves 100003 along that line, passing
// 100012 westward: 100003 -> 100001 -> 100002 -> 100003, -0.598 + 0.501 + 0.1 = +0.003 m over
// 6 km with the (3 - 2) 200 gon of a triangle's angles; then the mesh clockwise from 100001,
// -0.003 m and (3 + 2) 200 gon.
TEST_F(LoopsRun, LineRoundTheNorthernmostNodeLeavesThePerimeterLoopOutside) {
  section_records = {section_record(1, 1, 1, 2, 50100, 100),  section_record(1, 2, 1, 3, 10000, 100),
                     section_record(1, 1, 1, 11, 20000, 100), section_record(1, 11, 1, 12, 10000, 100),
                     section_record(1, 12, 1, 13, 20000, 100), section_record(1, 13, 1, 3, 9800, 100),
                     end_record()};
  points = {point(1, 3501000, 5801000, 100.0),  point(2, 3500000, 5800000, 100.5), point(3, 3502000, 5800000, 100.6),
            point(11, 3500900, 5801100, 0.0), point(12, 3501200, 5801200, 0.0),  point(13, 3501600, 5800800, 0.0)};
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_EQ(count_sub(lst, "BEGINN SCHLEIFE"), 2);
  struct Loop {
    int start;
    int rows[3];
    double W, A;
  };
  const Loop loops[] = {{100003, {100001, 100002, 100003}, 0.003, 200.0},
                        {100001, {100003, 100002, 100001}, -0.003, 1000.0}};
  for (int q = 0; q < 2; ++q) {
    const Loop& l = loops[q];
    char want[200];
    std::snprintf(want, sizeof want, "BEGINN SCHLEIFE%3d%12d", q + 1, l.start);
    const int head = find_sub(lst, want);
    ASSERT_GE(head, 0) << want;
    for (int i = 0; i < 3; ++i) {
      std::snprintf(want, sizeof want, "%17s%13d ", "", l.rows[i]);
      EXPECT_EQ(lst[static_cast<std::size_t>(head + 1 + i)].rfind(want, 0), 0u) << q << " row " << i;
    }
    std::snprintf(want, sizeof want, "ENDE SCHLEIFE:%4d%12d %15.2f%15.5f%15.4f", q + 1, 3, 6.0, l.W, l.A);
    const int end = find_sub(lst, want);
    EXPECT_EQ(end, head + 5) << want;
    // The perimeter mark follows the first loop's limit line only.
    EXPECT_EQ(lst[static_cast<std::size_t>(end + 2)] == std::string(20, ' ') + "UMFANGSSCHLEIFE", q == 0) << q;
  }
  // The chart: the loop around the outside, +3 mm, in the bottom border.
  EXPECT_EQ(count_sub(lst, "--UMFANGSSCHLEIFE =   +3-"), 1);
  EXPECT_TRUE(closing_block(lst));
}

TEST_F(LoopsRun, SwitchesThirtyAndThirtyOneChooseProtocolAndChart) {
  struct Case {
    const char* extra;
    bool protocol, chart;
  };
  const Case cases[] = {{" 30=1 31=1", false, false}, {" 30=1", true, false}, {" 31=1", false, true}};
  for (const Case& c : cases) {
    control = std::string("K 40=3 3=0") + c.extra;
    const RunResult r = run();
    ASSERT_EQ(r.ierr, 0) << c.extra << r.meld[0];
    const auto lst = listing();
    EXPECT_EQ(find_sub(lst, kProtocol) >= 0, c.protocol) << c.extra;
    EXPECT_EQ(find_sub(lst, kChart) >= 0, c.chart) << c.extra;
    EXPECT_EQ(find_sub(lst, "VORBEREITUNG DER SCHLEIFEN"), -1) << c.extra;
    EXPECT_GE(find_sub(lst, kResults), 0) << c.extra;
    EXPECT_TRUE(closing_block(lst)) << c.extra;
  }
}

TEST_F(LoopsRun, NodeWithoutCoordinatesLeavesTheLoopsOut) {
  points[2].E = "";
  points[2].N = "";
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_EQ(find_sub(lst, kProtocol), -1);
  EXPECT_EQ(find_sub(lst, kChart), -1);
  EXPECT_GE(find_sub(lst, kResults), 0);
}

TEST_F(LoopsRun, CoincidentPointsLeaveTheLoopsOutAndTheRunGoesOn) {
  // A new point 100004 at the place of 100002, on a second way from 100001 to 100003.
  section_records.insert(section_records.end() - 1, section_record(1, 1, 1, 4, 50010, 150));
  section_records.insert(section_records.end() - 1, section_record(1, 4, 1, 3, 49990, 200));
  PRec d = points[1];
  d.id = "    1    4";
  d.name = "NEUPUNKT D";
  points.push_back(d);
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_GE(find_sub(lst, "**** DIE PUNKTE         100002 UND         100004 SIND LAGEIDENTISCH. ****"), 0);
  EXPECT_GE(find_sub(lst, "**** ES IST KEINE SINNVOLLE SCHLEIFENBERECHNUNG MOEGLICH. ****"), 0);
  EXPECT_EQ(find_sub(lst, kProtocol), -1);
  EXPECT_EQ(find_sub(lst, kChart), -1);
  EXPECT_GE(find_sub(lst, kResults), 0);
  EXPECT_TRUE(closing_block(lst));
}

TEST_F(LoopsRun, TwoThousandLoopsFit) {
  grid(37, 703);  // 36 * 36 + 1 + 703 = 2000 loops
  control = "K 40=3 3=0 30=1";
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_EQ(count_sub(lst, "BEGINN SCHLEIFE"), 2000);
  EXPECT_EQ(count_sub(lst, "SCHLEIFEN, JEDOCH NUR"), 0);
  // Every page of the protocol: the page head, the seven header lines, at most 66 lines.
  int pages = 0, rows = 0;
  for (std::size_t i = 0; i < lst.size(); ++i) {
    if (lst[i] != "\f" || i + 4 >= lst.size() || lst[i + 4] != kProtocol) continue;
    ++pages;
    EXPECT_EQ(lst[i + 5], std::string(37, '-'));
    EXPECT_EQ(lst[i + 6].substr(0, 22), "PKZ = PUNKTKENNZEICHEN");
    EXPECT_EQ(lst[i + 8], "");
    EXPECT_EQ(lst[i + 9].find("PKZ"), 27u);
    EXPECT_EQ(lst[i + 10], "");
    std::size_t end = i + 1;
    while (end < lst.size() && lst[end] != "\f") ++end;
    EXPECT_LE(end - i - 1, 66u) << "page at line " << i;
    for (std::size_t k = i + 11; k < end; ++k) rows += lst[k].rfind(std::string(17, ' '), 0) == 0 ? 1 : 0;
  }
  EXPECT_GT(pages, 100);
  EXPECT_GT(rows, 2000 * 3);
  EXPECT_TRUE(closing_block(lst));
}

TEST_F(LoopsRun, MoreThanTwoThousandLoopsEndTheRunWithCode37) {
  grid(37, 704);
  control = "K 40=3 3=0 30=1";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 37);
  EXPECT_EQ(r.meld[0], testing_support::line132(" **** ACHTUNG 2001 SCHLEIFEN, JEDOCH NUR"));
  EXPECT_EQ(r.meld[1], testing_support::line132("       2000 ZUGELASSEN   --- STOP IM PROGRAMM SLKO ---"));
  const auto lst = listing();
  EXPECT_GE(find_sub(lst, "**** ACHTUNG 2001 SCHLEIFEN, JEDOCH NUR"), 0);
  EXPECT_EQ(count_sub(lst, "BEGINN SCHLEIFE"), 2000);
  EXPECT_EQ(find_sub(lst, kResults), -1);
  EXPECT_FALSE(closing_block(lst));
}

}  // namespace
}  // namespace tarvo8
