#include "network/normal_equations.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "util/parallel.h"

namespace tarvo8 {

void NORM(NormalMatrix& nm, Nodes& nod, const Lines& lin, ConnPoints& ap, const Points& pts, ZAEHL& zaehl,
          double& PLL) {
  auto& AMA = nm.AMA;
  const auto& K1I = nod.K1I;
  const int32_t n = zaehl.NKNOT;
  // 1. Clear the stored profile up to the corner; nothing outside it is ever read or written,
  //    so this leaves the same system as clearing the whole dense triangle.
  const int32_t size = K1I(n + 1) + n + 1;
  for (int32_t i = 1; i <= size; ++i) AMA(i) = 0.0;
  // 2. Lines: x_b - x_a = OEUL with weight PL; a closed line adds nothing to the matrix.
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    const int32_t a = lin.LLU1(l);
    const int32_t b = lin.LLU2(l);
    if (a == b) continue;
    const double p = lin.PL(l);
    AMA(K1I(a) + a) += p;
    AMA(K1I(b) + b) += p;
    AMA(K1I(b) + a) -= p;
  }
  // 3. and 4. Connection heights: x_k = HPOE with weight GAP.
  for (int32_t i = 1; i <= zaehl.NAP; ++i) {
    ap.LAU(i) = 0;
    for (int32_t j = 1; j <= n; ++j) {
      if (nod.LUP(j) == ap.LAP(i)) {
        ap.LAU(i) = j;
        break;
      }
    }
  }
  for (int32_t i = 1; i <= zaehl.NAP; ++i) {
    const int32_t k = ap.LAU(i);
    AMA(K1I(k) + k) += ap.GAP(i);
  }
  // 5. to 7. Right-hand side and [pll].
  zaehl.K1RS = K1I(n + 1);
  const int32_t K1RS = zaehl.K1RS;
  double pll = 0.0;
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    const int32_t a = lin.LLU1(l);
    const int32_t b = lin.LLU2(l);
    const double p = lin.PL(l);
    const double v = lin.OEUL(l);
    AMA(K1RS + a) -= v * p;
    AMA(K1RS + b) += v * p;
    pll += v * p * v;
  }
  for (int32_t i = 1; i <= zaehl.NAP; ++i) {
    const int32_t k = ap.LAU(i);
    const double h = pts.HPOE(ap.LAP(i));
    AMA(K1RS + k) += ap.GAP(i) * h;
    pll += ap.GAP(i) * h * h;
  }
  // 8. and 9.
  for (int32_t k = 1; k <= n; ++k) nod.PAPL(k) = AMA(K1RS + k);
  zaehl.KPLL = K1RS + n + 1;
  AMA(zaehl.KPLL) = pll;
  PLL = pll;
}

namespace {

// Plain views of the work arrays for the inner loops, indexed from 1 as the tables are.
struct View {
  double* base;
  double& operator[](int32_t i) const { return base[i - 1]; }
};
struct IView {
  int32_t* base;
  int32_t& operator[](int32_t i) const { return base[i - 1]; }
};

// Pivots that reach fewer columns are reduced by the caller alone: handing their columns out
// would cost more than it saves.
constexpr int32_t kSharedColumns = 64;

// The crew that shares the columns of the large pivots, made when the first one comes up, so
// that small systems never start a thread; it leaves a processor to each of the `others`
// threads that are busy beside the solver.
class Helpers {
 public:
  explicit Helpers(int32_t others) : others_(others) {}

  template <class Job>
  void run(const Job& job) {
    if (!crew_) crew_.emplace(loop_threads(others_));
    // More parts than members, so that those who come first take over the parts of the late.
    crew_->run(job, 2 * crew_->size());
  }

 private:
  int32_t others_;
  std::optional<Crew> crew_;
};

struct Work {
  View A;
  View A1H;
  View F;
  IView K1I;
  IView K1H;
  int32_t n;
  int32_t IBW;
  Helpers* helpers;
  KeptFactor* rows;  // the factor's rows, written by factor(), read by the later phases

