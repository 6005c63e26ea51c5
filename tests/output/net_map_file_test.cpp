#include "output/net_map_file.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;
using testing_support::read_lines;

class Paint : public OutputFixture {
 protected:
  Paint() {
    m->schalt.LOP(42) = 1;
    m->schalt.LOP(2) = 0;
    EXPECT_EQ(units.open(m->kanal.IDATZ, dir.file("netz.zei"), OpenStatus::Either), 0);
  }
  // Closes the unit before reading the text back. A test that calls this again and expects new
  // text must therefore open the unit first.
  std::vector<std::string> file() {
    PAINT(m->pts, m->sec, m->zaehl, m->schalt, m->hform, m->titel, units, m->kanal);
    units.close(m->kanal.IDATZ);
    return read_lines(dir.file("netz.zei"));
  }
  // The point at 3500000.4 / 5800000.6 with height 123.4567: the common start of its line.
  int32_t pt(double id, double dpho, int32_t jann) {
    const int32_t k = point(id, 3500000.4, 5800000.6);
    m->pts.HPON(k) = 123.4567;
    m->pts.DPHO(k) = dpho;
    m->pts.JANN(k) = jann;
    return k;
  }
  // Covers the first 39 characters of a line: the coordinates are rounded to whole metres,
  // 3500000.4 down and 5800000.6 up, and the height to three decimals.
  static std::string start(const std::string& id) { return id + "  3500000  5800001   123.457 "; }
};

// Points keep their order of entry, not of number: 1234900100 was added last and stands third. A
// height change of 1000000.0 marks a new point, which gets NEU in place of change, year and rate.
TEST_F(Paint, PartsAAndBInOrder) {
  const int32_t a = pt(1234900123.0, 4.5, 2010);
  const int32_t b = pt(1234900124.0, 1000000.0, -99999);
  const int32_t c = pt(1234900100.0, -12.25, 2019);
  m->pts.LPAP(c) = 3;
  m->pts.SPII(c) = 0.0012;
  section(a, b);
  section(c, a);
  m->sec.CMA(2).assign("7");
  const std::vector<std::string> want = {
      "* " + std::string(m->titel.CARB.view()),
      "* HIER FOLGT DIE DATEI ZUR KARTIERUNG DES NETZRISSES",
      "* TEIL A (NIV-PUNKTE) BIS ZUR ERSTEN -99,",
      "* TEIL B (NIV-STRECKEN) BIS ZUR ZWEITEN -99",
      // 4.5 mm over 2019 - 2010 = 9 years: 0.5 mm a year; no weight code, no mean error.
      start("1234900123") + "       4.5/2010   0.5/JAHR           ",
      start("1234900124") + "          NEU",
      // The procedure year itself: no rate; exponent 3, mean error 1.2 mm.
      start("1234900100") + "     -12.3/2019              3    1.2",
      "       -99",
      "1234900123  1234900124    1",
      "1234900100  1234900123    7",
      "       -99",
  };
  EXPECT_EQ(file(), want);
}

TEST_F(Paint, WeightCodeBySwitch2AndNewPointWithoutCode) {
  const int32_t k = pt(1234900123.0, 4.5, 2019);
  m->pts.LPAP(k) = 3;
  m->pts.SPII(k) = 0.00049;
  const int32_t n = pt(1234900124.0, 1000000.0, 0);
  m->pts.LPAP(n) = 1;
  m->pts.SPII(n) = 0.002;  // a node with a mean error, but new: only "NEU"
  section(k, n);
  // The stored exponent is 3 throughout; switch 2 decides what is printed: 3 itself for 0, -7 for
  // 1, and 4 for 2, 5 and 9.
  const struct {
    int32_t s2;
    const char* code;
  } cases[] = {{0, " 3"}, {1, "-7"}, {2, " 4"}, {5, " 4"}, {9, " 4"}};
  for (const auto& c : cases) {
    m->schalt.LOP(2) = c.s2;
    ASSERT_EQ(units.open(m->kanal.IDATZ, dir.file("netz.zei"), OpenStatus::Either), 0);
    const std::vector<std::string> f = file();
    ASSERT_EQ(f.size(), 9u);
    // Offset 67 is the 39 characters of start(), 26 for change, year and rate, and two blanks. The
    // mean error follows in seven columns, 0.00049 m rounded to 0.5 mm.
    EXPECT_EQ(f[4].substr(67, 2), c.code) << c.s2;
    EXPECT_EQ(f[4].substr(69), "    0.5") << c.s2;
    EXPECT_EQ(f[5], start("1234900124") + "          NEU");
  }
}

