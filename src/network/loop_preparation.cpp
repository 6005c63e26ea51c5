// Loop preparation: line bearings and centroids, planarity check, rotation system.
//
// The planarity check compares section i with every later section j. Only pairs whose
// bounding boxes meet can report anything: a coincidence needs a point of j within a few
// millionths of a metre of an end of i, and a crossing puts the intersection point on both
// sections. SCHLPR therefore finds the partners of i through a uniform grid of cells over the
// lower-left corners of the boxes (widened by a margin far above the rounding of the frame
// coordinates), and compares them in ascending order of j with the same per-pair rule as the
// full scan, so that messages, bearing exchanges and their order are those of comparing all
// pairs. The cells hold the largest box up to twice the extent of 99 in 100 boxes. They go into
// four buckets per section, each row of cells into consecutive buckets from a hashed start, and
// the grid keeps a copy of each box next to its section: a query reads short runs of the table,
// mostly the ones the query before it read. Boxes larger than the cell are found through a list
// by their lower y edge; boxes with coordinates too large for a cell number, and queries over
// too many cells, are compared with every section directly.
#include "network/loop_preparation.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>

#include "network/topology.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr double kTwoPi = 6.28318530717959;  // the value as the bearing rule has always used it
constexpr double kEps = 1e-6;                // m: differences below count as zero
constexpr double kZeroSection = 0.001;       // m: a shorter section has zero length

// The two header lines of the loop preparation's messages.
struct PrepHeads {
  HeadLine h[2];
  PrepHeads() {
    h[0].assign(" VORBEREITUNG DER SCHLEIFENSCHLUSSFEHLERBERECHNUNG");
    h[1].assign(" " + std::string(49, '-'));
  }
};

// An identifier as a whole number right-justified in 14 columns: F15.0 without its point.
std::string id14(double id) {
  char buf[15];
  edit_F(id, 15, 0, buf);
  return std::string(buf, 14);
}

void closing_message(Listing& lst, const PrepHeads& heads) {
  SEIWEC(lst, 2, 2, heads.h);
  lst.write(" ");
  lst.write(" **** ES IST KEINE SINNVOLLE SCHLEIFENBERECHNUNG MOEGLICH. ****");
}

void coincidence_message(Listing& lst, const PrepHeads& heads, double id1, double id2) {
  SEIWEC(lst, 2, 2, heads.h);
  lst.write(" ");
  lst.write(" **** DIE PUNKTE " + id14(id1) + " UND " + id14(id2) + " SIND LAGEIDENTISCH. ****");
}

// Section i as the frame of its comparisons: start point P1, direction (DY, DX), length S.
struct Frame {
  int32_t P1 = 0, P2 = 0;
  double Y1 = 0.0, X1 = 0.0, DY = 0.0, DX = 0.0, S = 0.0;
};

// The state both forms of the check share.
struct Check {
  const Points& pts;
  const Sections& sec;
  Lines& lin;
  int32_t& IFSCHL;
  Listing& lst;
  PrepHeads heads;

  // Section i as the first member of its pairs: false when it is not compared with others
  // (zero length, reported here, or a spur section).
  bool first_member(int32_t i, Frame& f) {
    f.P1 = sec.LSP1(i);
    f.P2 = sec.LSP2(i);
    f.Y1 = pts.YPTR(f.P1);
    f.X1 = pts.XPTR(f.P1);
    f.DY = pts.YPTR(f.P2) - f.Y1;
    f.DX = pts.XPTR(f.P2) - f.X1;
    f.S = std::sqrt(f.DY * f.DY + f.DX * f.DX);
    if (f.S < kZeroSection) {
      coincidence_message(lst, heads, pts.PPKZ(f.P1), pts.PPKZ(f.P2));
      IFSCHL = 1;
      return false;
    }
    return sec.LSLI(i) >= 1;
  }

