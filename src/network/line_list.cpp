// Heights along a line. With the adjusted heights x_A, x_E of its end nodes, the measured
// differences h_i (reduction included) of its sections and the distances d_i, the line's
// misclosure is W = x_E - x_A - sum h_i, and the point after the k-th section gets
//   H_k = x_A + sum_{i<=k} h_i + W * sum_{i<=k} d_i / S_L,   S_L = sum d_i,
// which for sections in series is exactly the least-squares solution with weights 1/d_i. A spur
// section set aside hangs off its foot: its dead end gets the foot's height plus its own
// difference, and it changes neither the running sums nor the share of the misclosure.
#include "network/line_list.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "network/iteration.h"
#include "network/line_list_header.h"
#include "network/run_statistics.h"
#include "network/topology.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Reductions below this magnitude print as 0, never as -0.
constexpr double kTinyReduction = 1e-10;

struct Limits {
  double ZL = 0.0;
  double ZU = 0.0;
  int32_t status = 0;
};

// State of the print, rebuilt at every printed line.
struct Printer {
  HFORM& hform;
  const BEZSYS& bezsys;
  const FEHLW& fehlw;
  Listing& lst;
  HeadLine heads[3];
  bool diag = false;

  // CHOEH: the height in the height format, or the diagnosis mark.
  void height_text(double h) {
    Text<9>& t = hform.CHOEH;
    t.blank();
    if (diag) {
      t.assign("  DIAG   ");
      return;
    }
    const int w = hform.FMTH_W < 1 ? 1 : hform.FMTH_W > 9 ? 9 : hform.FMTH_W;
    edit_F(h, w, hform.FMTH_D, t.data());
  }

  // The fields of a point from the height on; DPHO is set here.
  void point_fields(Rec& r, Points& p, int32_t K) {
    height_text(p.HPON(K));
    r.A(hform.CHOEH.view(), 9).F(p.PPKZ(K), 13, 0).T(48);
    if (p.IHST(K) == 1) {
      p.DPHO(K) = 1000.0 * (p.HPON(K) - p.HPOE(K));
      // The change prints as whole millimetres, the year as four columns (0 as blanks).
      r.A(" ").F(p.DPHO(K), 6, 0).T(54).A(" ").I(10LL * p.JANN(K), 5).T(59).A(" ");
    } else {
      p.DPHO(K) = 1000000.0;
      r.A("      NEU   ");
    }
    double y = p.YPKO(K);
    double x = p.XPKO(K);
    // A point without coordinates keeps the missing-value marker, which prints as asterisks.
    if (y != fehlw.KMISS && x != fehlw.KMISS) KOUML1(p.PPKZ(K), p.YPKO(K), p.XPKO(K), y, x, bezsys);
    r.A(p.CMARK(K).view(), 2).A(" ").A(p.CNAM(K).view(), 30).A(" ").F(y, 12, 3).A(" ").F(x, 11, 3);
  }

  void node_height(double h) {
    SEIWEC(lst, 1, 3, heads);
    if (diag) lst.write(Rec().A(" ").X(19).A(" DIAGNOSEBERECHNUNG").view());
    else lst.write(Rec().A(" ").X(19).F(h, 16, 5).view());
  }

  void write(const Rec& r) {
    SEIWEC(lst, 1, 3, heads);
    lst.write(r.view());
  }
};

void build_heads(HeadLine* heads, const LABEL& label) {
  const std::string r1 = std::string("   S        H    SR   WS  ") + std::string(label.Z6HO.sub(4, 6)) +
                         "-HOEHE         PKZ   " + "ABW   JB FESTLEGUNG UND NAME DES NIVP" + std::string(12, ' ') +
                         std::string(label.Z6RW.view()) + std::string(6, ' ') + std::string(label.Z6HW.view());
  heads[0].assign(r1);
  heads[1].assign(" " + std::string(116, '-'));
  heads[2].assign(" FORTSETZUNG DES LINIENVERZEICHNIS");
}

// The forward/backward difference in 0.1 mm in three columns, two blanks behind.
Text<5> diff_text(double diff) {
  Rec c;
  c.F(10.0 * diff, 4, 0).T(4).A("  ");
  Text<5> t;
  t.put(1, c.view().substr(0, 5));
  return t;
}

