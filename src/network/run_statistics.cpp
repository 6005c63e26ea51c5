#include "network/run_statistics.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "data/point_tree.h"
#include "outside/coordinates.h"
#include "util/parallel.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int32_t kSystem = 1;  // the one coordinate system the coordinate layer defines
constexpr int32_t kStrips = 5;  // strip counters cover strips 1 to 5 (UTM zones 31 to 35)

// Visits every point once in ascending identifier order. The walk is cut off after NPKT steps,
// so that a damaged tree cannot keep it going.
template <class Visit>
void walk_sorted(const Points& pts, const ZAEHL& zaehl, Visit visit) {
  int32_t visited = 0;
  for (int32_t k = IPSORT(0, pts, zaehl); k != 0 && visited < zaehl.NPKT; k = IPSORT(k, pts, zaehl)) {
    ++visited;
    visit(k);
  }
}

// Strip number of an easting: the millions, truncated; UTM zones 31 to 35 count as strips 1 to
// 5. 0 for an easting outside the five strips (the readers never store one), tested in floating
// point first so that no value can overflow the conversion.
int32_t strip_of(double Y, int32_t ILSYS) {
  double q = std::trunc(Y / 1000000.0);
  if (ILSYS == 2) q -= 30.0;
  if (!(q >= 1.0 && q <= kStrips)) return 0;
  return static_cast<int32_t>(q);
}

const std::string& rule() {
  static const std::string r = " " + std::string(57, '-') + " ";
  return r;
}
const std::string& blank_box() {
  static const std::string r = " |" + std::string(57, ' ') + "|";
  return r;
}

constexpr const char* kReasonHeights = " |       (GRUND: NAEHERUNGSHOEHEN NICHT VOLLSTAENDIG)      |";
constexpr const char* kReasonCoords = " |       (GRUND: KOORDINATEN NICHT VOLLSTAENDIG)           |";

// One count row of the statistics block: label, current count and capacity.
void count_row(Listing& lst, const char* label, int32_t count, int32_t capacity) {
  lst.write(Rec().A(label).I(count, 6).A("   ").I(capacity, 6).A("   |").view());
}
// A row of the point files, which has no capacity.
void count_row(Listing& lst, const char* label, int32_t count) {
  lst.write(Rec().A(label).I(count, 6).A("            |").view());
}
// " |             HABEN  " count text.
void box_count(Listing& lst, const char* head, int32_t count, const char* tail) {
  lst.write(Rec().A(head).I(count, 6).A(tail).view());
}

// The protocol line of one point, the identifier standing right-aligned in columns 2 to 12.
void protocol_line(Listing& lst, const Points& pts, int32_t k) {
  lst.write(Rec()
                .A(" ")
                .F(pts.PPKZ(k), 12, 0)
                .T(13)
                .A("         ALT:")
                .F(pts.YPKO(k), 14, 3)
                .F(pts.XPKO(k), 14, 3)
                .A("         NEU:")
                .F(pts.YPTR(k), 14, 3)
                .F(pts.XPTR(k), 14, 3)
                .view());
}

// What the counting walk finds: points without an approximate height (j), without
// coordinates (k), without gravity (l), and the points per strip or zone.
struct Census {
  int32_t j = 0;
  int32_t k = 0;
  int32_t l = 0;
  Array1<int32_t, kStrips> MERI;  // points per strip
  int32_t occupied = 0;           // strips that hold a point
  int32_t smallest = 99;          // lowest and highest occupied strip
  int32_t largest = -99;
  int32_t best = 0;  // the strip with the most points
  int32_t best_count = 0;
};