  // Section j (j > i) against the frame of section i.
  void compare(int32_t i, const Frame& f, int32_t j) {
    const int32_t P3 = sec.LSP1(j);
    const int32_t P4 = sec.LSP2(j);
    if (P3 == f.P1 || P3 == f.P2 || P4 == f.P1 || P4 == f.P2) return;
    const double Y3 = pts.YPTR(P3), X3 = pts.XPTR(P3);
    const double Y4 = pts.YPTR(P4), X4 = pts.XPTR(P4);
    // Along- and cross-coordinates in the frame of section i.
    const double t3 = ((Y3 - f.Y1) * f.DY + (X3 - f.X1) * f.DX) / f.S;
    const double u3 = ((Y3 - f.Y1) * f.DX - (X3 - f.X1) * f.DY) / f.S;
    const double t4 = ((Y4 - f.Y1) * f.DY + (X4 - f.X1) * f.DX) / f.S;
    const double u4 = ((Y4 - f.Y1) * f.DX - (X4 - f.X1) * f.DY) / f.S;
    if (std::fabs(Y4 - Y3) < kEps && std::fabs(X4 - X3) < kEps) return;  // reported as a first member
    int32_t a = 0;
    int32_t b = 0;
    if (std::fabs(u3) < kEps && std::fabs(t3) < kEps) {
      a = f.P1, b = P3;
    } else if (std::fabs(u4) < kEps && std::fabs(t4) < kEps) {
      a = f.P1, b = P4;
    } else if (std::fabs(u3) < kEps && std::fabs(t3 - f.S) < kEps) {
      a = f.P2, b = P3;
    } else if (std::fabs(u4) < kEps && std::fabs(t4 - f.S) < kEps) {
      a = f.P2, b = P4;
    }
    if (a != 0) {
      coincidence_message(lst, heads, pts.PPKZ(a), pts.PPKZ(b));
      IFSCHL = 1;
      return;
    }
    if (sec.LSLI(j) < 1) return;
    // A crossing: the ends of j on strictly opposite sides of i, the intersection on i.
    if (!((u3 > 0.0 && u4 < 0.0) || (u3 < 0.0 && u4 > 0.0))) return;
    if (!(t3 > 0.0 || t4 > 0.0) || !(t3 < f.S || t4 < f.S)) return;
    const double tc = t3 - u3 * (t4 - t3) / (u4 - u3);
    if (!(tc >= 0.0 && tc <= f.S)) return;
    crossing(i, f, j, P3, P4);
  }

  void crossing(int32_t i, const Frame& f, int32_t j, int32_t P3, int32_t P4) {
    const int32_t L1 = sec.LSLI(i);
    const int32_t L2 = sec.LSLI(j);
    // Lines with a common end point: their bearings there belong to each other's line.
    auto swap = [this](int r1, int32_t l1, int r2, int32_t l2) {
      std::swap(lin.ANGL(r1, l1), lin.ANGL(r2, l2));
    };
    if (lin.LLP1(L1) == lin.LLP1(L2)) {
      swap(1, L1, 1, L2);
    } else if (lin.LLP1(L1) == lin.LLP2(L2)) {
      swap(1, L1, 2, L2);
    } else if (lin.LLP2(L1) == lin.LLP1(L2)) {
      swap(2, L1, 1, L2);
    } else if (lin.LLP2(L1) == lin.LLP2(L2)) {
      swap(2, L1, 2, L2);
    } else {
      SEIWEC(lst, 3, 2, heads.h);
      lst.write(" ");
      lst.write(Rec()
                    .A(" **** DIE STRECKEN VON ")
                    .A(id14(pts.PPKZ(f.P1)))
                    .A(" NACH ")
                    .A(id14(pts.PPKZ(f.P2)))
                    .A(", LINIE")
                    .I(L1, 8)
                    .A(",")
                    .X(17)
                    .A("****")
                    .view());
      lst.write(Rec()
                    .A(std::string(15, ' '))
                    .A("UND VON ")
                    .A(id14(pts.PPKZ(P3)))
                    .A(" NACH ")
                    .A(id14(pts.PPKZ(P4)))
                    .A(", LINIE")
                    .I(L2, 8)
                    .A(",")
                    .A(" SCHNEIDEN SICH.")
                    .view());
      IFSCHL = 1;
    }
  }
};

