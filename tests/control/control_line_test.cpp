#include "control/control_line.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

namespace tarvo8 {
namespace {

// The line blank-padded to 80 columns (longer lines kept as they are).
std::string line80(std::string s) {
  if (s.size() < 80) s.resize(80, ' ');
  return s;
}

// ---------------------------------------------------------------------------------------------
// SATZIP

TEST(Satzip, FindsTheNextToken) {
  struct Case {
    std::string line;
    int32_t s;
    int32_t e;
    int32_t first;
    int32_t after;
    int32_t status;
  };
  const Case cases[] = {
      {"K", 2, 80, 81, 81, -9},                  // blanks only
      {"K", 81, 80, 81, 81, -9},                 // start behind the end
      {"K 5=1 ", 2, 80, 3, 4, 0},                // a key ends at '='
      {"K 5=1 ", 4, 80, 4, 7, 1},                // value '1', its blank in column 6
      {"K 12 ", 2, 80, 3, 5, 0},                 // a key ends at a blank
      {"K =4 ", 2, 80, 3, 6, 1},
      {"= ", 1, 80, 1, 3, 1},                    // empty value
      {"K 5=1 24=0", 6, 80, 7, 9, 0},
      {"K 5=1 24=0", 9, 80, 9, 12, 1},
      {std::string(79, ' ') + "7", 2, 80, 80, 81, 0},     // key through the end column
      {std::string(78, ' ') + "=2", 2, 80, 79, 81, -1},   // value without its blank
      {"K 123456", 2, 5, 3, 6, 0},               // the key stops behind the end column
      {"K =123456", 2, 5, 3, 6, -1},
      {"K =1 3", 2, 5, 3, 6, 1},                 // the ending blank may lie in the end column
  };
  for (const auto& c : cases) {
    const std::string line = line80(c.line);
    int32_t first = -1;
    int32_t after = -1;
    int32_t status = 99;
    SATZIP(line.data(), "= ", c.s, c.e, first, after, status);
    EXPECT_EQ(status, c.status) << "'" << c.line << "' from " << c.s;
    EXPECT_EQ(first, c.first) << "'" << c.line << "' from " << c.s;
    EXPECT_EQ(after, c.after) << "'" << c.line << "' from " << c.s;
  }
}

TEST(Satzip, UsesTheGivenSeparators) {
  const std::string line = line80(" a:b;c ");
  int32_t first = 0;
  int32_t after = 0;
  int32_t status = 0;
  SATZIP(line.data(), ":;", 1, 80, first, after, status);
  EXPECT_EQ(status, 0);
  EXPECT_EQ(first, 2);
  EXPECT_EQ(after, 3);
  SATZIP(line.data(), ":;", 3, 80, first, after, status);
  EXPECT_EQ(status, 1);
  EXPECT_EQ(first, 3);
  EXPECT_EQ(after, 6);
}

// ---------------------------------------------------------------------------------------------
// STALIN

const std::map<int, int32_t> kDefaults = {{2, 2},  {3, 1},  {6, 30}, {8, 1},
                                          {12, 82}, {23, 1}, {24, 2}, {38, 1}};

// The switch table after the reset and the keyword line.
SCHALT apply(const std::string& line) {
  SCHALT s;
  const std::string l = line80(line);
  STALIN(1, l.data(), s);
  STALIN(2, l.data(), s);
  return s;
}

// Compares all 50 switches with the defaults changed by `changes`.
void expect_switches(const SCHALT& s, const std::map<int, int32_t>& changes,
                     const std::string& what) {
  for (int i = 1; i <= 50; ++i) {
    int32_t expected = 0;
    if (auto d = kDefaults.find(i); d != kDefaults.end()) expected = d->second;
    if (auto c = changes.find(i); c != changes.end()) expected = c->second;
    EXPECT_EQ(s.LOP(i), expected) << what << ": switch " << i;
  }
}

TEST(Stalin, ResetSetsTheDefaults) {
  SCHALT s;
  for (int i = 1; i <= 50; ++i) s.LOP(i) = 99;
  const std::string line = line80("K 5=1");
  STALIN(1, line.data(), s);  // the line plays no part in the reset
  expect_switches(s, {}, "reset");
}

TEST(Stalin, KeywordForm) {
  struct Case {
    std::string line;
    std::map<int, int32_t> changes;
  };
  const Case cases[] = {
      {"K 5=1 24=0", {{5, 1}, {24, 0}}},
      {"k 3=2 3", {}},                            // the key alone resets its default
      {"K 3 = 2", {}},                            // '=' alone is an empty value, '2' a key
      {"K 60=1", {}},
      {"K =4", {}},
      {"K 6=999", {}},
      {"K 6=-9", {{6, -9}}},
      {"K 6=-10", {}},
      {"K 6=998", {{6, 998}}},
      {std::string("K") + std::string(76, ' ') + "7=2", {}},  // '=2' ends in column 80
      {std::string("K") + std::string(75, ' ') + "7=2", {{7, 2}}},
      {"K 3=0 2=0", {{2, 0}, {3, 0}}},
      {"K 3 =0", {{3, 0}}},
      {"K3=0", {{3, 0}}},                         // tokens start in column 2
      {"K 12=5 =7", {{12, 7}}},                   // the key stays current
      {"K 5=1 X=3", {{5, 1}}},                    // no key after 'X': its value is ignored
      {"K 5=1 0=3 50=4 -2=5", {{5, 1}}},
      {"K 5=1 5=x", {}},                          // the key resets switch 5 to 0
      {"K 5=1 5=", {}},
      {"K 5=1.5 6=1,5", {{6, 30}}},
      {"K +5=+7 05=8", {{5, 8}}},
      {"K 5=1 2", {{5, 1}}},
      {"K 49=5 45=1 41=-1", {{41, -1}, {45, 1}, {49, 5}}},
      {"K 5=1 6=2=3", {{5, 1}}},                  // '2=3' is no number
      {"K 5=1 8 = 4", {{5, 1}}},
      {"K 4=7" + std::string(75, ' ') + "8=9 ", {{4, 7}}},  // columns beyond 80 do not count
      {"C 5=1", {}},                              // not the keyword form
      {" 1 2 0", {}},                             // the fixed form is read elsewhere
  };
  for (const auto& c : cases) expect_switches(apply(c.line), c.changes, "'" + c.line + "'");
}

TEST(Stalin, OtherModesApplyTheLineOverTheCurrentSwitches) {
  SCHALT s;
  const std::string blank = line80("");
  STALIN(1, blank.data(), s);
  s.LOP(5) = 7;
  s.LOP(6) = 12;
  const std::string line = line80("K 6");
  STALIN(0, line.data(), s);
  expect_switches(s, {{5, 7}}, "mode 0");
  const std::string fixed = line80(" 1 2 0");
  STALIN(-1, fixed.data(), s);  // no keyword line: nothing changes
  expect_switches(s, {{5, 7}}, "mode -1");
}

}  // namespace
}  // namespace tarvo8
