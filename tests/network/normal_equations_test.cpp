// The profile solver against a dense weighted least-squares solution of the same observations.
#include "network/normal_equations.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "network/line_quantities.h"

#ifdef TARVO8_HAVE_EIGEN
#include <Eigen/Dense>
#endif

namespace tarvo8 {
namespace {

struct Obs {
  int a, b;  // unknowns, a <= b
  double p, v;
};
struct Conn {
  int k;
  double g, h;
};

// Loads a network of n unknowns (node k is point k) into the tables and solves it.
struct Solved {
  std::unique_ptr<Model> m = std::make_unique<Model>();
  int32_t ifsing = 1;
  double pll = 0.0;
  int32_t ibw = 0;
  double x(int k) const { return m->nm.AMA(m->zaehl.K1RS + k); }
  double q(int a, int b) const { return m->nm.AMA(m->nod.K1I(b) + a); }
};

void solve(Solved& s, int n, const std::vector<Obs>& lines, const std::vector<Conn>& conns,
           Solution want = Solution::WithInverse) {
  Model& m = *s.m;
  m.zaehl.NKNOT = n;
  m.zaehl.NLIN = static_cast<int32_t>(lines.size());
  m.zaehl.NAP = static_cast<int32_t>(conns.size());
  for (int k = 1; k <= n; ++k) m.nod.LUP(k) = k;
  for (std::size_t l = 0; l < lines.size(); ++l) {
    const int i = static_cast<int>(l) + 1;
    m.lin.LLU1(i) = lines[l].a;
    m.lin.LLU2(i) = lines[l].b;
    m.lin.PL(i) = lines[l].p;
    m.lin.OEUL(i) = lines[l].v;
  }
  for (std::size_t c = 0; c < conns.size(); ++c) {
    const int i = static_cast<int>(c) + 1;
    m.ap.LAP(i) = conns[c].k;
    m.ap.GAP(i) = conns[c].g;
    m.pts.HPOE(conns[c].k) = conns[c].h;
  }
  NPR(m.nod, m.lin, m.zaehl, s.ibw);
  NORM(m.nm, m.nod, m.lin, m.ap, m.pts, m.zaehl, s.pll);
  INVPRO(m.nm, m.nod, n, 1e-10, s.ibw, s.ifsing, want);
}


// The reduction written row by row, loop for loop as the scheme states it: the oracle that the
// column-by-column solver must match bit for bit.
void invpro_row_by_row(Model& mm, int32_t n, double EPS, int32_t IBW, int32_t& IFSING) {
  auto A = [&mm](int32_t i) -> double& { return mm.nm.AMA(i); };
  auto A1H = [&mm](int32_t i) -> double& { return mm.nod.A1H(i); };
  auto K1I = [&mm](int32_t i) { return mm.nod.K1I(i); };
  auto K1H = [&mm](int32_t i) -> int32_t& { return mm.nod.K1H(i); };
  const int32_t rhs = n + 1;
  const int32_t K1RS = K1I(rhs);
  auto inside = [&](int32_t p, int32_t c) { return c - p <= K1I(c) - K1I(c - 1); };
  for (int32_t k = 1; k <= n; ++k) A1H(k) = A(K1I(k) + k);
  A1H(rhs) = 0.0;
  for (int32_t p = 1; p <= n; ++p) {
    const double d = A(K1I(p) + p);
    if (std::fabs(d) <= std::fabs(A1H(p)) * EPS || d == 0.0) {
      IFSING = -p;
      return;
    }
    const double dinv = 1.0 / d;
    A(K1I(p) + p) = dinv;
    int32_t m = 0;
    for (int32_t c = p + 1; c <= std::min(p + IBW, n); ++c) {
      if (inside(p, c) && A(K1I(c) + p) != 0.0) K1H(++m) = c;
    }
    K1H(++m) = rhs;
    for (int32_t r = 1; r <= m; ++r) {
      const int32_t c = K1H(r);
      const double f = A(K1I(c) + p) * dinv;
      for (int32_t s2 = m; s2 >= r; --s2) {
        const int32_t c2 = K1H(s2);
        A(K1I(c2) + c) -= f * A(K1I(c2) + p);
      }
      A(K1I(c) + p) = f;
    }
  }
  for (int32_t p = n - 1; p >= 1; --p) {
    int32_t m = 0;
    for (int32_t c = p + 1; c <= std::min(p + IBW, n); ++c) {
      if (inside(p, c) && A(K1I(c) + p) != 0.0) {
        A1H(c) = A(K1I(c) + p);
        K1H(++m) = c;
        A(K1I(c) + p) = 0.0;
      }
    }
    K1H(m + 1) = rhs;
    A1H(rhs) = A(K1RS + p);
    if (m == 0) continue;
    for (int32_t r = m; r >= 1; --r) {
      const int32_t j = K1H(r);
      const double u = A1H(j);
      for (int32_t s2 = 1; s2 < r; ++s2) {
        const int32_t c = K1H(s2);
        A(K1I(c) + p) -= u * A(K1I(j) + c);
      }
      for (int32_t s2 = r; s2 <= m + 1; ++s2) {
        const int32_t c = K1H(s2);
        A(K1I(c) + p) -= u * A(K1I(c) + j);
      }
    }
    for (int32_t r = m; r >= 1; --r) {
      const int32_t j = K1H(r);
      A(K1I(p) + p) -= A1H(j) * A(K1I(j) + p);
    }
  }
  IFSING = 0;
}

TEST(NormalEquations, ProfileOfTheWorkedExample) {
  Solved s;
  Model& m = *s.m;
  m.zaehl.NKNOT = 3;
  m.zaehl.NLIN = 3;
  const int a[] = {1, 2, 1};
  const int b[] = {2, 3, 3};
  for (int l = 1; l <= 3; ++l) {
    m.lin.LLU1(l) = a[l - 1];
    m.lin.LLU2(l) = b[l - 1];
  }
  int32_t ibw = 0;
  NPR(m.nod, m.lin, m.zaehl, ibw);
  EXPECT_EQ(ibw, 2);
  const int k1i[] = {0, 1, 3, 6};
  for (int k = 1; k <= 4; ++k) EXPECT_EQ(m.nod.K1I(k), k1i[k - 1]) << k;
  m.zaehl.NLIN = 2;  // without the line 1-3 column 3 holds rows 2 and 3 only
  NPR(m.nod, m.lin, m.zaehl, ibw);
  EXPECT_EQ(m.nod.K1N(3), 1);
  EXPECT_EQ(m.nod.K1I(3), 2);
  EXPECT_EQ(m.nod.K1I(4), 5);  // the right-hand side follows at positions 6 to 9
  EXPECT_EQ(ibw, 1);
}

TEST(NormalEquations, SingleConnectionAndOneLine) {
  // x1 = 100 (weight 10), x2 - x1 = 1.5 (weight 4): x2 = 101.5, Q22 = 1/10 + 1/4.
  Solved s;
  solve(s, 2, {{1, 2, 4.0, 1.5}}, {{1, 10.0, 100.0}});
  ASSERT_EQ(s.ifsing, 0);
  EXPECT_NEAR(s.x(1), 100.0, 1e-12);
  EXPECT_NEAR(s.x(2), 101.5, 1e-12);
  EXPECT_NEAR(s.q(2, 2), 0.35, 1e-15);
  EXPECT_NEAR(s.q(1, 1), 0.1, 1e-15);
  EXPECT_NEAR(s.q(1, 2), 0.1, 1e-15);
  EXPECT_NEAR(s.pll, 4 * 1.5 * 1.5 + 10 * 100.0 * 100.0, 1e-9);
  // No redundancy: the corner holds [pvv] = 0.
  EXPECT_NEAR(s.m->nm.AMA(s.m->zaehl.KPLL), 0.0, 1e-6);
}

TEST(NormalEquations, OneUnknownAndClosedLine) {
  Solved s;
  solve(s, 1, {{1, 1, 2.0, 0.004}}, {{1, 5.0, 12.0}});
  ASSERT_EQ(s.ifsing, 0);
  EXPECT_DOUBLE_EQ(s.x(1), 12.0);
  EXPECT_DOUBLE_EQ(s.q(1, 1), 0.2);
  // The closed line's square still enters [pll].
  EXPECT_DOUBLE_EQ(s.pll, 2.0 * 0.004 * 0.004 + 5.0 * 144.0);
}

TEST(NormalEquations, PartWithoutConnectionPointIsSingularAtItsFirstUnknown) {
  Solved s;
  // Unknowns 1-2 hang on a connection point; 3-4 float: the pivot of 4 falls to 0.
  solve(s, 4, {{1, 2, 1.0, 1.0}, {3, 4, 1.0, 2.0}}, {{1, 1.0, 0.0}});
  EXPECT_EQ(s.ifsing, -4);
}

// A floating loop: its last pivot is 0 only in exact arithmetic. With weights 0.3, 0.7 and
// 0.1 the elimination leaves 0.775 - 0.775 * 0.775 / 0.775 = 0 plus rounding, about 1e-16,
// which only the test against the unreduced diagonal (0.8 for the triangle's third unknown)
// catches. Alone, and behind a part that a connection point holds.
TEST(NormalEquations, FloatingTriangleIsSingularThroughItsRoundedPivot) {
  const struct {
    int first;  // first unknown of the triangle
    int32_t ifsing;
  } cases[] = {{1, -3}, {3, -5}};
  for (const auto& c : cases) {
    const int a = c.first, b = c.first + 1, d = c.first + 2;
    std::vector<Obs> lines = {{a, b, 0.3, 1.0}, {b, d, 0.7, 2.0}, {a, d, 0.1, 3.1}};
    std::vector<Conn> conns;
    if (c.first > 1) {
      lines.push_back({1, 2, 1.0, 0.5});
      conns.push_back({1, 1.0, 10.0});
    }
    Solved s;
    solve(s, d, lines, conns);
    EXPECT_EQ(s.ifsing, c.ifsing) << c.first;
    Solved ref;
    solve(ref, d, lines, conns);
    NORM(ref.m->nm, ref.m->nod, ref.m->lin, ref.m->ap, ref.m->pts, ref.m->zaehl, ref.pll);
    int32_t ifs = 1;
    invpro_row_by_row(*ref.m, d, 1e-10, ref.ibw, ifs);
    EXPECT_EQ(ifs, c.ifsing) << c.first;
  }
  // The pivot itself, eliminated by hand from the diagonal sums: not 0, far below 1e-10 * 0.8.
  const double d1 = 0.3 + 0.1;
  const double d2 = (0.3 + 0.7) - (0.3 * 0.3) / d1;
  const double u23 = -0.7 - (-0.3) * (-0.1) / d1;
  const double d3 = ((0.7 + 0.1) - (0.1 * 0.1) / d1) - u23 * u23 / d2;
  EXPECT_NE(d3, 0.0);
  EXPECT_LT(std::fabs(d3), 1e-14);
}

TEST(NormalEquations, UnchangedObservationsGiveTheSameHeightsBitForBit) {
  Solved s;
  solve(s, 3, {{1, 2, 2.0, 0.5}, {2, 3, 1.0, -0.25}, {1, 3, 0.5, 0.26}}, {{1, 1e4, 50.0}, {3, 1e4, 50.26}});
  const double x2 = s.x(2);
  double pll = 0.0;
  int32_t ifsing = 1;
  NORM(s.m->nm, s.m->nod, s.m->lin, s.m->ap, s.m->pts, s.m->zaehl, pll);
  INVPRO(s.m->nm, s.m->nod, 3, 1e-10, s.ibw, ifsing);
  EXPECT_EQ(ifsing, 0);
  EXPECT_EQ(s.x(2), x2);
}

enum class Weights { Individual, Diagnosis, Constrained };

// A connected random network: a random tree, extra lines (loops), some closed lines,
// parallel lines, and connection points.
void generate(std::mt19937& rng, int n, bool closed, Weights w, std::vector<Obs>& lines, std::vector<Conn>& conns) {
  std::uniform_real_distribution<double> len(0.05, 8.0);
  std::uniform_real_distribution<double> dh(-15.0, 15.0);
  std::vector<double> h(static_cast<std::size_t>(n) + 1);
  for (int k = 1; k <= n; ++k) h[static_cast<std::size_t>(k)] = 100.0 + dh(rng) * 3;
  auto add = [&](int a, int b) {
    if (a > b) std::swap(a, b);
    const double L = len(rng);
    const double p = L < 0.2 ? 10 - 25 * L : 1.0 / L;
    const double noise = std::normal_distribution<double>(0.0, 0.002)(rng);
    lines.push_back({a, b, p, h[static_cast<std::size_t>(b)] - h[static_cast<std::size_t>(a)] + noise});
  };
  for (int k = 2; k <= n; ++k) {
    // Mostly near neighbours, as nodes sorted by identifier tend to be.
    const int back = std::min(k - 1, 1 + static_cast<int>(rng() % 12));
    add(k - back, k);
  }
  for (int e = 0; e < n / 3 + 1; ++e) {
    const int a = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    const int b = 1 + static_cast<int>(rng() % static_cast<unsigned>(n));
    if (a != b) add(a, b);
  }
  if (closed) {
    lines.push_back({1, 1, 2.0, 0.003});
    if (n > 2) lines.push_back({n / 2, n / 2, 0.5, -0.002});
    if (n > 3) add(2, 3);  // a parallel line
  }
  // Every connection point is a point of its own: distinct nodes.
  const int nconn = std::min(n, 1 + static_cast<int>(rng() % 4));
  std::vector<int> nodes(static_cast<std::size_t>(n));
  for (int k = 0; k < n; ++k) nodes[static_cast<std::size_t>(k)] = k + 1;
  std::shuffle(nodes.begin(), nodes.end(), rng);
  for (int c = 0; c < nconn; ++c) {
    const int k = nodes[static_cast<std::size_t>(c)];
    double g = 1e4;
    if (w == Weights::Individual) g = std::pow(10.0, static_cast<double>(rng() % 4));
    if (w == Weights::Diagnosis) g = 1e-7;
    conns.push_back({k, g, h[static_cast<std::size_t>(k)] + 0.01 * c});
  }
}

TEST(NormalEquations, ColumnByColumnSolverMatchesTheRowByRowSchemeBitForBit) {
  std::mt19937 rng(99);
  for (int n : {1, 2, 4, 9, 40, 120, 250}) {
    for (bool closed : {false, true}) {
      for (Weights w : {Weights::Individual, Weights::Diagnosis, Weights::Constrained}) {
        std::vector<Obs> lines;
        std::vector<Conn> conns;
        generate(rng, n, closed, w, lines, conns);
        if (n > 3 && w == Weights::Individual) {
          for (int k = 2; k <= n; ++k) lines.push_back({1, k, 0.5, 0.01});  // a full profile
        }
        Solved s;
        solve(s, n, lines, conns);
        // The same system reduced row by row.
        Solved ref;
        solve(ref, n, lines, conns);  // both solved; restore ref's system and reduce it again
        NORM(ref.m->nm, ref.m->nod, ref.m->lin, ref.m->ap, ref.m->pts, ref.m->zaehl, ref.pll);
        int32_t ifs = 1;
        invpro_row_by_row(*ref.m, n, 1e-10, ref.ibw, ifs);
        ASSERT_EQ(ifs, s.ifsing);
        const int32_t kpll = s.m->zaehl.KPLL;
        ASSERT_EQ(kpll, ref.m->zaehl.KPLL);
        EXPECT_EQ(std::memcmp(s.m->nm.AMA.data(), ref.m->nm.AMA.data(), sizeof(double) * static_cast<std::size_t>(kpll)), 0)
            << "n=" << n << " closed=" << closed << " weights=" << static_cast<int>(w);
      }
    }
  }
}

TEST(NormalEquations, SingularSystemsStopAtTheSamePivotInBothSchemes) {
  Solved s;
  solve(s, 4, {{1, 2, 1.0, 1.0}, {3, 4, 1.0, 2.0}}, {{1, 1.0, 0.0}});
  Solved ref;
  solve(ref, 4, {{1, 2, 1.0, 1.0}, {3, 4, 1.0, 2.0}}, {{1, 1.0, 0.0}});
  NORM(ref.m->nm, ref.m->nod, ref.m->lin, ref.m->ap, ref.m->pts, ref.m->zaehl, ref.pll);
  int32_t ifs = 1;
  invpro_row_by_row(*ref.m, 4, 1e-10, ref.ibw, ifs);
  EXPECT_EQ(ifs, -4);
  EXPECT_EQ(s.ifsing, -4);
}

// The right-hand-side column with the corner: the heights and [pvv].
bool same_heights(const Solved& a, const Solved& b, int n) {
  const int32_t k1rs = a.m->zaehl.K1RS;
  if (k1rs != b.m->zaehl.K1RS) return false;
  return std::memcmp(&a.m->nm.AMA(k1rs + 1), &b.m->nm.AMA(k1rs + 1), sizeof(double) * static_cast<std::size_t>(n + 1)) == 0;
}

// The whole reduced system: factor or inverse, heights and [pvv].
bool same_system(const Solved& a, const Solved& b) {
  const int32_t kpll = a.m->zaehl.KPLL;
  return kpll == b.m->zaehl.KPLL &&
         std::memcmp(a.m->nm.AMA.data(), b.m->nm.AMA.data(), sizeof(double) * static_cast<std::size_t>(kpll)) == 0;
}

// The passes of a run solve one matrix with new right-hand sides. The factor kept from the
// first solution must give what a fresh solution of the new system gives, bit for bit, and
// the heights alone must be those of the full solution; a changed matrix is factored anew.
TEST(NormalEquations, KeptFactorAndHeightsAloneMatchFreshSolutionsBitForBit) {
  std::mt19937 rng(4711);
  std::normal_distribution<double> shift(0.0, 0.003);
  for (int n : {1, 2, 5, 40, 200}) {
    for (bool closed : {false, true}) {
      for (Weights w : {Weights::Individual, Weights::Diagnosis, Weights::Constrained}) {
        std::vector<Obs> lines;
        std::vector<Conn> conns;
        generate(rng, n, closed, w, lines, conns);
        Solved s;
        solve(s, n, lines, conns);
        ASSERT_EQ(s.ifsing, 0);
        ASSERT_EQ(s.m->nm.kept.NK, n);  // the factor is kept for the next pass
        // The next pass: reduced observations, the same weights.
        for (Obs& o : lines) o.v += shift(rng);
        for (std::size_t l = 0; l < lines.size(); ++l) s.m->lin.OEUL(static_cast<int>(l) + 1) = lines[l].v;
        Solved fresh;
        solve(fresh, n, lines, conns);
        Solved fresh_heights;
        solve(fresh_heights, n, lines, conns, Solution::HeightsOnly);
        ASSERT_EQ(fresh_heights.ifsing, 0);
        EXPECT_TRUE(same_heights(fresh_heights, fresh, n)) << "fresh, heights alone, n=" << n;
        for (Solution want : {Solution::HeightsOnly, Solution::WithInverse, Solution::HeightsOnly,
                              Solution::FactorOnly}) {
          NORM(s.m->nm, s.m->nod, s.m->lin, s.m->ap, s.m->pts, s.m->zaehl, s.pll);
          int32_t ifsing = 1;
          INVPRO(s.m->nm, s.m->nod, n, 1e-10, s.ibw, ifsing, want);
          ASSERT_EQ(ifsing, 0);
          if (want == Solution::FactorOnly) complete_inverse(s.m->nm, s.m->nod, n, s.ibw);
          EXPECT_TRUE(same_heights(s, fresh, n)) << "kept factor, n=" << n << " closed=" << closed;
          if (want != Solution::HeightsOnly) {
            EXPECT_TRUE(same_system(s, fresh)) << "kept factor, inverse, n=" << n << " closed=" << closed;
          }
        }
        // Another weight: the kept factor no longer fits.
        if (!lines.empty()) {
          lines.back().p *= 1.5;
          s.m->lin.PL(static_cast<int>(lines.size())) = lines.back().p;
          Solved changed;
          solve(changed, n, lines, conns);
          NORM(s.m->nm, s.m->nod, s.m->lin, s.m->ap, s.m->pts, s.m->zaehl, s.pll);
          int32_t ifsing = 1;
          INVPRO(s.m->nm, s.m->nod, n, 1e-10, s.ibw, ifsing);
          EXPECT_TRUE(same_system(s, changed)) << "changed weight, n=" << n;
        }
      }
    }
  }
}

#ifdef TARVO8_HAVE_EIGEN

double rel(double got, double want) { return std::fabs(got - want) / std::max(1.0, std::fabs(want)); }

TEST(NormalEquations, AgreesWithDenseLeastSquaresOnGeneratedNetworks) {
  std::mt19937 rng(20261227);

  for (int n : {2, 3, 5, 17, 60, 150, 300}) {
    for (bool closed : {false, true}) {
      for (Weights w : {Weights::Individual, Weights::Diagnosis, Weights::Constrained}) {
        std::vector<Obs> lines;
        std::vector<Conn> conns;
        generate(rng, n, closed, w, lines, conns);
        Solved s;
        solve(s, n, lines, conns);
        ASSERT_EQ(s.ifsing, 0) << n;
        // Dense normal equations of the same observations, solved in extended precision so that
        // the comparison measures the profile solver's own rounding.
        using MatX = Eigen::Matrix<long double, Eigen::Dynamic, Eigen::Dynamic>;
        using VecX = Eigen::Matrix<long double, Eigen::Dynamic, 1>;
        MatX N = MatX::Zero(n, n);
        VecX r = VecX::Zero(n);
        for (const Obs& o : lines) {
          if (o.a == o.b) continue;
          const int a = o.a - 1;
          const int b = o.b - 1;
          N(a, a) += o.p;
          N(b, b) += o.p;
          N(a, b) -= o.p;
          N(b, a) -= o.p;
          r(a) -= o.p * o.v;
          r(b) += o.p * o.v;
        }
        for (const Conn& c : conns) {
          N(c.k - 1, c.k - 1) += c.g;
          r(c.k - 1) += c.g * c.h;
        }
        const Eigen::LDLT<MatX> ldlt(N);
        const Eigen::VectorXd x = ldlt.solve(r).cast<double>();
        const Eigen::MatrixXd Q = ldlt.solve(MatX::Identity(n, n)).cast<double>();
        const double qscale = Q.diagonal().cwiseAbs().maxCoeff();
        // 1e-9, unless the system's condition bounds every double solver worse: diagnosis
        // weights of 1e-7 beside line weights of up to 10 give conditions of 1e9 and more.
        const Eigen::VectorXd ev = Eigen::SelfAdjointEigenSolver<Eigen::MatrixXd>(N.cast<double>()).eigenvalues();
        const double cond = ev.maxCoeff() / ev.minCoeff();
        const double tol = w == Weights::Diagnosis ? std::max(1e-9, 4.0 * 2.220446049250313e-16 * cond) : 1e-9;
        for (int k = 1; k <= n; ++k) {
          EXPECT_LT(rel(s.x(k), x(k - 1)), tol) << "n=" << n << " x" << k << " cond " << cond;
          EXPECT_LT(std::fabs(s.q(k, k) - Q(k - 1, k - 1)) / qscale, tol) << "n=" << n << " Q" << k;
        }
        for (const Obs& o : lines) {
          if (o.a == o.b) continue;
          EXPECT_LT(std::fabs(s.q(o.a, o.b) - Q(o.a - 1, o.b - 1)) / qscale, tol) << "n=" << n;
        }
        // The corner holds [pvv] of the residuals.
        double pvv = 0.0;
        for (const Obs& o : lines) {
          const double v = x(o.b - 1) - x(o.a - 1) - o.v;
          pvv += o.p * v * v;
        }
        for (const Conn& c : conns) pvv += c.g * (x(c.k - 1) - c.h) * (x(c.k - 1) - c.h);
        EXPECT_NEAR(s.m->nm.AMA(s.m->zaehl.KPLL), pvv, 1e-9 * std::max(1.0, s.pll)) << n;

      }
    }
  }
}

#endif

}  // namespace
}  // namespace tarvo8
