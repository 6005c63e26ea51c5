// Results of the final pass from the solved normal equations.
//
// After the solution the right-hand-side column of AMA holds the adjusted heights x_k, the
// diagonal Q(k,k) of the inverse, and the stored off-diagonal element (a,b), a < b, of every
// line holds Q(a,b). From these the statistics follow the usual formulas of the adjustment of
// observations with weights p:
//   residuals              v = A x - l
//   s0                     sqrt([pvv] / f),  f = number of observations - number of unknowns
//   partial redundancy     r_i = 1 - p_i a_i Q a_i^T   (sum over all observations = f)
//   normalised correction  NV_i = |v_i| / (GFSUCH / sqrt(p_i)) / r_i
//   gross-error estimate   GE_i = -v_i / r_i
//   mean error of a height MF_k = s0 sqrt(Q(k,k))
// and the check [pvv] = [pll] - [apl x] holds up to rounding.
//
// Without redundancy (f <= 0) s0 is undefined. It is then not computed at all: its fields and
// every field derived from it (the mean errors) print as asterisks, SPII keeps its preset -99.0
// and the new nodes get no accuracy class (IPGA -99, IPGS -9999, the presets meaning none).
#include "network/adjustment_results.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>

#include "util/record.h"

namespace tarvo8 {
namespace {

// The listings compare the normalised correction with the single-precision 3.3, widened.
constexpr double kNvLimit = static_cast<double>(3.3f);
// Partial redundancies below this count as 0 (the observation is not controlled).
constexpr double kRMin = 1e-10;

// Q(a,b) of the inverse on the profile: element (min, max) of the upper triangle.
double q_elem(const NormalMatrix& nm, const Nodes& nod, int32_t a, int32_t b) {
  if (a > b) std::swap(a, b);
  return nm.AMA(nod.K1I(b) + a);
}

// sqrt of a diagonal element of the inverse; rounding can leave a tiny negative value where the
// true one is 0.
double sqrt_q(double q) { return std::sqrt(std::max(q, 0.0)); }

// The height format: F(W,D) followed by 9 - W blanks.
void format_height(HFORM& hform, double h) {
  hform.CHOEH.blank();
  const int w = std::clamp<int>(hform.FMTH_W, 1, Text<9>::size);
  edit_F(h, w, hform.FMTH_D, hform.CHOEH.data());
}

void put_head(HeadLine& h, std::string_view a, std::string_view b = {}, std::string_view c = {},
              std::string_view d = {}, std::string_view e = {}) {
  std::string s(a);
  s += b;
  s += c;
  s += d;
  s += e;
  h.assign(s);
}

}  // namespace

void GSTKNP(double MF, int32_t& IPGA, int32_t& IPGS) {
  // Bounds tested from the top. Above 0.1 m only class 6 remains: code 3000 up to 3 m, 3100 up
  // to 6 m, 5000 above. Codes 3200 and 3300 exist as well, but their bounds (1 m, 5 m) would
  // come behind the 6 m test, where no value reaches them, so they are never given.
  struct Bound {
    double mf;
    int32_t cls;
    int32_t code;
  };
  static constexpr Bound kAtMost[] = {
      {0.002, 1, 1000}, {0.003, 1, 1100}, {0.005, 2, 1100}, {0.010, 3, 1200}, {0.015, 4, 1300},
      {0.020, 4, 2000}, {0.025, 4, 2050}, {0.030, 4, 2100}, {0.060, 5, 2200}, {0.100, 5, 2300},
      {3.0, 6, 3000},   {6.0, 6, 3100},
  };
  if (MF < 0.001) {
    IPGA = 1;
    IPGS = 900;
    return;
  }
  for (const Bound& b : kAtMost) {
    if (MF <= b.mf) {
      IPGA = b.cls;
      IPGS = b.code;
      return;
    }
  }
  IPGA = 6;
  IPGS = 5000;
}

void AGLIST(const Points& pts, Lines& lin, const NormalMatrix& nm, const Nodes& nod, const ZAEHL& zaehl,
            AUSGL& ausgl, const SCHALT& schalt, Listing& lst) {
  HeadLine heads[6];
  put_head(heads[0], " AUSGLEICHUNGSERGEBNIS: 1. LINIENLISTE");
  put_head(heads[1], " -------------------------------------");
  put_head(heads[2], " LFDZ          PKZ1           PKZ2     LINIEN-",
           "    GEWICHT HOEHENUNTER-                    WJ       RJ", "    GROBER");
  put_head(heads[3], "                                       LAENGE ",
           "                 SCHIED       VERB.  NORM.VERB   QVVPLL", "    FEHLER");
  const bool reduced = !(schalt.LOP(3) == 0 || schalt.LOP(45) < 1);
  put_head(heads[4], "                                              ",
           reduced ? "              REDUZIERT" : "              OHNE RED.");
  put_head(heads[5], "                                         (KM) ",
           "                    (M)        (MM)                     ", "      (M) ");

  lst.seikon.LREST = 0;
  ausgl.SUMRJ = 0.0;
  const int32_t nlin = zaehl.NLIN;
  for (int32_t l = 1; l <= nlin; ++l) {
    // Groups of five rows, each with its blank line, never split across pages.
    if ((l - 1) % 5 == 0) {
      const int32_t rows = std::min<int32_t>(5, nlin - l + 1);
      SEIWEC(lst, rows + 1, 6, heads);
      lst.write(" ");
    }
    const int32_t a = lin.LLU1(l);
    const int32_t b = lin.LLU2(l);
    const double p = lin.PL(l);
    // r = 1 - p (Q(a,a) + Q(b,b) - 2 Q(a,b)); a closed line (a = b) gives exactly 1.
    double r = 1.0 - p * (q_elem(nm, nod, a, a) + q_elem(nm, nod, b, b) - 2.0 * q_elem(nm, nod, a, b));
    if (r < kRMin) r = 0.0;
    const double sv = ausgl.GFSUCH / std::sqrt(p);
    double nv = 0.0;
    if (r >= kRMin) nv = (std::fabs(lin.VOE(l)) / sv) / r;
    ausgl.SUMRJ += r;

    Rec rec;
    rec.A(" ").I(l, 4).F(pts.PPKZ(lin.LLP1(l)), 15, 0);
    // Each field overwrites the decimal point of the identifier before it.
    rec.T(20).F(pts.PPKZ(lin.LLP2(l)), 16, 0);
    rec.T(35).F(lin.WEGL(l), 11, 2);
    if (p < 0.00001) {
      rec.F(p, 12, 9);
    } else if (p > 1000.0) {
      rec.F(p, 12, 1);
    } else {
      rec.F(p, 12, 5);
    }
    rec.F(lin.OEUL(l), 12, 5).F(lin.VOE(l) * 1000.0, 12, 2).F(nv, 11, 2).F(r, 9, 2);
    if (nv >= kNvLimit) rec.F(-lin.VOE(l) / r, 9, 3);
    lst.write(rec.view());
  }
  lst.write(Rec().A(" ").X(58).A("SUMME DER TEILREDUNDANZEN RJ =").F(ausgl.SUMRJ, 12, 2).view());
  lst.write(" ");
}

namespace {

// The adjusted heights in the right-hand-side column of AMA.
struct Solution {
  const NormalMatrix& nm;
  int32_t K1RS;
  double x(int32_t k) const { return nm.AMA(K1RS + k); }
};

// Weighted squares of the residuals, of the lines and of the connection heights.
struct Pvv {
  double lines = 0.0;
  double connections = 0.0;
};

// 1. and 2. Residuals VOE of the lines and VAP of the connection heights.
Pvv residuals(const Solution& sol, const Points& pts, Lines& lin, ConnPoints& ap, const ZAEHL& zaehl) {
  Pvv p;
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    lin.VOE(l) = sol.x(lin.LLU2(l)) - sol.x(lin.LLU1(l)) - lin.OEUL(l);
    p.lines += lin.VOE(l) * lin.VOE(l) * lin.PL(l);
  }
  for (int32_t i = 1; i <= zaehl.NAP; ++i) {
    ap.VAP(i) = sol.x(ap.LAU(i)) - pts.HPOE(ap.LAP(i));
    p.connections += ap.VAP(i) * ap.VAP(i) * ap.GAP(i);
  }
  return p;
}

// The five head lines of block 2.
void block2_heads(const LABEL& label, HeadLine (&heads)[5]) {
  put_head(heads[0], " AUSGLEICHUNGSERGEBNIS: 2. KNOTEN UND ANSCHLUSSPUNKTE");
  put_head(heads[1], " ----------------------------------------------------");
  put_head(heads[2], " LFDZ            PKZ            NAME              ", "  ", label.Z6HO.sub(4, 6),
           "-HOEHE   MF KLAFFUNG     WJ       RJ", "   GEWICHT    GROBER");
  put_head(heads[3], "                                                  ",
           "       (M)  (MM)     (MM)          QVVPLL", "              FEHLER");
  put_head(heads[4], " " + std::string(107, ' ') + "(M)");
}

// The connection-point number of point K, 0 for none.
int32_t connection_of(const ConnPoints& ap, const ZAEHL& zaehl, int32_t K) {
  for (int32_t j = 1; j <= zaehl.NAP; ++j) {
    if (ap.LAP(j) == K) return j;
  }
  return 0;
}

// The columns of a connection point i behind its node's height: misclosure, normalised
// correction, partial redundancy, weight and gross-error estimate. Returns its redundancy,
// which is also added to SUMRJ.
double connection_columns(const ConnPoints& ap, int32_t i, double qkk, bool no_coords, AUSGL& ausgl, Rec& rec) {
  const double g = ap.GAP(i);
  double r = 1.0 - g * qkk;
  const double sv = ausgl.GFSUCH / std::sqrt(g);
  if (r < kRMin) r = 0.0;
  double nv = 0.0;
  if (r >= kRMin) nv = (std::fabs(ap.VAP(i)) / sv) / r;
  ausgl.SUMRJ += r;
  rec.X(1).A("KL=").F(ap.VAP(i) * 1000.0, 5, 1).X(1).F(nv, 6, 1).X(1).F(r, 8, 2);
  rec.T(102);
  if (nv >= kNvLimit) {
    rec.F(-ap.VAP(i) / r, 10, 3);
  } else {
    rec.X(10);
  }
  if (no_coords) rec.A(" ** KEINE KOORD. **");
  // The weight in columns 92 to 101, in the format that shows its digits.
  rec.T(92);
  if (g > 10.0) {
    rec.X(1).F(g, 9, 3);
  } else if (g >= 0.001) {
    rec.X(1).F(g, 9, 5);
  } else {
    rec.F(g, 10, 7);
  }
  rec.pad_to(132);
  return r;
}

// 6. Block 2: one row per node, with its mean error MF and accuracy class, and for a
// connection point its misclosure columns. Returns the sum of the connection points' partial
// redundancies.
double list_nodes(const Solution& sol, Points& pts, const Nodes& nod, const ConnPoints& ap, const ZAEHL& zaehl,
                  AUSGL& ausgl, HFORM& hform, const LABEL& label, const FEHLW& fehlw, bool has_s0, double s0,
                  Listing& lst) {
  HeadLine heads[5];
  block2_heads(label, heads);
  SEIWEC(lst, 5, 0, nullptr);
  for (const HeadLine& h : heads) lst.write(h.view());

  double sum_rA = 0.0;
  for (int32_t k = 1; k <= zaehl.NKNOT; ++k) {
    const int32_t K = nod.LUP(k);
    const double qkk = q_elem(sol.nm, nod, k, k);
    const double mf = has_s0 ? sqrt_q(qkk) * s0 : 0.0;
    pts.SPII(K) = has_s0 ? mf : -99.0;
    format_height(hform, sol.x(k));
    const bool no_coords = pts.YPTR(K) == fehlw.KMISS;

    SEIWEC(lst, 1, 5, heads);
    Rec rec;
    rec.A(" ").I(k, 4).X(1);
    if (no_coords) {
      rec.A("**").F(pts.PPKZ(K), 13, 0);
    } else {
      rec.F(pts.PPKZ(K), 15, 0);
    }
    rec.T(21).A("  ").A(pts.CNAM(K).view(), 30).A(hform.CHOEH.view());
    if (has_s0) {
      rec.F(mf * 1000.0, 5, 1);
    } else {
      rec.A("*****");
    }

    const int32_t i = connection_of(ap, zaehl, K);
    if (i == 0) {
      if (has_s0) {
        GSTKNP(mf, pts.IPGA(K), pts.IPGS(K));
      } else {
        pts.IPGA(K) = -99;
        pts.IPGS(K) = -9999;
      }
    } else {
      sum_rA += connection_columns(ap, i, qkk, no_coords, ausgl, rec);
      pts.IPGA(K) = 0;
      pts.IPGS(K) = 0;
    }
    lst.write(rec.view());
  }

  // 7. Total of the partial redundancies.
  SEIWEC(lst, 1, 5, heads);
  lst.write(Rec().A("0").X(48).A("SUMME DER TEILREDUNDANZEN RJ =").F(ausgl.SUMRJ, 12, 2).view());
  return sum_rA;
}

// What block 3 reports besides the counts.
struct Totals {
  Pvv pvv;
  double sum_rL = 0.0;  // partial redundancies of the lines
  double sum_rA = 0.0;  // and of the connection heights
  bool has_s0 = false;
  double s0 = 0.0;
  double PLL = 0.0;   // [pll]
  double aplx = 0.0;  // [apl x]
};

// 8. Block 3: statistics, with the checks [pll] - [apl x] = [pvv].
void list_statistics(const Totals& t, const ZAEHL& zaehl, const AUSGL& ausgl, Listing& lst) {
  const double pvv = t.pvv.lines + t.pvv.connections;
  const double sL = (t.sum_rL > kRMin && t.pvv.lines > 0.0) ? std::sqrt(t.pvv.lines / t.sum_rL) * 1000.0 : 0.0;
  lst.seikon.LREST = 0;
  SEIWEC(lst, 1, 0, nullptr);
  lst.write(" ");
  lst.write(" AUSGLEICHUNGSERGEBNIS: 3. STATISTISCHE ANGABEN");
  lst.write(" ----------------------------------------------");
  lst.write(" ");
  lst.write(Rec()
                .A(" ")
                .A("REDUNDANZ (HOEHENUNTERSCHIEDE)")
                .X(17)
                .F(t.sum_rL, 8, 2)
                .X(10)
                .A("S0 (HOEHENUNTERSCHIEDE)")
                .F(sL, 8, 2)
                .A(" MM PRO")
                .F(ausgl.GEWF, 5, 1)
                .A(" KM")
                .view());
  lst.write(Rec().A(" ").A("REDUNDANZ (ANSCHLUSSHOEHEN)").X(20).F(t.sum_rA, 8, 2).view());
  lst.write(" ");
  lst.write(" ANZAHL DER BEOBACHTUNGEN");
  lst.write(Rec().A("      1. HOEHENUNTERSCHIEDE                    +").I(zaehl.NLIN, 5).view());
  lst.write(Rec().A("      2. ANSCHLUSSHOEHEN                       +").I(zaehl.NAP, 5).view());
  lst.write(Rec().A(" ANZAHL DER UNBEKANNTEN                        -").I(zaehl.NKNOT, 5).view());
  lst.write("                                               -------");
  lst.write(Rec().A(" ANZAHL DER UEBERBESTIMMUNGEN          ").I(ausgl.NFG, 14).A("    PROBE").view());
  lst.write(Rec().A("                                       ").X(14).A("    PROBE").view());
  Rec total;
  total.A(" REDUNDANZ (GESAMT)                    ").F(ausgl.SUMRJ, 17, 2).A(" PROBE").X(4).A("S0 (GESAMT)").X(12);
  if (t.has_s0) {
    total.F(t.s0 * 1000.0, 8, 2);
  } else {
    total.A("********");
  }
  lst.write(total.view());
  lst.write(" ");
  lst.write(" ");
  lst.write(Rec().A(" ").A("SUMME PLL                  ").F(t.PLL, 25, 6).view());
  lst.write(Rec().A(" ").A("SUMME APL*X                ").F(t.aplx, 25, 6).view());
  lst.write(Rec().A(" ").A("                           ").A(std::string(25, '-')).view());
  lst.write(Rec().A("0DIFFERENZ DER BEIDEN VORANGEHENDEN WERTE ").F(t.PLL - t.aplx, 11, 6).A("    PROBE").view());
  lst.write(Rec().A("                                          ").X(11).A("    PROBE").view());
  lst.write(Rec().A(" SUMME PVV                                ").F(pvv, 11, 6).A("    PROBE").view());
  lst.write("0" + std::string(110, '-'));
}

}  // namespace