// 1. Statistics block, always on a new page: the counts against the capacities.
void list_counts(const ZAEHL& zaehl, const KAPAZ& kapaz, const SCHALT& schalt, Listing& lst) {
  lst.seikon.LREST = 0;
  SEIWEC(lst, 27, 0, nullptr);
  lst.write(rule());
  lst.write(" | 4. ABSCHNITT: STATISTISCHE ANGABEN                      |");
  lst.write(" | ----------------------------------                      |");
  lst.write(" | ANZAHL DER                           AKTUELL  MAXIMAL   |");
  count_row(lst, " |   - NIV-STRECKEN                      ", zaehl.NSTR, kapaz.MAXSTR);
  count_row(lst, " |   -   VERM.STELLEN / AUFTRAGGEBER     ", zaehl.NMEST, kapaz.MAXMST);
  count_row(lst, " |   -   BEOBACHTER                      ", zaehl.NBEO, kapaz.MAXBEO);
  count_row(lst, " |   -   INSTRUMENTENTYPEN               ", zaehl.NINS, kapaz.MAXINS);
  count_row(lst, " |   -   LATTENTYPEN                     ", zaehl.NLAT, kapaz.MAXINS);
  count_row(lst, " |   - PUNKTE                            ", zaehl.NPKT, kapaz.MAXPKT);
  count_row(lst, " |   - DAZU VORHANDENE PUNKTDATENSAETZE  ", schalt.NPSATZ(2), kapaz.MAXPKT);
  count_row(lst, " |   -   DATENSAETZE AUS PRIMAERDATEI    ", schalt.NPSATZ(3));
  count_row(lst, " |   -   DATENSAETZE AUS SEKUNDAERDATEI  ", schalt.NPSATZ(4));
  count_row(lst, " |   - ANSCHLUSSPUNKTE                   ", zaehl.NAP, kapaz.MAXAP);
  count_row(lst, " |   - AUSGLEICHUNGSUNBEKANNTEN          ", zaehl.NKNOT, kapaz.MAXKNOT);
  count_row(lst, " |   - NIV-LINIEN                        ", zaehl.NLIN, kapaz.MAXLIN);
}

// 2. Counting walk. A tie between strips goes to the one that reached the count first in
// identifier order, because only a strictly larger count takes the lead.
Census count_points(const Points& pts, const ZAEHL& zaehl, int32_t ILSYS, const FEHLW& fehlw) {
  auto count = [&](Census& c, int32_t p) {
    if (ILSYS != 0 && pts.YPKO(p) != fehlw.KMISS) {
      const int32_t s = strip_of(pts.YPKO(p), ILSYS);
      if (s != 0) {
        const int32_t n = ++c.MERI(s);
        if (n == 1) {
          ++c.occupied;
          if (s < c.smallest) c.smallest = s;
          if (s > c.largest) c.largest = s;
        }
        if (n > c.best_count) {
          c.best_count = n;
          c.best = s;
        }
      }
    } else {
      ++c.k;
    }
    if (pts.HPON(p) == fehlw.HMISS) ++c.j;
    if (pts.SW(p) == fehlw.SMISS) ++c.l;
  };
  // Only the lead among strips of equal count depends on the order of the points: the
  // census goes through the tables in their own order (rows in sequence), and the walk in
  // identifier order is taken when two strips share the largest count.
  Census c;
  const int32_t npkt = std::clamp<int32_t>(zaehl.NPKT, 0, kMaxPkt);
  for (int32_t p = 1; p <= npkt; ++p) count(c, p);
  int32_t leaders = 0;
  for (int32_t s = 1; s <= kStrips; ++s) {
    if (c.best_count > 0 && c.MERI(s) == c.best_count) ++leaders;
  }
  if (leaders <= 1) return c;
  Census sorted;
  walk_sorted(pts, zaehl, [&](int32_t p) { count(sorted, p); });
  return sorted;
}

