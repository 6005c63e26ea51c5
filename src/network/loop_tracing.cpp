// Loop tracing through the rotation system.
//
// At a node the lines stand in ascending order of their bearings (clockwise). A walk that
// arrives at node n along line L leaves along the line before L in that order (the next line
// counter-clockwise), which keeps the mesh on its right: the walk runs clockwise around an
// inner mesh and counter-clockwise around the outside of a part. Every line left in IRIS is
// walked once in each direction over the loops of its part; an entry is negated once its line
// has been walked away from that node, so a positive entry starts a loop not yet traced.
//
// The outside of a part lies north of its northernmost line point, so the walk around the
// outside is the one that keeps that point's north on its right. At a node the bearings are
// those of the lines' first sections. When nothing of the part lies north of its northernmost
// node, the wedge there between the line of largest and the line of smallest bearing, which
// holds north, is the outside. A line that leaves the node and runs north round it, or one that
// passes north of it, may close a mesh over it instead; then only the line through the
// northernmost point tells where the outside is. That point, and the direction in which its
// line passes it westward, are found over the sections once per run; spur sections and the
// lines no longer in IRIS bound no loop and are left out.
//
// A loop ends when the walk would leave its start node again along the line it first left by.
// A node where two pieces of the network meet that share only this node lies twice on the
// loop around the outside (a bow-tie of two triangles) or on the loop of the mesh that holds
// one piece inside the other; ending at the first return to the start node would cut such a
// loop in two. Where no loop passes a node twice both ends are the same.
#include "network/loop_tracing.h"

#include <cmath>
#include <string>

#include "control/messages.h"
#include "network/loop_preparation.h"
#include "network/topology.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int kHeads = 7;

void build_heads(HeadLine* h) {
  h[0].assign(" BERECHNUNG DER SCHLEIFENSCHLUSSFEHLER");
  h[1].assign(" " + std::string(37, '-'));
  h[2].assign(" PKZ = PUNKTKENNZEICHEN");
  h[2].put(60, " R   = MESSWEG IN KM");
  h[3].assign(" H   = HOEHENUNTERSCHIED, GGF. REDUZIERT");
  h[3].put(60, " WINKEL = BRECHUNGSWINKEL IN GON");
  h[4].assign(" ");
  h[5].assign(" ");
  h[5].put(29, "PKZ");
  h[5].put(47, "R");
  h[5].put(62, "H");
  h[5].put(72, "WINKEL");
  h[6].assign(" ");
}

// The work of one part.
struct Tracer {
  const Points& pts;
  const Lines& lin;
  Nodes& nod;
  Loops& loops;
  ZAEHL& zaehl;
  const KAPAZ& kapaz;
  const SCHALT& schalt;
  int32_t& NUMF;
  int32_t& inner;
  int32_t& IERR;
  Cmeld& CMELD;
  Listing& lst;
  const MisclosureLib& lib;
  const HeadLine* heads;
  bool first_return;  // end a loop at the first return to its start node

  bool print() const { return schalt.LOP(31) == 0; }
  double Y(int32_t node) const { return pts.YPTR(nod.LUP(node)); }
  double X(int32_t node) const { return pts.XPTR(nod.LUP(node)); }
  double id(int32_t node) const { return pts.PPKZ(nod.LUP(node)); }

  void overflow() {
    const int32_t MAXSCHL = kapaz.MAXSCHL;
    const std::string l1(Rec().A(" **** ACHTUNG").I(MAXSCHL + 1, 5).A(" SCHLEIFEN, JEDOCH NUR").view());
    const std::string l2(
        Rec().A("      ").I(MAXSCHL, 5).A(" ZUGELASSEN   --- STOP IM PROGRAMM SLKO ---").view());
    SEIWEC(lst, 2, kHeads, heads);
    lst.write(l1);
    lst.write(l2);
    // The message lines carry the same texts as the listing.
    set_meld(CMELD, 1, l1);
    set_meld(CMELD, 2, l2);
    STOLIN(CMELD);
    IERR = 37;
  }