// Running sums of one line.
struct LineSums {
  double HR = 0.0;     // walked differences with reduction, non-spur
  double HM = 0.0;     // walked measured differences, non-spur
  double SRS = 0.0;    // walked reductions, non-spur
  double D = 0.0;      // walked distance, non-spur
  double DT = 0.0;     // distance of the spur sections
  double WS = 0.0;     // forward/backward differences of all sections
  double SSQ = 0.0;    // section sum for SS
  int32_t NSQ = 0;     // sections behind SSQ
};

void summary(Listing& lst, const HeadLine* heads, const SCHALT& schalt, const LineValues& lv, LineSums& s,
             double W, const Limits& lim, double line_ss, int32_t line_ns) {
  // 7.3. The sums as printed.
  s.WS *= 10.0;
  if (std::fabs(s.SRS) < kTinyReduction) s.SRS = kTinyReduction;
  s.D += s.DT;
  const int32_t order = schalt.LOP(8);
  const std::string rule = " " + std::string(116, '-');
  Rec s3;
  s3.A(" ").F(s.D, 5, 2).F(W, 10, 5).A(" =V");
  bool mark = false;
  if (order == 0) {
    s3.X(5).A("KEINE FEHLERGRENZE");
  } else if (lim.status != 0) {
    s3.A(" * ZH(").I(order, 1).A(") NICHT BEKANNT *");
  } else {
    double zh = lim.ZU;
    if (W < lim.ZL / 1000.0) {
      zh = lim.ZL;
      mark = true;
    } else if (W > lim.ZU / 1000.0) {
      mark = true;
    } else if (W < 0.0) {
      zh = lim.ZL;
    }
    s3.X(3).A("ZH(").I(order, 1).A(") =").F(zh, 8, 2).A(" MM");
  }
  s3.T(45).A("SR = SCHWEREREDUKTION    IN 1/100 MM").T(83).A("ABW= AB").A("WEICHUNG VON DER");
  const char* label = schalt.LOP(40) == 2 || schalt.LOP(40) == 4 ? "NHN= NORMALHOEHE IN M        "
                                                                   : "NN = NEUE HOEHE UEBER NN IN M";
  Rec s5;
  s5.A(" ").X(5).F(s.HM + s.SRS + W, 10, 5);
  if (mark) s5.X(8).A("** V ZU GROSS **");
  s5.T(45).A(label, 29).T(83).A("JB = JAHR DER BERECHNUNG");

  SEIWEC(lst, 8, 3, heads);
  lst.write(rule);
  lst.write(Rec()
                .A(" ")
                .F(lv.SL, 5, 2)
                .F(s.HM, 10, 5)
                .F(s.SRS * 100000.0, 5, 0)
                .T(21)
                .F(s.WS, 5, 0)
                .T(25)
                .A(" ")
                .T(45)
                .A("S  = MESSWEG ")
                .A("IN KM")
                .T(83)
                .A("PKZ= PUNKTKENNZEICHEN ")
                .view());
  lst.write(Rec()
                .A(" ")
                .A("T")
                .F(s.DT, 5, 2)
                .F(s.SRS, 9, 5)
                .A(" =SR ")
                .T(45)
                .A("H  = GEM. HOEHENUNTERSCH")
                .A("IED IN M")
                .T(83)
                .A("     (AMTL. NACHWEIS)  ")
                .view());
  lst.write(s3.view());
  lst.write(Rec().A("       ---------").T(45).A("WS = DIFF. HIN/RUECK IN 1/10 MM").T(83).A("     HOEHE DES JAHRES JB IN MM").view());
  lst.write(s5.view());
  lst.write(Rec()
                .A(" ")
                .A("SS=")
                .F(line_ss, 5, 2)
                .A(" MM  (AUS ")
                .I(line_ns, 4)
                .A(" STRECKEN BERECHNET)")
                .T(45)
                .A("T  = STICHSTRECKE")
                .T(83)
                .A("V  = AUSGLEICHUNGSVERBESSE")
                .A("RUNG")
                .view());
  lst.write(Rec().A(" ").T(45).A("ZH = ZULAESSIGE ABWEICHUNG").T(83).A("SS = STDABW. ").A("AUS STR.WIDERSPR.").view());
  lst.write(rule);
}

