// Whole runs that iterate reduction and adjustment: networks whose approximate heights are well
// off, the passes in the iteration listing, and the final heights as a fixed point of reducing
// with them and adjusting once more, worked out independently here.
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "outside/coordinates.h"
#include "run/line_network.h"

namespace tarvo8 {
namespace {

using testing_support::LineNetwork;

constexpr double kRho = 57.29577951308232;

// Sine of the latitude of a point of the run (common strip coordinates).
double sin_lat(const Points& pts, int32_t K) {
  double b = 0.0, l = 0.0;
  int32_t ist = 0;
  const int32_t sys = 1;
  GKOGEG(sys, pts.YPTR(K), pts.XPTR(K), b, l, ist);
  return std::sin(b / kRho);
}

// Normal-orthometric correction of a section from 1 to 2.
double normal_orthometric(double s1, double s2, double h1, double h2) {
  return -(0.00531 * (s2 * s2 - s1 * s1) * (0.5 * (h1 + h2) + 1.5));
}

// Normal-height reduction of a section from 1 to 2 (GRS80 normal gravity).
double normal_height(double s1, double s2, double h1, double h2, double g1_mgal, double g2_mgal, double dh) {
  const double a = 6378137.0, e2 = 0.0066943800229, f = 0.00335281068118, m = 0.00344978600308,
               k = 0.001931851353, ge = 9.7803267715;
  auto gamma = [&](double s) { return ge * (1.0 + k * s * s) / std::sqrt(1.0 - e2 * s * s); };
  const double s45 = std::sin(45.0 / kRho);
  const double g45 = gamma(s45);
  const double g = (g1_mgal + g2_mgal) * 1e-5 * 0.5;
  auto mean_gamma = [&](double s, double h) {
    const double q = (1.0 + f + m - 2.0 * f * s * s) * h / a;
    return gamma(s) * (1.0 - q + h * h / a / a);
  };
  return (g - g45) * dh / g45 + (mean_gamma(s1, h1) - g45) * h1 / g45 - (mean_gamma(s2, h2) - g45) * h2 / g45;
}

struct IterCase {
  const char* name;
  const char* control;  // height status 100: normal-orthometric; 160 with gravity: normal heights
  bool normal_heights;
};

void PrintTo(const IterCase& c, std::ostream* os) { *os << c.name; }

class IterationRun : public testing_support::OwnModelRun, public ::testing::WithParamInterface<IterCase> {};

TEST_P(IterationRun, FinalHeightsAreAFixedPoint) {
#ifndef TARVO8_HAVE_EIGEN
  GTEST_SKIP() << "Eigen is not installed: no independent least-squares solution";
#else
  const IterCase& c = GetParam();
  // Points spread over eight degrees of latitude, heights of a few hundred metres and a 0.6 m
  // blunder: the approximate heights are decimetres off and the reductions large.
  LineNetwork net = LineNetwork::make(7, 5, {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1, 3}}, {1, 4}, 0.6);
  for (auto& p : net.points) p.truth += 300.0;
  for (auto& p : net.points) p.given = std::round(p.truth * 1000.0) / 1000.0;
  net.north_step = 7000;
  net.apply(*this);
  control = std::string(c.control) + " 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const Model& m = *model;
  ASSERT_GE(m.itera.ITNR, 2);  // at least two iterating passes before the final one
  // The approximate heights were off by decimetres somewhere.
  EXPECT_GT(std::fabs(m.itera.G10I(1)), 0.1);
  // The listing holds every step, the first above the limit, the last within it.
  const auto lst = listing();
  const int head = find(lst, "ITERATIONSSCHRITTE");
  ASSERT_GE(head, 0);
  for (int32_t k = 1; k <= m.itera.ITNR; ++k) {
    const std::string& l = lst[static_cast<std::size_t>(head + 2 + k)];
    char lead[40];
    std::snprintf(lead, sizeof lead, "%3d. ITERATIONSCHRITT: DH(MAX) =", k);
    EXPECT_EQ(l.substr(0, 32), lead) << k;
    EXPECT_EQ(l.substr(42, 1), k == m.itera.ITNR ? "<" : ">") << l;
    EXPECT_EQ(l.substr(43, 14), "    0.0010 BEI") << l;  // the limit of 1 mm the run sets
  }
  EXPECT_EQ(m.itera.MAXIT, 10);
  EXPECT_EQ(m.itera.DHGRENZ, 0.001);
  EXPECT_EQ(find(lst, "**** MAXIMALE ANZAHL VON  10 ITERATIONEN UEBERSCHRITTEN ****"), -1);
  // Reduce every section with the final heights and adjust once more.
  std::vector<double> ok;
  for (const auto& s : net.sections) {
    const int32_t K1 = point(s.from), K2 = point(s.to);
    const double s1 = sin_lat(m.pts, K1), s2 = sin_lat(m.pts, K2);
    const double h1 = m.pts.HPON(K1), h2 = m.pts.HPON(K2);
    ok.push_back(c.normal_heights ? normal_height(s1, s2, h1, h2, m.pts.SW(K1), m.pts.SW(K2), s.dh / 1e5)
                                  : normal_orthometric(s1, s2, h1, h2));
  }
  double largest_ok = 0.0;
  for (double v : ok) largest_ok = std::max(largest_ok, std::fabs(v));
  EXPECT_GT(largest_ok, 0.01);  // the reduction matters at the millimetre
  const auto again = net.dense_solution(ok);
  double worst = 0.0;
  for (const auto& p : net.points) worst = std::max(worst, std::fabs(again.at(p.number) - m.pts.HPON(point(p.number))));
  EXPECT_LE(worst, m.itera.DHGRENZ);
  // The last pass reduced with heights that were already settled: far below the limit.
  EXPECT_LT(worst, 1e-5);
#endif
}

INSTANTIATE_TEST_SUITE_P(Table, IterationRun,
                         ::testing::Values(IterCase{"NormalOrthometric", "K 40=0", false},
                                           IterCase{"NormalHeights", "K 40=2", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarvo8