// 3. Heights, 4. coordinates, 5. their strips or zones, 6. gravity.
void list_census(const Census& c, int32_t NPKT, int32_t ILSYS, Listing& lst) {
  lst.write(blank_box());
  box_count(lst, " |   - VON DEN        ", NPKT, " PUNKTEN                       |");
  box_count(lst, " |             HABEN  ", NPKT - c.j, " GUELTIGE HOEHEN               |");
  box_count(lst, " |             HABEN  ", c.j, " KEINE NAEHERUNGSHOEHEN        |");

  lst.write(blank_box());
  box_count(lst, " |             HABEN  ", NPKT - c.k, " GUELTIGE LANDESKOORDINATEN    |");
  box_count(lst, " |             HABEN  ", c.k, " KEINE LANDESKOORDINATEN       |");
  for (int32_t s = 1; s <= kStrips; ++s) {
    if (c.MERI(s) == 0) continue;
    SEIWEC(lst, 1, 0, nullptr);
    if (ILSYS == 2) {
      lst.write(Rec().A(" |             LIEGEN ").I(c.MERI(s), 6).A(" IN DER").I(s + 30, 3)
                    .A(". UTM-ZONE           |").view());
    } else {
      lst.write(Rec().A(" |             LIEGEN ").I(c.MERI(s), 6).A(" IM").I(s, 2)
                    .A(". MERIDIANSTREIFEN").A("        |").view());
    }
  }

  SEIWEC(lst, 4, 0, nullptr);
  lst.write(blank_box());
  box_count(lst, " |             HABEN  ", NPKT - c.l, " GUELTIGE SCHWEREWERTE         |");
  box_count(lst, " |             HABEN  ", c.l, " KEINE SCHWEREWERTE            |");
  lst.write(rule());
}

// 8. Derived switches 41 to 43, 45 and 46; whatever the control line gave for them is
// overwritten.
void derive_switches(const Census& c, const Points& pts, const Nodes& nod, const ZAEHL& zaehl, const FEHLW& fehlw,
                     Array1<int32_t, 50>& LOP) {
  if (c.k == 0) {
    LOP(41) = 2;
    LOP(42) = 1;
    LOP(43) = 1;
  } else {
    LOP(41) = 0;
    LOP(42) = 0;
    LOP(43) = 1;
    // The loops and the conversion need every node's coordinates.
    for (int32_t u = 1; u <= zaehl.NKNOT && u <= kMaxKnot; ++u) {
      const int32_t p = nod.LUP(u);
      if (p >= 1 && p <= kMaxPkt && pts.YPKO(p) == fehlw.KMISS) {
        LOP(43) = 0;
        break;
      }
    }
  }
  if (c.j > 0) {
    LOP(45) = 0;
    LOP(46) = 0;
  } else if (c.k == 0) {
    LOP(45) = c.l == 0 ? 3 : 2;
    LOP(46) = c.l == 0 ? 3 : 2;
  } else {
    LOP(45) = 1;
    LOP(46) = c.l == 0 ? 3 : 1;
  }
}

// 9. to 14.: what the derived switches allow, each with its reason where it is not.
void list_possibilities(const Array1<int32_t, 50>& LOP, Listing& lst) {
  // 9. Normal-orthometric correction.
  lst.write(blank_box());
  if (LOP(45) <= 1) {
    lst.write(" |    NORMALORTHOMETRISCHE KORREKTION MOEGLICH? NEIN       |");
    lst.write(LOP(45) == 0 ? kReasonHeights : kReasonCoords);
  } else {
    lst.write(" |    NORMALORTHOMETRISCHE KORREKTION MOEGLICH ?  JA       |");
  }

  // 10. Normal-height reduction.
  lst.write(blank_box());
  if (LOP(45) <= 2) {
    lst.write(" |    NORMALHOEHENREDUKTION MOEGLICH ?          NEIN       |");
    if (LOP(45) == 0) {
      lst.write(kReasonHeights);
    } else if (LOP(45) == 1) {
      lst.write(kReasonCoords);
    } else {
      lst.write(" |       (GRUND: SCHWEREWERTE NICHT VOLLSTAENDIG)          |");
    }
  } else {
    lst.write(" |    NORMALHOEHENREDUKTION MOEGLICH ?            JA       |");
  }

  // 11. Gravity interpolation.
  lst.write(blank_box());
  switch (LOP(46)) {
    case 0:
      lst.write(" |    SCHWEREINTERPOLATION MOEGLICH ?           NEIN       |");
      lst.write(kReasonHeights);
      break;
    case 1:
      lst.write(" |    SCHWEREINTERPOLATION MOEGLICH ?           NEIN       |");
      lst.write(kReasonCoords);
      break;
    case 2:
      lst.write(" |    SCHWEREINTERPOLATION MOEGLICH ?             JA       |");
      lst.write(blank_box());
      break;
    default:
      lst.write(" |    SCHWEREINTERPOLATION NICHT NOTWENDIG                 |");
      lst.write(blank_box());
      break;
  }

  // 12. Measured path against air line.
  if (LOP(41) == 0) {
    lst.write(" |    VERGLEICH MESSWEG-LUFTLINIE MOEGLICH ?    NEIN       |");
    lst.write(kReasonCoords);
  } else {
    lst.write(" |    VERGLEICH MESSWEG-LUFTLINIE MOEGLICH ?      JA       |");
    lst.write(blank_box());
  }

  // 13. Point-position chart.
  if (LOP(42) == 0) {
    lst.write(" |    DRUCK DER PUNKTUEBERSICHT MOEGLICH ?      NEIN       |");
    lst.write(kReasonCoords);
  } else {
    lst.write(" |    DRUCK DER PUNKTUEBERSICHT MOEGLICH ?        JA       |");
    lst.write(blank_box());
  }

  // 14. Loops.
  if (LOP(43) == 0) {
    lst.write(" |    SCHLEIFENBERECHNUNG MOEGLICH ?            NEIN       |");
    lst.write(" |       (GRUND: KOORD. DER KNOTENPUNKTE NICHT VOLLST.)    |");
  } else {
    lst.write(" |    SCHLEIFENBERECHNUNG MOEGLICH ?              JA       |");
    lst.write(blank_box());
  }
}

