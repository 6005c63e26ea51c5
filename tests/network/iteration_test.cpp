#include "network/iteration.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

// New heights of one pass: (point number, new height), in the order the line list hands them in.
using Pass = std::vector<std::pair<int32_t, double>>;

class Iteration : public ::testing::Test {
 protected:
  Iteration() {
    m->titel.CARB.assign("19/07 ITERATION");
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    m->zaehl.NPKT = 3;
    m->pts.PPKZ(1) = 100001;
    m->pts.PPKZ(2) = 350100002;
    m->pts.PPKZ(3) = 7;
    for (int k = 1; k <= 3; ++k) m->pts.HPON(k) = 100.0 * k;
  }

  // The state before the first pass, as the run sets it (every entry but the first of the step
  // tables holds rubbish, so that a step that is not cleared shows).
  void start(int32_t s3, int32_t s45) {
    m->schalt.LOP(3) = s3;
    m->schalt.LOP(45) = s45;
    ITERA& it = m->itera;
    it.G10I.fill(7.5);
    it.K10I.fill(3);
    it.MAXIT = 10;
    it.DHGRENZ = 0.001;
    it.G10I(1) = 0.0;
    it.K10I(1) = 1;
    it.ITNR = 1;
    it.ITZUST = (s3 == 0 || s45 < 2) ? 1 : 0;
  }
  // One pass: new heights through MAXDELH, then the decision. Returns the state afterwards.
  int32_t pass(const Pass& heights) {
    for (const auto& [k, h] : heights) MAXDELH(m->pts.HPON(k), h, k, m->itera);
    PRUDELH(m->pts, m->schalt, m->itera, lst);
    ++passes;
    return m->itera.ITZUST;
  }
  // Passes until the run would leave the loop (at most 20, so a fault cannot hang the test);
  // pass i (from 0) changes the heights by make(i).
  template <class F>
  void run_passes(F make) {
    while (m->itera.ITZUST != 2 && passes < 20) pass(make(passes));
  }
  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }
  std::vector<std::string> block_head(int page) const {
    const std::string rule(123, '-');
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return {"\f", rule, std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num, rule,
            "ITERATIONSSCHRITTE", "------------------", ""};
  }

  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  int passes = 0;
};

// ---- MAXDELH -----------------------------------------------------------------------------------

TEST_F(Iteration, NewHeightReplacesWorkingHeightAndLargestSignedChangeIsKept) {
  start(1, 3);
  double h = 10.0;
  MAXDELH(h, 10.004, 2, m->itera);
  EXPECT_EQ(h, 10.004);
  EXPECT_NEAR(m->itera.G10I(1), 0.004, 1e-15);
  EXPECT_EQ(m->itera.K10I(1), 2);
  h = 5.0;
  MAXDELH(h, 4.99, 3, m->itera);  // larger in magnitude, negative
  EXPECT_EQ(h, 4.99);
  EXPECT_NEAR(m->itera.G10I(1), -0.01, 1e-15);
  EXPECT_EQ(m->itera.K10I(1), 3);
  h = 1.0;
  MAXDELH(h, 1.002, 1, m->itera);  // smaller: the record stays
  EXPECT_EQ(h, 1.002);
  EXPECT_NEAR(m->itera.G10I(1), -0.01, 1e-15);
  EXPECT_EQ(m->itera.K10I(1), 3);
  EXPECT_EQ(m->itera.G10I(2), 7.5);  // other steps untouched
}

TEST_F(Iteration, OfEqualChangesTheFirstPointStaysRecorded) {
  struct Case {
    Pass heights;
    int32_t point;
    double change;
  };
  // Points 2 and 3 both change by 0.25 m, one up and one down.
  const Case cases[] = {{{{3, 300.25}, {2, 199.75}}, 3, 0.25}, {{{2, 199.75}, {3, 300.25}}, 2, -0.25}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.point);
    m->pts.HPON(2) = 200.0;
    m->pts.HPON(3) = 300.0;
    start(1, 3);
    for (const auto& [k, h] : c.heights) MAXDELH(m->pts.HPON(k), h, k, m->itera);
    EXPECT_EQ(m->itera.K10I(1), c.point);
    EXPECT_EQ(m->itera.G10I(1), c.change);
  }
}

