// Loop chart. Chart row 1 is the bottom border and row NZ + 3 the top border, column 1 the
// left border and NS + 3 the right border; chart column c prints in listing column c + 10.
// Labels are cut where they would leave the 120 positions of the line buffer.
#include "network/loop_chart.h"

#include <cmath>
#include <cstring>
#include <string>

#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int kCols = 120;
constexpr int kRows = 60;
// A cell number for coordinates far outside the chart (and beyond any integer).
constexpr int32_t kFarOut = -1000000;

// INT((v - vmin) / d) + 2, or kFarOut when that is far outside the chart.
int32_t cell(double v, double vmin, double d) {
  const double q = (v - vmin) / d;
  if (!(std::fabs(q) < 1e6)) return kFarOut;
  return static_cast<int32_t>(q) + 2;  // truncation toward zero
}

// Writes s into positions c1, c1 + 1, ... of the line buffer, dropping what falls outside it.
void put_cut(char* line, int32_t c1, const char* s, int32_t n) {
  for (int32_t k = 0; k < n; ++k) {
    const int64_t pos = static_cast<int64_t>(c1) + k;
    if (pos >= 1 && pos <= kCols) line[pos - 1] = s[k];
  }
}

}  // namespace

void SLUEB(const Points& pts, const Nodes& nod, Loops& loops, const ZAEHL& zaehl, const RANDK& randk,
           const FEHLW& fehlw, int32_t NUMF, Listing& lst) {
  // 1.
  lst.seikon.LREST = 0;
  char CNETZ[kRows][kCols];
  std::memset(CNETZ, ' ', sizeof CNETZ);

  // 2. Coordinates near zero are no network's.
  const double XMIN = randk.XMIN, XMAX = randk.XMAX, YMIN = randk.YMIN, YMAX = randk.YMAX;
  if (XMIN + XMAX + YMIN + YMAX < 10000.0) {
    lst.write(" **2029** ACHTUNG, MAXIMALE RECHTS- UND HOCHWERTE HABEN EINE UNGEWOHNLICHE GROESSE");
    return;
  }
  // Without width or height the chart has no cell size.
  if (!(XMAX > XMIN) || !(YMAX > YMIN)) {
    lst.write(" **** ACHTUNG, DIE PUNKTE HABEN IM RECHTS- ODER HOCHWERT KEINE AUSDEHNUNG;"
              " KEINE UEBERSICHT DER SCHLEIFENSCHLUSSFEHLER ****");
    return;
  }

  // 3. Size of the drawing; its printed height and width (m) give the scales.
  const bool small_page = lst.seikon.IFORM == 1;
  const int32_t NZ = small_page ? 30 : 57;
  const int32_t NS = small_page ? 100 : 117;
  const double fh = static_cast<double>(small_page ? 0.134f : 0.248f);
  const double fw = static_cast<double>(small_page ? 0.26f : 0.303f);
  const double dy = (YMAX - YMIN) / NS;
  const double dx = (XMAX - XMIN) / NZ;
  const double scale_h = (XMAX - XMIN) / fh;
  const double scale_r = (YMAX - YMIN) / fw;

  // 4. Label ends.
  const int32_t ninner = zaehl.NSCHL - NUMF;
  for (int32_t i = 1; i <= ninner; ++i) {
    loops.KARTE(1, i) = cell(loops.YBKO(i), YMIN, dy);
    loops.KARTE(2, i) = cell(loops.XBKO(i), XMIN, dx);
  }
  for (int32_t j = 1; j <= NUMF; ++j) {
    loops.KARTE(1, ninner + j) = 6 * j + 18;
    loops.KARTE(2, ninner + j) = 1;
  }

  // 5. and 6. Points, then nodes over them.
  auto mark = [&](int32_t p, char ch) {
    if (pts.YPTR(p) == fehlw.KMISS) return;
    const int32_t c = cell(pts.YPTR(p), YMIN, dy);
    const int32_t r = cell(pts.XPTR(p), XMIN, dx);
    if (c < 1 || c > NS + 3 || r < 1 || r > NZ + 3) {
      lst.write(Rec()
                    .A(" **2059** PUNKT LIEGT AUSSERHALB DES RAHMENS")
                    .I(p, 6)
                    .F(pts.YPTR(p), 14, 2)
                    .F(pts.XPTR(p), 14, 2)
                    .view());
      return;
    }
    CNETZ[r - 1][c - 1] = ch;
  };
  for (int32_t p = 1; p <= zaehl.NPKT; ++p) mark(p, '.');
  for (int32_t k = 1; k <= zaehl.NKNOT; ++k) mark(nod.LUP(k), 'X');

  // 7.
  SEIWEC(lst, 2, 0, nullptr);
  lst.write(" UEBERSICHT DER SCHLEIFENSCHLUSSFEHLER");
  lst.write(" -------------------------------------");

  // 8. Rows from the top border down.
  const int32_t width = NS + 3;
  for (int32_t r = NZ + 3; r >= 1; --r) {
    char CZEIL[kCols];
    std::memset(CZEIL, ' ', sizeof CZEIL);
    std::memcpy(CZEIL, CNETZ[r - 1], static_cast<size_t>(width));
    CZEIL[0] = '|';
    CZEIL[width - 1] = '|';
    if (r == 1 || r == NZ + 3) std::memset(CZEIL, '-', static_cast<size_t>(width));
    if (r == 1 && NUMF == 1) std::memcpy(CZEIL + 2, "UMFANGSSCHLEIFE =   ", 20);
    if (r == 1 && NUMF > 1) std::memcpy(CZEIL + 2, "UMFANGSSCHLEIFEN=   ", 20);
    for (int32_t i = 1; i <= zaehl.NSCHL; ++i) {
      if (loops.KARTE(2, i) != r) continue;
      const int32_t c = loops.KARTE(1, i);
      const double W = loops.FBSL(i);
      if (W > -0.9995 && W < 0.9995) {
        const int32_t m = static_cast<int32_t>(std::round(std::fabs(W * 1000.0)));
        const int32_t d = m < 10 ? 1 : m < 100 ? 2 : 3;
        char digits[3];
        INTLOG(m, digits, 3, " ");
        put_cut(CZEIL, c - 2, digits, 3);
        const char sign = W < 0.0 ? '-' : '+';
        put_cut(CZEIL, c - d, &sign, 1);
      } else {
        put_cut(CZEIL, c - 3, W >= 0.9995 ? "*++*" : "*--*", 4);
      }
    }
    Rec rec;
    if (r == NZ + 3) {
      rec.A(" ").F(XMAX, 8, 0).X(1);
    } else if (r == 1) {
      rec.A(" ").F(XMIN, 8, 0).X(1);
    } else {
      rec.A(" ").X(9);
    }
    rec.A(std::string_view(CZEIL, static_cast<size_t>(width)));
    lst.write(rec.view());
  }

  // 9. Scales: the marks under the borders, YMAX ending under the right one.
  const int32_t gap1 = small_page ? 6 : 14;
  const int32_t gap2 = small_page ? 7 : 16;
  lst.write(Rec().A(" ").X(9).A("I").X(NS + 1).A("I").view());
  lst.write(Rec()
                .A(" ")
                .F(YMIN, 17, 0)
                .X(gap1)
                .A("MASSSTAB (HOCH) 1:")
                .F(scale_h, 8, 0)
                .X(10)
                .A("MASSSTAB (RECHTS) 1:")
                .F(scale_r, 8, 0)
                .X(gap2)
                .F(YMAX, 18, 0)
                .view());
}

}  // namespace tarvo8