  // Row p lies inside column c's stored profile.
  bool inside(int32_t p, int32_t c) const { return c - p <= K1I[c] - K1I[c - 1]; }
  int32_t last(int32_t p) const { return std::min(p + IBW, n); }
};

Work work_of(NormalMatrix& nm, Nodes& nod, int32_t n, int32_t IBW, Helpers& helpers) {
  return Work{View{nm.AMA.data()}, View{nod.A1H.data()}, View{nod.A1F.data()}, IView{nod.K1I.data()},
              IView{nod.K1H.data()}, n, IBW, &helpers, &nm.kept};
}

// Phase 1: U^T D U factorisation; the right-hand side is reduced along, the corner ends as
// [pvv]. The reduction visits, per pivot, only the columns whose element in the pivot row is
// non-zero; each element receives its updates in the order of the row-by-row scheme (pivot by
// pivot; within a row, the collected columns from the last to the first), so the results are
// those of that scheme bit for bit. The updates are grouped column by column, with the
// multipliers kept in the work vector A1F, so that the inner loops run down one column of the
// profile storage instead of across columns. Returns 0 or -p for a singular pivot p; plain is
// false when a multiplier of a visited column came out 0, so that the factor alone no longer
// tells which columns a pivot visited.
int32_t factor(const Work& w, double EPS, bool& plain) {
  // Plain copies, which the lambdas below capture.
  const View A = w.A, A1H = w.A1H, F = w.F;
  const IView K1I = w.K1I, K1H = w.K1H;
  const int32_t n = w.n;
  Helpers* const helpers = w.helpers;
  KeptFactor& rows = *w.rows;
  int32_t next = 1;
  const int32_t rhs = n + 1;
  plain = true;
  for (int32_t k = 1; k <= n; ++k) A1H[k] = A[K1I[k] + k];
  A1H[rhs] = 0.0;
  for (int32_t p = 1; p <= n; ++p) {
    const double d = A[K1I[p] + p];
    if (std::fabs(d) <= std::fabs(A1H[p]) * EPS || d == 0.0) return -p;
    const double dinv = 1.0 / d;
    A[K1I[p] + p] = dinv;
    // The columns that row p reaches, then the right-hand side.
    int32_t m = 0;
    const int32_t last = w.last(p);
    for (int32_t c = p + 1; c <= last; ++c) {
      if (w.inside(p, c) && A[K1I[c] + p] != 0.0) K1H[++m] = c;
    }
    K1H[++m] = rhs;
    // f_c = a(p, c) / d; a(c, c2) -= f_c a(p, c2) for c <= c2 of the list, with a(p, c2) unscaled.
    for (int32_t r = 1; r <= m; ++r) F[r] = A[K1I[K1H[r]] + p] * dinv;
    for (int32_t r = 1; r < m; ++r) plain = plain && F[r] != 0.0;
    // When the listed columns are consecutive (always so in a full profile) their rows are too,
    // and the inner loop runs over a plain stretch of the column.
    const bool consecutive = K1H[m] - K1H[1] == m - 1;
    // Each listed column is updated on its own, so columns may be shared out.
    auto update = [&, p](int32_t first, int32_t last) {
      for (int32_t s = first; s <= last; ++s) {
        const int32_t col = K1I[K1H[s]];
        const double t = A[col + p];
        if (consecutive) {
          double* const a = &A[col + K1H[1]];
          const double* const f = &F[1];
          for (int32_t r = 0; r < s; ++r) a[r] -= f[r] * t;
        } else {
          for (int32_t r = 1; r <= s; ++r) A[col + K1H[r]] -= F[r] * t;
        }
      }
    };
    if (m < kSharedColumns) {
      update(1, m);
    } else {
      // Column s costs s updates: equal shares of the triangle.
      helpers->run([&update, m](int part, int parts) {
        auto cut = [m, parts](int k) {
          return k >= parts ? m : static_cast<int32_t>(m * std::sqrt(static_cast<double>(k) / parts));
        };
        update(cut(part) + 1, cut(part + 1));
      });
    }
    // Row p becomes the multipliers u_pc; its non-zero ones are noted row by row as well.
    for (int32_t r = 1; r <= m; ++r) A[K1I[K1H[r]] + p] = F[r];
    rows.KRP(p) = next;
    for (int32_t r = 1; r < m; ++r) {
      if (F[r] == 0.0) continue;
      rows.KRC(next) = K1H[r];
      rows.AMR(next) = F[r];
      ++next;
    }
  }
  rows.KRP(n + 1) = next;
  return 0;
}

// What phase 1 does to the right-hand side and the corner, with the factor already in place:
// pivot by pivot, b_c -= u_pc b_p for the columns row p reaches, [pvv] -= (b_p / d) b_p, and
// b_p becomes b_p / d. Every value receives the operations of phase 1 in its order.
void reduce_right_hand_side(const Work& w) {
  const View A = w.A;
  const IView K1I = w.K1I;
  const KeptFactor& rows = *w.rows;
  const int32_t n = w.n;
  const int32_t K1RS = K1I[n + 1];
  for (int32_t p = 1; p <= n; ++p) {
    const double t = A[K1RS + p];
    const double z = t * A[K1I[p] + p];
    for (int32_t i = rows.KRP(p); i < rows.KRP(p + 1); ++i) A[K1RS + rows.KRC(i)] -= rows.AMR(i) * t;
    A[K1RS + n + 1] -= z * t;
    A[K1RS + p] = z;
  }
}

// Phase 2 for the heights alone: x_p = z_p - sum_j u_pj x_j, the columns j from the last to the
// first, as the full phase 2 sums them; the factor stays in place.
void back_substitute(const Work& w) {
  const View A = w.A;
  const KeptFactor& rows = *w.rows;
  const int32_t n = w.n;
  const int32_t K1RS = w.K1I[n + 1];
  for (int32_t p = n - 1; p >= 1; --p) {
    double x = A[K1RS + p];
    for (int32_t i = rows.KRP(p + 1) - 1; i >= rows.KRP(p); --i) x -= rows.AMR(i) * A[K1RS + rows.KRC(i)];
    A[K1RS + p] = x;
  }
}

// Phase 2: back substitution and the inverse on the factor's pattern, rows n - 1 to 1.
void invert(const Work& w) {
  // Plain copies, which the lambdas below capture.
  const View A = w.A, A1H = w.A1H, F = w.F;
  const IView K1I = w.K1I, K1H = w.K1H;
  const int32_t n = w.n;
  Helpers* const helpers = w.helpers;
  const int32_t rhs = n + 1;
  const int32_t K1RS = K1I[rhs];
  const KeptFactor& rows = *w.rows;
  for (int32_t p = n - 1; p >= 1; --p) {
    // The columns of row p's non-zero multipliers.
    int32_t m = 0;
    for (int32_t i = rows.KRP(p); i < rows.KRP(p + 1); ++i) {
      const int32_t c = rows.KRC(i);
      A1H[c] = rows.AMR(i);
      K1H[++m] = c;
      A[K1I[c] + p] = 0.0;
    }
    K1H[m + 1] = rhs;
    A1H[rhs] = A[K1RS + p];
    if (m == 0) continue;
    // Row p being built: F[s] = a(p, K1H(s)), the right-hand side last (z_p).
    for (int32_t s = 1; s <= m; ++s) F[s] = 0.0;
    F[m + 1] = A[K1RS + p];
    const bool consecutive = m == 1 || K1H[m] - K1H[1] == m - 1;
    // Q(p, c) = -sum_j u_pj Q(j, c), x_p = z_p - sum_j u_pj x_j, the columns j from the last
    // to the first, for the entries first to last of the row: each sum is its own, so the
    // entries may be shared out.
    auto build = [&](int32_t first, int32_t last) {
      // First the terms with j > c: Q(c, j) runs down column j.
      const int32_t upper = std::min(last, m);
      for (int32_t r = m; r >= first + 1; --r) {
        const int32_t j = K1H[r];
        const int32_t col = K1I[j];
        const double u = A1H[j];
        const int32_t top = std::min(upper, r - 1);
        if (consecutive) {
          const double* const a = &A[col + K1H[1]];
          double* const f = &F[1];
          for (int32_t s = first - 1; s < top; ++s) f[s] -= u * a[s];
        } else {
          for (int32_t s = first; s <= top; ++s) F[s] -= u * A[col + K1H[s]];
        }
      }
      // Then the terms with j <= c: Q(j, c) runs down column c. Each sum keeps its own order
      // (j from the last to the first); four entries are summed side by side.
      int32_t s = first;
      for (; s + 3 <= upper; s += 4) {
        const int32_t c0 = K1I[K1H[s]];
        const int32_t c1 = K1I[K1H[s + 1]];
        const int32_t c2 = K1I[K1H[s + 2]];
        const int32_t c3 = K1I[K1H[s + 3]];
        double t0 = F[s];
        double t1 = F[s + 1];
        double t2 = F[s + 2];
        double t3 = F[s + 3];
        // The terms that only the later columns of the four have.
        const int32_t k3 = K1H[s + 3];
        const int32_t k2 = K1H[s + 2];
        const int32_t k1 = K1H[s + 1];
        t3 -= A1H[k3] * A[c3 + k3];
        t3 -= A1H[k2] * A[c3 + k2];
        t2 -= A1H[k2] * A[c2 + k2];
        t3 -= A1H[k1] * A[c3 + k1];
        t2 -= A1H[k1] * A[c2 + k1];
        t1 -= A1H[k1] * A[c1 + k1];
        for (int32_t r = s; r >= 1; --r) {
          const int32_t j = K1H[r];
          const double u = A1H[j];
          t0 -= u * A[c0 + j];
          t1 -= u * A[c1 + j];
          t2 -= u * A[c2 + j];
          t3 -= u * A[c3 + j];
        }
        F[s] = t0;
        F[s + 1] = t1;
        F[s + 2] = t2;
        F[s + 3] = t3;
      }
      for (; s <= last; ++s) {
        const int32_t col = K1I[K1H[s]];
        const int32_t top = s <= m ? s : m;
        double t = F[s];
        for (int32_t r = top; r >= 1; --r) t -= A1H[K1H[r]] * A[col + K1H[r]];
        F[s] = t;
      }
    };
    if (m < kSharedColumns) {
      build(1, m + 1);
    } else {
      // Every entry costs about m terms: equal shares, cut at multiples of four.
      helpers->run([&build, m](int part, int parts) {
        auto cut = [m, parts](int k) { return k >= parts ? m + 1 : (m + 1) * k / parts / 4 * 4; };
        if (cut(part) < cut(part + 1)) build(cut(part) + 1, cut(part + 1));
      });
    }
    for (int32_t s = 1; s <= m + 1; ++s) A[K1I[K1H[s]] + p] = F[s];
    // Q(p, p) = 1/d_p - sum_j u_pj Q(p, j).
    double q = A[K1I[p] + p];
    for (int32_t r = m; r >= 1; --r) q -= A1H[K1H[r]] * F[r];
    A[K1I[p] + p] = q;
  }
}

// The kept factor is the one of this very matrix: same unknowns, profile, bandwidth and
// tolerance, and the matrix part equal bit for bit (phase 1 reads nothing else).
bool kept_fits(const KeptFactor& kf, const NormalMatrix& nm, const Nodes& nod, int32_t n, double EPS, int32_t IBW) {
  if (kf.NK != n || kf.IBW != IBW || kf.EPS != EPS) return false;
  const auto nk = static_cast<std::size_t>(n) + 1;
  if (std::memcmp(kf.K1S.data(), nod.K1I.data(), nk * sizeof(int32_t)) != 0) return false;
  const auto size = static_cast<std::size_t>(nod.K1I(n + 1));
  return std::memcmp(kf.AMS.data(), nm.AMA.data(), size * sizeof(double)) == 0;
}

}  // namespace