// 15. Common strip: with two strips the one with more points, with more the middle of the
// occupied range (which need not hold a point itself). Sets switch 44 and NMERZ.
void choose_common_strip(const Census& c, int32_t ILSYS, Array1<int32_t, 50>& LOP, int32_t& NMERZ, Listing& lst) {
  if (c.occupied <= 1) {
    LOP(44) = 0;
    NMERZ = 0;
  } else {
    LOP(44) = 1;
    NMERZ = c.occupied == 2 ? c.best : (c.smallest + c.largest) / 2;
  }
  if (LOP(44) == 0) {
    lst.write(" |    KOORDINATENUMFORMUNG NICHT NOTWENDIG                 |");
    lst.write(blank_box());
  } else if (LOP(43) == 1) {
    if (ILSYS == 2) {
      NMERZ += 30;  // the UTM zone number itself, for the conversion
      lst.write(" |    KOORDINATEN DER KNOTENPUNKTE WERDEN IN DIE           |");
      lst.write(Rec().A(" |                            ").I(NMERZ, 6).A(". UTM-ZONE UMGEFORMT   |").view());
    } else {
      lst.write(" |    KOORDINATEN DER KNOTENPUNKTE WERDEN IN DEN           |");
      lst.write(Rec().A(" |                            ").I(NMERZ, 6).A(". STREIFEN UMGEFORMT   |").view());
    }
  } else {
    lst.write(" |    KOORDINATEN DER KNOTENPUNKTE KOENNEN NICHT           |");
    lst.write(" |    UMGEFORMT WERDEN, WEIL KOORDINATEN Z.T. FEHLERHAFT   |");
  }
}

}  // namespace

void KOOANA(const Points& pts, const Nodes& nod, const ZAEHL& zaehl, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const FEHLW& fehlw, int32_t& NMERZ, Listing& lst) {
  const int32_t ILSYS = bezsys.ILSYS;
  list_counts(zaehl, kapaz, schalt, lst);                 // 1.
  const Census c = count_points(pts, zaehl, ILSYS, fehlw);  // 2.
  list_census(c, zaehl.NPKT, ILSYS, lst);                 // 3. to 6.

  // 7. Switch block head.
  SEIWEC(lst, 20, 0, nullptr);
  lst.write(rule());
  lst.write(" | STEUERUNG:                                              |");
  lst.write(" | ----------                                              |");
  lst.write(" | (AUS DEM KOORDINATEN- UND SCHWEREZUSTAND ABGLEITET)     |");

  derive_switches(c, pts, nod, zaehl, fehlw, schalt.LOP);      // 8.
  list_possibilities(schalt.LOP, lst);                         // 9. to 14.
  choose_common_strip(c, ILSYS, schalt.LOP, NMERZ, lst);       // 15.
  lst.write(rule());                                           // 16.
}

