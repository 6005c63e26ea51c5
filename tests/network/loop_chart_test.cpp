#include "network/loop_chart.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

// Extent 1000 m east by 300 m north: on 40-line pages (100 x 30 cells) every cell is 10 m.
class LoopChart : public ::testing::Test {
 protected:
  // The extent is given as lowest and highest northing, then lowest and highest easting. Tests
  // that need another page or extent overwrite these values before chart().
  LoopChart() {
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    m->randk = RANDK{5800000.0, 5800300.0, 3500000.0, 3501000.0};
    m->seikon.IFORM = 1;
    m->seikon.LPAGE = 40;
  }
  // Takes the easting first, then the northing. A node is also an ordinary point: LUP holds its
  // point number, so both counts advance.
  void point(double y, double x, bool node = false) {
    const int32_t k = ++m->zaehl.NPKT;
    m->pts.YPTR(k) = y;
    m->pts.XPTR(k) = x;
    if (node) m->nod.LUP(++m->zaehl.NKNOT) = k;
  }
  void inner(double w, double y, double x) {
    const int32_t e = ++m->zaehl.NSCHL;
    m->loops.FBSL(e) = w;
    m->loops.YBKO(e) = y;
    m->loops.XBKO(e) = x;
  }
  // A perimeter loop is an ordinary loop entry that NUMF counts as well. The tests enter inner
  // loops first, which keeps the perimeter loops as the last NUMF entries.
  void perimeter(double w) {
    inner(w, 0.0, 0.0);
    ++NUMF;
  }
  // The centre of chart cell (column c, row r).
  double ey(int c) const { return m->randk.YMIN + (c - 2) * 10.0 + 5.0; }
  // The half cell of 5 m keeps coordinates away from cell edges, where truncation could tip either
  // way: nx(10) lies 85 m above XMIN, 85 / 10 truncates to 8, and 8 + 2 gives row 10.
  double nx(int r) const { return m->randk.XMIN + (r - 2) * 10.0 + 5.0; }

  // The unit has to be closed before the file is read, so a further call needs it opened again. If
  // no title is printed, title keeps its former value.
  std::vector<std::string> chart() {
    SLUEB(m->pts, m->nod, m->loops, m->zaehl, m->randk, m->fehlw, NUMF, lst);
    units.close(m->kanal.IOUT);
    lines = read_lines(dir.file("list.txt"));
    for (std::size_t i = 0; i < lines.size(); ++i) {
      if (lines[i] == "UEBERSICHT DER SCHLEIFENSCHLUSSFEHLER") title = static_cast<int>(i);
    }
    return lines;
  }
  // The topmost row is printed first, directly below the title and its underline, so row() needs
  // the page's row count to find row r.
  int rows() const { return m->seikon.IFORM == 1 ? 33 : 60; }
  // Chart row r as printed: listing column c + 10 holds chart column c.
  const std::string& row(int r) const { return lines[static_cast<std::size_t>(title + 2 + rows() - r)]; }
  // Nine characters of northing or blanks precede chart column 1, which puts column c at index c +
  // 8. Positions past the end of a shorter line count as blank.
  char cell(int c, int r) const {
    const std::string& s = row(r);
    const std::size_t at = static_cast<std::size_t>(c + 8);
    return at < s.size() ? s[at] : ' ';
  }
  std::string cells(int c1, int c2, int r) const {
    std::string out;
    for (int c = c1; c <= c2; ++c) out += cell(c, r);
    return out;
  }

  // Members are built in declaration order, and lst is initialised from units and parts of the
  // model, so both must stay declared before it.
  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  int32_t NUMF = 0;
  std::vector<std::string> lines;
  int title = -1;
};

TEST_F(LoopChart, LabelsEndAtTheCentroidsColumn) {
  struct Case {
    double w;
    int c1;             // first column the label reaches
    std::string label;  // columns c1 to 50
  };
  const Case cases[] = {
      {0.0123, 48, "+12"}, {-0.0004, 48, " -0"}, {0.0, 48, " +0"},       {0.1235, 47, "+124"},
      {0.9994, 47, "+999"}, {0.9995, 47, "*++*"}, {-0.9995, 47, "*--*"}, {-0.012, 48, "-12"},
      {0.0049, 48, " +5"},  {-0.0995, 48, "100"},
      // Each step of the digit count, where the sign moves one column left, both signs, and
      // values that round onto a step or stay below it.
      {0.009, 47, "  +9"},  {-0.009, 47, "  -9"},  {0.010, 47, " +10"},  {-0.010, 47, " -10"},
      {0.099, 47, " +99"},  {-0.099, 47, " -99"},  {0.100, 47, "+100"},  {-0.100, 47, "-100"},
      {0.0094, 47, "  +9"}, {0.0096, 47, " +10"},  {-0.0096, 47, " -10"}, {0.0994, 47, " +99"},
      {0.0996, 47, "+100"}, {-0.0996, 47, "-100"}, {0.0104, 47, " +10"},  {-0.1004, 47, "-100"},
  };
  int r = 3;
  for (const Case& c : cases) inner(c.w, ey(50), nx(r++));
  chart();
  ASSERT_GE(title, 0);
  r = 3;
  for (const Case& c : cases) {
    EXPECT_EQ(cells(c.c1, 50, r), c.label) << c.w;
    EXPECT_EQ(cell(51, r), ' ') << c.w;
    ++r;
  }
  // -0.0995 m rounds to 100 mm, whose sign column is c - 3.
  EXPECT_EQ(cell(47, 12), '-');
}

