#include "data/point_tree.h"

#include <algorithm>
#include <cmath>

namespace tarvo8 {

namespace {

// A recorded step of the descent: -P when it went to the left child of P, +P to the right
// child, 0 for none.
struct Path {
  int32_t step = 0;    // the step into the end point K
  int32_t parent = 0;  // the step into K's parent
};

// The descent from the root until X is found or the link towards it is a thread: the end
// point. Its cost is the depth of the tree.
int32_t descend(const Points& pts, const PBAUM& pbaum, double X, Path& path) {
  int32_t K = pbaum.KPWURZ;
  path = Path{};
  while (std::fabs(X - pts.PPKZ(K)) > kPointTolerance) {
    if (X < pts.PPKZ(K) && pts.KPBL(K) > 0) {
      path.parent = path.step;
      path.step = -K;
      K = pts.KPBL(K);
    } else if (X > pts.PPKZ(K) && pts.KPBG(K) > 0) {
      path.parent = path.step;
      path.step = K;
      K = pts.KPBG(K);
    } else {
      break;
    }
  }
  return K;
}

bool index_in_step(const Points& pts, const ZAEHL& zaehl, const PBAUM& pbaum) {
  return pts.KPIOK && pts.KPIN == zaehl.NPKT && pts.KPIT == pbaum.KPWURZ;
}

// The step into point k, from its parent link; false when the link does not match the tree.
bool step_into(const Points& pts, const ZAEHL& zaehl, const PBAUM& pbaum, int32_t k, int32_t& step) {
  const int32_t p = pts.KPAR(k);
  if (p == 0) {
    step = 0;
    return pbaum.KPWURZ == k;
  }
  if (p < 0 || p > zaehl.NPKT) return false;
  if (pts.KPBL(p) == k) {
    step = -p;
  } else if (pts.KPBG(p) == k) {
    step = p;
  } else {
    return false;
  }
  return true;
}

// The point the descent ends at, and its path, without the descent. The identifiers lie more
// than the tolerance apart, because an insert comes only after a search that found no point
// within it; so at most the nearest identifier on either side of X, P below and S above, or
// one equal to X, can lie within the tolerance. Every such point is an ancestor of the
// descent's end, or the end itself, and the descent meets P and S. When both are near, the
// descent stops at the upper of the two: P when S lies in P's right subtree (P has a right
// child), else S. When neither is near, the descent ends where the link towards X is a
// thread: at P when P has no right child, else at S, which then has no left child. Returns
// false when the index or the parent links do not agree with the tree.
bool locate(const Points& pts, const ZAEHL& zaehl, const PBAUM& pbaum, double X, int32_t& K, Path& path) {
  int32_t P = 0;
  int32_t S = 0;
  for (int32_t t = pts.KPIW; t != 0;) {
    if (X < pts.PPKZ(t)) {
      S = t;
      t = pts.KPIL(t);
    } else if (X > pts.PPKZ(t)) {
      P = t;
      t = pts.KPIR(t);
    } else {
      K = t;
      return true;
    }
  }
  // P and S must be neighbours in the tree too, by the thread of the one that has it.
  if (P != 0 && S != 0) {
    if (pts.KPBG(P) > 0 ? pts.KPBL(S) != -P : pts.KPBG(P) != -S) return false;
  } else if (P != 0) {
    if (pts.KPBG(P) != 0) return false;
  } else if (S != 0) {
    if (pts.KPBL(S) != 0) return false;
  } else {
    return false;
  }
  const bool near_p = P != 0 && std::fabs(X - pts.PPKZ(P)) <= kPointTolerance;
  const bool near_s = S != 0 && std::fabs(X - pts.PPKZ(S)) <= kPointTolerance;
  if (near_p && near_s) {
    K = pts.KPBG(P) > 0 ? P : S;
    return true;
  }
  if (near_p || near_s) {
    K = near_p ? P : S;
    return true;
  }
  K = P != 0 && pts.KPBG(P) <= 0 ? P : S;
  path = Path{};
  if (!step_into(pts, zaehl, pbaum, K, path.step)) return false;
  if (path.step != 0) {
    const int32_t p = path.step < 0 ? -path.step : path.step;
    if (!step_into(pts, zaehl, pbaum, p, path.parent)) return false;
  }
  return true;
}

// Steps 6 and 7 of an insert: the new point N = NPKT + 1 becomes a child of the end point K
// and takes over K's thread on its side; a chain P -> K -> N without other children is folded
// so that its middle point takes P's place under G. top is that middle point, 0 when the
// chain was not folded.
int32_t attach(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, double X, int32_t K, const Path& path, int32_t& top) {
  auto& KPBL = pts.KPBL;
  auto& KPBG = pts.KPBG;
  const int32_t N = ++zaehl.NPKT;
  pts.PPKZ(N) = X;
  const bool right = X > pts.PPKZ(K);
  if (right) {
    KPBG(N) = KPBG(K);
    KPBL(N) = -K;
    KPBG(K) = N;
  } else {
    KPBL(N) = KPBL(K);
    KPBG(N) = -K;
    KPBL(K) = N;
  }
  top = 0;
  if (path.step == 0) return N;
  const int32_t P = path.step < 0 ? -path.step : path.step;
  const bool k_left_of_p = path.step < 0;
  if (right && k_left_of_p && KPBL(K) <= 0 && KPBG(P) <= 0) {
    KPBL(N) = K;
    KPBG(N) = P;
    KPBG(K) = -N;
    KPBL(P) = -N;
    top = N;
  } else if (right && !k_left_of_p && KPBL(K) <= 0 && KPBL(P) <= 0) {
    KPBL(K) = P;
    KPBG(P) = -K;
    top = K;
  } else if (!right && k_left_of_p && KPBG(K) <= 0 && KPBG(P) <= 0) {
    KPBG(K) = P;
    KPBL(P) = -K;
    top = K;
  } else if (!right && !k_left_of_p && KPBG(K) <= 0 && KPBL(P) <= 0) {
    KPBL(N) = P;
    KPBG(N) = K;
    KPBG(P) = -N;
    KPBL(K) = -N;
    top = N;
  }
  if (top != 0) {
    if (path.parent < 0) {
      KPBL(-path.parent) = top;
    } else if (path.parent > 0) {
      KPBG(path.parent) = top;
    } else {
      pbaum.KPWURZ = top;
    }
  }
  return N;
}

// The index is an AVL tree over the point numbers, ordered by PPKZ.
int height(const Points& pts, int32_t t) { return t == 0 ? 0 : pts.KPIH(t); }

void fix_height(Points& pts, int32_t t) {
  pts.KPIH(t) = static_cast<int8_t>(1 + std::max(height(pts, pts.KPIL(t)), height(pts, pts.KPIR(t))));
}

int32_t rotate_right(Points& pts, int32_t t) {
  const int32_t l = pts.KPIL(t);
  pts.KPIL(t) = pts.KPIR(l);
  pts.KPIR(l) = t;
  fix_height(pts, t);
  fix_height(pts, l);
  return l;
}

int32_t rotate_left(Points& pts, int32_t t) {
  const int32_t r = pts.KPIR(t);
  pts.KPIR(t) = pts.KPIL(r);
  pts.KPIL(r) = t;
  fix_height(pts, t);
  fix_height(pts, r);
  return r;
}

// Inserts point n into the subtree under t; returns the subtree's new root. The recursion is
// as deep as the index, at most about 1.44 log2 of the points (24 for 65000).
int32_t index_insert(Points& pts, int32_t t, int32_t n) {
  if (t == 0) {
    pts.KPIL(n) = 0;
    pts.KPIR(n) = 0;
    pts.KPIH(n) = 1;
    return n;
  }
  if (pts.PPKZ(n) < pts.PPKZ(t)) {
    pts.KPIL(t) = index_insert(pts, pts.KPIL(t), n);
  } else {
    pts.KPIR(t) = index_insert(pts, pts.KPIR(t), n);
  }
  const int balance = height(pts, pts.KPIL(t)) - height(pts, pts.KPIR(t));
  if (balance > 1) {
    if (height(pts, pts.KPIL(pts.KPIL(t))) < height(pts, pts.KPIR(pts.KPIL(t))))
      pts.KPIL(t) = rotate_left(pts, pts.KPIL(t));
    return rotate_right(pts, t);
  }
  if (balance < -1) {
    if (height(pts, pts.KPIR(pts.KPIR(t))) < height(pts, pts.KPIL(pts.KPIR(t))))
      pts.KPIR(t) = rotate_right(pts, pts.KPIR(t));
    return rotate_left(pts, t);
  }
  fix_height(pts, t);
  return t;
}

// The parent links after attach(): N under K, or the folded chain's middle point under G with
// the other two below it.
void relink_parents(Points& pts, int32_t K, int32_t N, const Path& path, int32_t top) {
  pts.KPAR(N) = K;
  if (top == 0) return;
  const int32_t P = path.step < 0 ? -path.step : path.step;
  const int32_t G = path.parent < 0 ? -path.parent : path.parent;
  pts.KPAR(top) = G;
  pts.KPAR(P) = top;
  if (top == N) pts.KPAR(K) = N;
}

}  // namespace

void IPSUCH(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, double X, int32_t mode,
            int32_t& K, int32_t& status) {
  // 1. Empty tree. Its first point also starts the index and the parent links afresh: they
  //    may still hold an earlier run's tree.
  if (zaehl.NPKT == 0) {
    K = 0;
    status = 2;
    if (mode != 1) return;
    if (kapaz.MAXPKT < 1) {
      status = 3;
      return;
    }
    zaehl.NPKT = 1;
    pts.KPBL(1) = 0;
    pts.KPBG(1) = 0;
    pts.PPKZ(1) = X;
    pbaum.KPWURZ = 1;
    pts.KPAR(1) = 0;
    pts.KPIL(1) = 0;
    pts.KPIR(1) = 0;
    pts.KPIH(1) = 1;
    pts.KPIW = 1;
    pts.KPIN = 1;
    pts.KPIT = 1;
    pts.KPIOK = std::isfinite(X);  // a NaN or an infinity has no distance to compare
    pts.KPIC = 1;
    K = 1;
    return;
  }
  // The point of the last search again, as a sections file names the end of one section as
  // the start of the next. While the index is in step, the tree holds only points that
  // IPSUCH inserted, each after finding no point within the tolerance, so the identifiers
  // lie more than the tolerance apart; one equal to X is then the only point within it, and
  // the descent ends there.
  const int32_t C = pts.KPIC;
  if (C >= 1 && C <= zaehl.NPKT && pts.PPKZ(C) == X && index_in_step(pts, zaehl, pbaum)) {
    K = C;
    status = 1;
    return;
  }
  // 2. The end point of the descent: from the index while it is in step with the tree, else
  //    by the descent itself. An insert made without the index leaves it behind for good.
  Path path;
  const bool indexed = index_in_step(pts, zaehl, pbaum) && std::isfinite(X) && locate(pts, zaehl, pbaum, X, K, path);
  if (!indexed) {
    K = descend(pts, pbaum, X, path);
    if (mode == 1) pts.KPIOK = false;
  }
  // 3. and 4.
  if (std::fabs(X - pts.PPKZ(K)) <= kPointTolerance) {
    if (indexed) pts.KPIC = K;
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
  // 6. and 7.
  int32_t top = 0;
  const int32_t N = attach(pts, zaehl, pbaum, X, K, path, top);
  if (indexed) {
    relink_parents(pts, K, N, path, top);
    pts.KPIW = index_insert(pts, pts.KPIW, N);
    pts.KPIN = zaehl.NPKT;
    pts.KPIT = pbaum.KPWURZ;
    pts.KPIC = N;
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
