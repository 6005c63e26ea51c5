#include "output/point_position_chart.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>

#include "network/run_statistics.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int kCols = 120;  // columns of the cell counters
constexpr int kRows = 60;   // rows of the cell counters, row 1 at the bottom
constexpr const char kCEIC[] = " 123456789*|-";

struct ChartSize {
  int NZ, NS;            // rows and columns of the data area
  double height, width;  // printed size of the chart, m
};

// The printed sizes are single-precision constants used in double arithmetic.
ChartSize chart_size(int32_t IFORM) {
  if (IFORM == 1) return {31, 100, static_cast<double>(0.139f), static_cast<double>(0.26f)};
  return {57, 117, static_cast<double>(0.252f), static_cast<double>(0.303f)};
}

// Whole part of v + 2, clamped into the grid 1 to last.
int cell(double v, int last) {
  const double c = std::trunc(v) + 2.0;
  if (!(c >= 1.0)) return 1;  // also NaN
  return c > last ? last : static_cast<int>(c);
}

// Widens a zero extent [lo, lo] to n cells of the given size centred on lo.
void widen(double& lo, double& hi, double cell_size, int n) {
  const double mid = lo;
  lo = mid - cell_size * n / 2.0;
  hi = mid + cell_size * n / 2.0;
}

}  // namespace

void PUEB(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, RANDK& randk, Listing& lst) {
  lst.seikon.LREST = 0;
  std::array<std::array<int32_t, kRows + 1>, kCols + 1> KARTE{};  // (column, row) from 1

  // 2. An extent not set by the run is computed by the same rule and kept.
  if (randk.XMIN + randk.XMAX + randk.YMIN + randk.YMAX <= 10000.0) RAND(pts, zaehl, fehlw, randk);
  // 3. Local coordinates: nothing to draw.
  if (randk.XMIN + randk.XMAX + randk.YMIN + randk.YMAX < 100.0) {
    lst.write("0**2043* DIE SUMME DER MAXIMALEN RECHTS- UND HOCHWERTE ISTKLEINER ALS 100.");
    lst.write(" VERMUTUNG: KOORDINATEN FALSCH ODER FEHLEN.");
    lst.write(" MELDUNG DURCH **PUEB**");
    lst.write(" ");
    return;
  }

  // 4. Cell size and scale numbers. The edges and scales printed are the points' own extent;
  // only the placing of the points uses the widened one where that extent has no height or width.
  const int32_t IFORM = lst.seikon.IFORM;
  const ChartSize cs = chart_size(IFORM);
  const double XMIN = randk.XMIN, XMAX = randk.XMAX, YMIN = randk.YMIN, YMAX = randk.YMAX;
  const double north = (XMAX - XMIN) / cs.height;
  const double east = (YMAX - YMIN) / cs.width;
  double XLOW = XMIN, XHIGH = XMAX, YLOW = YMIN, YHIGH = YMAX;  // the extent the cells divide
  double h = (XMAX - XMIN) / cs.NZ;
  double w = (YMAX - YMIN) / cs.NS;
  if (h == 0.0 || w == 0.0) {
    const double size = h != 0.0 ? h : w != 0.0 ? w : 1.0;
    if (h == 0.0) widen(XLOW, XHIGH, size, cs.NZ);
    if (w == 0.0) widen(YLOW, YHIGH, size, cs.NS);
    h = (XHIGH - XLOW) / cs.NZ;
    w = (YHIGH - YLOW) / cs.NS;
  }

  // 5. Counting, clamped into the border rows and columns.
  const int last_col = cs.NS + 3;
  const int last_row = cs.NZ + 3;
  for (int32_t K = 1; K <= zaehl.NPKT; ++K) {
    if (pts.YPTR(K) == fehlw.KMISS) continue;
    const int c = cell((pts.YPTR(K) - YLOW) / w, last_col);
    const int r = cell((pts.XPTR(K) - XLOW) / h, last_row);
    ++KARTE[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
  }

  // 6. and 7. Title and rows; the section fills the fresh page exactly.
  SEIWEC(lst, 1, 0, nullptr);
  lst.write(" 6. ABSCHNITT: PUNKTLAGENUEBERSICHT");
  std::string CEILE(static_cast<std::size_t>(last_col), ' ');
  for (int r = last_row; r >= 1; --r) {
    for (int c = 1; c <= last_col; ++c) {
      const int32_t n = KARTE[static_cast<std::size_t>(c)][static_cast<std::size_t>(r)];
      char ch = kCEIC[std::min(n, 10)];
      if (n == 0 && (c == 1 || c == last_col)) ch = kCEIC[11];
      if (n == 0 && (r == 1 || r == last_row)) ch = kCEIC[12];
      CEILE[static_cast<std::size_t>(c - 1)] = ch;
    }
    Rec rec;
    rec.A(" ");
    if (r == last_row) {
      rec.F(XMAX, 8, 0).X(1);
    } else if (r == 1) {
      rec.F(XMIN, 8, 0).X(1);
    } else {
      rec.X(9);
    }
    lst.write(rec.A(CEILE).view());
  }

  // 8. Footer: the border marks, the edge eastings and the scale numbers.
  lst.write(Rec().A(" ").X(9).A("I").X(IFORM == 1 ? 101 : 118).A("I").view());
  Rec f;
  f.A(" ").F(YMIN, 17, 0).X(IFORM == 1 ? 6 : 14).A("MASSSTAB (HOCH) 1:").F(north, 8, 0).X(10);
  f.A("MASSSTAB (RECHTS) 1:").F(east, 8, 0).X(IFORM == 1 ? 7 : 16).F(YMAX, 18, 0);
  lst.write(f.view());
}

}  // namespace tarvo8