// Cell numbers beyond this magnitude do not fit the grid's integers; such boxes are compared
// with every section directly.
constexpr double kMaxGridCoord = 1e15;
// A box whose query would visit more cells than this is compared with every section directly.
constexpr int64_t kMaxQueryCells = 64;

bool overlap(const Sections& sec, int32_t i, int32_t j) {
  // Written so that a box with an undefined coordinate meets every box.
  return !(sec.SBY2(i) < sec.SBY1(j) || sec.SBY2(j) < sec.SBY1(i) || sec.SBX2(i) < sec.SBX1(j) ||
           sec.SBX2(j) < sec.SBX1(i));
}

bool indexable(const Sections& sec, int32_t s) {
  for (double v : {sec.SBY1(s), sec.SBY2(s), sec.SBX1(s), sec.SBX2(s)}) {
    if (!(std::fabs(v) < kMaxGridCoord)) return false;
  }
  return true;
}

struct Grid {
  double c = 1.0;      // cell size, m
  double reach = 1.0;  // a little more than c: how far below box i a small box meeting it may start
  int32_t H = 1;       // hashed buckets
  int64_t cell(double v) const { return static_cast<int64_t>(std::floor(v / c)); }
  // Bucket of a cell, 0 to H - 1. Each row of cells starts at a hashed bucket and runs on
  // through consecutive ones (after H - 1 comes 0): bucket(cy, cx + 1) is bucket(cy, cx) + 1
  // modulo H, so that a query reads the cells of a row as one run of the bucket table, and
  // the queries of the sections after it along a line read the same runs again.
  int32_t bucket(int64_t cy, int64_t cx) const {
    uint64_t h = static_cast<uint64_t>(cy) * 0x9E3779B97F4A7C15ull;
    h ^= h >> 29;
    h *= 0xC2B2AE3D27D4EB4Full;
    h ^= h >> 32;
    const int64_t row = static_cast<int64_t>(h % static_cast<uint64_t>(H));
    const int64_t col = (cx % H + H) % H;
    return static_cast<int32_t>((row + col) % H);
  }
};

}  // namespace

void RIW(double DY, double DX, double& T) {
  if (std::fabs(DY) >= kEps && std::fabs(DX) >= kEps) {
    double t = std::atan2(DY, DX);
    if (t < 0.0) t += kTwoPi;
    T = t * 400.0 / kTwoPi;
  } else if (std::fabs(DX) < kEps) {
    T = DY >= 0.0 ? 100.0 : 300.0;
  } else {
    T = DX < 0.0 ? 200.0 : 0.0;
  }
}

void SCHLVR(Sections& sec, const Points& pts, Lines& lin, const ZAEHL& zaehl, const KAPAZ& kapaz) {
  int32_t k = 0;
  int32_t JS = 0, IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  // The end bearing is the one of the line's last section that is no spur: computed once, when
  // the line (or, in a damaged sequence, the sequence) ends.
  int32_t last_a = 0, last_e = 0;
  bool pending = false;
  auto end_bearing = [&]() {
    if (pending) RIW(pts.YPTR(last_a) - pts.YPTR(last_e), pts.XPTR(last_a) - pts.XPTR(last_e), lin.ANGL(2, k));
    pending = false;
  };
  while (true) {
    GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
    if (NS == 0) {
      end_bearing();
      break;
    }
    if (std::abs(NS) == 1) {
      // First section of a line: the start bearing and the first point of the centroid.
      k += 1;
      RIW(pts.YPTR(KE) - pts.YPTR(KA), pts.XPTR(KE) - pts.XPTR(KA), lin.ANGL(1, k));
      lin.YLSP(k) = pts.YPTR(KA);
      lin.XLSP(k) = pts.XPTR(KA);
      lin.KLSP(k) = 1;
    }
    if (ISP == 0) {
      last_a = KA;
      last_e = KE;
      pending = true;
      lin.YLSP(k) += pts.YPTR(KE);
      lin.XLSP(k) += pts.XPTR(KE);
      lin.KLSP(k) += 1;
      sec.LSLI(LS) = k;
    } else {
      sec.LSLI(LS) = -k;
    }
    if (NS < 0) {
      end_bearing();
      lin.YLSP(k) /= lin.KLSP(k);
      lin.XLSP(k) /= lin.KLSP(k);
    }
  }

  separate_twin_lines(lin, zaehl.NLIN);
}

