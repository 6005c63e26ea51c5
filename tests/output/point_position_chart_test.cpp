#include "output/point_position_chart.h"

#include <gtest/gtest.h>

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

TEST_F(Pueb, AllOnOneNorthingGiveTheMiddleRow) {
  extent(5800000.0, 5800000.0, 3500000.0, 3510000.0);
  point(1.0, 3500000.0, 5800000.0);
  point(2.0, 3510000.0, 5800000.0);
  point(3.0, 3505000.0, 5800000.0);
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 41u);
  // Square cells of 100 m: the extent becomes 5800000 -+ 1550 m.
  const std::vector<std::string> g = grid(31, 100, {{{2, 17}, 1}, {{102, 17}, 1}, {{52, 17}, 1}});
  for (std::size_t i = 0; i < g.size(); ++i) EXPECT_EQ(all[5 + i].substr(9), g[i]) << i;
  EXPECT_EQ(all[5].substr(0, 9), "5801550. ");
  EXPECT_EQ(all[38].substr(0, 9), "5798450. ");
  EXPECT_EQ(all[40].substr(41, 8), "  22302.");
  EXPECT_EQ(m->randk.XMIN, 5800000.0);  // the run's extent stays the points' own
  EXPECT_EQ(m->randk.XMAX, 5800000.0);
}

TEST_F(Pueb, AllOnOneEasting) {
  extent(5800000.0, 5803100.0, 3500000.0, 3500000.0);
  point(1.0, 3500000.0, 5800000.0);
  point(2.0, 3500000.0, 5803100.0);
  run();
  std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 41u);
  EXPECT_EQ(all[5].substr(9), grid(31, 100, {{{52, 33}, 1}})[0]);
  EXPECT_EQ(all[37].substr(9), grid(31, 100, {{{52, 2}, 1}})[32]);
  EXPECT_EQ(all[40].substr(0, 17), "         3495000.");  // 3500000 -+ 50 cells of 100 m
}

TEST_F(Pueb, AllAtOnePlace) {
  extent(5800000.0, 5800000.0, 3500000.0, 3500000.0);
  point(1.0, 3500000.0, 5800000.0);
  point(2.0, 3500000.0, 5800000.0);
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 41u);
  // Cells of 1 m: both points in the middle cell.
  EXPECT_EQ(all[5 + 16].substr(9), grid(31, 100, {{{52, 17}, 2}})[16]);
  EXPECT_EQ(all[5].substr(0, 9), "5800016. ");  // 5800015.5 rounded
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