TEST_F(LoopChart, FrameScalesAndMarksOnFortyLinePages) {
  point(ey(20), nx(10));
  point(ey(30), nx(12), true);
  point(m->randk.YMAX, m->randk.XMAX);  // the largest values land inside the frame
  point(ey(20), nx(10), true);          // a node over a point
  point(m->fehlw.KMISS, 1.0);           // no coordinates: not drawn, no message
  chart();
  ASSERT_GE(title, 1);
  EXPECT_EQ(lines[static_cast<std::size_t>(title + 1)], std::string(37, '-'));
  // Title, underline, 33 chart rows, the line of marks and the line of scales.
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(title + 2 + 33 + 2));
  EXPECT_EQ(row(33), "5800300. " + std::string(103, '-'));
  EXPECT_EQ(row(1), "5800000. " + std::string(103, '-'));
  EXPECT_EQ(row(2), std::string(9, ' ') + "|" + std::string(101, ' ') + "|");
  EXPECT_EQ(cell(20, 10), 'X');
  EXPECT_EQ(cell(30, 12), 'X');
  // The maxima give column 1000 / 10 + 2 = 102 and row 300 / 10 + 2 = 32, one short of the borders
  // at 103 and 33.
  EXPECT_EQ(cell(102, 32), '.');
  const std::string& marks = lines[static_cast<std::size_t>(title + 2 + 33)];
  EXPECT_EQ(marks, std::string(9, ' ') + "I" + std::string(101, ' ') + "I");
  char want[200];
  std::snprintf(want, sizeof want, "%17s%6sMASSSTAB (HOCH) 1:%8s%10sMASSSTAB (RECHTS) 1:%8s%7s%18s", "3500000.", "",
                "2239.", "", "3846.", "", "3501000.");
  EXPECT_EQ(lines.back(), want);
  EXPECT_EQ(lines.back().size(), 112u);  // YMAX ends under the right border (listing column 113)
  int stray = 0;
  for (const auto& l : lines) stray += l.rfind("**2059**", 0) == 0 ? 1 : 0;
  EXPECT_EQ(stray, 0);
}

TEST_F(LoopChart, WidePagesDrawSixtyRowsOf120Columns) {
  m->seikon.IFORM = 0;
  m->seikon.LPAGEV = 66;
  // 117 columns over 1170 m and 57 rows over 570 m: 10 m cells again.
  m->randk = RANDK{5800000.0, 5800570.0, 3500000.0, 3501170.0};
  perimeter(0.004);
  point(ey(119), nx(59));  // the largest values: column NS + 2 = 119, row NZ + 2 = 59
  chart();
  EXPECT_EQ(lines.size(), static_cast<std::size_t>(title + 2 + 60 + 2));
  EXPECT_EQ(row(60), "5800570. " + std::string(120, '-'));
  EXPECT_EQ(cell(119, 59), '.');
  EXPECT_EQ(lines[static_cast<std::size_t>(title + 2 + 60)], std::string(9, ' ') + "I" + std::string(118, ' ') + "I");
  char want[200];
  std::snprintf(want, sizeof want, "%17s%14sMASSSTAB (HOCH) 1:%8s%10sMASSSTAB (RECHTS) 1:%8s%16s%18s", "3500000.", "",
                "2298.", "", "3861.", "", "3501170.");
  EXPECT_EQ(lines.back(), want);
  // One perimeter loop takes the singular heading; several take the plural, whose extra letter
  // fills the blank before the equals sign. The first value ends in column 24 either way.
  EXPECT_EQ(cells(1, 26, 1), "--UMFANGSSCHLEIFE =   +4--");
}