void separate_twin_lines(Lines& lin, int32_t NLIN) {
  // Only lines between the same two end points can be twins: the lines ordered by their pair
  // of end points (then by number) put each pair's lines next to each other, and within a
  // pair the lines are compared as i < j in ascending order, which moves every bearing by the
  // same steps in the same order as comparing all pairs of lines.
  auto& order = lin.LTWIN;
  const int32_t nlin = std::clamp<int32_t>(NLIN, 0, kMaxLin);
  auto ends = [&lin](int32_t l) {
    return std::pair{std::min(lin.LLP1(l), lin.LLP2(l)), std::max(lin.LLP1(l), lin.LLP2(l))};
  };
  for (int32_t l = 1; l <= nlin; ++l) order(l) = l;
  std::sort(order.data(), order.data() + nlin, [&ends](int32_t a, int32_t b) {
    const auto ea = ends(a), eb = ends(b);
    return ea < eb || (ea == eb && a < b);
  });
  for (int32_t first = 1; first <= nlin;) {
    int32_t last = first;
    while (last < nlin && ends(order(last + 1)) == ends(order(first))) ++last;
    for (int32_t a = first; a < last; ++a) {
      const int32_t i = order(a);
      double n = 0.0;
      for (int32_t b = a + 1; b <= last; ++b) {
        const int32_t j = order(b);
        if (!(std::fabs(lin.YLSP(i) - lin.YLSP(j)) < 0.001 && std::fabs(lin.XLSP(i) - lin.XLSP(j)) < 0.001)) continue;
        n += 1.0;
        lin.ANGL(1, j) = std::fmod(lin.ANGL(1, j) + n * 1e-6, 400.0);
        lin.ANGL(2, j) = std::fmod(lin.ANGL(2, j) - n * 1e-6, 400.0);
      }
    }
    first = last + 1;
  }
}

void SCHLPR_SCAN(const Points& pts, const Sections& sec, Lines& lin, const ZAEHL& zaehl, int32_t& IFSCHL,
                 Listing& lst) {
  IFSCHL = 0;
  lst.seikon.LREST = 0;
  Check check{pts, sec, lin, IFSCHL, lst, PrepHeads{}};
  const int32_t n = zaehl.NSTR;
  for (int32_t i = 1; i < n; ++i) {
    Frame f;
    if (!check.first_member(i, f)) continue;
    for (int32_t j = i + 1; j <= n; ++j) check.compare(i, f, j);
  }
  if (IFSCHL != 0) closing_message(lst, check.heads);
}

