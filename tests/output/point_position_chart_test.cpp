#include "output/point_position_chart.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "output_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;

class Pueb : public OutputFixture {
 protected:
  void run() { PUEB(m->pts, m->zaehl, m->fehlw, m->randk, lst_); }
  void extent(double xmin, double xmax, double ymin, double ymax) { m->randk = RANDK{xmin, xmax, ymin, ymax}; }

  // The expected chart: rows NZ + 3 (top) to 1 of NS + 3 characters with the border, and the
  // counts placed at (column, row) as given.
  static std::vector<std::string> grid(int NZ, int NS, const std::vector<std::pair<std::pair<int, int>, int>>& cells) {
    std::vector<std::string> rows(static_cast<std::size_t>(NZ + 3), std::string(static_cast<std::size_t>(NS + 3), ' '));
    for (int r = 1; r <= NZ + 3; ++r) {
      std::string& s = rows[static_cast<std::size_t>(NZ + 3 - r)];
      s.front() = s.back() = '|';
      if (r == 1 || r == NZ + 3) s.assign(static_cast<std::size_t>(NS + 3), '-');
    }
    for (const auto& [cr, n] : cells) {
      rows[static_cast<std::size_t>(NZ + 3 - cr.second)][static_cast<std::size_t>(cr.first - 1)] =
          n >= 10 ? '*' : static_cast<char>('0' + n);
    }
    return rows;
  }
  Listing lst_ = lst();
};

TEST_F(Pueb, SmallChartCountsBordersEdgesAndScales) {
  extent(5800000.0, 5803100.0, 3500000.0, 3510000.0);  // cells of 100 m by 100 m
  point(1.0, 3500000.0, 5800000.0);   // lower left corner of the extent: column 2, row 2
  point(2.0, 3510000.0, 5803100.0);   // upper right: column 102, row 33
  for (int i = 0; i < 10; ++i) point(10.0 + i, 3505050.0, 5801550.0);  // ten in one cell
  point(30.0, 3505150.0, 5801550.0);  // the next cell: 1
  point(31.0, 3505199.0, 5801599.0);  // the same cell: 2
  point(40.0, 3520000.0, 5799000.0);  // outside: clamped into the right and bottom borders
  m->pts.YPTR(point(50.0)) = m->fehlw.KMISS;  // no easting: not counted
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 1u + 40u);  // the page advance and a full page
  EXPECT_EQ(all[4], "6. ABSCHNITT: PUNKTLAGENUEBERSICHT");
  const std::vector<std::string> g =
      grid(31, 100, {{{2, 2}, 1}, {{102, 33}, 1}, {{52, 17}, 10}, {{53, 17}, 2}, {{103, 1}, 1}});
  for (std::size_t i = 0; i < g.size(); ++i) {
    std::string prefix(9, ' ');
    if (i == 0) prefix = "5803100. ";
    if (i + 1 == g.size()) prefix = "5800000. ";
    EXPECT_EQ(all[5 + i], prefix + g[i]) << "row " << 34 - i;
  }
  EXPECT_EQ(all[39], std::string(9, ' ') + "I" + std::string(101, ' ') + "I");
  // 3100 m / 0.139f = 22302.2, 10000 m / 0.26f = 38461.5.
  EXPECT_EQ(all[40], std::string(9, ' ') + "3500000." + std::string(6, ' ') + "MASSSTAB (HOCH) 1:  22302." +
                         std::string(10, ' ') + "MASSSTAB (RECHTS) 1:  38462." + std::string(17, ' ') + "3510000.");
  EXPECT_EQ(all[40].size(), 112u);  // ends in column 113 of the record
}

TEST_F(Pueb, LargeChartFillsA66LinePage) {
  m->seikon.IFORM = 0;
  m->seikon.LPAGE = 66;
  extent(5800000.0, 5805700.0, 3500000.0, 3511700.0);  // 57 x 117 cells of 100 m
  point(1.0, 3511700.0, 5805700.0);
  point(2.0, 3500000.0, 5800000.0);
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 1u + 66u);
  const std::vector<std::string> g = grid(57, 117, {{{119, 59}, 1}, {{2, 2}, 1}});
  for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(all[5 + i].substr(9), g[i]) << i;
  EXPECT_EQ(all[5].size(), 129u);
  EXPECT_EQ(all[65], std::string(9, ' ') + "I" + std::string(118, ' ') + "I");
  // 5700 m / 0.252f = 22619.0, 11700 m / 0.303f = 38613.9.
  EXPECT_EQ(all[66], std::string(9, ' ') + "3500000." + std::string(14, ' ') + "MASSSTAB (HOCH) 1:  22619." +
                         std::string(10, ' ') + "MASSSTAB (RECHTS) 1:  38614." + std::string(26, ' ') + "3511700.");
  EXPECT_EQ(all[66].size(), 129u);
}

// An extent of zero height or width: the edges and scale numbers are the points' own extent
// (equal edges, a scale of 0); the points stand on square cells of the other axis's size
// around the common value, points all at one place on cells of 1 m.
struct ZeroExtentCase {
  const char* name;
  int32_t IFORM;
  RANDK extent;
  std::vector<std::pair<double, double>> points;          // easting, northing
  std::vector<std::pair<std::pair<int, int>, int>> cells;  // (column, row), count
  const char* top;                                         // XMAX as F8.0 and 1X
  const char* bottom;                                      // XMIN as F8.0 and 1X
  const char* left;                                        // YMIN as F17.0
  const char* north;                                       // scale numbers as F8.0
  const char* east;
  const char* right;                                       // YMAX as F18.0
};