  void limit_line(double W, double S) {
    const int32_t order = schalt.LOP(8);
    double ZL = 0.0, ZU = 0.0;
    int32_t IST = 0;
    lib.WSCH(schalt.LOP(19), order, S, ZL, ZU, IST);
    if (!print()) return;
    Rec rec;
    if (order == 0) {
      rec.A(" ").X(20).A("KEINE FEHLERGRENZE");
    } else if (IST != 0) {
      rec.A(" ").X(17).A("** ZU(").I(order, 1).A(") NICHT BEKANNT **");
    } else {
      const double limit = W >= 0.0 ? ZU / 1000.0 : ZL / 1000.0;
      rec.A(" ").X(20).A("ZU(").I(order, 1).A(") =").X(26).F(limit, 8, 5);
      if (W >= 0.0 && W > ZU / 1000.0) rec.X(15).A(" **** FEHLERGRENZUEBERSCHREITUNG ****");
      if (W < 0.0 && W < ZL / 1000.0) rec.X(15).A(" **** FEHLERGRENZUNTERSCHREITUNG ****");
    }
    lst.write(rec.view());
  }

  // One step of a walk: the node n reached from c along L, and the line L' it leaves n by, the
  // one before L in clockwise order, with its entry r at n.
  struct Step {
    int32_t n, L, r;
  };
  Step step(int32_t c, int32_t L) const {
    const int32_t n = lin.LLU1(L) == c ? lin.LLU2(L) : lin.LLU1(L);
    const int32_t cnt = nod.IRIS(10, n);
    int32_t q = 1;
    while (q < cnt && std::abs(nod.IRIS(q, n)) != L) ++q;
    const int32_t r = (cnt + q - 2) % cnt + 1;
    return {n, std::abs(nod.IRIS(r, n)), r};
  }

  // Whether the walk that leaves node k along its entry p leaves node u along line L.
  bool walk_leaves(int32_t k, int32_t p, int32_t u, int32_t L) const {
    int32_t c = k, l = std::abs(nod.IRIS(p, k)), e = p;
    for (int32_t n = 0; n < 2 * zaehl.NLIN + 2; ++n) {
      if (c == u && l == L) return true;
      const Step st = step(c, l);
      c = st.n;
      l = st.L;
      e = st.r;
      if (c == k && e == p) return false;
    }
    return false;
  }

  // The loop that leaves node k along its entry p. False after an overflow.
  bool trace(int32_t k, int32_t p, bool perimeter) {
    zaehl.NSCHL += 1;
    if (zaehl.NSCHL > kapaz.MAXSCHL) {
      overflow();
      return false;
    }
    if (print()) {
      SEIWEC(lst, 2, kHeads, heads);
      lst.write(" ");
      lst.write(Rec().A(" BEGINN SCHLEIFE").I(zaehl.NSCHL, 3).F(id(k), 13, 0).T(32).A(" ").view());
    }
    double W = 0.0, S = 0.0, A = 0.0, ysum = 0.0, xsum = 0.0;
    int32_t npt = 0, nl = 0;
    int32_t c = k;
    int32_t L = nod.IRIS(p, k);
    int32_t e = p;
    // A rotation system makes the walk a permutation of the line ends, so it comes back to
    // leave its start node along its first line; the bound only guards against tables that are
    // not one.
    const int32_t max_steps = 2 * zaehl.NLIN + 2;
    do {
      const double h = lin.LLU1(L) == c ? lin.OEUL(L) : -lin.OEUL(L);
      W += h;
      S += lin.WEGL(L);
      ysum += lin.YLSP(L) * lin.KLSP(L);
      xsum += lin.XLSP(L) * lin.KLSP(L);
      npt += lin.KLSP(L);
      nl += 1;
      nod.IRIS(e, c) = -L;
      const Step st = step(c, L);
      const int32_t n2 = lin.LLU1(st.L) == st.n ? lin.LLU2(st.L) : lin.LLU1(st.L);
      double w = 0.0;
      SLWINK(Y(c), X(c), Y(st.n), X(st.n), Y(n2), X(n2), w);
      A += w;
      if (print()) {
        SEIWEC(lst, 1, kHeads, heads);
        lst.write(
            Rec().A(" ").X(17).F(id(st.n), 14, 0).T(32).A(" ").F(lin.WEGL(L), 15, 2).F(h, 15, 5).F(w, 15, 4).view());
      }
      c = st.n;
      L = st.L;
      e = st.r;
    } while (!(c == k && (e == p || first_return)) && nl < max_steps);

    if (S < 0.0) S = 0.0;
    if (print()) {
      SEIWEC(lst, 3, kHeads, heads);
      lst.write(" " + std::string(17, ' ') + std::string(59, '-'));
      lst.write(Rec().A(" ENDE SCHLEIFE:").I(zaehl.NSCHL, 4).I(nl, 12).X(1).F(S, 15, 2).F(W, 15, 5).F(A, 15, 4).view());
    }
    limit_line(W, S);

    int32_t entry = 0;
    if (perimeter) {
      NUMF += 1;
      entry = kapaz.MAXSCHL - NUMF + 1;
    } else {
      inner += 1;
      entry = inner;
    }
    loops.FBSL(entry) = W;
    loops.YBKO(entry) = ysum / npt;
    loops.XBKO(entry) = xsum / npt;
    if (perimeter && print()) {
      SEIWEC(lst, 2, kHeads, heads);
      lst.write(" " + std::string(20, ' ') + "UMFANGSSCHLEIFE");
      lst.write(" " + std::string(20, ' ') + std::string(15, '-'));
    }
    return true;
  }

