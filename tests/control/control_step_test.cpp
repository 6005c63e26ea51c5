/*
 * Drives STEUER through real files: the fixture writes an ini file, a two-line sections file that
 * ends with the control line under test, and two empty files, then lets STEUER fill the blocks of
 * a Model. The tests look at the return code and at those blocks. One Model and one UnitTable
 * serve all runs of a test, so each run has to set its values anew.
 */
#include "control/control_step.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "model/model.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::ScratchDir;
using testing_support::write_file;

// Runs the control step on a sections file with the given control line.
class ControlStep : public ::testing::Test {
 protected:
  int32_t steuer(const std::string& control) {
    write_file(dir.file("s.txt"), "19/07 NETZ\n" + control + "\n");
    write_file(dir.file("k.txt"), "");
    write_file(dir.file("p.txt"), "");
    write_file(dir.file("r.ini"), "[Tarvo]\nNAME STRECKENDATEI=" + dir.file("s.txt") + "\nNAME SCHLUESSELDATEI=" +
                                      dir.file("k.txt") + "\nNAME PRIM\xE4RE PUNKTDATEI=" + dir.file("p.txt") +
                                      "\nNAME ERGEBNIS BER=" + dir.file("l.txt") + "\n");
    Cmeld meld;
    int32_t ierr = 0;
    ControlBlocks b{units, m->kanal, m->titel, m->schalt, m->hform, m->hfakt, m->ausgl, m->seikon};
    RunClock clock{};
    // A fixed clock keeps the title line predictable. Just 8 and 6 characters are copied, without
    // a terminating zero.
    std::memcpy(clock.CDAT, "20190305", 8);
    std::memcpy(clock.CZEIT, "071502", 6);
    STEUER(ierr, meld, Text<256>(dir.file("r.ini")), 14, 13, b, clock);
    // The next call in the same test rewrites these files, so no unit may keep one open.
    units.close_all();
    return ierr;
  }
  ScratchDir dir;
  UnitTable units;
  std::unique_ptr<Model> m = std::make_unique<Model>();
};

TEST_F(ControlStep, SharedValuesBySwitch) {
  struct Case {
    const char* control;
    double gewf, gfsuch, hfak;
    int fmth_w, fmth_d, fmti_w;
    int lpage, iform;
  };
  // GFSUCH is switch 6 divided by 10000: its default 30 gives 0.003 and 1 gives 0.0001, while 0
  // and -5 both give 0.001.
  for (const Case& c : {Case{"K", 1.0, 0.003, 1000.0, 8, 3, 8, 40, 1},
                        Case{"K 1=3 6=0 34=4 38=0", 10.0, 0.001, 10000.0, 9, 4, 9, 66, 0},
                        Case{"K 6=-5 34=3 38=7", 1.0, 0.001, 1000.0, 8, 3, 8, 40, 1},
                        Case{"K 6=1", 1.0, 0.0001, 1000.0, 8, 3, 8, 40, 1}}) {
    ASSERT_EQ(steuer(c.control), 0) << c.control;
    EXPECT_EQ(m->ausgl.GEWF, c.gewf) << c.control;
    EXPECT_DOUBLE_EQ(m->ausgl.GFSUCH, c.gfsuch) << c.control;
    EXPECT_EQ(m->hfakt.HFAK, c.hfak) << c.control;
    EXPECT_EQ(m->hform.FMTH_W, c.fmth_w);
    EXPECT_EQ(m->hform.FMTH_D, c.fmth_d);
    EXPECT_EQ(m->hform.FMTI_W, c.fmti_w);
    EXPECT_EQ(m->seikon.LPAGE, c.lpage) << c.control;
    EXPECT_EQ(m->seikon.IFORM, c.iform) << c.control;
    EXPECT_EQ(m->seikon.LPAGEV, 66);
  }
}

TEST_F(ControlStep, TitleLineDateTimeAndWeightMode) {
  ASSERT_EQ(steuer("K 2=1"), 0);
  // The 21 columns are compared blank for blank. The clock's 071502 appears as 07:15, without its
  // seconds.
  EXPECT_EQ(std::string(m->titel.CARB.sub(60, 80)), "DIAG  05-MAR-19 07:15");
  ASSERT_EQ(steuer("K 2=0"), 0);
  EXPECT_EQ(std::string(m->titel.CARB.sub(60, 63)), "INDV");
}

TEST_F(ControlStep, SwitchNormalisation) {
  struct Case {
    const char* control;
    int sw;
    int want;
  };
  // Switch 3 depends on switch 40: 40=7 becomes 2 and turns the default 1 of switch 3 into 2, and
  // 40=0 lifts a 0 to 1. With 40=3 the values 0 and 2 stay, but 5 becomes 1.
  for (const Case& c : {Case{"K 7=5", 7, 3}, Case{"K 7=-1", 7, 3}, Case{"K 10=-1", 10, 0}, Case{"K 10=4", 10, 0},
                        Case{"K 10=3", 10, 3}, Case{"K 40=-1", 40, 2}, Case{"K 40=7", 40, 2}, Case{"K 40=7", 3, 2},
                        Case{"K 40=0 3=0", 3, 1}, Case{"K 40=3 3=5", 3, 1}, Case{"K 40=3 3=2", 3, 2},
                        Case{"K 40=3 3=0", 3, 0}, Case{"K 8=12", 8, 1}, Case{"K 8=7", 8, 0}, Case{"K 8=-2", 8, 1},
                        Case{"K 9=0", 9, 1}, Case{"K 19=77", 19, 0}, Case{"K 19=16", 19, 16}}) {
    ASSERT_EQ(steuer(c.control), 0) << c.control;
    EXPECT_EQ(m->schalt.LOP(c.sw), c.want) << c.control << " switch " << c.sw;
  }
  // Switches 41 to 50 keep 0 in the fixed form; the keyword form sets up to 49.
  ASSERT_EQ(steuer("K 45=3 49=2"), 0);
  EXPECT_EQ(m->schalt.LOP(45), 3);
  EXPECT_EQ(m->schalt.LOP(49), 2);
  // Without the leading K this is the fixed form. Switches 2, 6, 23, 24 and 38 have nonzero
  // defaults in the keyword form, so their zeros show that these defaults do not carry over.
  ASSERT_EQ(steuer(" 0 0"), 0);
  EXPECT_EQ(m->schalt.LOP(2), 0);
  EXPECT_EQ(m->schalt.LOP(6), 0);
  EXPECT_EQ(m->schalt.LOP(23), 0);
  EXPECT_EQ(m->schalt.LOP(24), 0);
  EXPECT_EQ(m->schalt.LOP(38), 0);
  EXPECT_EQ(m->schalt.LOP(3), 1);  // height status 100
}

}  // namespace
}  // namespace tarvo8
