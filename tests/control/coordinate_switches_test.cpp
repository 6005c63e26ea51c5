/*
 * Checks how ANALOP reports switches that need coordinates: a code in ierr and texts in the first
 * two message lines. Each test starts from switches that trigger nothing, changes some of them and
 * compares the result. Message lines are prefilled with x, so both an untouched line and an
 * incomplete overwrite show up.
 */
#include "control/coordinate_switches.h"

#include <gtest/gtest.h>

#include <string>

namespace tarvo8 {
namespace {

// Switches for which no rule holds.
SCHALT no_rule() {
  // The neutral value differs by switch: 4, 26, 30 and 31 trigger at 0 and so get 1 here, while 3
  // and 9 are neutral at 0.
  SCHALT s;
  s.LOP(3) = 0;
  s.LOP(4) = 1;
  s.LOP(9) = 0;
  s.LOP(26) = 1;
  s.LOP(30) = 1;
  s.LOP(31) = 1;
  s.LOP(32) = 0;
  return s;
}

Cmeld filled() {
  Cmeld m;
  for (int i = 1; i <= 4; ++i) m(i).assign(std::string(132, 'x'));
  return m;
}

TEST(Analop, NoRuleHolds) {
  Cmeld m = filled();
  // Starting at -1 proves that ANALOP itself stores the 0.
  int32_t ierr = -1;
  SCHALT s = no_rule();
  s.LOP(32) = 2;  // only the value 1 asks for the coordinate list
  ANALOP(ierr, m, s);
  EXPECT_EQ(ierr, 0);
  for (int i = 1; i <= 4; ++i) EXPECT_EQ(m(i), std::string(132, 'x'));
}

TEST(Analop, FirstRuleNamesItsSwitch) {
  struct Case {
    int32_t sw;
    int32_t value;
    int32_t code;
    std::string line1;
    std::string line2;
  };
  const std::string head = " LAGEKOORDINATEN WERDEN BEN\xD6" "TIGT F\xDC" "R ";
  // The switch value is printed two columns wide: -5 just fits, 998 turns into two asterisks. The
  // literals are split behind a byte escape because a hex escape swallows following hex digits,
  // such as the B of BERSICHT.
  const Case cases[] = {
      {3, 1, 29, head + "KORREKTIONEN", " STEUERPARAMETER  3 =  1"},
      {3, -5, 29, head + "KORREKTIONEN", " STEUERPARAMETER  3 = -5"},
      {3, 998, 29, head + "KORREKTIONEN", " STEUERPARAMETER  3 = **"},
      {4, 0, 30, head + "LUFTLINIENVERGLEICH", " STEUERPARAMETER  4 =  0"},
      {9, 2, 31, head + "NETZBILDKARTIERUNG", " STEUERPARAMETER  9 =  2"},
      {26, 0, 32, head + "PUNKTLAGEN\xDC" "BERSICHT", " STEUERPARAMETER 26 =  0"},
      {30, 0, 33, head + "SCHLEIFEN\xDC" "BERSICHT", " STEUERPARAMETER 30 =  0"},
      {31, 0, 34, head + "SCHLEIFENBERECHNUNG", " STEUERPARAMETER 31 =  0"},
      {32, 1, 35, head + "KOORDINATENLISTE", " STEUERPARAMETER 32 =  1"},
  };
  for (const auto& c : cases) {
    SCHALT s = no_rule();
    s.LOP(c.sw) = c.value;
    Cmeld m = filled();
    int32_t ierr = -1;
    ANALOP(ierr, m, s);
    EXPECT_EQ(ierr, c.code) << c.sw;
    EXPECT_EQ(m(1), c.line1) << c.sw;  // compared blank-padded to 132
    EXPECT_EQ(m(2), c.line2) << c.sw;
    EXPECT_EQ(m(3), std::string(132, 'x'));
    EXPECT_EQ(m(4), std::string(132, 'x'));
  }
}

TEST(Analop, LaterRulesKeepTheFirstCodeAndSwitch) {
  SCHALT s = no_rule();
  s.LOP(3) = 2;
  s.LOP(30) = 0;
  Cmeld m = filled();
  int32_t ierr = -1;
  ANALOP(ierr, m, s);
  EXPECT_EQ(ierr, 29);
  EXPECT_EQ(m(1), " LAGEKOORDINATEN WERDEN BEN\xD6" "TIGT F\xDC" "R VERSCHIEDENE FUNKTIONEN");
  EXPECT_EQ(m(2), "      AB STEUERPARAMETER  3 =  2");
  EXPECT_EQ(m(3), std::string(132, 'x'));

  // All seven rules; the first that holds is switch 4.
  SCHALT all;
  all.LOP(32) = 1;
  // ierr still holds 29 from the call above, so the 30 must come from this one.
  ANALOP(ierr, m, all);
  EXPECT_EQ(ierr, 30);
  EXPECT_EQ(m(2), "      AB STEUERPARAMETER  4 =  0");
}

}  // namespace
}  // namespace tarvo8
