/*
 * Prints one line per point with its new height, in sorted order, after a legend and a column
 * header. NIPPRI settles first whether there is anything to list: switches 2, 7 and 35 decide
 * between a note, nothing and the full list. The sorted walk then drives three callbacks, two that
 * only prefetch table rows and one that edits and writes the line. The page heads are built once
 * and handed to each SEIWEC call, and hform.CHOEH is a shared buffer overwritten for every point.
 */
#include "output/new_heights_list.h"

#include <string>
#include <string_view>

#include "data/sorted_walk.h"
#include "output/register_update_file.h"
#include "output/result_fields.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Ends with heads 1 to 3 (rule, column titles, rule) because the page check before it passes only
// the title and the first rule; the per-row check passes all four. The AP line depends on switch 2
// just as the AP column of the list does, so change both together.
void legend(Listing& lst, const SCHALT& schalt, const HeadLine* heads) {
  const std::string pad23(23, ' ');
  lst.write(" ERLAEUTERUNG DER ABKUERZUNGEN :          ");
  const int32_t s40 = schalt.LOP(40);
  if (s40 == 2 || s40 == 4) {
    lst.write("  LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NHN    = NORMALHOEHE IN M                ");
  } else {
    lst.write("  LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NN     = NEUE HOEHE UEBER NN  IN M       ");
  }
  lst.write("  PKZ   = PUNKTKENNZEICHEN                                  JB     = JAHR DER HOEHENBERECHNUNG       ");
  const int32_t s2 = schalt.LOP(2);
  if (s2 == 0 || s2 == 2) {
    lst.write(s2 == 0 ? "  AP    = GEWICHTSEXPONENT BEI ANSCHLUSSPUNKT               JM     = JAHR UND MONAT DER HOEHENMESSUNG"
                      : "  AP    = KENNUNG FUER ANSCHLUSSPUNKT (A)                   JM     = JAHR UND MONAT DER HOEHENMESSUNG");
    lst.write(std::string(60, ' ') + "LIN/SCH=LINIEN- ODER SCHLEIFENZUGEHOERIGKEIT");
  }
  lst.write("  P     = PUNKTSTATUS (0=PUNKT DES AMTL. NACHWEISES,        A      = ART DER HOEHE (0=VORLAEUFIG BERECHNETE HOEHE,");
  lst.write(pad23 + "1=UNTERGEGANGENER PUNKT," + std::string(37, ' ') + "1=NEUE AMTLICHE HOEHE");
  // The umlaut is a single byte and takes one column. The hex escape ends at N, which is no hex
  // digit; a letter A to F there would be read into it.
  lst.write(pad23 + "6=FESTPUNKT,NUR KOBAM. ZUG\xC4NGL.," + std::string(29, ' ') + "8=KEINE HOEHE ANGEGEBEN)");
  lst.write(pad23 + "7=UNTERGEGANGENER PUNKT, NUR KOBAM.,");
  lst.write(pad23 + "8=PUNKT,DESSEN NR. RESERVIERT IST,");
  lst.write(pad23 + "9=KEIN PUNKT D. AMTL.NACHWEISES)");
  for (int i = 1; i <= 3; ++i) lst.write(heads[i].view());
}

}  // namespace

