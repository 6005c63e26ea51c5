#include "data/completeness.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/point_file_format.h"
#include "data/point_records.h"
#include "data/point_tree.h"
#include "data/sorted_walk.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

constexpr int32_t kNoInfo = -9;  // IPST, IHST without information
constexpr int32_t kNoAp = -99;   // LPAP: not a connection point

// Header block of sections 2 D and 2 E: blank line, title, blank line, columns, rule, blank line.
void build_block(HeadLine (&heads)[6], std::string_view title, const LABEL& label, bool sorted) {
  heads[0].assign(" ");
  heads[1].assign(title);
  heads[2].assign(" ");
  heads[3] = point_list_header("   LFNR", label, sorted);
  heads[4].assign(" " + std::string(123, '-'));
  heads[5].assign(" ");
}

// The identifier in columns 1-10 and ';' in every separator column.
PointRecord line_template(double ppkz) {
  PointRecord z = point_record_template();
  put_identifier(z, ppkz);
  return z;
}

// The year in columns 33-36, blank when it is 0.
void put_year(PointRecord& z, int32_t year) {
  if (year != 0) put_whole(z, PointField::Year, year);
}

// Two-digit years stand for 1945 to 2044.
int32_t widen_year(int32_t y) {
  if (y >= 0 && y <= 44) return y + 2000;
  if (y >= 45 && y <= 99) return y + 1900;
  return y;
}

// Weight of a connection height by switch 2.
double connection_weight(int32_t lop2, int32_t apcode) {
  if (lop2 == 0) return std::pow(10.0, apcode);
  if (lop2 == 1) return 1e-7;  // diagnosis: the heights are nearly free
  return 1e4;                   // constrained
}

// The line of point K in the completeness list: what the point's record gave, as the check
// found it. info: the record had height information (IHST given); ap, vm and name: the
// connection code, marking and name before the check changed them.
PointRecord completeness_line(const Points& pts, int32_t K, const FEHLW& fehlw, bool info, int32_t ap,
                              const Text<2>& vm, const Text<30>& name) {
  PointRecord z = line_template(pts.PPKZ(K));
  if (info) {
    put_whole(z, PointField::P, pts.IPST(K));
    put_whole(z, PointField::A, pts.IHST(K));
    if (pts.HPOE(K) != fehlw.HMISS) {
      put_number(z, PointField::Height, pts.HPOE(K), 4);
      put_text(z, PointField::HST, pts.ZPHS(K).view());
      put_year(z, pts.JANN(K));
    }
    if (ap != kNoAp) put_whole(z, PointField::AP, ap);
  }
  put_text(z, PointField::VM, vm.view());
  put_text(z, PointField::Name, name.view());  // the line keeps the stars that the check blanks
  put_position_and_gravity(z, pts, K, fehlw);
  return z;
}

}  // namespace

