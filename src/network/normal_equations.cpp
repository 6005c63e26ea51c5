#include "network/normal_equations.h"

#include <algorithm>
#include <cmath>

namespace tarvo8 {

void NORM(NormalMatrix& nm, Nodes& nod, const Lines& lin, ConnPoints& ap, const Points& pts, ZAEHL& zaehl,
          double& PLL) {
  auto& AMA = nm.AMA;
  const auto& K1I = nod.K1I;
  const int32_t n = zaehl.NKNOT;
  // 1. Clear the dense size of the bordered triangle.
  const int32_t size = (n + 1) * (n + 2) / 2;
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

void INVPRO(NormalMatrix& nm, Nodes& nod, int32_t n, double EPS, int32_t IBW, int32_t& IFSING) {
  // Plain views of the work arrays for the inner loops, indexed from 1 as the tables are.
  struct View {
    double* base;
    double& operator[](int32_t i) const { return base[i - 1]; }
  };
  struct IView {
    int32_t* base;
    int32_t& operator[](int32_t i) const { return base[i - 1]; }
  };
  const View A{nm.AMA.data()};
  const View A1H{nod.A1H.data()};
  const IView K1I{nod.K1I.data()};
  const IView K1H{nod.K1H.data()};
  const int32_t rhs = n + 1;
  const int32_t K1RS = K1I[rhs];

  // Row p lies inside column c's stored profile.
  auto inside = [K1I](int32_t p, int32_t c) { return c - p <= K1I[c] - K1I[c - 1]; };

  // Phase 1: U^T D U factorisation; the right-hand side is reduced along, the corner ends as [pvv].
  for (int32_t k = 1; k <= n; ++k) A1H[k] = A[K1I[k] + k];
  A1H[rhs] = 0.0;
  for (int32_t p = 1; p <= n; ++p) {
    const double d = A[K1I[p] + p];
    if (std::fabs(d) <= std::fabs(A1H[p]) * EPS || d == 0.0) {
      IFSING = -p;
      return;
    }
    const double dinv = 1.0 / d;
    A[K1I[p] + p] = dinv;
    // The columns that row p reaches, then the right-hand side.
    int32_t m = 0;
    const int32_t last = std::min(p + IBW, n);
    for (int32_t c = p + 1; c <= last; ++c) {
      if (inside(p, c) && A[K1I[c] + p] != 0.0) K1H[++m] = c;
    }
    K1H[++m] = rhs;
    // a(c, c2) -= a(p, c) a(p, c2) / d for c <= c2 of the list; a(p, c) becomes u_pc.
    for (int32_t r = 1; r <= m; ++r) {
      const int32_t c = K1H[r];
      const double f = A[K1I[c] + p] * dinv;
      for (int32_t s = m; s >= r; --s) {
        const int32_t c2 = K1H[s];
        A[K1I[c2] + c] -= f * A[K1I[c2] + p];
      }
      A[K1I[c] + p] = f;
    }
  }

  // Phase 2: back substitution and the inverse on the factor's pattern, rows n - 1 to 1.
  for (int32_t p = n - 1; p >= 1; --p) {
    int32_t m = 0;
    const int32_t last = std::min(p + IBW, n);
    for (int32_t c = p + 1; c <= last; ++c) {
      if (inside(p, c) && A[K1I[c] + p] != 0.0) {
        A1H[c] = A[K1I[c] + p];
        K1H[++m] = c;
        A[K1I[c] + p] = 0.0;
      }
    }
    K1H[m + 1] = rhs;
    A1H[rhs] = A[K1RS + p];
    if (m == 0) continue;
    // Q(p, c) = -sum_j u_pj Q(j, c) over the collected columns j; x_p = z_p - sum_j u_pj x_j.
    for (int32_t r = m; r >= 1; --r) {
      const int32_t j = K1H[r];
      const double u = A1H[j];
      for (int32_t s = 1; s < r; ++s) {
        const int32_t c = K1H[s];
        A[K1I[c] + p] -= u * A[K1I[j] + c];
      }
      for (int32_t s = r; s <= m + 1; ++s) {
        const int32_t c = K1H[s];
        A[K1I[c] + p] -= u * A[K1I[c] + j];
      }
    }
    // Q(p, p) = 1/d_p - sum_j u_pj Q(p, j).
    for (int32_t r = m; r >= 1; --r) {
      const int32_t j = K1H[r];
      A[K1I[p] + p] -= A1H[j] * A[K1I[j] + p];
    }
  }
  IFSING = 0;
}

}  // namespace tarvo8