// ---- PRUDELH: the sequences of passes --------------------------------------------------------

TEST_F(Iteration, WithoutReductionOnePassAndNoListing) {
  const std::pair<int32_t, int32_t> cases[] = {{0, 3}, {0, 0}, {1, 1}, {2, 0}};
  for (const auto& [s3, s45] : cases) {
    SCOPED_TRACE(testing::Message() << "switch 3 = " << s3 << ", switch 45 = " << s45);
    passes = 0;
    start(s3, s45);
    EXPECT_EQ(m->itera.ITZUST, 1);  // the first pass is the final pass
    // Even a large change does not bring another pass.
    run_passes([&](int i) { return Pass{{2, 200.0 + 0.5 * (i + 1)}}; });
    EXPECT_EQ(passes, 1);
    EXPECT_EQ(m->itera.ITZUST, 2);
    EXPECT_EQ(m->itera.ITNR, 1);
  }
  EXPECT_TRUE(listing().empty());
}

TEST_F(Iteration, SettlingAfterTwoIteratingPasses) {
  start(1, 3);
  m->seikon.LREST = 30;  // room enough, yet the block starts a new page
  EXPECT_EQ(pass({{1, 100.02}, {2, 200.05}, {3, 299.99}}), 0);  // 0.05 m at point 2
  EXPECT_EQ(m->itera.ITNR, 2);
  EXPECT_EQ(m->itera.G10I(2), 0.0);  // the new step starts cleared
  EXPECT_EQ(m->itera.K10I(2), 1);
  EXPECT_EQ(pass({{1, 100.0198}, {2, 200.0504}, {3, 299.9903}}), 1);  // 0.0004 at point 2
  EXPECT_EQ(m->itera.ITNR, 2);  // the final pass records into the same step
  EXPECT_EQ(pass({{1, 100.0198}, {2, 200.0503}, {3, 299.9903}}), 2);  // final pass, -0.0001
  EXPECT_EQ(m->itera.ITNR, 2);
  EXPECT_NEAR(m->itera.G10I(2), 0.0004, 1e-9);

  std::vector<std::string> expected = block_head(1);
  expected.push_back("  1. ITERATIONSCHRITT: DH(MAX) =   0.0500 >    0.0010 BEI      350100002");
  expected.push_back("  2. ITERATIONSCHRITT: DH(MAX) =   0.0004 <    0.0010 BEI      350100002");
  EXPECT_EQ(listing(), expected);
  // The head's three lines, the block's three and one per step were booked.
  EXPECT_EQ(m->seikon.LREST, 40 - (3 + 3 + 2));
}

TEST_F(Iteration, LargerChangeInTheFinalPassCountsForTheLastStep) {
  start(1, 3);
  EXPECT_EQ(pass({{3, 300.0005}}), 1);  // settled at once
  EXPECT_EQ(pass({{2, 199.997}}), 2);   // the final pass moves point 2 by -0.003
  std::vector<std::string> expected = block_head(1);
  expected.push_back("  1. ITERATIONSCHRITT: DH(MAX) =  -0.0030 >    0.0010 BEI      350100002");
  expected.push_back("");
  expected.push_back("**** MAXIMALE ANZAHL VON  10 ITERATIONEN UEBERSCHRITTEN ****");
  EXPECT_EQ(listing(), expected);
}

