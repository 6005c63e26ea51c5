// NORM + INVPRO on generated networks of 1500 nodes against a dense Cholesky factorisation of
// the same normal matrix (Eigen), with the size of the profile.
//
// Solver/<kind> builds the normal equations (NORM) and reduces them in place (INVPRO: factor,
// heights and the inverse on the factor's pattern); Norm/<kind> is the building alone, so
// Solver - Norm is the reduction. Cholesky/<kind> is Eigen's dense LLT of the same matrix of
// the unknowns (the factor only, no right-hand side, no inverse), the yardstick of a method
// that ignores the profile. After the timing the heights and three diagonal elements of the
// inverse are checked against Eigen's solution, so a fast but wrong reduction is an error.
#include <benchmark/benchmark.h>

#include <Eigen/Dense>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "model/model.h"
#include "network/line_quantities.h"
#include "network/normal_equations.h"
#include "ratio_reporter.h"

namespace tarvo8::bench {
namespace {

constexpr int kNodes = 1500;
constexpr int kCols = 30;  // of the realistic grid, 30 x 50 nodes

enum class Kind { Realistic, Dense };

const char* kind_name(Kind kind) { return kind == Kind::Dense ? "dense" : "realistic"; }

// Line weights from lengths of 0.3 to 3 km; the same sequence on every platform.
class Lengths {
 public:
  double next() {
    s_ = s_ * 6364136223846793005ull + 1442695040888963407ull;
    return 0.3 + 2.7 * static_cast<double>(s_ >> 11) * (1.0 / 9007199254740992.0);
  }

