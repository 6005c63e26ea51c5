#include "control/page_control.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_file;
using testing_support::ScratchDir;

class PageControl : public ::testing::Test {
 protected:
  PageControl() {
    titel.CARB.assign("19/07 TESTNETZ");
    EXPECT_EQ(units.open(kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    // The first character is carriage control and is not printed: a blank starts a new line, '0'
    // leaves an empty line first.
    heads[0].assign(" KOPF 1");
    heads[1].assign("0KOPF 2");
    heads[2].assign(" KOPF 3");
  }
  std::string listing() {
    // Closing comes first so that the file is complete when it is read.
    units.close(kanal.IOUT);
    return read_file(dir.file("list.txt"));
  }
  // The page head as the listing shows it: form feed, rule, title line, rule.
  std::string head(int page) const {
    const std::string rule(123, '-');
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return "\f\n" + rule + "\n" + std::string(titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num +
           "\n" + rule + "\n";
  }

  ScratchDir dir;
  UnitTable units;
  KANAL kanal;
  SEIKON seikon;
  TITEL titel;
  // Declared after the objects it is built from, because members are initialised in this order.
  Listing lst{units, kanal, seikon, titel};
  HeadLine heads[3];
};

TEST_F(PageControl, NewPageWritesHeadAndBooksHeaderLines) {
  seikon.LREST = 0;
  SEIWEC(lst, 5, 2, heads);
  EXPECT_EQ(seikon.NSEITE, 1);
  // 3 lines of page head, 2 header lines and the 5 asked for.
  EXPECT_EQ(seikon.LREST, 40 - 10);
  EXPECT_EQ(listing(), head(1) + "KOPF 1\n\nKOPF 2\n");
}

TEST_F(PageControl, FitsExactlyWithoutHead) {
  seikon.LREST = 7;
  SEIWEC(lst, 7, 0, nullptr);
  EXPECT_EQ(seikon.LREST, 0);
  EXPECT_EQ(seikon.NSEITE, 0);
  SEIWEC(lst, 1, 0, nullptr);  // one more line than is free
  EXPECT_EQ(seikon.NSEITE, 1);
  EXPECT_EQ(seikon.LREST, 40 - 4);
  EXPECT_EQ(listing(), head(1));
}

// 0 lines are not more than 0 free lines, so no page begins.
TEST_F(PageControl, ZeroLinesOnFullPageWritesNothing) {
  seikon.LREST = 0;
  SEIWEC(lst, 0, 0, nullptr);
  EXPECT_EQ(seikon.LREST, 0);
  EXPECT_EQ(listing(), "");
}

// A request longer than a page is not split: 40 - 3 - 50 leaves -13.
TEST_F(PageControl, OversizedRequestLeavesNegativeRestAndNextCheckBreaks) {
  seikon.LREST = 0;
  SEIWEC(lst, 50, 0, nullptr);
  EXPECT_EQ(seikon.LREST, 40 - 53);
  SEIWEC(lst, 0, 0, nullptr);  // 0 > -13: a new page
  EXPECT_EQ(seikon.NSEITE, 2);
  EXPECT_EQ(listing(), head(1) + head(2));
}

TEST_F(PageControl, FullPageLengthWhenNotSmallFormat) {
  seikon.IFORM = 0;
  seikon.LREST = 0;
  SEIWEC(lst, 2, 0, nullptr);
  EXPECT_EQ(seikon.LREST, 66 - 5);
}

// The first count is tested, the second deducted: 10 do not fit into 5, so a page begins and 3 + 2
// lines are taken from 40.
TEST_F(PageControl, Seiwe2TestsOneCountAndBooksAnother) {
  seikon.LREST = 5;
  SEIWE2(lst, 10, 2, 0, nullptr);
  EXPECT_EQ(seikon.NSEITE, 1);
  EXPECT_EQ(seikon.LREST, 40 - 5);
  SEIWE2(lst, 30, 4, 0, nullptr);  // 30 fit into 35: books 4
  EXPECT_EQ(seikon.LREST, 31);
  EXPECT_EQ(seikon.NSEITE, 1);
}

TEST_F(PageControl, SeiergPrintsTableHeaderOnceWhenThereIsRoom) {
  seikon.LREST = 20;
  int32_t flag = 0;
  SEIERG(lst, 1, 1, 3, heads, 2, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(seikon.LREST, 18);  // header lines 2 and 3, one line each
  // With the flag at 1 the header is not repeated; only the one message line is deducted.
  SEIERG(lst, 1, 1, 3, heads, 2, flag);
  EXPECT_EQ(seikon.LREST, 17);
  EXPECT_EQ(seikon.NSEITE, 0);
  EXPECT_EQ(listing(), "\nKOPF 2\nKOPF 3\n");
}

TEST_F(PageControl, SeiergStartsPageWithWholeHeaderWhenTableDoesNotFit) {
  seikon.LREST = 2;  // n = 1 + 3 - 2 + 1 = 3 > 2
  int32_t flag = 0;
  SEIERG(lst, 1, 1, 3, heads, 2, flag);
  EXPECT_EQ(flag, 1);
  EXPECT_EQ(seikon.LREST, 40 - (3 + 1 + 3));
  EXPECT_EQ(listing(), head(1) + "KOPF 1\n\nKOPF 2\nKOPF 3\n");
}

TEST_F(PageControl, SeiergLaterMessageBreaksWithWholeHeader) {
  seikon.LREST = 1;
  int32_t flag = 1;
  SEIERG(lst, 2, 2, 3, heads, 2, flag);
  EXPECT_EQ(seikon.NSEITE, 1);
  // 3 lines of page head, 3 header lines and the 2 asked for.
  EXPECT_EQ(seikon.LREST, 40 - 8);
  int32_t other = 5;  // any other flag does nothing
  SEIERG(lst, 100, 100, 3, heads, 2, other);
  EXPECT_EQ(seikon.NSEITE, 1);
}

TEST_F(PageControl, PageNumbersCountOverTheRun) {
  for (int i = 0; i < 3; ++i) {
    seikon.LREST = 0;
    SEIWEC(lst, 1, 0, nullptr);
  }
  EXPECT_EQ(listing(), head(1) + head(2) + head(3));
}

}  // namespace
}  // namespace tarvo8