  // All loops of part d: first the perimeter loop, leaving node ks along its entry ps, then
  // the inner loops from the nodes in node order, each node's entries in bearing order.
  void SLKO(int32_t d, int32_t ks, int32_t ps) {
    if (!trace(ks, ps, true)) return;
    for (int32_t k = 1; k <= zaehl.NKNOT; ++k) {
      if (nod.LUN(k) != d) continue;
      for (int32_t pos = 1; pos <= nod.IRIS(10, k); ++pos) {
        if (nod.IRIS(pos, k) <= 0) continue;
        if (!trace(k, pos, false)) return;
      }
    }
  }
};

// The entry of line L at node u, or 0.
int32_t entry_of(const Nodes& nod, int32_t u, int32_t L) {
  for (int32_t p = 1; p <= nod.IRIS(10, u); ++p) {
    if (std::abs(nod.IRIS(p, u)) == L) return p;
  }
  return 0;
}

// The northernmost intermediate point of each part's lines left in IRIS, as the line that
// holds it, +L when the line passes it westward from its first to its last point and -L when
// from its last to its first point; TOPX its northing. Of equal northings the first in line
// order is taken. A part whose lines have no intermediate point keeps TOPL 0.
void northernmost_points(const Points& pts, const Sections& sec, const Lines& lin, const Nodes& nod,
                         const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t parts, Array1<double, kMaxKnot>& TOPX,
                         Array1<int32_t, kMaxKnot>& TOPL) {
  for (int32_t d = 1; d <= parts; ++d) {
    TOPX(d) = -9.9e100;
    TOPL(d) = 0;
  }
  int32_t JS = 0, IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  int32_t k = 0;
  bool kept = false;  // line k is left in IRIS
  int32_t before = 0;  // the point before KA on line k
  while (true) {
    GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
    if (NS == 0) break;
    if (std::abs(NS) == 1) {
      k += 1;
      kept = k <= zaehl.NLIN && entry_of(nod, lin.LLU1(k), k) != 0;
      before = 0;
    }
    if (ISP != 0 || !kept) continue;
    // KA lies between the point before it and KE, the spur sections left out.
    const int32_t d = nod.LUN(lin.LLU1(k));
    if (before != 0 && pts.XPTR(KA) > TOPX(d)) {
      // The line passes KA westward, with KA's north on its right, when north lies in the
      // wedge turned clockwise from the way on to the way back.
      double back = 0.0, on = 0.0;
      RIW(pts.YPTR(before) - pts.YPTR(KA), pts.XPTR(before) - pts.XPTR(KA), back);
      RIW(pts.YPTR(KE) - pts.YPTR(KA), pts.XPTR(KE) - pts.XPTR(KA), on);
      TOPX(d) = pts.XPTR(KA);
      TOPL(d) = back <= on ? k : -k;
    }
    before = KA;
  }
}

// The averaging of duplicate lines, step by step.
struct Averager {
  static constexpr int kGroup = 10;  // lines of one group
  // The lines with the same first and last point as the group's first line, in line order.
  struct Group {
    int32_t line[kGroup] = {};
    int n = 0;
  };

  const Points& pts;
  Lines& lin;
  const SCHALT& schalt;
  Listing& lst;
  const MisclosureLib& lib;
  HeadLine heads[4];

