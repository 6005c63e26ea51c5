/*
 * Checks the sorted list of new heights that NIPPRI prints: its legend, the columns of a point
 * line, the page breaks and the switch settings that replace or suppress it. Tests add points with
 * pt(), set switches in the shared model m and call run(); list_lines() then cuts the point lines
 * out of the listing, while body() and listing() serve for the legend and the paging. A test that
 * runs NIPPRI again opens the list file anew first, so that the text compared comes from one run.
 */
#include "output/new_heights_list.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "output_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;

const std::string kRule(123, '-');
const std::string kColumns =
    "LFNR        PKZ P AP A NHN-HOEHE   JB     JM FESTLEGUNG UND NAME DES NIVP         RECHTS        HOCH     LIN/SCH    SCHWERE";

class Nippri : public OutputFixture {
 protected:
  // These label texts also stand in kColumns, so the two have to be changed together.
  Nippri() {
    m->label.Z6HO.assign("   NHN");
    m->label.Z6RW.assign("RECHTS");
    m->label.Z6HW.assign("  HOCH");
    m->schalt.LOP(2) = 0;
    m->schalt.LOP(40) = 0;
  }
  void run() { NIPPRI(m->pts, m->sec, m->zaehl, m->schalt, m->label, m->hform, m->fehlw, lst_); }
  // A point with a section of designation bez.
  int32_t pt(double id, const std::string& bez = "12345.1 123B") {
    const int32_t k = point(id, 3500000.123, 5800000.456);
    m->pts.HPON(k) = 123.4567;
    m->pts.SW(k) = 981234.567;
    m->pts.CNAM(k).assign("PUNKT A");
    section(k, other_, 1.0, bez, 20190305);
    return k;
  }
  // The printed list line: running number and the buffer's fields.
  static std::string line(int lfnr, const std::string& id, const std::string& p_ap_a, const std::string& rest) {
    // The running number is right-aligned in four columns. It may have at most four digits,
    // because 4 - n.size() is unsigned and would wrap.
    std::string n = std::to_string(lfnr);
    return std::string(4 - n.size(), ' ') + n + " " + id + " " + p_ap_a + " " + rest;
  }
  // The lines of the list proper: after the legend's closing rule, up to the end text.
  std::vector<std::string> list_lines() {
    const std::vector<std::string> b = body();
    std::vector<std::string> out;
    bool in = false;
    for (std::size_t i = 0; i < b.size(); ++i) {
      if (b[i] == "ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)") break;
      // A page break repeats the section title, rules and column heading among the points, so
      // these are dropped along with blank lines.
      if (in && b[i] != kRule && b[i] != kColumns && !b[i].empty() &&
          b[i].rfind("11.ABSCHNITT", 0) != 0) {
        out.push_back(b[i]);
      }
      // Tested after the collecting step, so the last legend line itself is not taken as a point.
      // It is accepted with or without its indentation.
      if (b[i] == "9=KEIN PUNKT D. AMTL.NACHWEISES)" || b[i] == std::string(22, ' ') + "9=KEIN PUNKT D. AMTL.NACHWEISES)") in = true;
    }
    return out;
  }
  // The far end of every section made by pt(). It is created before any test body runs, and its
  // high number sorts it behind the test's own points, so a list has one line more than the points
  // a test adds.
  int32_t other_ = point(9999900001.0);
  Listing lst_ = lst();
};

// Shows the sorting as well: the other point was entered first, but 1234900123 has the lower
// number and gets running number 1.
TEST_F(Nippri, ListLineColumnByColumn) {
  m->pts.IPST(other_) = 9;
  m->pts.CNAM(other_).assign("ANDERER");
  pt(1234900123.0);
  run();
  const std::vector<std::string> l = list_lines();
  ASSERT_EQ(l.size(), 2u);
  const std::string name = "PUNKT A" + std::string(23, ' ');
  EXPECT_EQ(l[0], line(1, "1234900123", "0    1", " 123.457  2019 201903 VM " + name +
                                                 "   3500000.123 5800000.456 1 123B  981234.567"));
  EXPECT_EQ(l[1].substr(0, 22), line(2, "9999900001", "9    1", "").substr(0, 22));
  // Index 105 is buffer column 101, where LIN/SCH begins; from "12345.1 123B" it takes the part
  // after the dot.
  EXPECT_EQ(l[1].substr(105, 6), "1 123B");  // the designation of its section
}