// Node numbers by point: the unknown j of point K, or 0 when K is no node; of two unknowns of
// one point the last. Filled once per pass, so that finding a line's end nodes does not scan
// the node list for every line. The table is LLU's KPUN, zero outside a step that uses it:
// the index clears its entries again when it goes.
class NodeIndex {
 public:
  NodeIndex(const Nodes& nod, int32_t nknot, Array1<int32_t, kMaxPkt>& at)
      : nod_(nod), n_(std::clamp<int32_t>(nknot, 0, kMaxKnot)), at_(at) {
    for (int32_t i = 1; i <= n_; ++i) {
      const int32_t K = nod.LUP(i);
      if (K >= 1 && K <= kMaxPkt) at_(K) = i;
    }
  }
  ~NodeIndex() {
    for (int32_t i = 1; i <= n_; ++i) {
      const int32_t K = nod_.LUP(i);
      if (K >= 1 && K <= kMaxPkt) at_(K) = 0;
    }
  }
  NodeIndex(const NodeIndex&) = delete;
  NodeIndex& operator=(const NodeIndex&) = delete;
  int32_t operator()(int32_t K) const {
    if (K < 1 || K > kMaxPkt) return 0;
    const int32_t j = at_(K);
    return j >= 1 && j <= n_ && nod_.LUP(j) == K ? j : 0;
  }

 private:
  const Nodes& nod_;
  int32_t n_;
  Array1<int32_t, kMaxPkt>& at_;
};

// Counts enter the precision figures through single precision.
double as_count(int32_t n) { return static_cast<double>(static_cast<float>(n)); }

}  // namespace

void GSTLIP(double D, double L, int32_t KA, int32_t KB, int32_t& IPGA, int32_t& IPGS) {
  // A negative misclosure is as bad as a positive one of the same size.
  const double a = 1000.0 * std::fabs(D);
  const double b = L > 1e-6 ? std::sqrt(L) : 0.0;
  int32_t c = 6;
  if (a < 2.0 * b + 2.0) c = 1;
  else if (a < 3.0 * b + 2.0) c = 2;
  else if (a < 5.0 * b + 2.0) c = 3;
  else if (a < 2.0 * (5.0 * b + 2.0)) c = 4;
  else if (a < 3.3 * (5.0 * b + 2.0)) c = 5;
  c = std::max({c, KA, KB});
  IPGA = c;
  switch (c) {
    case 1:
    case 2: IPGS = 1100; break;
    case 3: IPGS = 1200; break;
    case 4: IPGS = 2100; break;
    case 5: IPGS = 2300; break;
    default: IPGS = 5000; break;
  }
}

