// Whole runs through the adjustment: the course switch, the stops before and after the passes,
// the singular matrix, and adjusted heights against an independent solution.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

class AdjustmentRun : public RunFixture {
 protected:
  bool has(const std::vector<std::string>& lst, const std::string& text) const {
    for (const auto& l : lst) {
      if (l.find(text) != std::string::npos) return true;
    }
    return false;
  }
  int count(const std::vector<std::string>& lst, const std::string& text) const {
    int n = 0;
    for (const auto& l : lst) n += l.find(text) != std::string::npos ? 1 : 0;
    return n;
  }
  void add_floating_part() {
    // Two points 100004 and 100005 that no known height reaches.
    section_records.insert(section_records.end() - 1, section_record(1, 4, 1, 5, 12345, 80));
  }
  static bool closing_block(const std::vector<std::string>& lst) {
    return lst.size() >= 6 && lst[lst.size() - 1] == std::string(111, '*') && lst[lst.size() - 6].empty();
  }
};

TEST_F(AdjustmentRun, ReductionRunIteratesAndListsEveryBlock) {
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_TRUE(has(lst, "AUSGLEICHUNGSERGEBNIS: 1. LINIENLISTE"));
  EXPECT_TRUE(has(lst, "AUSGLEICHUNGSERGEBNIS: 2. KNOTEN UND ANSCHLUSSPUNKTE"));
  EXPECT_TRUE(has(lst, "AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN"));
  EXPECT_TRUE(has(lst, "ITERATIONSSCHRITTE"));  // height status 100: normal-orthometric passes
  EXPECT_TRUE(has(lst, "REDUZIERT"));
  EXPECT_TRUE(closing_block(lst));
}

TEST_F(AdjustmentRun, WithoutReductionOnePassAndNoIterationList) {
  control = "K 40=3 3=0";
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_EQ(count(lst, "AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN"), 1);
  EXPECT_FALSE(has(lst, "ITERATIONSSCHRITTE"));
  EXPECT_TRUE(has(lst, "OHNE RED."));
}

TEST_F(AdjustmentRun, DiagnosisHeightsAgreeWithAnIndependentSolution) {
  // Diagnosis weights (1e-7) leave the heights to the two lines from A to C:
  // A-B-C, 1.0 m over 3.5 km, and C-A walked backwards, 1.08 m over 1.2 km.
  control = "K 40=3 3=0 2=1";
  section_records[2] = section_record(1, 3, 1, 1, -108000, 120);
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const long double g = 1e-7L, p1 = 1.0L / 3.5L, p2 = 1.0L / 1.2L;
  // Normal equations of x_A, x_C.
  const long double n11 = g + p1 + p2, n12 = -(p1 + p2), n22 = g + p1 + p2;
  const long double r1 = g * 100.0L - p1 * 1.0L - p2 * 1.08L;
  const long double r2 = g * 101.0L + p1 * 1.0L + p2 * 1.08L;
  const long double det = n11 * n22 - n12 * n12;
  const double xa = static_cast<double>((r1 * n22 - n12 * r2) / det);
  const double xc = static_cast<double>((n11 * r2 - n12 * r1) / det);
  char want_a[16];
  char want_c[16];
  std::snprintf(want_a, sizeof want_a, "%8.3f", xa);
  std::snprintf(want_c, sizeof want_c, "%8.3f", xc);
  const auto lst = listing();
  bool found_a = false;
  bool found_c = false;
  for (const auto& l : lst) {
    // The node block of the results; the line list names the points again further down.
    if (l.find("ANSCHLUSS A") != std::string::npos && l.size() > 60) found_a = found_a || l.substr(51, 8) == want_a;
    if (l.find("ANSCHLUSS C") != std::string::npos && l.size() > 60) found_c = found_c || l.substr(51, 8) == want_c;
  }
  EXPECT_TRUE(found_a) << want_a;
  EXPECT_TRUE(found_c) << want_c;
  // Far from the file heights: the lines decide.
  EXPECT_GT(std::fabs(xa - 100.0), 0.01);
  // The line residuals share the misclosure of 80 mm in the ratio of the weights.
  const double v1 = (xc - xa - 1.0) * 1000.0;
  char want_v1[16];
  std::snprintf(want_v1, sizeof want_v1, "%12.2f", v1);
  EXPECT_TRUE(has(lst, want_v1)) << want_v1;
}