void NIPLIP(Points& pts, ConnPoints& ap, ZAEHL& zaehl, SCHALT& schalt, const KAPAZ& kapaz,
            const FEHLW& fehlw, const LABEL& label, Listing& lst, int32_t& status) {
  status = 0;
  lst.seikon.LREST = 0;
  HeadLine heads[6];
  build_block(heads, " 2. ABSCHNITT: D) VOLLST\xC4NDIGKEITSPR\xDC" "FUNG", label, false);
  auto ask = [&](int32_t n) { SEIWEC(lst, n, 6, heads); };
  // The list holds at most MAXAP entries, and never more than its array.
  const int32_t maxap = std::clamp<int32_t>(kapaz.MAXAP, 0, kMaxAp);

  int32_t lfnr = 0;
  // The rows every point's check reads, asked for a few points ahead (identifiers in mixed
  // order spread the points over the tables); a line is edited only for a point it reports.
  auto far = [&](int32_t K) {
    __builtin_prefetch(pts.CNAM(K).data());
    __builtin_prefetch(pts.CNAM(K).data() + Text<30>::size - 1);
    __builtin_prefetch(&pts.IHST(K));
    __builtin_prefetch(&pts.HPOE(K));
    __builtin_prefetch(&pts.LPAP(K));
    __builtin_prefetch(&pts.JANN(K));
    __builtin_prefetch(pts.CMARK(K).data());
  };
  auto near = [](int32_t) {};
  for_each_point_sorted_ahead(pts, zaehl, far, near, [&](int32_t K) {
    ++lfnr;
    bool report = false;
    const bool record = pts.CNAM(K) != "*****";  // the point has a record
    const bool info = record && pts.IHST(K) != kNoInfo;
    const int32_t ap_read = pts.LPAP(K);
    const Text<2> vm_read = pts.CMARK(K);
    const Text<30> name_read = pts.CNAM(K);

    // The point gets no height: a new point, with the message why.
    auto new_point = [&](const char* message) {
      ask(1);
      lst.write(message);
      report = true;
      pts.IPST(K) = 8;
      pts.IHST(K) = 8;
      pts.JANN(K) = 0;
    };

    if (!record) {
      new_point(" **** ZUM PUNKT WURDEN KEINE INFORMATIONEN VORGEGEBEN: HOEHENNEUPUNKT. ****");
      pts.CMARK(K).blank();
      pts.CNAM(K).blank();
    } else {
      schalt.NPSATZ(2) += 1;
      if (info) {
        const bool has_height = pts.HPOE(K) != fehlw.HMISS;
        if (has_height) pts.JANN(K) = widen_year(pts.JANN(K));
        if (pts.LPAP(K) != kNoAp) {
          if (has_height) {
            zaehl.NAP += 1;
            if (zaehl.NAP <= maxap) {
              ap.LAP(zaehl.NAP) = K;
              ap.GAP(zaehl.NAP) = connection_weight(schalt.LOP(2), pts.LPAP(K));
              pts.KLJP(K) = -pts.KLJP(K);  // a connection point is a node
            } else {
              ask(2);
              lst.write(Rec()
                            .A(" **** UEBERLAUF.")
                            .I(static_cast<long long>(std::llround(pts.PPKZ(K))), 12)
                            .A(" WIRD ALS")
                            .I(zaehl.NAP, 6)
                            .A(". ANSCHLUSSPUNKT NICHT BERUECKSICHTIGT ****")
                            .view());
              lst.write("      EVENTUELL DIMENSIONIERUNG AENDERN LASSEN");
              report = true;
              pts.LPAP(K) = kNoAp;
            }
          } else {
            ask(1);
            lst.write(" **** ANSCHLUSSPUNKT OHNE HOEHE: WIRD ZU HOEHENNEUPUNKT. ****");
            report = true;
            pts.LPAP(K) = kNoAp;
          }
        }
      } else {
        new_point(" **** HOEHENINFORMATIONEN NICHT BEKANNT: HOEHENNEUPUNKT. ****");
        // LPAP stays as read: the point is no connection point (it is not in LAP and its
        // degree stays positive), and the sorted input list and the writers show its AP.
      }
      if (pts.CMARK(K) == "**") {
        report = true;
        pts.CMARK(K).blank();
      }
      if (pts.CNAM(K) == "****") {
        report = true;
        pts.CNAM(K).blank();
      }
    }

    if (report) {
      status = 1;
      ask(1);
      const PointRecord z = record ? completeness_line(pts, K, fehlw, info, ap_read, vm_read, name_read)
                                   : line_template(pts.PPKZ(K));
      lst.write(point_list_line(lfnr, z).view());
    }
  });
  if (zaehl.NAP > maxap) zaehl.NAP = maxap;
}