TEST_F(Iteration, NeverSettlingStopsAfterTenStepsWithTheLimitMessage) {
  start(2, 3);
  // Point 1 moves by 0.0123 m in every pass, point 3 by more from the fourth pass on.
  run_passes([](int i) {
    return Pass{{1, 100.0 + 0.0123 * (i + 1)}, {3, 300.0 - (i >= 3 ? 0.02 : 0.001) * (i + 1)}};
  });
  EXPECT_EQ(passes, 11);  // ten iterating passes and the final pass
  EXPECT_EQ(m->itera.ITNR, 10);

  const std::vector<std::string> out = listing();
  std::vector<std::string> expected = block_head(1);
  // Steps 1 to 3: point 1 (+0.0123 beats -0.001). Step 4: point 3 jumps from 299.997 to
  // 299.92; then it moves by -0.02 a pass, and the final pass (-0.02 again) adds nothing larger.
  expected.push_back("  1. ITERATIONSCHRITT: DH(MAX) =   0.0123 >    0.0010 BEI         100001");
  expected.push_back("  2. ITERATIONSCHRITT: DH(MAX) =   0.0123 >    0.0010 BEI         100001");
  expected.push_back("  3. ITERATIONSCHRITT: DH(MAX) =   0.0123 >    0.0010 BEI         100001");
  expected.push_back("  4. ITERATIONSCHRITT: DH(MAX) =  -0.0770 >    0.0010 BEI              7");
  expected.push_back("  5. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back("  6. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back("  7. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back("  8. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back("  9. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back(" 10. ITERATIONSCHRITT: DH(MAX) =  -0.0200 >    0.0010 BEI              7");
  expected.push_back("");
  expected.push_back("**** MAXIMALE ANZAHL VON  10 ITERATIONEN UEBERSCHRITTEN ****");
  EXPECT_EQ(out, expected);
}

TEST_F(Iteration, ChangeOfExactlyTheLimitCountsAsSettled) {
  m->pts.HPON(2) = 0.0;
  start(1, 2);
  EXPECT_EQ(pass({{2, 0.001}}), 1);  // |0.001 - 0| = DHGRENZ
  EXPECT_EQ(m->itera.ITNR, 1);
  EXPECT_EQ(pass({{2, 0.001}}), 2);
  std::vector<std::string> expected = block_head(1);
  expected.push_back("  1. ITERATIONSCHRITT: DH(MAX) =   0.0010 <    0.0010 BEI      350100002");
  EXPECT_EQ(listing(), expected);
}

TEST_F(Iteration, PassWithoutChangeNamesPointOne) {
  start(1, 3);
  EXPECT_EQ(pass({{3, 300.5}}), 0);
  EXPECT_EQ(pass({{2, 200.0}, {3, 300.5}}), 1);  // new heights equal to the old ones
  EXPECT_EQ(m->itera.G10I(2), 0.0);
  EXPECT_EQ(m->itera.K10I(2), 1);
  EXPECT_EQ(pass({}), 2);
  std::vector<std::string> expected = block_head(1);
  expected.push_back("  1. ITERATIONSCHRITT: DH(MAX) =   0.5000 >    0.0010 BEI              7");
  expected.push_back("  2. ITERATIONSCHRITT: DH(MAX) =   0.0000 <    0.0010 BEI         100001");
  EXPECT_EQ(listing(), expected);
}

// A limit below the ten steps the tables hold: the passes stop after that many iterating
// passes and the final pass, and the message names the limit.
TEST_F(Iteration, LimitBelowTenStopsAfterThatManySteps) {
  for (int32_t maxit : {1, 4, 7}) {
    SCOPED_TRACE(maxit);
    ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    m->seikon = SEIKON{};
    m->pts.HPON(1) = 100.0;
    passes = 0;
    start(2, 3);
    m->itera.MAXIT = maxit;
    run_passes([](int i) { return Pass{{1, 100.0 + 0.0123 * (i + 1)}}; });
    EXPECT_EQ(passes, maxit + 1);  // iterating passes and the final pass
    EXPECT_EQ(m->itera.ITNR, maxit);
    std::vector<std::string> expected = block_head(1);
    for (int32_t k = 1; k <= maxit; ++k) {
      char step[96];
      std::snprintf(step, sizeof step, "%3d. ITERATIONSCHRITT: DH(MAX) =   0.0123 >    0.0010 BEI         100001", k);
      expected.push_back(step);
    }
    expected.push_back("");
    char limit[96];
    std::snprintf(limit, sizeof limit, "**** MAXIMALE ANZAHL VON%4d ITERATIONEN UEBERSCHRITTEN ****", maxit);
    expected.push_back(limit);
    EXPECT_EQ(listing(), expected);
  }
}

}  // namespace
}  // namespace tarvo8