void NIPPRI(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
            const LABEL& label, HFORM& hform, const FEHLW& fehlw, Listing& lst) {
  // The section starts on a new page in every case, also when nothing is printed.
  lst.seikon.LREST = 0;
  HeadLine heads[4];
  const std::string rule = " " + std::string(123, '-');
  heads[0].assign(" 11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)");
  heads[1].assign(rule);
  heads[2].assign(std::string(" LFNR        PKZ P AP A ") + std::string(label.Z6HO.sub(4, 6)) +
                  "-HOEHE   JB     JM FESTLEGUNG UND NAME DES NIVP         " + std::string(label.Z6RW.view()) +
                  "      " + std::string(label.Z6HW.view()) + "     LIN/SCH    SCHWERE");
  heads[3].assign(rule);

  const int32_t s2 = schalt.LOP(2);
  // A diagnosis computation leaves here in every case; switches 35 and 7 only decide whether the
  // note is printed.
  if (s2 == 1) {
    if (schalt.LOP(35) == 1 || schalt.LOP(7) == 2) {
      SEIWEC(lst, 2, 2, heads);
      lst.write(" ");
      lst.write(" *** Keine NEUEN H\xD6HEN wegen Diagnoseberechnung! ***");
    }
    return;
  }
  // For the other computations the list appears only when switch 35 is 0.
  if (schalt.LOP(35) != 0) return;

  SEIWEC(lst, 15, 2, heads);
  legend(lst, schalt, heads);

  const int32_t year = procedure_year(lst.titel);
  int32_t LFNR = 0;
  Text<12> CJJ;
  // In mixed order the points' rows lie anywhere in the tables: ask for them a few points
  // ahead of the line that prints them.
  auto far = [&](int32_t K) {
    __builtin_prefetch(&pts.PPKZ(K));
    __builtin_prefetch(&pts.LPS(K));
    __builtin_prefetch(&pts.IPST(K));
    __builtin_prefetch(&pts.IHST(K));
    __builtin_prefetch(&pts.HPOE(K));
    __builtin_prefetch(&pts.HPON(K));
    __builtin_prefetch(&pts.YPKO(K));
    __builtin_prefetch(&pts.XPKO(K));
    __builtin_prefetch(&pts.SW(K));
    __builtin_prefetch(&pts.LPAP(K));
    __builtin_prefetch(&pts.CMARK(K));
    __builtin_prefetch(pts.CNAM(K).data());
    // The name's last byte is fetched too, since its 30 bytes may straddle two cache lines.
    __builtin_prefetch(pts.CNAM(K).data() + Text<30>::size - 1);
  };
  // Then the rows of the point's first section, whose designation and date BEZIID reads.
  auto near = [&](int32_t K) {
    // The sign of LPS selects LSS1 or LSS2 and its magnitude is the section number. Zero or a
    // number beyond the table must leave before the references are formed.
    const int32_t e = pts.LPS(K);
    const int32_t L = e > 0 ? e : -e;
    if (L < 1 || L > kMaxStr) return;
    __builtin_prefetch(sec.CBEZ(L).data());
    __builtin_prefetch(&sec.MDAT(L));
    __builtin_prefetch(e > 0 ? &sec.LSS1(L) : &sec.LSS2(L));
  };
  for_each_point_sorted_ahead(pts, zaehl, far, near, [&](int32_t K) {
    int32_t date = 0;
    // Needed for connection points as well: their designation is replaced by "*", but the date is
    // still printed.
    BEZIID(sec, pts, K, lst.titel, date, CJJ);
    const bool connection = pts.LPAP(K) != -99;
    if (connection) CJJ.assign("*");
    Text<6> member(CJJ.sub(7, 12));
    // Keeps the LIN/SCH column from starting blank when characters 7 to 12 begin with a space.
    if (member(1) == ' ') member(1) = '*';

    // The kind of height falls back to 1 when HPOE is missing or IHST is 0; with HPOE present, an
    // IHST of 8 stays 8.
    const int32_t A = pts.HPOE(K) != fehlw.HMISS && pts.IHST(K) != 0 ? pts.IHST(K) : 1;
    height_text(pts.HPON(K), hform, hform.CHOEH);
    Rec z;  // the buffer ZOUT: column 1 of the buffer is column 7 of the line
    // The identifier's decimal point lands in column 11, and T(11) steps back so that the blank
    // overwrites it.
    z.F(pts.PPKZ(K), 11, 0).T(11).A(" ").I(pts.IPST(K), 1);
    if (connection && s2 == 0) z.T(14).I(pts.LPAP(K), 2);
    if (connection && s2 == 2) z.T(14).A(" A");
    // Dividing by 100 drops the day: 19870512 prints as 198705.
    z.T(17).I(A, 1).X(1).A(hform.CHOEH.view()).X(1).I(year, 4).X(1).I(date / 100, 6).X(1);
    z.A(pts.CMARK(K).view()).X(1).A(pts.CNAM(K).view());
    if (pts.YPKO(K) != fehlw.KMISS) z.T(76).F(pts.YPKO(K), 12, 3).X(1).F(pts.XPKO(K), 11, 3);
    z.T(101).A(member.view());
    if (pts.SW(K) != fehlw.SMISS) z.T(109).F(pts.SW(K), 10, 3);
    // With the six columns written before it, the 118 here make 124, the width of the rule.
    z.pad_to(118);

    SEIWEC(lst, 1, 4, heads);
    lst.write(Rec().A(" ").I(++LFNR, 4).A(" ").A(z.view()).view());
  });

  // The closing lines follow without a page check, as the run's closing block does.
  lst.write(" ");
  lst.write(" ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)");
}

}  // namespace tarvo8