void AGLERG(Points& pts, Lines& lin, const Nodes& nod, const NormalMatrix& nm, ConnPoints& ap,
            const ZAEHL& zaehl, AUSGL& ausgl, const SCHALT& schalt, HFORM& hform, const LABEL& label,
            const FEHLW& fehlw, double PLL, Listing& lst) {
  const Solution sol{nm, zaehl.K1RS};
  Totals t;
  t.PLL = PLL;
  t.pvv = residuals(sol, pts, lin, ap, zaehl);  // 1. and 2.

  // 3. Degrees of freedom and s0; s0 exists only with redundancy.
  ausgl.NFG = zaehl.NAP + zaehl.NLIN - zaehl.NKNOT;
  t.has_s0 = ausgl.NFG > 0;
  t.s0 = t.has_s0 ? std::sqrt((t.pvv.lines + t.pvv.connections) / ausgl.NFG) : 0.0;

  // 4. [apl x] for the check against [pll] - [pvv].
  for (int32_t k = 1; k <= zaehl.NKNOT; ++k) t.aplx += nod.PAPL(k) * sol.x(k);

  // 5. Block 1.
  AGLIST(pts, lin, nm, nod, zaehl, ausgl, schalt, lst);
  t.sum_rL = ausgl.SUMRJ;

  t.sum_rA = list_nodes(sol, pts, nod, ap, zaehl, ausgl, hform, label, fehlw, t.has_s0, t.s0, lst);  // 6. and 7.
  list_statistics(t, zaehl, ausgl, lst);  // 8.
}

}  // namespace tarvo8
