// A whole run with a part of the network that no connection point reaches and that holds
// loops: its normal equations are singular, and the run ends with code 15.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::PRec;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

class FloatingLoopRun : public RunFixture {};

TEST_F(FloatingLoopRun, FloatingPartWithLoopsEndsWithASingularMatrix) {
  // Beside the sound triangle A-B-C, four new points 100004 to 100007 each joined to the other
  // three (three loops, every point a node), none with a height. The part's last pivot is 0
  // only in exact arithmetic.
  const int lengths[6] = {30, 70, 10, 45, 120, 85};  // 0.01 km
  const std::pair<int, int> joins[6] = {{4, 5}, {4, 6}, {4, 7}, {5, 6}, {5, 7}, {6, 7}};
  for (int i = 0; i < 6; ++i) {
    section_records.insert(section_records.end() - 1,
                           section_record(1, joins[i].first, 1, joins[i].second, 1000 * (i + 1), lengths[i]));
  }
  // A triangle 4-5-6 with 7 inside it.
  const char* east[4] = {"  3510000.00", "  3512000.00", "  3511000.00", "  3511000.00"};
  const char* north[4] = {"5810000.000", "5810000.000", "5812000.000", "5810700.000"};
  for (int n = 4; n <= 7; ++n) {
    PRec p = points[1];
    p.id = "    1    " + std::to_string(n);
    p.name = "SCHWEBEND " + std::to_string(n);
    p.E = east[n - 4];
    p.N = north[n - 4];
    points.push_back(p);
  }
  control = "K 40=3 3=0";  // no reduction: the run reaches the adjustment without approximate heights
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 15);
  EXPECT_EQ(r.meld[0], line132("**** MATRIX SINGULAER, KEINE ERGEBNISSE ****"));
  const std::vector<std::string> lst = listing();
  const int at = find(lst, "**** MATRIX SINGULAER, KEINE ERGEBNISSE ****");
  ASSERT_GE(at, 1);
  EXPECT_EQ(lst[static_cast<std::size_t>(at - 1)], "");
  EXPECT_EQ(at, static_cast<int>(lst.size()) - 1);  // the message ends the listing
}

}  // namespace
}  // namespace tarvo8