  // The four header lines, on a new page.
  void start_page() {
    heads[0].assign(" 7. ABSCHNITT: SCHLEIFENBERECHNUNG: 1. SCHRITT: MITTELUNG VON NIV-LINIEN");
    heads[1].assign(" " + std::string(111, '-'));
    heads[2].assign(
        std::string(Rec().A(" ").X(23).A("P1").X(10).A("P2").X(7).A("R").X(8).A("P").X(10).A("H").X(10).A("D").view()));
    heads[3].assign(" " + std::string(111, '-'));
    lst.seikon.LREST = 0;
    SEIWEC(lst, 1, 4, heads);
  }

  // Line i and the lines after it with its first and last point, scanned as long as the first
  // point stays that of line i (the table holds the lines of one first point together). A line
  // beyond the group's room is reported and stays a line of its own.
  void collect(int32_t i, int32_t NLINM, Group& g) {
    g.n = 1;
    g.line[0] = i;
    for (int32_t j = i + 1; j <= NLINM && lin.LLP1(j) == lin.LLP1(i); ++j) {
      if (lin.LLP2(j) != lin.LLP2(i)) continue;
      if (g.n == kGroup) {
        SEIWEC(lst, 1, 4, heads);
        lst.write(Rec()
                      .A(" **2031** FEHLER IN SLKOVZ..VON")
                      .F(pts.PPKZ(lin.LLP1(i)), 12, 0)
                      .A(" GEHEN")
                      .I(g.n + 1, 4)
                      .A(" IDENTISCHE LINIEN AUS, MAXIMALZAHL =")
                      .I(kGroup, 4)
                      .view());
        continue;
      }
      g.line[g.n++] = j;
    }
  }

  // One member of a group: its row (switch 31 = 0 or 1) and, with switch 8 set, the verdict on
  // the difference d between the mean and its height difference.
  void member(int32_t l, double d) {
    if (schalt.LOP(31) == 0 || schalt.LOP(31) == 1) {
      SEIWEC(lst, 1, 4, heads);
      lst.write(Rec()
                    .A(std::string(15, ' '))
                    .F(pts.PPKZ(lin.LLP1(l)), 12, 0)
                    .F(pts.PPKZ(lin.LLP2(l)), 12, 0)
                    .F(lin.WEGL(l), 7, 2)
                    .X(2)
                    .F(lin.PL(l), 7, 4)
                    .X(2)
                    .F(lin.OEUL(l), 9, 5)
                    .X(2)
                    .F(d, 9, 5)
                    .view());
    }
    if (schalt.LOP(8) == 0) return;
    double ZL = 0.0, ZU = 0.0;
    int32_t IST = 0;
    const double len = lin.WEGL(l);
    lib.WSCH(schalt.LOP(19), schalt.LOP(8), len, ZL, ZU, IST);
    if (IST == 0 && d < ZL / 1000.0) {
      SEIWEC(lst, 1, 4, heads);
      lst.write(" **** FEHLERGRENZUNTERSCHREITUNG (LINIENMITTEL) ****");
    } else if (IST == 0 && d > ZU / 1000.0) {
      SEIWEC(lst, 1, 4, heads);
      lst.write(" **** FEHLERGRENZUEBERSCHREITUNG (LINIENMITTEL) ****");
    }
  }

  // The group's mean line (switch 31 below 2).
  void mean_line(int32_t i, double psum, double hmean) {
    if (schalt.LOP(31) >= 2) return;
    SEIWEC(lst, 3, 4, heads);
    lst.write(Rec()
                  .A("0      MITTEL  ")
                  .F(pts.PPKZ(lin.LLP1(i)), 12, 0)
                  .F(pts.PPKZ(lin.LLP2(i)), 12, 0)
                  .X(9)
                  .F(psum, 7, 4)
                  .X(2)
                  .F(hmean, 9, 5)
                  .view());
    lst.write("0");
  }

  // Plain means of height difference and length and the weight sum, printed and kept by the
  // group's first line; the other members are marked for removal (LLP1 = 0).
  void average(const Group& g) {
    double hsum = 0.0, ssum = 0.0, psum = 0.0;
    for (int k = 0; k < g.n; ++k) {
      hsum += lin.OEUL(g.line[k]);
      ssum += lin.WEGL(g.line[k]);
      psum += lin.PL(g.line[k]);
    }
    const double hmean = hsum / g.n;
    const double smean = ssum / g.n;
    for (int k = 0; k < g.n; ++k) member(g.line[k], hmean - lin.OEUL(g.line[k]));
    const int32_t i = g.line[0];
    mean_line(i, psum, hmean);
    lin.WEGL(i) = smean;
    lin.PL(i) = psum;
    lin.OEUL(i) = hmean;
    for (int k = 1; k < g.n; ++k) lin.LLP1(g.line[k]) = 0;
  }

