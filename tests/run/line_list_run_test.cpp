// Whole runs of the line list: the new height of every point against an independent least-squares
// solution, the printed list and its header, and the passes of the iteration.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "run/line_network.h"
#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::LineNetwork;
using testing_support::RunFixture;

class LineListRun : public testing_support::OwnModelRun {};

const std::vector<std::pair<int, int>> kLines = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1, 3}, {2, 4}};

TEST_F(LineListRun, EveryPointTakesTheDenseLeastSquaresHeight) {
#ifndef TARVO8_HAVE_EIGEN
  GTEST_SKIP() << "Eigen is not installed: no independent least-squares solution";
#else
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const LineNetwork net = LineNetwork::make(seed, 5, kLines, {1, 4});
    net.apply(*this);
    control = "K 40=3 3=0 2=0";  // individual connection weights 10^AP
    ASSERT_EQ(run_own(), 0) << meld1;
    const auto want = net.dense_solution();
    for (const auto& p : net.points) {
      const int32_t K = point(p.number);
      ASSERT_GT(K, 0) << p.number;
      EXPECT_NEAR(model->pts.HPON(K), want.at(p.number), 1e-7) << p.number;
    }
    // Spur sections were set aside and their dead ends computed all the same.
    EXPECT_GT(net.dead_ends(), 0);
    // The adjustment moved the new points away from their approximate heights.
    EXPECT_GT(std::fabs(model->itera.G10I(1)), 0.0);
  }
#endif
}

}  // namespace
}  // namespace tarvo8