TEST_F(Nippri, ConnectionPointsKindOfHeightAndMissingValues) {
  m->schalt.LOP(2) = 2;
  const int32_t c = pt(1000001.0);
  m->pts.LPAP(c) = 3;
  const int32_t prov = pt(1000002.0, "36281 000123");
  m->pts.IHST(prov) = 0;  // provisional old height: A = 1
  // Marking YPKO alone as missing is enough to blank both coordinates, as the check of columns 74
  // to 100 shows.
  m->pts.YPKO(prov) = m->fehlw.KMISS;
  m->pts.SW(prov) = m->fehlw.SMISS;
  const int32_t fresh = pt(1000003.0, "12345.3  123");
  m->pts.HPOE(fresh) = m->fehlw.HMISS;  // no old height: A = 1 whatever IHST says
  m->pts.IHST(fresh) = 8;
  const int32_t eight = pt(1000004.0, "12345.2  12 ");
  m->pts.IHST(eight) = 8;
  m->pts.IPST(eight) = -9;  // still at its preset: asterisks
  run();
  const std::vector<std::string> l = list_lines();
  ASSERT_EQ(l.size(), 5u);
  // Buffer column c: column c + 6 of the record, c + 5 once the carriage control is dropped.
  auto cols = [](const std::string& s, int a, int b) {
    return s.size() >= static_cast<std::size_t>(a + 4) ? s.substr(static_cast<std::size_t>(a + 4), static_cast<std::size_t>(b - a + 1))
                                                       : std::string("?");
  };
  // Column 12 holds P, column 15 the connection mark A and column 17 the kind of height. With
  // switch 2 at 2 a connection point shows A instead of its exponent 3, and LIN/SCH holds an
  // asterisk in place of the designation.
  EXPECT_EQ(cols(l[0], 12, 17), "0  A 1");
  EXPECT_EQ(cols(l[0], 101, 106), "*     ");
  EXPECT_EQ(cols(l[1], 12, 17), "0    1");
  // A designation without a dot also gets the asterisk, and its leading zeros turn blank: 000123
  // becomes "  123" behind it.
  EXPECT_EQ(cols(l[1], 101, 106), "*  123");
  EXPECT_EQ(l[1].size(), 5u + 106u);  // no coordinates and no gravity: the line ends with LIN/SCH
  EXPECT_EQ(cols(l[1], 74, 100), std::string(27, ' '));
  EXPECT_EQ(cols(l[2], 17, 17), "1");
  EXPECT_EQ(cols(l[2], 101, 106), "3  123");
  EXPECT_EQ(cols(l[3], 12, 17), "*    8");
  EXPECT_EQ(cols(l[3], 101, 106), "2  12 ");

  // Individual weights: the exponent in the AP columns.
  m->schalt.LOP(2) = 0;
  // No lines are left on the page, so the second run begins on a new one.
  m->seikon.LREST = 0;
  ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  run();
  EXPECT_EQ(cols(list_lines()[0], 12, 17), "0  3 1");
}

TEST_F(Nippri, LegendBySwitches40And2) {
  const struct {
    int32_t s40, s2;
    const char* nn;
    const char* ap;  // nullptr: the AP and LIN/SCH lines are left out
  } cases[] = {
      {4, 0, "NHN    = NORMALHOEHE IN M", "AP    = GEWICHTSEXPONENT BEI ANSCHLUSSPUNKT"},
      {2, 2, "NHN    = NORMALHOEHE IN M", "AP    = KENNUNG FUER ANSCHLUSSPUNKT (A)"},
      {3, 0, "NN     = NEUE HOEHE UEBER NN  IN M", "AP    = GEWICHTSEXPONENT BEI ANSCHLUSSPUNKT"},
      {0, 5, "NN     = NEUE HOEHE UEBER NN  IN M", nullptr},
  };
  pt(1000001.0);
  for (const auto& c : cases) {
    m->schalt.LOP(40) = c.s40;
    m->schalt.LOP(2) = c.s2;
    ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    run();
    const std::vector<std::string> b = body();
    ASSERT_GE(b.size(), 14u);
    EXPECT_EQ(b[0], "11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)");
    EXPECT_EQ(b[1], kRule);
    EXPECT_EQ(b[2], "ERLAEUTERUNG DER ABKUERZUNGEN :");
    EXPECT_EQ(b[3].substr(0, 36), " LFNR  = LAUFENDE NUMMER IM AUSDRUCK");
    EXPECT_EQ(b[3].substr(59), c.nn) << c.s40;
    // The AP and LIN/SCH lines come and go together; when they are printed, all later legend lines
    // move down by two.
    const std::size_t shift = c.ap != nullptr ? 2 : 0;
    if (c.ap != nullptr) {
      EXPECT_EQ(b[5].substr(1, std::string(c.ap).size()), c.ap);
      EXPECT_EQ(b[6], std::string(59, ' ') + "LIN/SCH=LINIEN- ODER SCHLEIFENZUGEHOERIGKEIT");
    }
    EXPECT_EQ(b[5 + shift].substr(0, 22), " P     = PUNKTSTATUS (");
    // The umlaut is a single Latin-1 byte, so it counts as one column.
    EXPECT_EQ(b[7 + shift], std::string(22, ' ') + "6=FESTPUNKT,NUR KOBAM. ZUG\xC4NGL.," + std::string(29, ' ') +
                                "8=KEINE HOEHE ANGEGEBEN)");
    EXPECT_EQ(b[11 + shift], kRule);
    EXPECT_EQ(b[12 + shift], kColumns);
    EXPECT_EQ(b[13 + shift], kRule);
    EXPECT_EQ(b.back(), "ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)");
    EXPECT_EQ(b[b.size() - 2], "");
  }
}

