// The two point-file writers called on their own: the height-status number of the procedure
// point file's header and the status of the gravity-interpolation file for a point without one,
// by switch 40; and the century of the procedure year that both write for the points.
#include "data/point_file_writers.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "data/point_file_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::Lines;
using testing_support::PointFileTest;
using testing_support::read_lines;

class Writers : public PointFileTest {
 protected:
  // Two points as the completeness check leaves them: 100001 with an official height of 2010,
  // and 100002, a height new point without a year of its own and without a height status.
  Writers() {
    a = add_point(100001.0);
    b = add_point(100002.0);
    preset();
    Points& p = m->pts;
    for (int32_t k : {a, b}) {
      p.IPST(k) = 0;
      p.IHST(k) = 1;
      p.HPOE(k) = 100.0;
      p.HPON(k) = 100.25;
      p.JANN(k) = 2010;
      p.CMARK(k).assign("VM");
      p.CNAM(k).assign("PUNKT");
      p.YPKO(k) = 3500000.0;
      p.XPKO(k) = 5800000.0;
      p.ZPLS(k).assign("LS ");
      p.ZPHS(k).assign("AB ");
    }
    p.IPST(b) = 8;
    p.IHST(b) = 8;
    p.HPOE(b) = m->fehlw.HMISS;
    p.JANN(b) = -99999;
    p.ZPHS(b).blank();
    m->label.Z6HO.assign("    NN");
    m->label.Z6RW.assign("RECHTS");
    m->label.Z6HW.assign("  HOCH");
    m->pkopf.ZI11.assign("TARVO-Punktdateiformat 20080901");
  }

  Lines procedure_file(int32_t s7, int32_t s40) {
    m->schalt.LOP(7) = s7;
    m->schalt.LOP(40) = s40;
    m->schalt.LOP(2) = 0;
    const std::string name = dir.file("zus" + std::to_string(++files) + ".pkt");
    EXPECT_EQ(units.open(m->kanal.IDATN, name, OpenStatus::Either), 0);
    NIPZUS(m->pts, m->zaehl, m->schalt, m->bezsys, m->hform, m->fehlw, m->titel, m->kanal, units);
    units.close(m->kanal.IDATN);
    return read_lines(name);
  }

  Lines interpolation_file(int32_t s40) {
    m->schalt.LOP(40) = s40;
    const std::string name = dir.file("swe" + std::to_string(++files) + ".pkt");
    EXPECT_EQ(units.open(m->kanal.IDATL, name, OpenStatus::Either), 0);
    EXPECT_EQ(units.open(7, dir.file("list" + std::to_string(files) + ".txt"), OpenStatus::Either, true), 0);
    NIPSWE(m->pts, m->zaehl, m->schalt, m->hform, m->fehlw, m->titel, m->label, m->pkopf, lst);
    units.close(m->kanal.IDATL);
    units.close(7);
    return read_lines(name);
  }

  int32_t a = 0, b = 0;
  int files = 0;
};

TEST_F(Writers, HeaderStatusNumberBySwitch40) {
  const struct {
    int32_t s40;
    const char* number;  // I4
  } cases[] = {{0, " 100"}, {1, " 140"}, {2, " 160"}, {3, " 999"}, {4, " 170"}};
  for (const auto& c : cases) {
    for (int32_t s7 : {1, 2}) {
      const Lines f = procedure_file(s7, c.s40);
      ASSERT_EQ(f.size(), 11u) << c.s40;  // eight header lines, two points, the end line
      EXPECT_EQ(f[5], std::string("* DATEI ERSTELLT MIT TARVO: (") + (s7 == 1 ? "ALTE" : "NEUE") +
                          " HOEHEN) IM SYSTEM " + c.number)
          << c.s40 << " " << s7;
    }
  }
}

TEST_F(Writers, BlankHeightStatusOfTheInterpolationFileBySwitch40) {
  const struct {
    int32_t s40;
    const char* status;
  } cases[] = {{0, "100"}, {1, "140"}, {2, "160"}, {3, "000"}, {4, "170"}};
  for (const auto& c : cases) {
    const Lines f = interpolation_file(c.s40);
    ASSERT_EQ(f.size(), 6u) << c.s40;  // four header records, two points
    EXPECT_EQ(f[4].substr(28, 3), "AB ") << c.s40;   // a status of its own is kept
    EXPECT_EQ(f[5].substr(28, 3), c.status) << c.s40;  // columns 29-31
  }
}

// The two digits of the title line stand for 1945 to 2044: the year of a new height, and the
// year of a point without one in the interpolation file.
TEST_F(Writers, CenturyOfTheProcedureYear) {
  const struct {
    const char* title;
    const char* year;
  } cases[] = {{"44/07 VERFAHREN", "2044"}, {"45/07 VERFAHREN", "1945"}, {"00/00 VERFAHREN", "2000"},
               {"99/01 VERFAHREN", "1999"}};
  for (const auto& c : cases) {
    m->titel.CARB.assign(c.title);
    EXPECT_EQ(procedure_year(m->titel), std::stoi(c.year)) << c.title;
    const Lines fresh = procedure_file(2, 3);
    ASSERT_EQ(fresh.size(), 11u);
    EXPECT_EQ(fresh[8].substr(32, 4), c.year) << c.title;  // every point: the procedure year
    EXPECT_EQ(fresh[9].substr(32, 4), c.year) << c.title;
    const Lines old = procedure_file(1, 3);
    ASSERT_EQ(old.size(), 11u);
    EXPECT_EQ(old[8].substr(32, 4), "2010") << c.title;  // the year of the height as read
    const Lines swe = interpolation_file(3);
    ASSERT_EQ(swe.size(), 6u);
    EXPECT_EQ(swe[4].substr(32, 4), "2010") << c.title;
    EXPECT_EQ(swe[5].substr(32, 4), c.year) << c.title;  // no year: the procedure year
  }
}

}  // namespace
}  // namespace tarvo8
