// Whole runs whose title lines begin with the year digits 44 and 45, the last of the 2000s and
// the first of the 1900s: the procedure year in every file and listing that writes it (the
// procedure point file of new heights, the register update file, the net-map file, the sorted
// list of new heights and the gravity-interpolation file).
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <ostream>
#include <string>
#include <vector>

#include "run/line_network.h"

namespace tarvo8 {
namespace {

using testing_support::OwnModelRun;
using testing_support::PRec;
using testing_support::read_lines;
using testing_support::section_record;

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

struct Century {
  const char* digits;  // columns 1-2 of the title line
  int year;            // the procedure year they stand for
};
void PrintTo(const Century& c, std::ostream* os) { *os << c.digits << " -> " << c.year; }

class ProcedureYearRun : public OwnModelRun, public ::testing::WithParamInterface<Century> {
 protected:
  // The fixture's network moved into district 12349 (class 1 of the register update file); C's
  // official height is from the year before the procedure, A's from 1998.
  ProcedureYearRun() {
    const Century c = GetParam();
    title = std::string(c.digits) + "/07 TESTNETZ NORD";
    section_records = {section_record(12349, 1, 12349, 2, 50000, 150), section_record(12349, 2, 12349, 3, 50000, 200),
                       section_record(12349, 3, 12349, 1, -100080, 120), testing_support::end_record()};
    for (std::size_t i = 0; i < points.size(); ++i) points[i].id = "12349    " + std::to_string(i + 1);
    points[2].year = std::to_string(c.year - 1);
  }
  int year() const { return GetParam().year; }
  std::string year4() const { return std::to_string(year()); }
  static long long ident(int n) { return 1234900000LL + n; }
  // Point number of the point with identifier ident(n).
  int32_t index(int n) const {
    for (int32_t k = 1; k <= model->zaehl.NPKT; ++k) {
      if (std::llround(model->pts.PPKZ(k)) == ident(n)) return k;
    }
    return 0;
  }
  std::vector<std::string> file(const std::string& name) const { return read_lines(dir.file(name)); }
};

TEST_P(ProcedureYearRun, NewHeightsFileNetMapAndSortedList) {
  control = "K 40=3 3=0 7=2";
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;

  // The procedure point file: the procedure year in every record.
  const auto f = file("neu.pkt");
  ASSERT_EQ(f.size(), 12u);
  for (std::size_t i = 8; i < 11; ++i) EXPECT_EQ(f[i].substr(32, 4), year4()) << f[i];

  // The net-map file: C's change over one year; A's over the years since 1998 when the
  // procedure is later, else no rate.
  const auto z = file("netz.zei");
  ASSERT_EQ(z.size(), 12u);
  for (int n : {1, 3}) {
    const std::string& l = z[static_cast<std::size_t>(3 + index(n))];
    ASSERT_EQ(std::stoll(l.substr(0, 10)), ident(n));
    const int32_t K = index(n);
    const int jann = n == 1 ? 1998 : year() - 1;
    const double d = 1000.0 * (model->pts.HPON(K) - model->pts.HPOE(K));
    EXPECT_EQ(l.substr(39, 15), fmt("%10.1f", d) + "/" + std::to_string(jann)) << l;
    if (year() > jann) EXPECT_EQ(l.substr(54, 11), fmt("%6.1f", d / (year() - jann)) + "/JAHR") << l;
    else EXPECT_EQ(l.substr(54, 13), std::string(13, ' ')) << l;
  }
  EXPECT_EQ(z[static_cast<std::size_t>(3 + index(2))].substr(39), "          NEU");

  // Listing section 11: the procedure year in the JB column of every point.
  const auto lst = listing();
  int head = -1;
  for (int i = 0; i < static_cast<int>(lst.size()) && head < 0; ++i) {
    if (lst[static_cast<std::size_t>(i)].rfind("11.ABSCHNITT", 0) == 0) head = i;
  }
  ASSERT_GT(head, 0);
  int rows = 0;
  for (int i = head; i < static_cast<int>(lst.size()); ++i) {
    const std::string& l = lst[static_cast<std::size_t>(i)];
    for (int n = 1; n <= 3; ++n) {
      char start[32];
      std::snprintf(start, sizeof start, "%4d %10lld ", n, ident(n));
      if (l.rfind(start, 0) != 0) continue;
      EXPECT_EQ(l.substr(33, 4), year4()) << l;
      ++rows;
    }
  }
  EXPECT_EQ(rows, 3);
}

TEST_P(ProcedureYearRun, RegisterUpdateFileCentury) {
  control = "K 40=3 3=0 7=3";
  ini["NAME ERGEBNIS UPR"] = "upr.txt";
  ASSERT_EQ(run_own(), 0) << meld1;
  int lines = 0;
  for (const std::string& l : file("upr.txt")) {
    if (l.empty() || l[0] == '*') continue;
    ASSERT_EQ(l.size(), 61u) << l;
    // Columns 21-22: the century; the designation behind it starts with the title's digits.
    EXPECT_EQ(l.substr(20, 2), year4().substr(0, 2)) << l;
    EXPECT_EQ(l.substr(22, 2), GetParam().digits) << l;
    ++lines;
  }
  EXPECT_EQ(lines, 2);  // A and C as connection heights; B (status 9) is not written
}

TEST_P(ProcedureYearRun, GravityInterpolationFile) {
  points[1].G = "";  // B without gravity: normal heights need an interpolation
  control = "K 40=2";
  ini["NAME ERGEBNIS SWE"] = "swe.pkt";
  ASSERT_EQ(run_own(), 40) << meld1;
  const auto f = file("swe.pkt");
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[4].substr(32, 4), "1998");
  EXPECT_EQ(f[5].substr(32, 4), year4());  // B has no year of its own
  EXPECT_EQ(f[6].substr(32, 4), std::to_string(year() - 1));
}

INSTANTIATE_TEST_SUITE_P(TitleDigits, ProcedureYearRun,
                         ::testing::Values(Century{"44", 2044}, Century{"45", 1945}),
                         [](const ::testing::TestParamInfo<Century>& i) { return std::string("Year") + i.param.digits; });

}  // namespace
}  // namespace tarvo8
