#include "output/net_map_file.h"

#include <string>
#include <string_view>

#include "output/result_fields.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr double kNoOfficialHeight = 1000000.0;  // DPHO of a point without an official height
constexpr double kNoMeanError = -99.0;          // SPII of a point without a mean error

// Weight code of point K: its exponent (individual weights), "-7" (diagnosis computation),
// " 4" (constrained computation); two blanks for a point that is not a connection point.
Text<2> weight_code(const Points& pts, int32_t K, int32_t s2) {
  if (pts.LPAP(K) == -99) return Text<2>();
  if (s2 == 0) {
    char f[2];
    edit_I(pts.LPAP(K), 2, -1, f);
    return Text<2>(std::string_view(f, 2));
  }
  return Text<2>(s2 == 1 ? "-7" : " 4");
}

// Identifier, easting and northing, each field starting on the decimal point of the one before.
void point_start(Rec& r, const Points& pts, int32_t K, const Text<9>& height) {
  r.F(pts.PPKZ(K), 11, 0).T(11).F(pts.YPTR(K), 10, 0).T(20).F(pts.XPTR(K), 10, 0).T(29).A("  ");
  r.A(height.view());
}

}  // namespace

void PAINT(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
           HFORM& hform, const TITEL& titel, UnitTable& units, const KANAL& kanal) {
  const int32_t unit = kanal.IDATZ;
  if (schalt.LOP(42) != 1 || !units.is_open(unit)) return;
  auto put = [&](std::string_view line) { units.write(unit, line); };
  const int32_t course = schalt.LOP(10);
  const int32_t s2 = schalt.LOP(2);
  const int32_t year = procedure_year(titel);

  put(std::string("* ") + std::string(titel.CARB.view()));
  put("* HIER FOLGT DIE DATEI ZUR KARTIERUNG DES NETZRISSES");
  put("* TEIL A (NIV-PUNKTE) BIS ZUR ERSTEN -99,");
  put("* TEIL B (NIV-STRECKEN) BIS ZUR ZWEITEN -99");

  if (course == 0 || course == 3) {
    for (int32_t K = 1; K <= zaehl.NPKT; ++K) {
      Rec r;
      const Text<2> code = weight_code(pts, K, s2);
      if (course == 3) {
        // No adjustment has run: a height of 0 and no change.
        height_text(0.0, hform, hform.CHOEH);
        point_start(r, pts, K, hform.CHOEH);
        r.F(0.0, 10, 1).A("/").I(pts.JANN(K), 4).X(13).A(code.view()).X(1).A("      ");
        put(r.view());
        continue;
      }
      height_text(pts.HPON(K), hform, hform.CHOEH);
      point_start(r, pts, K, hform.CHOEH);
      const double dpho = pts.DPHO(K);
      if (dpho == kNoOfficialHeight) {
        r.X(10).A("NEU");
        put(r.view());
        continue;
      }
      Text<6> mean_error;
      if (pts.SPII(K) != kNoMeanError) {
        edit_F(pts.SPII(K) * 1000.0, 6, 1, mean_error.data());
      }
      const int32_t years = year - pts.JANN(K);
      r.F(dpho, 10, 1).A("/").I(pts.JANN(K), 4);
      if (years > 0) {
        r.F(dpho / years, 6, 1).A("/JAHR").X(2);
      } else {
        r.X(13);
      }
      r.A(code.view()).X(1).A(mean_error.view());
      put(r.view());
    }
  }
  put("       -99");
  for (int32_t L = 1; L <= zaehl.NSTR; ++L) {
    Rec r;
    r.F(identifier(pts, sec.LSP1(L)), 11, 0).T(11).F(identifier(pts, sec.LSP2(L)), 13, 0).T(23).A("    ").A(sec.CMA(L).view());
    put(r.view());
  }
  put("       -99");
}

}  // namespace tarvo8