TEST_F(Paint, FieldsThatDoNotFitAndUtmEastings) {
  // An easting of eight digits uses one of the two blanks before it, so the later columns do not
  // move.
  const int32_t k = point(1234900123.0, 32500000.0, 5800000.0);
  m->pts.HPON(k) = 12345678.0;       // beyond F8.3
  m->pts.DPHO(k) = 123456789.0;      // beyond F10.1
  m->pts.JANN(k) = -99999;           // the missing year: asterisks; 123456789 mm / 102018 years
  m->pts.LPAP(k) = 123;              // beyond I2
  section(k, k);
  const std::vector<std::string> f = file();
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[4], "1234900123 32500000  5800000  ******** **********/****1210.1/JAHR  **       ");
}

// With switch 10 at 3 the height is zero whatever HPON holds, in the width and decimals of hform.
// The value that otherwise gives NEU prints as 0.0 with its year, and the mean error stays blank
// although SPII is set.
TEST_F(Paint, NetMapOnlyRunWritesHeightZeroAndNoMeanError) {
  m->schalt.LOP(10) = 3;
  const int32_t k = pt(1234900123.0, 1000000.0, 2001);
  m->pts.LPAP(k) = 2;
  m->pts.SPII(k) = 0.001;
  m->hform.FMTH_W = 9;
  m->hform.FMTH_D = 4;
  section(k, k);
  const std::vector<std::string> f = file();
  ASSERT_EQ(f.size(), 8u);
  EXPECT_EQ(f[4], "1234900123  3500000  5800001     0.0000       0.0/2001              2       ");
}

TEST_F(Paint, EmptyUnlessEveryPointHasCoordinates) {
  section(pt(1234900123.0, 0.0, 2010), pt(1234900124.0, 0.0, 2010));
  for (int32_t s42 : {0, 2}) {
    m->schalt.LOP(42) = s42;
    EXPECT_TRUE(file().empty());
  }
  // Courses other than 0 and 3 (the run calls no other) keep part A empty.
  m->schalt.LOP(42) = 1;
  m->schalt.LOP(10) = 1;
  ASSERT_EQ(units.open(m->kanal.IDATZ, dir.file("netz.zei"), OpenStatus::Either), 0);
  const std::vector<std::string> f = file();
  // Four comment lines, the -99 of the empty part A, one section and the last -99.
  ASSERT_EQ(f.size(), 7u);
  EXPECT_EQ(f[4], "       -99");
}

// An official height of the year before the procedure: the whole change is the change of one
// year; of the procedure year and of the year after it, no rate.
TEST_F(Paint, ChangePerYearOverOneYear) {
  const int32_t a = pt(1234900123.0, -7.25, 2018);
  const int32_t b = pt(1234900124.0, 3.5, 2019);
  const int32_t c = pt(1234900125.0, 3.5, 2020);
  section(a, b);
  section(b, c);
  const std::vector<std::string> f = file();
  ASSERT_EQ(f.size(), 11u);
  EXPECT_EQ(f[4], start("1234900123") + "      -7.3/2018  -7.3/JAHR           ");
  EXPECT_EQ(f[5], start("1234900124") + "       3.5/2019                      ");
  EXPECT_EQ(f[6], start("1234900125") + "       3.5/2020                      ");
}

}  // namespace
}  // namespace tarvo8
