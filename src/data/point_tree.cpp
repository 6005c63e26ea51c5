#include "data/point_tree.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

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

// ---- hash table from an identifier's bits to its point ----

constexpr int kHashBits = std::countr_zero(static_cast<unsigned>(kPointHashSize));
constexpr uint32_t kHashMask = kPointHashSize - 1;

uint32_t hash_slot(uint64_t bits) {
  bits ^= bits >> 29;
  return static_cast<uint32_t>((bits * 0x9E3779B97F4A7C15ULL) >> (64 - kHashBits));
}

// Enters point k with identifier X into the first free slot of its chain.
void enter_hash(Points& pts, int32_t k, double X) {
  uint32_t s = hash_slot(std::bit_cast<uint64_t>(X));
  for (int probes = 0; probes < kPointHashSize; ++probes) {
    PointHashSlot& slot = pts.KPHT(static_cast<int>(s) + 1);
    if (slot.run != pts.KPHR) {
      slot.point = k;
      slot.run = pts.KPHR;
      return;
    }
    s = (s + 1) & kHashMask;
  }
}

// A new run's first insert frees every slot by taking the next run number; only when the
// numbers wrap around are the slots cleared.
void start_hash(Points& pts) {
  if (++pts.KPHR == 0) {
    pts.KPHT.fill(PointHashSlot{});
    pts.KPHR = 1;
  }
  pts.KPHN = 0;
}

// Enters the points inserted since the last search alone. Inserts leave the table behind:
// a sections file names mostly new points, for which a look into the table would be wasted;
// the point files then name points already in the tree, and the table takes them all in one
// sweep.
void catch_up_hash(Points& pts, const ZAEHL& zaehl) {
  for (int32_t k = std::max(pts.KPHN, 0) + 1; k <= zaehl.NPKT; ++k) enter_hash(pts, k, pts.PPKZ(k));
  pts.KPHN = zaehl.NPKT;
}

// ---- the index: sorted blocks of identifiers ----