TEST_F(Nippri, DiagnosisComputationAndSwitch35) {
  pt(1000001.0);
  // With switch 2 at 1 the list never appears: the note comes for switch 35 at 1, or at 0 with
  // switch 7 at 2, and the other two rows print nothing. Switch 35 at 1 also suppresses the list
  // when switch 2 is 0.
  const struct {
    int32_t s2, s35, s7;
    bool note, list;
  } cases[] = {
      {1, 0, 2, true, false}, {1, 1, 0, true, false}, {1, 0, 0, false, false}, {1, 2, 1, false, false},
      {0, 1, 0, false, false}, {2, 0, 2, false, true},
  };
  for (const auto& c : cases) {
    m->schalt.LOP(2) = c.s2;
    m->schalt.LOP(35) = c.s35;
    m->schalt.LOP(7) = c.s7;
    // A partly used page, so that the form feed before the note and the reset to 0 in the silent
    // cases can be told from the starting state.
    m->seikon.LREST = 25;
    ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    run();
    const std::vector<std::string> all = listing();
    if (c.note) {
      // The page head's text is taken from the listing itself and so is not checked; the size test
      // avoids reading past the end of a short listing.
      EXPECT_EQ(all, (std::vector<std::string>{"\f", kRule, all.size() > 2 ? all[2] : "", kRule,
                                               "11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)",
                                               kRule, "", "*** Keine NEUEN H\xD6HEN wegen Diagnoseberechnung! ***"}));
    } else if (!c.list) {
      EXPECT_TRUE(all.empty()) << c.s2 << c.s35 << c.s7;
      EXPECT_EQ(m->seikon.LREST, 0);  // the next section starts a new page
    } else {
      EXPECT_EQ(list_lines().size(), 2u);
    }
  }
}

TEST_F(Nippri, PageBreaksRepeatTheFourHeaderLines) {
  for (int i = 0; i < 40; ++i) pt(1000001.0 + i);
  run();
  const std::vector<std::string> all = listing();
  int pages = 0, columns = 0;
  for (const std::string& l : all) {
    pages += l == "\f";
    columns += l == kColumns;
  }
  // Page 1: head 3, headers 2, the legend's 14 lines (15 booked) and 40 - 3 - 2 - 15 = 20 points.
  EXPECT_EQ(pages, 2);
  // One heading belongs to the legend's 14 lines, the other to the top of page 2.
  EXPECT_EQ(columns, 2);
  ASSERT_GT(all.size(), 45u);
  // Index 0 is the first form feed, and 39 printed lines follow it, so the second form feed stands
  // at index 40.
  EXPECT_EQ(all[1 + 3 + 2 + 14 + 20], "\f");
}

TEST_F(Nippri, ClosingLinesFollowAFullPageWithoutAPageCheck) {
  for (int i = 0; i < 19; ++i) pt(1000001.0 + i);  // with the other point: 20, page 1 is full
  run();
  EXPECT_EQ(m->seikon.LREST, 0);
  const std::vector<std::string> all = listing();
  EXPECT_EQ(std::count(all.begin(), all.end(), "\f"), 1);
  // The form feed, the 39 lines of the full page, then the blank line and the end text, which are
  // printed although no line is left.
  ASSERT_EQ(all.size(), 1u + 39u + 2u);
  EXPECT_EQ(all.back(), "ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)");
}

}  // namespace
}  // namespace tarvo8
