#include "output/path_against_air_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "output_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;

TEST(PathFinding, ThresholdsInSinglePrecision) {
  const struct {
    double W, S;
    int32_t kind, stars;
  } cases[] = {
      {1.0, 0.4, 2025, 0},            // D = 0.6, S <= 0.15 + 0.47
      {1.0, 0.7, 0, 0},               // S above 0.62
      {1.0, 0.62, 2025, 0},           // the coefficients widened from single precision
      {1.0, 0.6200000047, 2025, 0},   // 0.15f + 0.47f = 0.62000000477
      {1.0, 0.6200000048, 0, 0},
      {3.0, 2.55, 0, 0},              // W >= 2: D = 0.45 < 0.5
      {3.0, 2.50, 2025, 0},           // D = 0.5
      {2.0, 1.52, 0, 0},              // W = 2 takes the rule of long paths (the quadratic one would flag)
      {1.99, 1.52, 2025, 0},
      {0.08, 0.0, 0, 0},              // short paths are never flagged
      {0.1, 0.01, 0, 0},              // 0.1 is below 0.1f
      {0.1000000015, 0.01, 2025, 0},  // just above 0.1f
      {1.0, 1.05, 0, 0},              // D = -0.05 lies above -0.05f
      {1.0, 1.0500000008, 2024, 1},
      {0.94, 1.0, 2024, 1},           // 60 m shorter
      {1.0, 1.07, 2024, 1},           // D = -0.07 lies above -0.07f
      {1.0, 1.0700000004, 2024, 2},
      {1.0, 1.1, 2024, 2},            // above -0.1f
      {1.0, 1.1000000016, 2024, 3},
      {1.0, 1.15, 2024, 3},           // above -0.15f
      {1.0, 1.1500000061, 2024, 4},
      {0.05, 5.0, 2024, 4},
      {1.0, 1.0, 0, 0},
  };
  for (const auto& c : cases) {
    const PathFinding f = path_finding(c.W, c.S);
    EXPECT_EQ(f.kind, c.kind) << c.W << " " << c.S;
    EXPECT_EQ(f.stars, c.stars) << c.W << " " << c.S;
  }
}

// Away from W = 1, where W squared differs from W, each coefficient of the quadratic limit
// 0.15 W² + 0.47 W decides on its own term.
TEST(PathFinding, QuadraticLimitAwayFromOneKilometre) {
  const struct {
    double W, S;
    int32_t kind;
  } cases[] = {
      {0.2, 0.09, 2025},   // limit 0.006 + 0.094 = 0.1
      {0.2, 0.11, 0},
      {0.5, 0.25, 2025},   // limit 0.0375 + 0.235 = 0.2725
      {0.5, 0.27, 2025},
      {0.5, 0.275, 0},
      {0.5, 0.3, 0},
      {1.5, 1.04, 2025},   // limit 0.3375 + 0.705 = 1.0425
      {1.5, 1.045, 0},
      {1.5, 1.1, 0},
      {1.5, 1.2, 0},
      {1.9, 1.43, 2025},   // limit 0.5415 + 0.893 = 1.4345
      {1.9, 1.44, 0},
      {1.9, 1.5, 0},
  };
  for (const auto& c : cases) {
    const PathFinding f = path_finding(c.W, c.S);
    EXPECT_EQ(f.kind, c.kind) << c.W << " " << c.S;
    EXPECT_EQ(f.stars, 0) << c.W << " " << c.S;
  }
}

class Serpen : public OutputFixture {
 protected:
  void run() { SERPEN(m->pts, m->sec, m->zaehl, lst_); }
  Listing lst_ = lst();
};

TEST_F(Serpen, EntriesOfBothKindsAndTheSummary) {
  const int32_t a = point(1234900123.0, 3500000.0, 5800000.0);
  const int32_t b = point(1234900124.0, 3500600.0, 5800800.0);  // 1 km from a
  const int32_t c = point(1234900125.0, 3500000.0, 5800400.0);  // 0.4 km from a
  section(a, b, 0.94);  // 60 m shorter: one star
  section(a, b, 1.0);   // as long as the air line
  section(c, a, 1.0);   // serpentine
  section(b, a, 0.5);   // 500 m shorter: four stars
  run();
  const std::string box = "|" + std::string(54, ' ') + "|";
  const std::vector<std::string> want = {
      " 5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG",
      " " + std::string(49, '-'),
      "            PKZ1        PKZ2",
      "     1234900123  1234900124    LUFTLINIE    1.00  MESSWEG ODER KOORD. FALSCH     *",
      std::string(31, ' ') + "MESSWEG      0.94",
      "     1234900125  1234900123    LUFTLINIE    0.40  SERPENTINE ?",
      std::string(27, ' ') + "    MESSWEG      1.00",
      "     1234900124  1234900123    LUFTLINIE    1.00  MESSWEG ODER KOORD. FALSCH  ****",
      std::string(31, ' ') + "MESSWEG      0.50",
      "",
      " " + std::string(54, '-'),
      box,
      "|        2 FEHLER **2024**  (MESSWEG  <  LUFTLINIE)    |",
      box,
      "|        1 FEHLER **2025**  (MESSWEG  >> LUFTLINIE)    |",
      box,
      " " + std::string(54, '-'),
  };
  // The header lines carry their own carriage control: their first column is dropped.
  std::vector<std::string> got = body();
  ASSERT_GE(got.size(), 3u);
  got[0] = " " + got[0];
  got[1] = " " + got[1];
  got[2] = " " + got[2];
  EXPECT_EQ(got, want);
}

TEST_F(Serpen, NoFindingStillPrintsTheCountsOnANewPage) {
  m->seikon.LREST = 30;
  const int32_t a = point(1234900123.0, 3500000.0, 5800000.0);
  section(a, point(1234900124.0, 3500000.0, 5801000.0), 1.0);
  run();
  const std::vector<std::string> all = listing();
  ASSERT_EQ(all.size(), 4u + 3u + 8u);
  EXPECT_EQ(all[0], "\f");
  EXPECT_EQ(all[4], "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG");
  EXPECT_EQ(all[10], "|        0 FEHLER **2024**  (MESSWEG  <  LUFTLINIE)    |");
  EXPECT_EQ(all[12], "|        0 FEHLER **2025**  (MESSWEG  >> LUFTLINIE)    |");
}

TEST_F(Serpen, PageBreaksRepeatTheHeaderLines) {
  const int32_t a = point(1234900123.0, 3500000.0, 5800000.0);
  const int32_t b = point(1234900124.0, 3500000.0, 5802000.0);
  for (int i = 0; i < 20; ++i) section(a, b, 1.0);  // 20 entries of 2 lines
  run();
  const std::vector<std::string> all = listing();
  // 40-line pages: head 3 + headers 3 leave 34 lines, 17 entries; then the rest.
  int pages = 0, heads = 0;
  for (const std::string& l : all) {
    pages += l == "\f";
    heads += l == "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG";
  }
  EXPECT_EQ(pages, 2);
  EXPECT_EQ(heads, 2);
  ASSERT_GT(all.size(), 42u);
  EXPECT_EQ(all[41], "\f");  // after the page advance, 40 printed lines
  EXPECT_EQ(m->seikon.LREST, 40 - 6 - 3 * 2 - 8);
}

}  // namespace
}  // namespace tarvo8