namespace {

// The margin of the boxes: well above the rounding of the frame coordinates, which grows with
// the largest coordinate of the sections' points.
double box_margin(const Points& pts, const Sections& sec, int32_t n) {
  double maxabs = 0.0;
  for (int32_t s = 1; s <= n; ++s) {
    for (int32_t p : {sec.LSP1(s), sec.LSP2(s)}) {
      for (double v : {pts.YPTR(p), pts.XPTR(p)}) {
        if (std::isfinite(v)) maxabs = std::max(maxabs, std::fabs(v));
      }
    }
  }
  return 0.01 + 1e-9 * maxabs;
}

// Each section's box, widened by the margin, and the extents of the boxes the grid can number
// in SBEXT; returns how many these are.
int32_t widen_boxes(const Points& pts, Sections& sec, int32_t n, double margin) {
  int32_t nidx = 0;
  for (int32_t s = 1; s <= n; ++s) {
    const int32_t a = sec.LSP1(s);
    const int32_t b = sec.LSP2(s);
    sec.SBY1(s) = std::min(pts.YPTR(a), pts.YPTR(b)) - margin;
    sec.SBY2(s) = std::max(pts.YPTR(a), pts.YPTR(b)) + margin;
    sec.SBX1(s) = std::min(pts.XPTR(a), pts.XPTR(b)) - margin;
    sec.SBX2(s) = std::max(pts.XPTR(a), pts.XPTR(b)) + margin;
    if (indexable(sec, s)) {
      nidx += 1;
      sec.SBEXT(nidx) = std::max(sec.SBY2(s) - sec.SBY1(s), sec.SBX2(s) - sec.SBX1(s));
    }
  }
  return nidx;
}

// Cell size: the largest extent up to twice the one that 99 of 100 boxes keep within, so that
// only boxes far larger than the rest stay out of the grid, not the upper tail of a network of
// sections of nearly one length. Reorders the extents in SBEXT.
Grid grid_for(Sections& sec, int32_t n, int32_t nidx, double margin) {
  Grid g;
  g.H = std::max<int32_t>(kCellBucketsPerSection * std::min<int32_t>(n, kMaxStr), 1);
  if (nidx > 0) {
    double* ext = &sec.SBEXT(1);
    const int32_t q = std::min<int32_t>(nidx - 1, static_cast<int32_t>(0.99 * nidx));
    std::nth_element(ext, ext + q, ext + nidx);
    const double limit = 2.0 * ext[q];
    double c = ext[q];
    for (int32_t k = 1; k <= nidx; ++k) {
      if (sec.SBEXT(k) <= limit) c = std::max(c, sec.SBEXT(k));
    }
    g.c = std::max(c, 2.0 * margin);
  }
  // The cell sizes lie far above the rounding of the coordinates (margin), so c / 1024 more
  // than c covers the rounding of the extents and of the subtraction below.
  g.reach = g.c + g.c / 1024.0;
  return g;
}

// A box the grid holds: one it can number, within one cell in both directions.
bool small_box(const Sections& sec, const Grid& g, int32_t s) {
  return indexable(sec, s) && sec.SBY2(s) - sec.SBY1(s) <= g.c && sec.SBX2(s) - sec.SBX1(s) <= g.c;
}

// The large boxes stand in blocks of this many, each knowing the highest upper y edge in it.
constexpr int32_t kWideBlock = 32;

// The boxes that stay out of the grid: in SBBIG those with a coordinate out of its reach, met
// by every query, in SBBGY the large ones.
struct OutOfGrid {
  int32_t nbig = 0, nwide = 0;
};

// Counting sort of the small boxes into the buckets of their lower-left corners, first pass:
// the count of each bucket k in start(k + 1), no bucket read yet; the other boxes into the
// lists out of the grid.
OutOfGrid count_boxes(Sections& sec, int32_t n, const Grid& g, CellTable& table) {
  for (int32_t k = 1; k <= g.H; ++k) table.read_by(k) = 0;
  for (int32_t k = 1; k <= g.H + 1; ++k) table.start(k) = 0;
  OutOfGrid out;
  for (int32_t s = 1; s <= n; ++s) {
    if (small_box(sec, g, s)) {
      table.start(g.bucket(g.cell(sec.SBY1(s)), g.cell(sec.SBX1(s))) + 1) += 1;
    } else if (indexable(sec, s)) {
      sec.SBBGY(++out.nwide) = s;
    } else {
      sec.SBBIG(++out.nbig) = s;
    }
  }
  return out;
}

// The large boxes by their lower y edge, and the highest upper y edge of each block of them (in
// SBEXT, free again), so that a query skips every block of boxes that end below it and stops
// at the first box that starts above it.
void order_wide_boxes(Sections& sec, int32_t nwide) {
  if (nwide == 0) return;
  std::sort(&sec.SBBGY(1), &sec.SBBGY(1) + nwide, [&sec](int32_t a, int32_t b) {
    return sec.SBY1(a) < sec.SBY1(b) || (sec.SBY1(a) == sec.SBY1(b) && a < b);
  });
  for (int32_t e = 1; e <= nwide; ++e) {
    const int32_t b = (e - 1) / kWideBlock + 1;
    const double top = sec.SBY2(sec.SBBGY(e));
    sec.SBEXT(b) = (e - 1) % kWideBlock == 0 ? top : std::max(sec.SBEXT(b), top);
  }
}

// Counting sort, second pass: the runs of the buckets from their counts, and the copies of the
// small boxes in them, in ascending order of section within each bucket.
void place_boxes(const Sections& sec, int32_t n, const Grid& g, CellTable& table) {
  auto& start = table.start;
  int32_t next = 1;
  for (int32_t k = 1; k <= g.H; ++k) {
    const int32_t count = start(k);
    start(k) = next;
    next += count;
  }
  start(g.H + 1) = next;
  for (int32_t s = 1; s <= n; ++s) {
    if (!small_box(sec, g, s)) continue;
    const int32_t k = g.bucket(g.cell(sec.SBY1(s)), g.cell(sec.SBX1(s))) + 1;
    table.boxes(start(k)) = CellBox{sec.SBY1(s), sec.SBY2(s), sec.SBX1(s), sec.SBX2(s), s};
    start(k) += 1;
  }
  for (int32_t k = g.H; k >= 2; --k) start(k) = start(k - 1);
  start(1) = 1;
}

// The cells a query of box i reads, rows cy1 to cy2 and columns cx1 to cx2.
struct CellRange {
  int64_t cy1 = 0, cy2 = -1, cx1 = 0, cx2 = -1;
};

// The cells of the query of box i; false when box i is compared with every section directly
// instead (out of the grid's reach, or too many cells).
bool query_cells(const Sections& sec, const Grid& g, int32_t i, CellRange& r) {
  if (!indexable(sec, i)) return false;
  // A small box j meeting box i has its lower-left corner at most its extent (c at most) below
  // and left of box i, and not above or right of it; the cell numbers grow with the coordinate.
  r.cy1 = g.cell(sec.SBY1(i) - g.reach);
  r.cy2 = g.cell(sec.SBY2(i));
  r.cx1 = g.cell(sec.SBX1(i) - g.reach);
  r.cx2 = g.cell(sec.SBX2(i));
  return (r.cy2 - r.cy1 + 1) * (r.cx2 - r.cx1 + 1) <= kMaxQueryCells;
}

// The small boxes after i that meet box i, appended to SBKND: the cells of each row of the
// query, bucket after bucket. Every box lies in one bucket, and a bucket that two rows share
// is read once.
void grid_partners(Sections& sec, const Grid& g, CellTable& table, int32_t i, const CellRange& r, int32_t& nk) {
  const CellBox q{sec.SBY1(i), sec.SBY2(i), sec.SBX1(i), sec.SBX2(i), i};
  for (int64_t cy = r.cy1; cy <= r.cy2; ++cy) {
    int32_t k = g.bucket(cy, r.cx1) + 1;
    for (int64_t cx = r.cx1; cx <= r.cx2; ++cx, k = k == g.H ? 1 : k + 1) {
      if (table.read_by(k) == i) continue;
      table.read_by(k) = i;
      for (int32_t e = table.start(k); e < table.start(k + 1); ++e) {
        const CellBox& b = table.boxes(e);
        // The test of overlap(), on the copies.
        if (b.s <= i || q.y2 < b.y1 || b.y2 < q.y1 || q.x2 < b.x1 || b.x2 < q.x1) continue;
        sec.SBKND(++nk) = b.s;
      }
    }
  }
}

// The boxes out of the grid's reach after i that meet box i (SBBIG is ascending).
void far_partners(Sections& sec, int32_t nbig, int32_t i, int32_t& nk) {
  for (int32_t e = static_cast<int32_t>(std::upper_bound(&sec.SBBIG(1), &sec.SBBIG(1) + nbig, i) - &sec.SBBIG(1)) + 1;
       e <= nbig; ++e) {
    const int32_t j = sec.SBBIG(e);
    if (overlap(sec, i, j)) sec.SBKND(++nk) = j;
  }
}

// The large boxes after i that meet box i: none in a block whose upper edges all lie below box
// i, none from the first that starts above it on.
void wide_partners(Sections& sec, int32_t nwide, int32_t i, int32_t& nk) {
  for (int32_t first = 1; first <= nwide; first += kWideBlock) {
    if (sec.SBY2(i) < sec.SBY1(sec.SBBGY(first))) break;
    if (sec.SBEXT((first - 1) / kWideBlock + 1) < sec.SBY1(i)) continue;
    const int32_t last = std::min(nwide, first + kWideBlock - 1);
    for (int32_t e = first; e <= last; ++e) {
      const int32_t j = sec.SBBGY(e);
      if (sec.SBY2(i) < sec.SBY1(j)) break;
      if (j > i && overlap(sec, i, j)) sec.SBKND(++nk) = j;
    }
  }
}

}  // namespace