void LVZ(Points& pts, const Sections& sec, const Nodes& nod, const NormalMatrix& nm, const KeySets& keys,
         const ZAEHL& zaehl, const KAPAZ& kapaz, const SCHALT& schalt, ITERA& itera, HFORM& hform,
         const LABEL& label, const BEZSYS& bezsys, const FEHLW& fehlw, MESSL& messl, Listing& lst,
         const MisclosureLib& lib) {
  const bool final_pass = itera.ITZUST == 1;
  const bool listing = final_pass && schalt.LOP(10) == 0;
  const int32_t land = schalt.LOP(19);
  const int32_t K1RS = zaehl.K1RS;
  Printer pr{hform, bezsys, fehlw, lst, {}, schalt.LOP(2) == 1};
  const NodeIndex node_of(nod, zaehl.NKNOT, pts.KPUN);
  double run_ssq = 0.0, run_lsq = 0.0;
  int32_t run_nsq = 0, run_nl = 0;

  // 1.
  lst.seikon.LREST = 0;
  int32_t JS = 0, IR = 0, NS = 0, KA = 0, KE = 0, LS = 0, ISP = 0;
  GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
  while (NS != 0) {
    // 2. Start of a line; a line of one entry is not printed with switch 37.
    const bool P = listing && !(NS == -1 && schalt.LOP(37) != 0);
    LineValues lv;
    LVZK(sec, keys, zaehl, kapaz, JS, P, lv, lst);
    LineSums s;
    Limits lim;
    lib.WDH(land, schalt.LOP(8), lv.SL, lim.ZL, lim.ZU, lim.status);
    // 3.
    if (P) {
      build_heads(pr.heads, label);
      SEIWEC(lst, 2, 0, nullptr);
      lst.write(pr.heads[0].view());
      lst.write(pr.heads[1].view());
    }
    // 4. The start node takes its adjusted height; W is the line's misclosure.
    const int32_t LA = lv.LA;
    const int32_t LE = lv.LE;
    const int32_t JA = node_of(LA);
    const int32_t JE = node_of(LE);
    // A line end that is no node (only a damaged line table) keeps its working height.
    const double xa = JA > 0 ? nm.AMA(K1RS + JA) : pts.HPON(LA);
    MAXDELH(pts.HPON(LA), xa, LA, itera);
    const double xe = JE > 0 ? nm.AMA(K1RS + JE) : pts.HPON(LE);
    const double W = xe - pts.HPON(LA) - lv.HL;
    int32_t cls = 0, code = 0;
    GSTLIP(W, lv.SL, pts.IPGA(LA), pts.IPGA(LE), cls, code);
    // 5.
    if (P) {
      pr.node_height(pts.HPON(LA));
      Rec r;
      r.A(" ").X(25);
      pr.point_fields(r, pts, LA);
      pr.write(r);
    }
    // 6. The entries of the line.
    const double share = lv.SL != 0.0 ? W / lv.SL : 0.0;
    while (true) {
      const int32_t order = error_limit_order(sec.ITRU(4, LS));
      const double diff = sec.DIFF(LS);
      if (order < 8 && sec.WEGS(LS) >= 0.01) {
        s.SSQ += diff * diff / sec.WEGS(LS) * 0.25;
        s.NSQ += 1;
      }
      s.WS += diff;
      Text<5> cff;
      if (order < 8 && P) {
        cff = diff_text(diff);
        Limits sl;
        lib.WSTR(land, order, sec.WEGS(LS), sl.ZL, sl.ZU, sl.status);
        if (sl.status == 0 && (diff < sl.ZL || diff > sl.ZU)) cff(5) = '*';
      }
      const double HS = IR * sec.OEUS(LS);
      double SR = IR * sec.OK(LS);
      double h = 0.0;
      if (ISP != 0) {
        h = pts.HPON(LA) + s.HR + HS + SR + s.D * share;
        s.DT += sec.WEGS(LS);
      } else {
        s.HR += HS + SR;
        s.HM += HS;
        s.D += sec.WEGS(LS);
        h = pts.HPON(LA) + s.HR + s.D * share;
        s.SRS += SR;
      }
      MAXDELH(pts.HPON(KE), h, KE, itera);
      if (P) {
        if (std::fabs(SR) < kTinyReduction) SR = kTinyReduction;
        Rec r;
        r.A(" ");
        if (ISP != 0) r.A("T");
        r.F(sec.WEGS(LS), 5, 2).F(HS, 10, 5).F(SR * 100000.0, 5, 0);
        if (ISP != 0) r.T(22);
        else r.T(21).A(" ");
        r.A(cff.view(), 5);
        pr.point_fields(r, pts, KE);
        pr.write(r);
      }
      // A destroyed point is computed anew and said so.
      if ((pts.IPST(KE) == 1 || pts.IPST(KE) == 7) && schalt.LOP(39) == 0 && P) {
        SEIWEC(lst, 1, 3, pr.heads);
        lst.write(Rec().A(" ").X(55).A("VORSTEHENDER PUNKT IST ZERSTOERT UND WIRD").A(" NEUBERECHNET").view());
        pts.IPGA(KE) = cls;
        pts.IPGS(KE) = code;
      }
      if (NS > 0) {
        pts.IPGA(KE) = cls;
        pts.IPGS(KE) = code;
      }
      const bool last = NS < 0;
      GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
      if (last || NS == 0) break;
    }
    // 7. End of a printed line.
    if (P) {
      pr.node_height(xe);
      run_ssq += s.SSQ;
      run_nsq += s.NSQ;
      double line_ss = 0.0;
      if (s.NSQ > 0) {
        line_ss = std::sqrt(s.SSQ / s.NSQ);
        if (s.D != 0.0) run_lsq += s.WS * s.WS / s.D * 0.25;
        run_nl += 1;
      }
      summary(lst, pr.heads, schalt, lv, s, W, lim, line_ss, s.NSQ);
    }
  }
  // 8. Precision figures of the final pass.
  if (final_pass) {
    messl.SS = run_nsq > 0 ? std::sqrt(run_ssq / as_count(run_nsq)) : 0.0;
    messl.NSS = run_nsq;
    messl.SL = run_nl > 0 ? std::sqrt(run_lsq / as_count(run_nl)) : 0.0;
    messl.NSL = run_nl;
  }
}

}  // namespace tarvo8