  // How many lines the averaging removed, or that there were none.
  void summary(int32_t old_count, int32_t merged, int32_t kept) {
    SEIWEC(lst, 3, 4, heads);
    if (merged == 0) {
      lst.write("0      KEINE DOPPELLINIEN VORHANDEN; MITTELBILDUNG NICHT ERFORDERLICH");
      return;
    }
    lst.write(Rec().A("0      DIE URSPRUENGLICHE ANZAHL VON").I(old_count, 4).A(" LINIEN IST DURCH DIE MITTELUNG").view());
    lst.write(Rec().A("       UM ").I(merged, 4).A(" LINIEN AUF ").I(kept, 4).A(" REDUZIERT WORDEN").view());
  }
};

// Closes up lines 1 to NLIN over the lines marked LLP1 = 0; returns the number kept.
int32_t close_up_lines(Lines& lin, int32_t NLIN) {
  int32_t kept = 0;
  for (int32_t l = 1; l <= NLIN; ++l) {
    if (lin.LLP1(l) == 0) continue;
    kept += 1;
    if (kept == l) continue;
    lin.LLP1(kept) = lin.LLP1(l);
    lin.LLP2(kept) = lin.LLP2(l);
    lin.LLU1(kept) = lin.LLU1(l);
    lin.LLU2(kept) = lin.LLU2(l);
    lin.OEUL(kept) = lin.OEUL(l);
    lin.WEGL(kept) = lin.WEGL(l);
    lin.PL(kept) = lin.PL(l);
  }
  return kept;
}

}  // namespace

void SLWINK(double Y1, double X1, double Y2, double X2, double Y3, double X3, double& W) {
  const double dy = Y1 - Y2;
  const double dx = X1 - X2;
  const double s = std::sqrt(dy * dy + dx * dx);
  if (s < 0.001) {
    W = 0.0;
    return;
  }
  // Point 3 in the frame of the direction 2->1: t along it, u to its right.
  const double u = ((Y3 - Y2) * dx - (X3 - X2) * dy) / s;
  const double t = ((Y3 - Y2) * dy + (X3 - X2) * dx) / s;
  RIW(u, t, W);
}

namespace {

// sec null: every part starts at its northernmost node.
void trace_loops(const Points& pts, const Sections* sec, const Lines& lin, Nodes& nod, Loops& loops, ZAEHL& zaehl,
                 const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR, Cmeld& CMELD, Listing& lst,
                 const MisclosureLib& lib, bool first_return) {
  // 1.
  zaehl.NSCHL = 0;
  int32_t inner = 0;
  NUMF = 0;
  lst.seikon.LREST = 0;
  HeadLine heads[kHeads];
  build_heads(heads);
  const int32_t nknot = zaehl.NKNOT;
  const int32_t nlin = zaehl.NLIN;

  // 2. Walked entries are marked negative from here on.
  for (int32_t k = 1; k <= nknot; ++k) {
    for (int32_t p = 1; p <= nod.IRIS(10, k); ++p) nod.IRIS(p, k) = std::abs(nod.IRIS(p, k));
  }

  // 3. Connected parts, numbered in the order of their lowest node; every line counts.
  for (int32_t k = 1; k <= nknot; ++k) nod.LUN(k) = 0;
  int32_t parts = 0;
  for (int32_t k = 1; k <= nknot; ++k) {
    if (nod.LUN(k) >= 1) continue;
    parts += 1;
    nod.LUN(k) = parts;
    bool changed = true;
    while (changed) {
      changed = false;
      for (int32_t L = 1; L <= nlin; ++L) {
        const int32_t U1 = lin.LLU1(L);
        const int32_t U2 = lin.LLU2(L);
        if (nod.LUN(U1) >= 1 && nod.LUN(U2) >= 1) continue;
        if (nod.LUN(U1) == parts) {
          nod.LUN(U2) = parts;
          changed = true;
        }
        if (nod.LUN(U2) == parts && nod.LUN(U1) != parts) {
          nod.LUN(U1) = parts;
          changed = true;
        }
      }
    }
  }

  // 4. Per part, from its northernmost node with at least two lines left, unless the walk
  // from there misses the northernmost intermediate point westward.
  Array1<double, kMaxKnot> TOPX;
  Array1<int32_t, kMaxKnot> TOPL;
  if (sec != nullptr) northernmost_points(pts, *sec, lin, nod, zaehl, kapaz, parts, TOPX, TOPL);
  Tracer tr{pts, lin, nod, loops, zaehl, kapaz, schalt, NUMF, inner, IERR, CMELD, lst, lib, heads, first_return};
  for (int32_t d = 1; d <= parts; ++d) {
    int32_t ks = 0;
    double best = -9.9e100;
    for (int32_t k = 1; k <= nknot; ++k) {
      if (nod.LUN(k) != d || nod.IRIS(10, k) < 2) continue;
      if (pts.XPTR(nod.LUP(k)) > best) {
        best = pts.XPTR(nod.LUP(k));
        ks = k;
      }
    }
    if (ks == 0) continue;
    int32_t ps = nod.IRIS(10, ks);
    if (sec != nullptr && TOPL(d) != 0 && TOPX(d) > best) {
      const int32_t L = std::abs(TOPL(d));
      const int32_t u = TOPL(d) > 0 ? lin.LLU1(L) : lin.LLU2(L);
      if (!tr.walk_leaves(ks, ps, u, L)) {
        ks = u;
        ps = entry_of(nod, u, L);
      }
    }
    tr.SLKO(d, ks, ps);
    if (IERR == 37) return;
  }

  // 5. The perimeter loops behind the inner loops.
  const int32_t MAXSCHL = kapaz.MAXSCHL;
  for (int32_t c = 1; c <= NUMF; ++c) {
    loops.FBSL(inner + c) = loops.FBSL(MAXSCHL - NUMF + c);
    loops.YBKO(inner + c) = loops.YBKO(MAXSCHL - NUMF + c);
    loops.XBKO(inner + c) = loops.XBKO(MAXSCHL - NUMF + c);
  }
}

}  // namespace