void SCHLPR(const Points& pts, Sections& sec, Lines& lin, const ZAEHL& zaehl, int32_t& IFSCHL, Listing& lst) {
  IFSCHL = 0;
  lst.seikon.LREST = 0;
  Check check{pts, sec, lin, IFSCHL, lst, PrepHeads{}};
  const int32_t n = zaehl.NSTR;

  // The grid over the boxes, and the lists of the boxes out of it.
  const double margin = box_margin(pts, sec, n);
  const int32_t nidx = widen_boxes(pts, sec, n, margin);
  const Grid g = grid_for(sec, n, nidx, margin);
  CellTable& table = sec.SBGRD;
  const OutOfGrid out = count_boxes(sec, n, g, table);
  order_wide_boxes(sec, out.nwide);
  place_boxes(sec, n, g, table);

  // Each section as the first member of its pairs, against its partners in ascending order.
  for (int32_t i = 1; i < n; ++i) {
    Frame f;
    if (!check.first_member(i, f)) continue;
    CellRange r;
    if (!query_cells(sec, g, i, r)) {
      for (int32_t j = i + 1; j <= n; ++j) {
        if (overlap(sec, i, j)) check.compare(i, f, j);
      }
      continue;
    }
    int32_t nk = 0;
    grid_partners(sec, g, table, i, r, nk);
    far_partners(sec, out.nbig, i, nk);
    wide_partners(sec, out.nwide, i, nk);
    if (nk > 0) {
      std::sort(&sec.SBKND(1), &sec.SBKND(1) + nk);
      for (int32_t e = 1; e <= nk; ++e) check.compare(i, f, sec.SBKND(e));
    }
  }
  if (IFSCHL != 0) closing_message(lst, check.heads);
}

