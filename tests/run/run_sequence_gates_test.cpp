// Gates of the run sequence that whole runs cannot reach with every value: the run statistics
// set the derived switch 41 to 0 or 2 only, while the comparison of measured path and air line
// asks for 41 above 1.
#include <gtest/gtest.h>

#include "run/run_sequence.h"

namespace tarvo8 {
namespace {

TEST(RunSequenceGates, PathAgainstAirLineOnlyWithSwitch41AboveOne) {
  const struct {
    int32_t s4, s41;
    bool runs;
  } cases[] = {{0, 0, false}, {0, 1, false}, {0, 2, true}, {0, 3, true},
               {1, 2, false}, {2, 2, false}, {-1, 2, false}, {1, 1, false}};
  SCHALT s;
  s.LOP.fill(0);
  for (const auto& c : cases) {
    s.LOP(4) = c.s4;
    s.LOP(41) = c.s41;
    EXPECT_EQ(compares_path_and_air_line(s), c.runs) << "switch 4 = " << c.s4 << ", switch 41 = " << c.s41;
  }
}

}  // namespace
}  // namespace tarvo8