void KOOUMF(Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const FEHLW& fehlw, int32_t NMERZ,
            Listing& lst) {
  if (schalt.LOP(43) != 1 || schalt.LOP(44) != 1) {
    for (int32_t p = 1; p <= zaehl.NPKT; ++p) {
      pts.YPTR(p) = pts.YPKO(p);
      pts.XPTR(p) = pts.XPKO(p);
    }
    return;
  }

  lst.seikon.LREST = 0;
  HeadLine heads[2];
  heads[0].assign(" PROTOKOLL DER KOORDINATENUMFORMUNG");
  heads[1].assign(" ----------------------------------");

  // Each point's conversion is its own: they share the machine's threads, and the walk in
  // sorted order lists what they found.
  const int32_t mode3 = 3;
  const int32_t npkt = std::clamp<int32_t>(zaehl.NPKT, 0, kMaxPkt);
  std::vector<int32_t> status(static_cast<std::size_t>(npkt) + 1, 0);
  parallel_blocks(1, npkt, 2048, [&](int32_t lo, int32_t hi) {
    for (int32_t p = lo; p <= hi; ++p) {
      if (pts.YPKO(p) == fehlw.KMISS) {
        pts.YPTR(p) = pts.YPKO(p);
        pts.XPTR(p) = pts.XPKO(p);
        continue;
      }
      GKOMER(kSystem, pts.YPKO(p), pts.XPKO(p), NMERZ, pts.YPTR(p), pts.XPTR(p), mode3,
             status[static_cast<std::size_t>(p)]);
    }
  });
  // Without switch 32 the protocol lists the damaged strip digits alone: with none, there is
  // nothing to walk for.
  const bool damaged = std::any_of(status.begin(), status.end(), [](int32_t ist) { return ist != 0; });
  if (schalt.LOP(32) == 0 && !damaged) return;
  walk_sorted(pts, zaehl, [&](int32_t p) {
    if (pts.YPKO(p) == fehlw.KMISS || p < 1 || p > npkt) return;
    if (status[static_cast<std::size_t>(p)] != 0) {
      // The strip digits are damaged, but the converted pair is usable and is kept.
      SEIWEC(lst, 2, 2, heads);
      lst.write(" **** MERIDIANSTREIFEN-/ZONENKENNUNG ZERST"
                "\xD6"
                "RT, KOORDINATEN ABER AUSWERTBAR ****");
      protocol_line(lst, pts, p);
      return;
    }
    // The strip of the point as read; its geographic coordinates are of no interest here.
    const int32_t strip = strip_of_pair(pts.YPKO(p), pts.XPKO(p));
    if (strip != NMERZ && schalt.LOP(32) != 0) {
      SEIWEC(lst, 1, 2, heads);
      protocol_line(lst, pts, p);
    }
  });
}

void KOUML1(double /*PPKZ*/, double Y, double X, double& YOUT, double& XOUT, const BEZSYS& bezsys) {
  if (bezsys.ILSYS != 1) {
    YOUT = Y;
    XOUT = X;
    return;
  }
  // Mode 2 finds the strip itself and does not read this argument.
  const int32_t strip = 0;
  const int32_t mode2 = 2;
  int32_t ist = 0;
  GKOMER(kSystem, Y, X, strip, YOUT, XOUT, mode2, ist);
}

void RAND(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, RANDK& randk) {
  bool first = true;
  for (int32_t p = 1; p <= zaehl.NPKT; ++p) {
    if (pts.YPTR(p) == fehlw.KMISS) continue;  // the easting alone decides
    const double y = pts.YPTR(p);
    const double x = pts.XPTR(p);
    if (first) {
      randk.XMIN = randk.XMAX = x;
      randk.YMIN = randk.YMAX = y;
      first = false;
      continue;
    }
    if (x < randk.XMIN) randk.XMIN = x;
    if (x > randk.XMAX) randk.XMAX = x;
    if (y < randk.YMIN) randk.YMIN = y;
    if (y > randk.YMAX) randk.YMAX = y;
  }
}

}  // namespace tarvo8