 private:
  uint64_t s_ = 7;
};

// Realistic: nodes on a 30 x 50 grid, numbered row by row as ascending identifiers number them
// and as the run then orders the unknowns (LUP sorted by identifier); lines to the neighbours
// along the rows and columns and, in as many grid cells as the 4000 lines of the run leave
// room for (1080 of the 1421, spread evenly), along the cell's diagonal: 4000 lines, 2.67 per
// node. Dense: every node tied to node 1 and to its successor, which fills the profile and the
// factor. Connection points on every 97th node.
std::unique_ptr<Model> make_network(Kind kind) {
  auto m = std::make_unique<Model>();
  Lengths km;
  int l = 0;
  auto line = [&](int a, int b) {
    ++l;
    m->lin.LLU1(l) = std::min(a, b);
    m->lin.LLU2(l) = std::max(a, b);
    m->lin.PL(l) = 1.0 / km.next();
    m->lin.OEUL(l) = 0.001 * (b - a);
  };
  if (kind == Kind::Dense) {
    for (int k = 2; k <= kNodes; ++k) line(1, k);
    for (int k = 2; k < kNodes; ++k) line(k, k + 1);
  } else {
    const int rows = kNodes / kCols;
    const int cells = (rows - 1) * (kCols - 1);
    const int diagonals = kMaxLin - (rows * (kCols - 1) + (rows - 1) * kCols);
    int cell = 0;
    for (int k = 1; k <= kNodes; ++k) {
      const bool last_col = k % kCols == 0;
      if (!last_col) line(k, k + 1);
      if (k + kCols <= kNodes) line(k, k + kCols);
      if (!last_col && k + kCols <= kNodes) {
        // Cell i gets a diagonal when floor((i + 1) d / c) steps past floor(i d / c).
        const int64_t before = static_cast<int64_t>(cell) * diagonals / cells;
        const int64_t after = static_cast<int64_t>(cell + 1) * diagonals / cells;
        if (after > before) line(k, k + kCols + 1);
        ++cell;
      }
    }
  }
  m->zaehl.NLIN = l;
  m->zaehl.NKNOT = kNodes;
  for (int k = 1; k <= kNodes; ++k) m->nod.LUP(k) = k;
  int nap = 0;
  for (int k = 1; k <= kNodes; k += 97) {
    ++nap;
    m->ap.LAP(nap) = k;
    m->ap.GAP(nap) = 1e4;
    m->pts.HPOE(k) = 100.0 + 0.001 * k;
  }
  m->zaehl.NAP = nap;
  return m;
}

// The normal matrix of the unknowns and its right-hand side, built independently of NORM.
void dense_system(const Model& m, Eigen::MatrixXd& N, Eigen::VectorXd& rhs) {
  const int n = m.zaehl.NKNOT;
  N = Eigen::MatrixXd::Zero(n, n);
  rhs = Eigen::VectorXd::Zero(n);
  for (int l = 1; l <= m.zaehl.NLIN; ++l) {
    const int a = m.lin.LLU1(l) - 1;
    const int b = m.lin.LLU2(l) - 1;
    const double p = m.lin.PL(l);
    const double v = m.lin.OEUL(l);
    N(a, a) += p;
    N(b, b) += p;
    N(a, b) -= p;
    N(b, a) -= p;
    rhs(a) -= p * v;
    rhs(b) += p * v;
  }
  for (int i = 1; i <= m.zaehl.NAP; ++i) {
    const int k = m.ap.LAP(i) - 1;
    N(k, k) += m.ap.GAP(i);
    rhs(k) += m.ap.GAP(i) * m.pts.HPOE(m.ap.LAP(i));
  }
}

bool solve(Model& m, int32_t ibw) {
  double pll = 0.0;
  int32_t ifsing = 0;
  NORM(m.nm, m.nod, m.lin, m.ap, m.pts, m.zaehl, pll);
  INVPRO(m.nm, m.nod, m.zaehl.NKNOT, 1e-10, ibw, ifsing);
  return ifsing == 0;
}

// Largest difference of the reduced system from Eigen's solution: the heights, and the
// diagonal of the inverse at the first, the middle and the last unknown.
double difference(const Model& m) {
  Eigen::MatrixXd N;
  Eigen::VectorXd rhs;
  dense_system(m, N, rhs);
  const int n = m.zaehl.NKNOT;
  const Eigen::LLT<Eigen::MatrixXd> llt(N);
  const Eigen::VectorXd x = llt.solve(rhs);
  double worst = 0.0;
  for (int k = 1; k <= n; ++k) worst = std::max(worst, std::fabs(m.nm.AMA(m.zaehl.K1RS + k) - x(k - 1)));
  for (int k : {1, (n + 1) / 2, n}) {
    Eigen::VectorXd e = Eigen::VectorXd::Zero(n);
    e(k - 1) = 1.0;
    const double q = llt.solve(e)(k - 1);
    worst = std::max(worst, std::fabs(m.nm.AMA(m.nod.K1I(k) + k) - q) / q);
  }
  return worst;
}

void Solver(benchmark::State& state, Kind kind, bool reduce) {
  auto m = make_network(kind);
  int32_t ibw = 0;
  NPR(m->nod, m->lin, m->zaehl, ibw);
  for (auto _ : state) {
    if (reduce) {
      if (!solve(*m, ibw)) {
        state.SkipWithError("INVPRO found the matrix singular");
        return;
      }
    } else {
      double pll = 0.0;
      NORM(m->nm, m->nod, m->lin, m->ap, m->pts, m->zaehl, pll);
    }
    benchmark::DoNotOptimize(m->nm.AMA(m->zaehl.K1RS + 1));
    benchmark::ClobberMemory();
  }
  if (reduce) {
    // Heights to 1e-9 m, the inverse to 1e-9 of its value.
    const double diff = difference(*m);
    if (!(diff < 1e-9)) {
      state.SkipWithError(("reduced system differs from Eigen's solution by " + std::to_string(diff)).c_str());
      return;
    }
    state.counters["max_diff"] = diff;
  }
  const int32_t n = m->zaehl.NKNOT;
  const double profile = static_cast<double>(m->nod.K1I(n + 1));
  const double triangle = static_cast<double>(n) * (n + 1) / 2;
  state.counters["profile"] = profile;
  state.counters["dense_triangle"] = triangle;
  state.counters["profile_share"] = profile / triangle;
  state.counters["bandwidth"] = ibw;
  state.counters["lines"] = m->zaehl.NLIN;
  state.counters["lines_per_node"] = static_cast<double>(m->zaehl.NLIN) / n;
}

void DenseCholesky(benchmark::State& state, Kind kind) {
  auto m = make_network(kind);
  const int n = m->zaehl.NKNOT;
  Eigen::MatrixXd N;
  Eigen::VectorXd rhs;
  dense_system(*m, N, rhs);
  for (auto _ : state) {
    const Eigen::LLT<Eigen::MatrixXd> llt(N);
    if (llt.info() != Eigen::Success) {
      state.SkipWithError("Eigen's LLT failed");
      return;
    }
    benchmark::DoNotOptimize(llt.matrixLLT()(n - 1, n - 1));
  }
  state.counters["lines"] = m->zaehl.NLIN;
}

std::vector<RatioReporter::Ratio> ratios() {
  std::vector<RatioReporter::Ratio> r;
  for (const char* kind : {"realistic", "dense"}) {
    const std::string k = kind;
    r.push_back({"Solver/" + k, "Cholesky/" + k, "NORM + INVPRO / dense Cholesky, " + k});
    r.push_back({"Norm/" + k, "Solver/" + k, "NORM / (NORM + INVPRO), " + k});
  }
  r.push_back({"Solver/dense", "Solver/realistic", "NORM + INVPRO, dense / realistic"});
  r.push_back({"Cholesky/dense", "Cholesky/realistic", "dense Cholesky, dense / realistic"});
  return r;
}

void register_all() {
  for (Kind kind : {Kind::Realistic, Kind::Dense}) {
    const std::string k = kind_name(kind);
    benchmark::RegisterBenchmark(("Solver/" + k).c_str(), Solver, kind, true)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Norm/" + k).c_str(), Solver, kind, false)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
    benchmark::RegisterBenchmark(("Cholesky/" + k).c_str(), DenseCholesky, kind)
        ->Unit(benchmark::kMillisecond)
        ->UseRealTime();
  }
}

}  // namespace
}  // namespace tarvo8::bench

int main(int argc, char** argv) {
  tarvo8::bench::register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  tarvo8::bench::RatioReporter reporter(tarvo8::bench::ratios());
  benchmark::RunSpecifiedBenchmarks(&reporter);
  benchmark::Shutdown();
  return 0;
}