TEST_F(AdjustmentRun, CourseOneStopsAfterTheAdjustment) {
  control = "K 10=1";
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
  const auto lst = listing();
  EXPECT_TRUE(has(lst, "AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN"));
  EXPECT_TRUE(closing_block(lst));
}

TEST_F(AdjustmentRun, CourseThreeAnalysesWithoutAdjustment) {
  control = "K 10=3";
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  EXPECT_TRUE(has(lst, "4. ABSCHNITT: STATISTISCHE ANGABEN"));
  EXPECT_FALSE(has(lst, "AUSGLEICHUNGSERGEBNIS"));
  EXPECT_TRUE(closing_block(lst));
}

struct StopCase {
  const char* name;
  const char* control;
  int setup;  // 0 floating part, 1 coordinates missing at B, 2 gravity missing at B
  int32_t code;
  const char* text;
  const char* listed = nullptr;  // the listing's message, when it differs from line 1
};

void PrintTo(const StopCase& c, std::ostream* os) { *os << c.name; }

class AdjustmentStops : public AdjustmentRun, public ::testing::WithParamInterface<StopCase> {};

TEST_P(AdjustmentStops, CodeMessageAndListing) {
  const StopCase& c = GetParam();
  control = c.control;
  if (c.setup == 0) add_floating_part();
  if (c.setup == 1) {
    points[1].E = "";
    points[1].N = "";
  }
  if (c.setup == 2) points[1].G = "";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, c.code);
  EXPECT_EQ(r.meld[0], line132(c.text));
  EXPECT_EQ(r.meld[1], line132(""));
  const auto lst = listing();
  // In the listing: an empty line, then the message line; it ends the listing unless a file
  // for the missing data is listed behind it.
  const std::string listed = c.listed != nullptr ? c.listed : c.text;
  const int at = find(lst, listed);
  ASSERT_GE(at, 1) << listed;
  EXPECT_EQ(lst[static_cast<std::size_t>(at - 1)], "");
  if (c.listed == nullptr) {
    EXPECT_EQ(at, static_cast<int>(lst.size()) - 1);
  }
  EXPECT_FALSE(closing_block(lst));
}

INSTANTIATE_TEST_SUITE_P(
    All, AdjustmentStops,
    ::testing::Values(
        StopCase{"ApproximateHeightsMissing", "K", 0, 43,
                 "**** STOP WEGEN FEHLENDER, NICHT BERECHENBARER NAEHRUNGSHOEHEN ****"},
        StopCase{"CoordinatesMissing", "K", 1, 43, "**** STOP WEGEN FEHLENDER ODER FEHLERHAFTER PUNKTDATEN ****"},
        StopCase{"SingularMatrix", "K 40=3 3=0", 0, 15, "**** MATRIX SINGULAER, KEINE ERGEBNISSE ****"},
        // Every point has coordinates, so the missing gravity can be interpolated: code 40.
        StopCase{"GravityMissingForNormalHeights", "K 40=2", 2, 40, "**** BITTE FEHLENDE SCHWEREWERTE BEIBRINGEN ****",
                 "**** STOP WEGEN FEHLENDER SCHWEREWERTE ****"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(AdjustmentRun, GravityMissingWithNormalOrthometricReductionRunsThrough) {
  control = "K 40=0";  // height status 100: switch 3 = 1
  points[1].G = "";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0) << r.meld[0];
}

}  // namespace
}  // namespace tarvo8