void NIPLIL(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, const LABEL& label, HFORM& hform,
            Listing& lst) {
  lst.seikon.LREST = 0;
  HeadLine heads[6];
  build_block(heads, " 2. ABSCHNITT: E) SORTIERTE LISTE DER NIVP DES VERFAHRENS VOR DER AUSGLEICHUNG", label,
              true);
  SEIWEC(lst, 11, 3, heads);  // new page: blank line, title, blank line

  const bool nn = label.Z6HO == "    NN";
  if (nn || label.Z6HO == "   NHN") {
    lst.write(" ERLAEUTERUNG DER ABKUERZUNGEN :");
    lst.write(nn ? "  LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NN     = HOEHE UEBER NN  IN M"
                 : "  LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NHN    = NORMALHOEHE IN M");
  }
  lst.write("  PKZ   = PUNKTKENNZEICHEN                                  JB     = JAHR DER HOEHENBERECHNUNG");
  lst.write("  AP    = KENNUNG DER ANSCHLUSSPUNKTE");
  lst.write("  P     = PUNKTSTATUS (0=PUNKT DES AMTL. NACHWEISES,        A     = ART DER HOEHE (0=VORLAEUFIG "
            "BERECHNETE HOEHE,");
  lst.write("                       1=UNTERGEGANGENER PUNKT,                                    1=NEUE AMTLICHE "
            "HOEHE");
  lst.write("                       8=PUNKT,DESSEN NR.RESERVIERT IST,                           8=KEINE HOEHE "
            "ANGEGEBEN)");
  lst.write("                       9=KEIN PUNKT D. AMTL.NACHWEISES)");
  lst.write(" ");
  lst.write(heads[3].view());
  lst.write(heads[4].view());

  // The height format: F(FMTH_W, FMTH_D) and blanks to nine columns.
  const int hw = std::clamp<int32_t>(hform.FMTH_W, 1, 9);
  int32_t lfnr = 0;
  // In mixed order the points' rows lie anywhere in the tables: ask for them a few points
  // ahead of the line that prints them.
  auto far = [&](int32_t K) {
    __builtin_prefetch(&pts.PPKZ(K));
    __builtin_prefetch(&pts.IPST(K));
    __builtin_prefetch(&pts.IHST(K));
    __builtin_prefetch(&pts.HPOE(K));
    __builtin_prefetch(pts.ZPHS(K).data());
    __builtin_prefetch(&pts.JANN(K));
    __builtin_prefetch(&pts.LPAP(K));
    __builtin_prefetch(pts.CMARK(K).data());
    __builtin_prefetch(pts.CNAM(K).data());
    __builtin_prefetch(pts.CNAM(K).data() + Text<30>::size - 1);
  };
  // The position and gravity rows are read only for points that have them; later is early
  // enough for them.
  auto near = [&](int32_t K) {
    __builtin_prefetch(&pts.YPKO(K));
    __builtin_prefetch(&pts.XPKO(K));
    __builtin_prefetch(pts.ZPLS(K).data());
    __builtin_prefetch(&pts.SW(K));
    __builtin_prefetch(pts.ZPSS(K).data());
  };
  for_each_point_sorted_ahead(pts, zaehl, far, near, [&](int32_t K) {
    ++lfnr;
    SEIWEC(lst, 1, 6, heads);
    PointRecord z = line_template(pts.PPKZ(K));
    put_whole(z, PointField::P, pts.IPST(K));
    put_whole(z, PointField::A, pts.IHST(K));
    if (pts.HPOE(K) != fehlw.HMISS) {
      hform.CHOEH.blank();
      edit_F(pts.HPOE(K), hw, hform.FMTH_D, hform.CHOEH.data());
      put_text(z, PointField::Height, hform.CHOEH.view());
      put_text(z, PointField::HST, pts.ZPHS(K).view());
      put_year(z, pts.JANN(K));
    }
    if (pts.LPAP(K) != kNoAp) put_whole(z, PointField::AP, pts.LPAP(K));
    put_text(z, PointField::VM, pts.CMARK(K).view());
    put_text(z, PointField::Name, pts.CNAM(K).view());
    put_position_and_gravity(z, pts, K, fehlw);
    lst.write(point_list_line(lfnr, z).view());
  });
}

}  // namespace tarvo8
