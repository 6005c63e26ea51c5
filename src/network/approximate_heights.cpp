#include "network/approximate_heights.h"

#include "data/point_tree.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Carries known heights along the sections in file order, sweep after sweep, until a sweep
// sets nothing. A height set during a sweep serves the sections after it at once, so the first
// section (in file order, within the first sweep that gets there) fixes a point's height. Heights
// read from the point files are never touched, however badly they agree with a section.
void propagate(const Sections& sec, Points& pts, const ZAEHL& zaehl, double HMISS) {
  const int32_t NPKT = zaehl.NPKT;
  auto valid = [NPKT](int32_t k) { return k >= 1 && k <= NPKT; };
  bool changed = true;
  while (changed) {
    changed = false;
    for (int32_t s = 1; s <= zaehl.NSTR; ++s) {
      const int32_t k1 = sec.LSP1(s);
      const int32_t k2 = sec.LSP2(s);
      if (!valid(k1) || !valid(k2)) continue;  // a section without both points carries nothing
      const double h1 = pts.HPON(k1);
      const double h2 = pts.HPON(k2);
      if (h1 != HMISS && h2 == HMISS) {
        pts.HPON(k2) = h1 + sec.OEUS(s);
        // A result that happens to equal the marker leaves the point as it was; counting it as a
        // change would let the sweeps run for ever.
        if (pts.HPON(k2) != HMISS) changed = true;
      } else if (h2 != HMISS && h1 == HMISS) {
        pts.HPON(k1) = h2 - sec.OEUS(s);
        if (pts.HPON(k1) != HMISS) changed = true;
      }
    }
  }
}

}  // namespace

void NAEHOE(const Sections& sec, Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, Listing& lst) {
  const double HMISS = fehlw.HMISS;
  propagate(sec, pts, zaehl, HMISS);

  HeadLine heads[6];
  heads[0].assign(" BERECHNUNG VON NAEHERUNGSHOEHEN");
  heads[1].assign(" -------------------------------");
  heads[2].assign(
      " **** FUER FOLGENDE PUNKTE KANN KEINE NAEHERUNGSHOEHE "
      "BERECHNET WERDEN, EVENTUELL \"SCHWIMMENDE NETZTEILE\". ****");
  heads[3].assign("   LFD-           PKZ");
  heads[4].assign("   NR.");
  heads[5].assign(" ");

  // The list starts on a new page, and so does whatever asks for room next when it stays empty.
  lst.seikon.LREST = 0;

  // At most NPKT steps, so that a damaged tree cannot keep the walk going.
  int32_t visited = 0;
  for (int32_t k = IPSORT(0, pts, zaehl); k != 0 && visited < zaehl.NPKT; k = IPSORT(k, pts, zaehl)) {
    ++visited;
    if (pts.HPON(k) != HMISS) continue;
    SEIWEC(lst, 1, 6, heads);
    // The identifier is an F15.0 field whose decimal point (column 22) is blanked out.
    lst.write(Rec().A(" ").I(k, 6).F(pts.PPKZ(k), 15, 0).T(22).A(" ").view());
  }
}

}  // namespace tarvo8