// Where X belongs in the index: the place of its block and its position in the block.
struct IndexSpot {
  int32_t place = 0;
  int32_t pos = 0;
};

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
// false when the index or the parent links do not agree with the tree. spot receives where
// an insert of X enters it in the index.
bool locate(const Points& pts, const ZAEHL& zaehl, const PBAUM& pbaum, double X, int32_t& K, Path& path,
            IndexSpot& spot) {
  const int32_t W = pts.KPIW;
  if (W < 1 || W > kIndexBlocks) return false;
  // The last place whose smallest identifier is not above X; place 1 for an X below all.
  int32_t j = 1;
  for (int32_t lo = 2, hi = W; lo <= hi;) {
    const int32_t m = lo + (hi - lo) / 2;
    if (pts.KPIM(m) <= X) {
      j = m;
      lo = m + 1;
    } else {
      hi = m - 1;
    }
  }
  auto block_at = [&](int32_t place, int32_t& n) -> const PointIndexBlock* {
    const int32_t b = pts.KPIO(place);
    if (b < 1 || b > W) return nullptr;
    n = pts.KPIZ(b);
    return n >= 1 && n <= kIndexBlockSize ? &pts.KPIX(b) : nullptr;
  };
  int32_t n = 0;
  const PointIndexBlock* blk = block_at(j, n);
  if (blk == nullptr) return false;
  const int32_t i = static_cast<int32_t>(std::upper_bound(blk->key, blk->key + n, X) - blk->key);
  spot = IndexSpot{j, i};
  auto valid = [&](int32_t k) { return k >= 1 && k <= zaehl.NPKT; };
  if (i > 0 && blk->key[i - 1] == X) {
    K = blk->point[i - 1];
    return valid(K);
  }
  // P below X and S above it, from this block or its neighbours.
  int32_t P = 0;
  int32_t S = 0;
  double keyP = 0.0;
  double keyS = 0.0;
  if (i > 0) {
    P = blk->point[i - 1];
    keyP = blk->key[i - 1];
  } else if (j > 1) {
    int32_t m = 0;
    const PointIndexBlock* prev = block_at(j - 1, m);
    if (prev == nullptr) return false;
    P = prev->point[m - 1];
    keyP = prev->key[m - 1];
  }
  if (i < n) {
    S = blk->point[i];
    keyS = blk->key[i];
  } else if (j < W) {
    int32_t m = 0;
    const PointIndexBlock* next = block_at(j + 1, m);
    if (next == nullptr) return false;
    S = next->point[0];
    keyS = next->key[0];
  }
  if ((P != 0 && !valid(P)) || (S != 0 && !valid(S))) return false;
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
  const bool near_p = P != 0 && std::fabs(X - keyP) <= kPointTolerance;
  const bool near_s = S != 0 && std::fabs(X - keyS) <= kPointTolerance;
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

// Enters point n with identifier X at its spot in the index. A full block first splits into
// two halves, the upper one a new block at the next place. False when the index has no room
// for another block, which the block count bounds out (see kIndexBlocks).
bool index_insert(Points& pts, IndexSpot spot, int32_t n, double X) {
  int32_t b = pts.KPIO(spot.place);
  if (pts.KPIZ(b) == kIndexBlockSize) {
    if (pts.KPIW >= kIndexBlocks) return false;
    constexpr int32_t kHalf = kIndexBlockSize / 2;
    const int32_t c = ++pts.KPIW;
    PointIndexBlock& lower = pts.KPIX(b);
    PointIndexBlock& upper = pts.KPIX(c);
    std::copy(lower.key + kHalf, lower.key + kIndexBlockSize, upper.key);
    std::copy(lower.point + kHalf, lower.point + kIndexBlockSize, upper.point);
    pts.KPIZ(b) = kHalf;
    pts.KPIZ(c) = kIndexBlockSize - kHalf;
    for (int32_t m = pts.KPIW - 1; m > spot.place; --m) {
      pts.KPIO(m + 1) = pts.KPIO(m);
      pts.KPIM(m + 1) = pts.KPIM(m);
    }
    pts.KPIO(spot.place + 1) = c;
    pts.KPIM(spot.place + 1) = upper.key[0];
    if (spot.pos > kHalf) {
      spot = IndexSpot{spot.place + 1, spot.pos - kHalf};
      b = c;
    }
  }
  PointIndexBlock& blk = pts.KPIX(b);
  const int32_t count = pts.KPIZ(b);
  std::copy_backward(blk.key + spot.pos, blk.key + count, blk.key + count + 1);
  std::copy_backward(blk.point + spot.pos, blk.point + count, blk.point + count + 1);
  blk.key[spot.pos] = X;
  blk.point[spot.pos] = n;
  pts.KPIZ(b) = count + 1;
  if (spot.pos == 0) pts.KPIM(spot.place) = X;
  return true;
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
  // 1. Empty tree. Its first point also starts the index, the parent links and the hash
  //    table afresh: they may still hold an earlier run's tree.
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
    pts.KPIX(1).key[0] = X;
    pts.KPIX(1).point[0] = 1;
    pts.KPIZ(1) = 1;
    pts.KPIO(1) = 1;
    pts.KPIM(1) = X;
    pts.KPIW = 1;
    pts.KPIN = 1;
    pts.KPIT = 1;
    pts.KPIOK = std::isfinite(X);  // a NaN or an infinity has no distance to compare
    pts.KPIC = 1;
    start_hash(pts);
    K = 1;
    return;
  }
  // A point named again: while the index is in step, the tree holds only points that IPSUCH
  // inserted, each after finding no point within the tolerance, so the identifiers lie more
  // than the tolerance apart; one equal to X is then the only point within it, and the
  // descent ends there. The point of the last search comes first, as a sections file names
  // the end of one section as the start of the next; a search alone then asks the hash table.
  if (index_in_step(pts, zaehl, pbaum)) {
    const int32_t C = pts.KPIC;
    if (C >= 1 && C <= zaehl.NPKT && pts.PPKZ(C) == X) {
      K = C;
      status = 1;
      return;
    }
    if (mode != 1) {
      if (pts.KPHN != zaehl.NPKT) catch_up_hash(pts, zaehl);
      const int32_t H = hashed_point(pts, zaehl, X);
      if (H != 0) {
        K = H;
        pts.KPIC = H;
        status = 1;
        return;
      }
    }
  }
  // 2. The end point of the descent: from the index while it is in step with the tree, else
  //    by the descent itself. An insert made without the index leaves it behind for good.
  Path path;
  IndexSpot spot;
  const bool indexed =
      index_in_step(pts, zaehl, pbaum) && std::isfinite(X) && locate(pts, zaehl, pbaum, X, K, path, spot);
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
    if (!index_insert(pts, spot, N, X)) pts.KPIOK = false;
    pts.KPIN = zaehl.NPKT;
    pts.KPIT = pbaum.KPWURZ;
    pts.KPIC = N;
  }
  // 8.
  K = N;
  status = 2;
}

int32_t hashed_point(const Points& pts, const ZAEHL& zaehl, double X) {
  if (pts.KPHR == 0) return 0;
  const uint64_t bits = std::bit_cast<uint64_t>(X);
  uint32_t s = hash_slot(bits);
  for (int probes = 0; probes < kPointHashSize; ++probes) {
    const PointHashSlot& slot = pts.KPHT(static_cast<int>(s) + 1);
    if (slot.run != pts.KPHR) return 0;
    const int32_t k = slot.point;
    if (k >= 1 && k <= zaehl.NPKT && std::bit_cast<uint64_t>(pts.PPKZ(k)) == bits) return k;
    s = (s + 1) & kHashMask;
  }
  return 0;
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