void INVPRO(NormalMatrix& nm, Nodes& nod, int32_t n, double EPS, int32_t IBW, int32_t& IFSING, Solution want) {
  Helpers helpers(0);
  const Work w = work_of(nm, nod, n, IBW, helpers);
  KeptFactor& kf = nm.kept;
  const auto size = n >= 1 ? static_cast<std::size_t>(nod.K1I(n + 1)) : 0;
  if (n >= 1 && kept_fits(kf, nm, nod, n, EPS, IBW)) {
    std::memcpy(nm.AMA.data(), kf.AMF.data(), size * sizeof(double));
    reduce_right_hand_side(w);
  } else {
    kf.NK = 0;
    if (n >= 1) std::memcpy(kf.AMS.data(), nm.AMA.data(), size * sizeof(double));
    bool plain = true;
    IFSING = factor(w, EPS, plain);
    if (IFSING < 0) return;
    if (n >= 1 && plain) {
      std::memcpy(kf.AMF.data(), nm.AMA.data(), size * sizeof(double));
      std::memcpy(kf.K1S.data(), nod.K1I.data(), (static_cast<std::size_t>(n) + 1) * sizeof(int32_t));
      kf.NK = n;
      kf.IBW = IBW;
      kf.EPS = EPS;
    }
  }
  if (want == Solution::WithInverse) invert(w);
  if (want == Solution::HeightsOnly) back_substitute(w);
  IFSING = 0;
}

void complete_inverse(NormalMatrix& nm, Nodes& nod, int32_t n, int32_t IBW, int32_t others) {
  Helpers helpers(others);
  invert(work_of(nm, nod, n, IBW, helpers));
}

}  // namespace tarvo8