TEST_F(LoopChart, PerimeterLoopsInTheBottomBorderTheLastPartFirst) {
  inner(0.003, ey(40), nx(20));
  perimeter(-0.007);  // of the last part
  perimeter(0.011);   // of the first part
  chart();
  // Values follow in the order of entry, each ending six columns after the one before: -7 in
  // column 24, +11 in column 30.
  EXPECT_EQ(cells(1, 31, 1), "--UMFANGSSCHLEIFEN=   -7---+11-");
  EXPECT_EQ(cells(38, 40, 20), " +3");
}

TEST_F(LoopChart, NoLoopsGiveAPlainBorder) {
  point(ey(20), nx(10), true);
  chart();
  EXPECT_EQ(row(1), "5800000. " + std::string(103, '-'));
}

TEST_F(LoopChart, LabelsAreCutAtTheEdgeOfTheLineBuffer) {
  m->seikon.IFORM = 0;
  m->seikon.LPAGEV = 66;
  m->randk = RANDK{5800000.0, 5800570.0, 3500000.0, 3501170.0};
  inner(-0.123, m->randk.YMIN - 25.0, nx(30));  // column INT(-2.5) + 2 = 0
  inner(0.456, ey(2) - 5.0, nx(31));            // column 2: the sign falls before column 1
  for (int j = 1; j <= 18; ++j) perimeter(0.001 * j);
  chart();
  // Column 0's label reaches columns -3 to 0: nothing of it is left.
  EXPECT_EQ(cell(1, 30), '|');
  // The label +456 would occupy columns -1 to 2. Only its last two digits remain, and the 5
  // replaces the border character in column 1.
  EXPECT_EQ(cells(1, 2, 31), "56");
  // The 17th perimeter label ends in column 120 (6 * 17 + 18); the 18th (126) is gone.
  EXPECT_EQ(cells(117, 120, 1), "-+17");
  EXPECT_EQ(row(1).size(), 129u);
}

TEST_F(LoopChart, PointOutsideTheFrameIsReportedAndLeftOut) {
  point(m->randk.YMAX + 50.0, nx(5));  // column 107, beyond the right border (103)
  point(ey(5), nx(5));
  // A missing northing is reported, whereas the frame test above shows that a missing easting
  // skips the point silently.
  point(ey(7), m->fehlw.KMISS);  // an easting without a northing: far below the frame
  chart();
  char want[200];
  std::snprintf(want, sizeof want, "**2059** PUNKT LIEGT AUSSERHALB DES RAHMENS%6d%14.2f%14.2f", 1,
                m->randk.YMAX + 50.0, nx(5));
  ASSERT_GE(title, 1);
  // The messages are sought only ahead of the title, since they are printed before the chart.
  bool found = false;
  for (int i = 0; i < title; ++i) found = found || lines[static_cast<std::size_t>(i)] == want;
  EXPECT_TRUE(found);
  std::snprintf(want, sizeof want, "**2059** PUNKT LIEGT AUSSERHALB DES RAHMENS%6d%14.2f%14.2f", 3, ey(7),
                m->fehlw.KMISS);
  found = false;
  for (int i = 0; i < title; ++i) found = found || lines[static_cast<std::size_t>(i)] == want;
  EXPECT_TRUE(found) << want;
  EXPECT_EQ(cell(5, 5), '.');
}

TEST_F(LoopChart, ImplausibleOrFlatExtentLeavesTheChartOut) {
  struct Case {
    RANDK r;
    std::string message;
  };
  const Case cases[] = {
      {RANDK{0.0, 100.0, 0.0, 9899.0},
       "**2029** ACHTUNG, MAXIMALE RECHTS- UND HOCHWERTE HABEN EINE UNGEWOHNLICHE GROESSE"},
      {RANDK{5800000.0, 5800000.0, 3500000.0, 3501000.0},
       "**** ACHTUNG, DIE PUNKTE HABEN IM RECHTS- ODER HOCHWERT KEINE AUSDEHNUNG; KEINE UEBERSICHT DER "
       "SCHLEIFENSCHLUSSFEHLER ****"},
      {RANDK{5800000.0, 5800300.0, 3500000.0, 3500000.0},
       "**** ACHTUNG, DIE PUNKTE HABEN IM RECHTS- ODER HOCHWERT KEINE AUSDEHNUNG; KEINE UEBERSICHT DER "
       "SCHLEIFENSCHLUSSFEHLER ****"},
  };
  // Each case has a node and a loop to draw, so only the extent can suppress the chart. The
  // message must be the sole line of the listing, which requires the reopened file to start empty.
  for (const Case& c : cases) {
    m->randk = c.r;
    units.close(m->kanal.IOUT);
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    point(3500000.0, 5800000.0, true);
    inner(0.01, 3500000.0, 5800000.0);
    title = -1;
    chart();
    EXPECT_EQ(lines, std::vector<std::string>{c.message});
    EXPECT_EQ(title, -1);
  }
}

}  // namespace
}  // namespace tarvo8
