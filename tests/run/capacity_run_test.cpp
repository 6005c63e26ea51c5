// The run's capacities: the largest number of unknowns that the normal matrix holds, the
// capacities that the statistics block prints, and whole runs at the node limit and one
// node beyond it.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run/run_fixture.h"
#include "run/run_sequence.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::PRec;
using testing_support::right;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

// n unknowns need the dense bordered triangle of (n + 1)(n + 2) / 2 values.
TEST(MaxUnknowns, LargestTriangleThatFits) {
  const struct {
    int32_t MAXA, n;
  } cases[] = {
      {3, 1},        {5, 1},        {6, 2},        {9, 2},        {10, 3},
      {1127251, 1500},  // 1501 * 1502 / 2: the run's matrix
      {1127250, 1499}, {1125750, 1499},  // 1500 * 1501 / 2
      {1125749, 1498},
  };
  for (const auto& c : cases) EXPECT_EQ(max_unknowns(c.MAXA), c.n) << c.MAXA;
}

// One row of the statistics block: its label, and the count and capacity as printed.
struct CountRow {
  std::string label;  // from column 2 of the record, as the listing shows it
  long long count;    // -1: not checked
  long long capacity;  // -1: the row has none
};

// Checks the twelve rows after the column heads of the statistics block.
void expect_counts(const std::vector<std::string>& lst, const std::vector<CountRow>& want) {
  const int head = RunFixture::find(lst, "| ANZAHL DER                           AKTUELL  MAXIMAL   |");
  ASSERT_GE(head, 1);
  ASSERT_EQ(lst[static_cast<std::size_t>(head - 1)], "| ----------------------------------                      |");
  ASSERT_LT(static_cast<std::size_t>(head) + want.size(), lst.size());
  for (std::size_t i = 0; i < want.size(); ++i) {
    const CountRow& w = want[i];
    const std::string& l = lst[static_cast<std::size_t>(head) + 1 + i];
    SCOPED_TRACE(w.label);
    ASSERT_EQ(l.size(), 59u);  // " |" ... "|" less the carriage control
    EXPECT_EQ(l.substr(0, 40), w.label);
    if (w.count >= 0) {
      EXPECT_EQ(l.substr(40, 6), right(w.count, 6));
    }
    if (w.capacity >= 0) {
      EXPECT_EQ(l.substr(46), "   " + right(w.capacity, 6) + "   |");
    } else {
      EXPECT_EQ(l.substr(46), "            |");
    }
  }
}

// The labels with the capacities of the run: 68000 sections, 500 client and office keys, 500
// observer keys, 50 instrument and 50 rod keys, 65000 points and point records, 500
// connection points, 1500 unknowns, 4000 lines; counts as given.
std::vector<CountRow> capacity_rows(long long sections, long long points, long long primary, long long conn,
                                    long long nodes, long long lines) {
  return {
      {"|   - NIV-STRECKEN                      ", sections, 68000},
      {"|   -   VERM.STELLEN / AUFTRAGGEBER     ", -1, 500},
      {"|   -   BEOBACHTER                      ", -1, 500},
      {"|   -   INSTRUMENTENTYPEN               ", -1, 50},
      {"|   -   LATTENTYPEN                     ", -1, 50},
      {"|   - PUNKTE                            ", points, 65000},
      {"|   - DAZU VORHANDENE PUNKTDATENSAETZE  ", primary, 65000},
      {"|   -   DATENSAETZE AUS PRIMAERDATEI    ", primary, -1},
      {"|   -   DATENSAETZE AUS SEKUNDAERDATEI  ", 0, -1},
      {"|   - ANSCHLUSSPUNKTE                   ", conn, 500},
      {"|   - AUSGLEICHUNGSUNBEKANNTEN          ", nodes, 1500},
      {"|   - NIV-LINIEN                        ", lines, 4000},
  };
}

class CapacityRun : public RunFixture {
 protected:
  // A ladder of two rails of 752 points, a rung between the rails at every point: the 1500
  // points off the four corners have three sections each and are the nodes; the corners lie
  // on the two end lines. Rail a has the even point numbers 4, 6, ..., rail b the odd ones,
  // so that the unknowns, sorted by identifier, take the rungs next to each other. The first
  // node of rail a holds the height; with `corner_height` the corner of rail a at the start
  // does too, and is a node as every connection point is. That corner is named last in the
  // sections file, so it is the last point the node count meets.
  void ladder(bool corner_height) {
    constexpr int kRail = 752;
    auto a = [](int i) { return 2 * i + 2; };
    auto b = [](int i) { return 2 * i + 3; };
    auto height = [](int n) { return 100.0 + 0.002 * n; };  // m, so that every loop closes
    section_records.clear();
    auto section = [&](int p, int q) {
      const long long dh = std::llround((height(q) - height(p)) * 1e5);
      section_records.push_back(section_record(1, p, 1, q, dh, 10));
    };
    for (int i = 2; i < kRail; ++i) section(a(i), a(i + 1));
    for (int i = 1; i < kRail; ++i) section(b(i), b(i + 1));
    for (int i = 2; i <= kRail; ++i) section(a(i), b(i));
    section(a(1), a(2));
    section(a(1), b(1));
    section_records.push_back(testing_support::end_record());
    points.clear();
    for (int i = 1; i <= kRail; ++i) {
      for (int rail = 0; rail < 2; ++rail) {
        const int n = rail == 0 ? a(i) : b(i);
        PRec p;
        p.id = "    1" + right(n, 5);
        p.name = "LEITER " + std::to_string(n);
        p.E = right(3500000 + 100 * i, 9) + ".00";
        p.N = right(5800000 + 100 * rail, 7) + ".000";
        const bool known = n == a(2) || (corner_height && n == a(1));
        if (known) {
          p.AP = " 3";
          char h[16];
          std::snprintf(h, sizeof h, "%9.3f", height(n));
          p.H = h;
        } else {
          p.new_point();
        }
        points.push_back(p);
      }
    }
    // Without the reduction and the long lists: what is left is the network's own work.
    control = "K 40=3 3=0 23=0 24=0";
  }
};

TEST_F(CapacityRun, StatisticsBlockPrintsTheCapacities) {
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  // The fixture's triangle: 3 sections, 3 points with their records, connection points A and
  // C (the nodes), lines A-B-C and C-A.
  expect_counts(listing(), capacity_rows(3, 3, 3, 2, 2, 2));
}

TEST_F(CapacityRun, AsManyNodesAsTheLimitAllows) {
  ladder(false);
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
  // 751 sections along each rail, 752 rungs; 1504 points, one connection point, 1500 nodes;
  // lines: 749 along each rail between nodes, 750 rungs between nodes, 2 through the corners.
  expect_counts(listing(), capacity_rows(2254, 1504, 1504, 1, 1500, 2250));
}

TEST_F(CapacityRun, OneNodeMoreIsRefused) {
  ladder(true);
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 12);
  const std::string text =
      " **2021** PUNKT        100004. IST DER 1501. KNOTENPUNKT. ES SIND JEDOCH NUR  1500 ERLAUBT";
  EXPECT_EQ(r.meld[0], line132(text));
  const std::vector<std::string> lst = listing();
  EXPECT_GE(find(lst, text.substr(1)), 0);
}

}  // namespace
}  // namespace tarvo8