void SLKORG(const Points& pts, const Sections& sec, const Lines& lin, Nodes& nod, Loops& loops, ZAEHL& zaehl,
            const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR, Cmeld& CMELD, Listing& lst,
            const MisclosureLib& lib) {
  trace_loops(pts, &sec, lin, nod, loops, zaehl, kapaz, schalt, NUMF, IERR, CMELD, lst, lib, false);
}

void SLKORG_FIRST_RETURN(const Points& pts, const Sections& sec, const Lines& lin, Nodes& nod, Loops& loops,
                         ZAEHL& zaehl, const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR,
                         Cmeld& CMELD, Listing& lst, const MisclosureLib& lib) {
  trace_loops(pts, &sec, lin, nod, loops, zaehl, kapaz, schalt, NUMF, IERR, CMELD, lst, lib, true);
}

void SLKORG_NODE_START(const Points& pts, const Lines& lin, Nodes& nod, Loops& loops, ZAEHL& zaehl,
                       const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR, Cmeld& CMELD,
                       Listing& lst, const MisclosureLib& lib) {
  trace_loops(pts, nullptr, lin, nod, loops, zaehl, kapaz, schalt, NUMF, IERR, CMELD, lst, lib, false);
}

void STRUK(const double* A, int32_t* B, int32_t /*N*/, int32_t I, int32_t J, int32_t& IS) {
  IS = A[I - 1] >= A[J - 1] ? 1 : -1;
  int32_t& b = B[J - 1];
  if (b == 0) {
    b = IS;
    IS = 0;
  } else if (b != IS) {
    b = 0;
    IS = 0;
  }
}

void SLKOVZ(const Points& pts, Lines& lin, ZAEHL& zaehl, const SCHALT& schalt, Listing& lst,
            const MisclosureLib& lib) {
  Averager av{pts, lin, schalt, lst, lib, {}};
  av.start_page();
  const int32_t old_count = zaehl.NLIN;
  int32_t merged = 0;
  for (int32_t i = 1; i < zaehl.NLINM; ++i) {
    if (lin.LLP1(i) == 0) continue;
    Averager::Group g;
    av.collect(i, zaehl.NLINM, g);
    if (g.n < 2) continue;
    av.average(g);
    merged += g.n - 1;
  }
  const int32_t kept = close_up_lines(lin, zaehl.NLIN);
  zaehl.NLINM -= merged;
  zaehl.NLIN = kept;
  av.summary(old_count, merged, kept);
}

}  // namespace tarvo8