const ZeroExtentCase kZeroExtentCases[] = {
      // Cells of 2000 m / 100 = 20 m both ways; the rows would span 5780000 -+ 15.5 cells, so
      // every point is in row trunc(15.5) + 2 = 17; columns trunc((Y - 3500000) / 20) + 2.
      // East scale 2000 / 0.26f = 7692.3.
      {"OneNorthing", 1, {5780000.0, 5780000.0, 3500000.0, 3502000.0},
       {{3500000.0, 5780000.0}, {3500999.0, 5780000.0}, {3501000.0, 5780000.0}, {3502000.0, 5780000.0}},
       {{{2, 17}, 1}, {{51, 17}, 1}, {{52, 17}, 1}, {{102, 17}, 1}},
       "5780000. ", "5780000. ", "         3500000.", "      0.", "   7692.", "          3502000."},
      // Cells of 3100 m / 31 = 100 m both ways; columns span 3500000 -+ 50 cells: column 52;
      // rows trunc((X - 5800000) / 100) + 2. North scale 3100 / 0.139f = 22302.2.
      {"OneEasting", 1, {5800000.0, 5803100.0, 3500000.0, 3500000.0},
       {{3500000.0, 5800000.0}, {3500000.0, 5801499.0}, {3500000.0, 5801500.0}, {3500000.0, 5803100.0}},
       {{{52, 2}, 1}, {{52, 16}, 1}, {{52, 17}, 1}, {{52, 33}, 1}},
       "5803100. ", "5800000. ", "         3500000.", "  22302.", "      0.", "          3500000."},
      // 66-line pages, cells of 1 m: row trunc(57 / 2) + 2 = 30, column trunc(117 / 2) + 2 = 60.
      {"OnePlace", 0, {5800000.0, 5800000.0, 3500000.0, 3500000.0},
       {{3500000.0, 5800000.0}, {3500000.0, 5800000.0}},
       {{{60, 30}, 2}},
       "5800000. ", "5800000. ", "         3500000.", "      0.", "      0.", "          3500000."},
};

void PrintTo(const ZeroExtentCase& c, std::ostream* os) { *os << c.name; }

class PuebZeroExtent : public Pueb, public testing::WithParamInterface<ZeroExtentCase> {};

INSTANTIATE_TEST_SUITE_P(Cases, PuebZeroExtent, testing::ValuesIn(kZeroExtentCases),
    [](const testing::TestParamInfo<ZeroExtentCase>& i) { return std::string(i.param.name); });

TEST_P(PuebZeroExtent, PrintsThePointsOwnExtentAndKeepsTheCells) {
  const ZeroExtentCase& c = GetParam();
  m->seikon.IFORM = c.IFORM;
  m->seikon.LPAGE = c.IFORM == 1 ? 40 : 66;
  const int NZ = c.IFORM == 1 ? 31 : 57, NS = c.IFORM == 1 ? 100 : 117;
  m->randk = c.extent;
  for (std::size_t i = 0; i < c.points.size(); ++i)
    point(1.0 + static_cast<double>(i), c.points[i].first, c.points[i].second);
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 1u + static_cast<std::size_t>(m->seikon.LPAGE));
  const std::vector<std::string> g = grid(NZ, NS, c.cells);
  for (std::size_t i = 0; i < g.size(); ++i) {
    std::string prefix(9, ' ');
    if (i == 0) prefix = c.top;
    if (i + 1 == g.size()) prefix = c.bottom;
    EXPECT_EQ(all[5 + i], prefix + g[i]) << "row " << g.size() - i;
  }
  const std::string footer = c.left + std::string(c.IFORM == 1 ? 6 : 14, ' ') +
                             "MASSSTAB (HOCH) 1:" + c.north + std::string(10, ' ') + "MASSSTAB (RECHTS) 1:" +
                             c.east + std::string(c.IFORM == 1 ? 7 : 16, ' ') + c.right;
  EXPECT_EQ(all.back(), footer);
  EXPECT_EQ(m->randk.XMIN, c.extent.XMIN);  // the run's extent stays the points' own
  EXPECT_EQ(m->randk.XMAX, c.extent.XMAX);
  EXPECT_EQ(m->randk.YMIN, c.extent.YMIN);
  EXPECT_EQ(m->randk.YMAX, c.extent.YMAX);
}

TEST_F(Pueb, ExtentNotYetSetIsComputedAndKept) {
  point(1.0, 3500000.0, 5800000.0);
  point(2.0, 3510000.0, 5803100.0);
  run();
  EXPECT_EQ(m->randk.XMIN, 5800000.0);
  EXPECT_EQ(m->randk.XMAX, 5803100.0);
  EXPECT_EQ(m->randk.YMIN, 3500000.0);
  EXPECT_EQ(m->randk.YMAX, 3510000.0);
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 41u);
  EXPECT_EQ(all[5], "5803100. " + grid(31, 100, {{{102, 33}, 1}})[0]);
}

TEST_F(Pueb, LocalCoordinatesPrintOnlyTheWarning) {
  point(1.0, 10.0, 20.0);
  point(2.0, 30.0, 39.0);  // extent sum 99
  run();
  EXPECT_EQ(listing(), (std::vector<std::string>{
                           "",
                           "**2043* DIE SUMME DER MAXIMALEN RECHTS- UND HOCHWERTE ISTKLEINER ALS 100.",
                           "VERMUTUNG: KOORDINATEN FALSCH ODER FEHLEN.",
                           "MELDUNG DURCH **PUEB**",
                           "",
                       }));
}

}  // namespace
}  // namespace tarvo8