void SLKOVR(const Points& pts, const Lines& lin, Nodes& nod, const ZAEHL& zaehl, int32_t& IFSCHL,
            Listing& lst) {
  IFSCHL = 0;
  const PrepHeads heads;
  const int32_t nlin = zaehl.NLIN;
  const int32_t nknot = zaehl.NKNOT;

  // Line L at both end nodes: both new counts from the counts before (a closed line adds one);
  // the entries only when store is set.
  auto enter = [&nod, &lin](int32_t L, bool store) {
    const int32_t U1 = lin.LLU1(L);
    const int32_t U2 = lin.LLU2(L);
    const int32_t c1 = nod.IRIS(10, U1) + 1;
    const int32_t c2 = nod.IRIS(10, U2) + 1;
    nod.IRIS(10, U1) = c1;
    nod.IRIS(10, U2) = c2;
    if (!store) return;
    nod.IRIS(c1, U1) = L;
    nod.IRIS(c2, U2) = -L;
  };

  // IRIS holds 9 lines per node: count first, so that a crowded node never overflows it.
  for (int32_t L = 1; L <= nlin; ++L) enter(L, false);
  bool crowded = false;
  for (int32_t k = 1; k <= nknot; ++k) {
    if (nod.IRIS(10, k) <= 9) continue;
    crowded = true;
    SEIWEC(lst, 2, 2, heads.h);
    lst.write(" ");
    lst.write(Rec()
                  .A(" **** ACHTUNG, DER KNOTEN ")
                  .A(id14(pts.PPKZ(nod.LUP(k))))
                  .A(" HAT")
                  .I(nod.IRIS(10, k), 5)
                  .A(" LINIEN, HOECHSTENS 9 SIND MOEGLICH. ****")
                  .view());
  }
  for (int32_t k = 1; k <= nknot; ++k) nod.IRIS(10, k) = 0;

  // 1. Every line at both end nodes.
  for (int32_t L = 1; L <= nlin; ++L) {
    if (lin.LLP1(L) == lin.LLP2(L)) {
      SEIWEC(lst, 4, 2, heads.h);
      lst.write(" ");
      lst.write(Rec()
                    .A(" **** ACHTUNG, DIE LINIE")
                    .I(L, 4)
                    .A(" VON")
                    .F(pts.PPKZ(lin.LLP1(L)), 12, 0)
                    .A(" NACH")
                    .F(pts.PPKZ(lin.LLP2(L)), 12, 0)
                    .A(" IST EIN GESCHLOSSENER KREIS. ****")
                    .view());
      lst.write("      EINE SINNVOLLE SCHLEIFENBERECHNUNG IST NUR MOEGLICH, WENN ZWEI DER LINIENPUNKTE ");
      lst.write("      ZU ANSCHLUSSPUNKTEN GEMACHT WERDEN.");
      IFSCHL = 1;
    }
    if (!crowded) enter(L, true);
  }
  if (crowded) IFSCHL = 1;

  // 2. Dangling lines, until a pass removes none. A line stands only at its two end nodes.
  bool removed = true;
  while (removed) {
    removed = false;
    for (int32_t k = 1; k <= nknot; ++k) {
      if (nod.IRIS(10, k) != 1) continue;
      const int32_t L = std::abs(nod.IRIS(1, k));
      removed = true;
      const int32_t ends[2] = {lin.LLU1(L), lin.LLU2(L)};
      for (int e = 0; e < 2; ++e) {
        const int32_t m = ends[e];
        if (e == 1 && m == ends[0]) break;
        int32_t c = nod.IRIS(10, m);
        for (int32_t p = 1; p <= c;) {
          if (std::abs(nod.IRIS(p, m)) != L) {
            ++p;
            continue;
          }
          for (int32_t q = p; q < c; ++q) nod.IRIS(q, m) = nod.IRIS(q + 1, m);
          nod.IRIS(c, m) = 0;
          c -= 1;
          nod.IRIS(10, m) = c;
        }
      }
    }
  }

  // 3. Clockwise order: selection sort by the bearing at the node, the first of equal
  // smallest bearings taken.
  auto bearing = [&lin](int32_t e) { return e > 0 ? lin.ANGL(1, e) : lin.ANGL(2, -e); };
  for (int32_t k = 1; k <= nknot; ++k) {
    const int32_t c = nod.IRIS(10, k);
    if (c == 1) continue;
    for (int32_t p = 1; p < c; ++p) {
      int32_t best = p;
      for (int32_t q = p + 1; q <= c; ++q) {
        if (bearing(nod.IRIS(q, k)) < bearing(nod.IRIS(best, k))) best = q;
      }
      std::swap(nod.IRIS(p, k), nod.IRIS(best, k));
    }
  }

  // 4.
  if (IFSCHL == 1) closing_message(lst, heads);
}

}  // namespace tarvo8
