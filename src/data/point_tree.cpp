#include "data/point_tree.h"

#include <cmath>

namespace tarvo8 {

void IPSUCH(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, double X, int32_t mode,
            int32_t& K, int32_t& status) {
  auto& PPKZ = pts.PPKZ;
  auto& KPBL = pts.KPBL;
  auto& KPBG = pts.KPBG;
  // 1. Empty tree.
  if (zaehl.NPKT == 0) {
    K = 0;
    status = 2;
    if (mode != 1) return;
    if (kapaz.MAXPKT < 1) {
      status = 3;
      return;
    }
    zaehl.NPKT = 1;
    KPBL(1) = 0;
    KPBG(1) = 0;
    PPKZ(1) = X;
    pbaum.KPWURZ = 1;
    K = 1;
    return;
  }
  // 2. Descend until X is found or the link towards it is a thread. A recorded step is -P for
  //    the way to P's left child, +P for the way to its right child, 0 for none.
  K = pbaum.KPWURZ;
  int32_t step = 0;    // the step into K
  int32_t parent = 0;  // the step into K's parent
  while (std::fabs(X - PPKZ(K)) > kPointTolerance) {
    if (X < PPKZ(K) && KPBL(K) > 0) {
      parent = step;
      step = -K;
      K = KPBL(K);
    } else if (X > PPKZ(K) && KPBG(K) > 0) {
      parent = step;
      step = K;
      K = KPBG(K);
    } else {
      break;
    }
  }
  // 3. and 4.
  if (std::fabs(X - PPKZ(K)) <= kPointTolerance) {
    status = 1;
    return;
  }
  if (mode != 1) {
    K = 0;
    status = 2;
    return;
  }
  // 5. No room.
  if (zaehl.NPKT >= kapaz.MAXPKT) {
    status = 3;
    return;
  }
  // 6. The new point N becomes a child of K and takes over K's thread on its side.
  const int32_t N = ++zaehl.NPKT;
  PPKZ(N) = X;
  const bool right = X > PPKZ(K);
  if (right) {
    KPBG(N) = KPBG(K);
    KPBL(N) = -K;
    KPBG(K) = N;
  } else {
    KPBL(N) = KPBL(K);
    KPBG(N) = -K;
    KPBL(K) = N;
  }
  // 7. A chain P -> K -> N without other children is folded so that its middle point takes P's
  //    place under G.
  if (step != 0) {
    const int32_t P = step < 0 ? -step : step;
    const bool k_left_of_p = step < 0;
    int32_t root = 0;
    if (right && k_left_of_p && KPBL(K) <= 0 && KPBG(P) <= 0) {
      KPBL(N) = K;
      KPBG(N) = P;
      KPBG(K) = -N;
      KPBL(P) = -N;
      root = N;
    } else if (right && !k_left_of_p && KPBL(K) <= 0 && KPBL(P) <= 0) {
      KPBL(K) = P;
      KPBG(P) = -K;
      root = K;
    } else if (!right && k_left_of_p && KPBG(K) <= 0 && KPBG(P) <= 0) {
      KPBG(K) = P;
      KPBL(P) = -K;
      root = K;
    } else if (!right && !k_left_of_p && KPBG(K) <= 0 && KPBL(P) <= 0) {
      KPBL(N) = P;
      KPBG(N) = K;
      KPBG(P) = -N;
      KPBL(K) = -N;
      root = N;
    }
    if (root != 0) {
      if (parent < 0) {
        KPBL(-parent) = root;
      } else if (parent > 0) {
        KPBG(parent) = root;
      } else {
        pbaum.KPWURZ = root;
      }
    }
  }
  // 8.
  K = N;
  status = 2;
}

int32_t IPSORT(int32_t K, const Points& pts, const ZAEHL& zaehl) {
  if (zaehl.NPKT <= 0) return 0;
  if (K <= 0) {
    int32_t k = 1;
    while (pts.KPBL(k) != 0) k = pts.KPBL(k) < 0 ? -pts.KPBL(k) : pts.KPBL(k);
    return k;
  }
  if (pts.KPBG(K) <= 0) return -pts.KPBG(K);
  int32_t k = pts.KPBG(K);
  while (pts.KPBL(k) > 0) k = pts.KPBL(k);
  return k;
}

// The balanced-tree helpers take arrays indexed from 1.
namespace {
inline int32_t& at(int32_t* a, int32_t i) { return a[i - 1]; }
inline double at(const double* a, int32_t i) { return a[i - 1]; }
// T's link to S becomes X.
void relink(int32_t* R1, int32_t* R2, int32_t T, int32_t S, int32_t X) {
  if (at(R1, T) == S) {
    at(R1, T) = X;
  } else {
    at(R2, T) = X;
  }
}
}  // namespace

void BALANC(const double* A, int32_t* B, int32_t* R1, int32_t* R2, int32_t /*dim*/, int32_t Q, int32_t R,
            int32_t& K, int32_t& S, int32_t P) {
  K = at(A, Q) >= at(A, R) ? at(R2, R) : at(R1, R);
  S = K;
  while (S != P) {
    if (at(A, Q) >= at(A, S)) {
      at(B, S) = 1;
      S = at(R2, S);
    } else {
      at(B, S) = -1;
      S = at(R1, S);
    }
  }
}

void AL(int32_t* B, int32_t* R1, int32_t* R2, int32_t /*dim*/, int32_t T, int32_t S, int32_t R) {
  relink(R1, R2, T, S, R);
  at(R1, S) = at(R2, R);
  at(R2, R) = S;
  at(B, S) = 0;
  at(B, R) = 0;
}

void AR(int32_t* B, int32_t* R1, int32_t* R2, int32_t /*dim*/, int32_t T, int32_t S, int32_t R) {
  relink(R1, R2, T, S, R);
  at(R2, S) = at(R1, R);
  at(R1, R) = S;
  at(B, S) = 0;
  at(B, R) = 0;
}

void BCDL(int32_t* B, int32_t* R1, int32_t* R2, int32_t /*dim*/, int32_t T, int32_t S, int32_t R) {
  const int32_t X = at(R2, R);
  relink(R1, R2, T, S, X);
  const int32_t x1 = at(R1, X);
  const int32_t x2 = at(R2, X);
  at(R2, R) = x1;
  at(R1, S) = x2;
  at(R1, X) = R;
  at(R2, X) = S;
  at(B, R) = 0;
  at(B, S) = 0;
  if (at(B, X) == -1) at(B, S) = 1;
  if (at(B, X) == 1) at(B, R) = -1;
  at(B, X) = 0;
}

void BCDR(int32_t* B, int32_t* R1, int32_t* R2, int32_t /*dim*/, int32_t T, int32_t S, int32_t R) {
  const int32_t X = at(R1, R);
  relink(R1, R2, T, S, X);
  const int32_t x1 = at(R1, X);
  const int32_t x2 = at(R2, X);
  at(R1, R) = x2;
  at(R2, S) = x1;
  at(R2, X) = R;
  at(R1, X) = S;
  at(B, R) = 0;
  at(B, S) = 0;
  if (at(B, X) == -1) at(B, R) = 1;
  if (at(B, X) == 1) at(B, S) = -1;
  at(B, X) = 0;
}

}  // namespace tarvo8
