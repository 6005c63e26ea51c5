/*
 * Turns the run's file names and the switch values into fixed-width listing lines, each written
 * through the shared Listing. Most printers first ask SEIWEC for a number of lines and then write
 * them, so texts and request counts have to be changed together. The switch listing is a
 * two-column form spread over several calls: print_switches_6_to_9 starts the block on switch 10,
 * and print_switch_10 continues it with the lines from build_key_lines in its right column. The
 * switches are only read, so the listing shows the values they hold at the moment of each call.
 */
#include "control/title_page.h"

#include <string>

#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

void put(Listing& lst, const Rec& r) { lst.write(r.view()); }
void put(Listing& lst, std::string_view s) { lst.write(s); }
// Requests n lines with a heading count of 0, which is why no heading array is passed.
void ask(Listing& lst, int n) { SEIWEC(lst, n, 0, nullptr); }

// A file name as shown on the title page: shortened to 40 characters.
std::string name40(const Text<256>& name) {
  // The buffer is exactly as wide as the shortened name and leaves no room for a terminator, so
  // the string is built with an explicit length.
  char disp[40];
  STAUCH(name.data(), 256, disp, 40);
  return std::string(disp, 40);
}

int32_t sw(const SCHALT& s, int i) { return s.LOP(i); }

}  // namespace

// Both ways through the key-file branch write two lines, so the total stays at the 11 lines
// requested. Each label is 19 characters wide and each name 40; with the one-column gap the second
// label starts in column 61 and its name in column 80.
void print_title_page(Listing& lst, const RunFiles& f) {
  ask(lst, 11);
  put(lst, "");
  put(lst, Rec().A("                    T A R V O 8  -   V E R F A H R E N ").X(5).A("(VERSION: ").A(kVersionText, 8).A(")"));
  put(lst, "");
  put(lst, Rec().A(" STRECKENDATEI   : ").A(name40(f.strd), 40).X(1).A(" PUNKTDATEI      : ").A(name40(f.pktd), 40));
  // Compared at full width and not after name40, because two different long names could shorten to
  // the same 40 characters.
  const bool same_key = f.schl.view() == f.schlt.view();
  put(lst, "");
  if (same_key) {
    put(lst, Rec().A(" PROTOKOLLDATEI  : ").A(name40(f.ber), 40).X(1).A(" SCHLUESSELTAB.  : ").A(name40(f.schl), 40));
    put(lst, "");
  } else {
    put(lst, Rec().A(" PROTOKOLLDATEI  : ").A(name40(f.ber), 40).X(1).A(" SCHLUESSELDB.   : ").A(name40(f.schlt), 40));
    if (!f.schld.is_blank()) {
      // Skipping 79 columns puts the date in column 80, directly under the name in the right half.
      // A blank date gives an empty line instead, which keeps the line count.
      put(lst, Rec().X(79).A("(vom: ").A(f.schld.view(), 19).A(")"));
    } else {
      put(lst, "");
    }
  }
  put(lst, Rec().A(" NEUE PUNKTDATEI : ").A(name40(f.datn), 40).X(1).A(" DATEI FUER NACHW: ").A(name40(f.datu), 40));
  put(lst, "");
  put(lst, Rec().A(" ZEICHENDATEI    : ").A(name40(f.datz), 40).X(1).A(" DAT. F. SCHWERIN: ").A(name40(f.datl), 40));
  put(lst, std::string(123, '-'));
}

// Only announces the replacement value 00/00; the caller has to set it.
void print_repair_warning(Listing& lst) {
  ask(lst, 2);
  put(lst, " ");
  put(lst, std::string(" **** JAHR UND ARCHIVNUMMER NICHT IN DER FORM JJ/NN,") + " 00/00 WIRD GESETZT. ****");
}

void print_switches_1_to_5(Listing& lst, const SCHALT& s) {
  // Thirteen lines are written, and the two that begin with 0 count twice, because a 0 in the
  // first column is Fortran print control for double spacing: 13 + 2 = 15.
  ask(lst, 15);
  put(lst, std::string("0VOM BEARBEITER GEWUENSCHTE ABLAUFSTEUERUNG:") + "  ( * = VORBELEGTE STEUERPARAMETER)");
  put(lst, " -------------------------------------------");
  Rec r;
  r.A(" STEUERPARAMETER:");
  // The label takes 17 columns and each switch two, so switch i ends in column 17 + 2i: switch 5
  // in column 27, switch 10 in column 37.
  for (int i = 1; i <= 40; ++i) r.I(sw(s, i), 2);
  put(lst, r);
  Rec r4;
  r4.A("                :");
  // Each piece is 20 columns wide, the room of ten switches. The dots therefore fall under
  // switches 5, 15, 25 and 35 and the colons under 10, 20, 30 and 40; changing the field width
  // above would break this ruler.
  for (int i = 0; i < 4; ++i) r4.A("         .         :");
  put(lst, r4);
  // The left text fills 53 columns and three blanks follow, so the right half starts in column 57.
  // Where a default mark or a longer range runs past column 53, the gap is shortened by the same
  // amount.
  put(lst, Rec().A(" GEWICHT DER LINIEN:                                 ").X(3).A(" GEWICHT DER ANSCHLUSSPUNKTE:                        "));
  // The options on the right match connection_weight in the completeness check: with switch 2 at 0
  // a code of 3 gives the weight 1000, with 1 the weight is 1e-7, and otherwise 1e4.
  put(lst, Rec().A("      1. 1/LINIENLAENGE IN [KM]                   1=0 * ").A("      1. INDIVIDUELLE FESTSETZUNG (10EXP(A))      2=0"));
  put(lst, Rec().A("      2. 10/LINIENLAENGE IN [KM]                1=1-9").X(3).A("         WOBEI A DER WERT IN SPALTEN 14-15           "));
  put(lst, Rec().A("                     GEWAEHLT IST:     =======> 1=").I(sw(s, 1), 3).X(3).A("         DER EINGABEDATEN (PUNKTE) IST.              "));
  put(lst, Rec().A("                                                     ").X(3).A("      2. GERINGES GEWICHT (DIAGNOSE)              2=1"));
  // Only the left half depends on switch 3. The right half is the third option of switch 2 and
  // stands in both branches, so a change to it has to be made twice.
  if (sw(s, 3) == 0) {
    put(lst, Rec().A(" SCHWEREREDUKTION ANBRINGEN                  NEIN 3=0").X(3).A("      3. HOHES GEWICHT  (ZWANGSANSCHLUSS)       2=2-9 *"));
  } else {
    // This left text is 55 characters long, two more than usual, hence a gap of one column instead
    // of three.
    put(lst, Rec().A(" SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2  ").X(1).A("      3. HOHES GEWICHT  (ZWANGSANSCHLUSS)       2=2-9 *"));
  }
  put(lst, Rec().A("                                                     ").X(3).A("                     GEWAEHLT IST:     =======> 2=").I(sw(s, 2), 3));
  if (sw(s, 4) == 0) {
    put(lst, " VERGLEICH MESSWEG-LUFTLINIE ?                JA  4=0 *");
  } else {
    put(lst, " VERGLEICH MESSWEG-LUFTLINIE ?            NEIN  4=1-9");
  }
  if (sw(s, 5) == 0) {
    put(lst, "0STICHSTRECKEN IM NETZAUSGLEICH?            NEIN  5=0 *");
  } else {
    put(lst, "0STICHSTRECKEN IM NETZAUSGLEICH?             JA 5=1-9");
  }
}

void print_switches_6_to_9(Listing& lst, const SCHALT& s, double GFSUCH) {
  const std::string_view blank53 = "                                                     ";
  ask(lst, 8);
  put(lst, Rec().A(blank53).X(3).A(" SCHREIBEN VON VERFAHRENS-/FORTFUEHRUNGSDATEIEN      "));
  put(lst, Rec().A(" VERGLEICHSWERT FUR DIE SUCHE GROBER FEHLER IN DEN   ").X(3).A("      1. KEINE NEUE VERFAHRENSPUNKTDATEI          7=0 *"));
  // The limit comes from the caller ready for print. The widths add up to the left column: 24 for
  // the text, 8 for the number, 18 for the unit and label and 3 for the switch make 53.
  put(lst, Rec().A("     VERBESSERUNGEN:    ").F(GFSUCH, 8, 4).A(" M/KM           6=").I(sw(s, 6), 3).X(3).A("      2. NEUE VERFAHRENSPUNKTDATEI (ALTE HOEHEN)  7=1"));
  put(lst, Rec().A(blank53).X(3).A("      3. NEUE VERFAHRENSPUNKTDATEI (NEUE HOEHEN)  7=2"));
  put(lst, Rec().A(" ORDNUNG FUER ZUL. WIDERSPRUECHE ZS UND ZH      8=").I(sw(s, 8), 3).X(3).A("      4. DATEI ZUR FORTFUEHRUNG DES NACHWEISES    7=3"));
  put(lst, Rec().A(blank53).X(3).A("                     GEWAEHLT IST:     =======> 7=").I(sw(s, 7), 3));
  put(lst, " ");
  if (sw(s, 9) != 0) {
    put(lst, " DATEI ZUR KARTIERUNG DES NETZRISSES  ?     JA  9=1-9");
  } else {
    put(lst, " DATEI ZUR KARTIERUNG DES NETZRISSES  ?      NEIN 9=0 *");
  }
  // This request reaches beyond the three lines written here, because print_switch_10 carries the
  // block on without a request of its own. Nothing else should be printed between the two calls.
  ask(lst, 9);
  put(lst, " ");
  put(lst, Rec().A(" STEUERUNG DES GESAMTABLAUFES:                         ").X(1).A(" BEZEICHNUNG IM INNEREN DIENST (NEUE HOEHEN)"));
  put(lst, Rec().A("      1. DAS GESAMTE PROGRAMM LAEUFT AB          10=0 *").X(1).A("     ZUR ZEIT NUR NACH NIVP-ERLASS QRT"));
}

// Builds the right-hand texts before anything is printed, so that print_switch_10 can set them
// beside its own lines. Texts are cut to fixed lengths to fit the 57 columns of a key line.
KeyLines build_key_lines(const SCHALT& s, int32_t IST, int32_t LAND_before, const Text<256>& CLAN,
                         const Text<256>& loop_formula, const Text<256>& line_formula) {
  KeyLines k;
  // There is no bounds check: the path for a key that was not found fills all eight entries, so
  // one more line needs a larger array in KeyLines.
  auto add = [&k](std::string_view text) { k.line[k.count++].assign(text); };
  // Works on a copy of the first n characters, since UPPCAS converts in place and the source texts
  // are const. A text shorter than n is taken whole.
  auto upper = [](std::string_view text, int n) {
    std::string out(text.substr(0, static_cast<std::size_t>(n)));
    UPPCAS(out.data(), out.data(), static_cast<int32_t>(out.size()));
    return out;
  };
  add(" LAENDER-/INSTITUTSKENNUNG FUER ZULAESSIGE WIDERSPRUECHE");
  if (IST == 0) {
    add(Rec().A("                     GEWAEHLT IST:    =======> 19=").I(s.LOP(19), 3).view());
  } else {
    add("     **** GEWUENSCHTE KENNUNG NICHT GEFUNDEN ****");
    // Shows both keys when the wish could not be met: if 12 was asked for and 3 is now in switch
    // 19, the line shows 12 as chosen and 3 as set.
    add(Rec().A("     GEWAELT IST: ==> 19=").I(LAND_before, 3).A("  GESETZT IST: ==> 19=").I(s.LOP(19), 3).view());
  }
  // Eight blanks and 49 characters fill the 57 columns exactly.
  add("        " + upper(CLAN.view(), 49));
  add("     ZULAESSIGER SCHLEIFENWIDERSPRUCH:");
  add(Rec().A("        ZU(").I(s.LOP(8), 1).A(") = ").A(upper(loop_formula.view(), 38)).view());
  add("     ZULAESSIGE ABWEICHUNG GEM. - BER. HOEHENUNTERSCHIED:");
  add(Rec().A("        ZH(").I(s.LOP(8), 1).A(") = ").A(upper(line_formula.view(), 38)).view());
  return k;
}

void print_switch_10(Listing& lst, const SCHALT& s, const KeyLines& keys) {
  // Key lines are numbered from 1 here but stored from 0.
  auto key = [&keys](int i) { return keys.line[i - 1].view(); };
  put(lst, "      2. STOP NACH NETZAUSGLEICHUNG              10=1");
  put(lst, Rec().A("         (KEINE LINIENVERZEICHNISSE)                 ").X(3).A(key(1)));
  put(lst, Rec().A("      3. NUR ZUSATZDATENUEBERNAHME               10=2").X(3).A(key(2)));
  put(lst, Rec().A("         (NUR NOCH UEBER NACHWEIS)                   ").X(3).A(key(3)));
  put(lst, Rec().A("      4. NUR NETZRISS OHNE AUSGLEICHUNG          10=3").X(3).A(key(4)));
  put(lst, Rec().A("                     GEWAEHLT IST:    =======> 10=").I(s.LOP(10), 3).X(3).A(key(5)));
  // The first five key lines stand beside the texts of switch 10 and are read without looking at
  // the count. The rest, two for a key that was found and three otherwise, go under an empty left
  // column.
  for (int i = 6; i <= keys.count; ++i) {
    put(lst, Rec().A("                                                     ").X(3).A(key(i)));
  }
}

void print_switches_20_21(Listing& lst, const SCHALT& s) {
  ask(lst, 4);
  put(lst, Rec().A("0EINGABE: PUNKTDATEN NUR AUS PRIMAERPUNKTDATEI   20=0 *").X(1).A(" EINGABE: HOEHENUNTERSCHIED IN  1/100 MM         21=0 *"));
  // The minus sign belongs to the text and the switch supplies the digit, so 5 prints as 10**-5 M.
  // The field has room for one digit only.
  put(lst, Rec().A(" ODER     PUNKTDATEN AUS PRIMAERPUNKTDATEI           ").X(3).A(" ODER     HOEHENUNTERSCHIED IN  10**-").I(s.LOP(21), 1).A(" M         ").A("21=1-9"));
  put(lst, Rec().A("          UND SEKUNDAERPUNKTDATEI (NACHWEIS)   20=1-9").X(3).A("                     GEWAEHLT IST:    =======> 21=").I(s.LOP(21), 3));
  put(lst, Rec().A("                     GEWAEHLT IST:    =======> 20=").I(s.LOP(20), 3));
}

// The meaning of 0 differs from switch to switch: it stands for NEIN with 23, 25 and 32, but for
// JA with 26, 30, 31, 35, 37 and 39. Check each text against its own switch before changing a
// branch.
void print_switches_22_to_40(Listing& lst, const SCHALT& s) {
  const std::string_view blank53 = "                                                     ";
  ask(lst, 4);
  put(lst, "0EINGABE: MESSWEG STANDARDMAESSIG IN  0.01 KM    22=0 *");
  // Here the switch value is printed as the exponent itself, with no minus sign in the text as
  // there is for switch 21.
  put(lst, Rec().A(" ODER     MESSWEG IN  10 HOCH").I(s.LOP(22), 4).A(" KM           22=1-9"));
  put(lst, Rec().A("                     GEWAEHLT IST:    =======> 22=").I(s.LOP(22), 3));

  ask(lst, 6);
  put(lst, Rec().A("0PROTOKOLL DER EINGEGEBENEN NIV-STRECKEN:            ").X(3).A(" PROTOKOLL DER EINGEGEBENEN PUNKTDATEN:              "));
  if (s.LOP(23) == 0) {
    put(lst, Rec().A("           MIT LISTE DER NIV-STRECKEN       NEIN 23=0").X(3).A("      1. KEINE LISTE DER PUNKTDATEN              24=0"));
  } else {
    put(lst, Rec().A("           MIT LISTE DER NIV-STRECKEN       JA 23=1-9 *").X(1).A("      1. KEINE LISTE DER PUNKTDATEN              24=0"));
  }
  put(lst, Rec().A(blank53).X(3).A("      2. ZUSATZLISTE WAEHREND DES EINLESENS      24=1"));
  if (s.LOP(25) == 0) {
    put(lst, Rec().A(" PROTOKOLL DER SK-BERECHNUNG:               NEIN 25=0").X(3).A("      3. SORTIERTE LISTE                         24=2 *"));
  } else {
    put(lst, Rec().A(" PROTOKOLL DER SK-BERECHNUNG:                 JA 25=1").X(3).A("      3. SORTIERTE LISTE                         24=2 *"));
  }
  put(lst, Rec().A(blank53).X(3).A("                     GEWAEHLT IST:    =======> 24=").I(s.LOP(24), 3));
  if (s.LOP(26) == 0) {
    put(lst, "0PUNKTUEBERSICHT  ?                           JA 26=0 *");
  } else {
    put(lst, "0PUNKTUEBERSICHT  ?                       NEIN 26=1-9");
  }

  ask(lst, 12);
  put(lst, s.LOP(30) == 0 ? "0SCHLEIFENUEBERSICHT ?                        JA 30=0 *"
                          : "0SCHLEIFENUEBERSICHT ?                    NEIN 30=1-9");
  // Three levels, not two: 1 turns off the loop protocol, while the text for any other nonzero
  // value also names the line means as not printed.
  if (s.LOP(31) == 0) {
    put(lst, "0PROTOKOLL DER SCHLEIFENBERECHNUNG ?          JA 31=0 *");
  } else if (s.LOP(31) == 1) {
    put(lst, "0PROTOKOLL DER SCHLEIFENBERECHNUNG ?        NEIN 31=1");
  } else {
    put(lst, "0SCHLEIFENBERECHN.U.LINIENMITT. NICHT DRUCKEN  31=2-9");
  }
  put(lst, s.LOP(32) == 0 ? "0PROTOKOLL DER MERIDIANSTREIFENTRANSF. ?    NEIN 32=0 *"
                          : "0PROTOKOLL DER MERIDIANSTREIFENTRANSF. ?    JA 32=1-9");
  if (s.LOP(35) == 0) {
    put(lst, "0PUNKTLISTE MIT ENDGUELTIGEN HOEHEN           JA 35=0 *");
    // This remark on diagnosis, which is switch 2 at 1, is printed whatever switch 2 holds.
    put(lst, Rec().X(3).A(" (ENTFAELLT BEI DIAGNOSE)"));
  } else {
    put(lst, "0KEINE PUNKTLISTE MIT ENDGUELTIGEN HOEHEN      35=1-9");
  }

  ask(lst, 4);
  put(lst, "0AUSDRUCK DER LINIENVERZEICHNISSE, DIE NUR EINE      ");
  put(lst, s.LOP(37) == 0 ? "      EINZIGE NIV-STRECKE ENTHALTEN:          JA 37=0 *"
                          : "      EINZIGE NIV-STRECKE ENTHALTEN:      NEIN 37=1-9");

  ask(lst, 5);
  put(lst, "0PLATZBEDARF DER DRUCKERAUSGABE:                     ");
  put(lst, "      66 ZEILEN (GANZES BLATT)                   38=0");
  put(lst, "      40 ZEILEN (A 4 QUER)                       38=1 *");
  put(lst, Rec().A("                     GEWAEHLT IST:    =======> 38=").I(s.LOP(38), 3));

  ask(lst, 2);
  put(lst, s.LOP(39) == 0 ? "0ZERSTOERUNGSVERMERK IM LINIENVERZEICHNIS?    JA 39=0 *"
                          : "0ZERSTOERUNGSVERMERK IM LINIENVERZEICHNIS?  NEIN 39=1");
  put(lst, "0HOEHENSTATUS 100                                40=0");
  put(lst, " HOEHENSTATUS 140                                40=1");
  put(lst, " HOEHENSTATUS 160                                40=2");
  // The codes do not follow the order of the list: 4 belongs to status 170, and 3, the user's own
  // status, comes last.
  put(lst, " HOEHENSTATUS 170                                40=4");
  put(lst, " EIGENER HOEHENSTATUS                            40=3");
  put(lst, Rec().A("                     GEWAEHLT IST:    =======> 40=").I(s.LOP(40), 3));
}

// Writes seven lines without requesting room for them, so a page change has to be settled before
// the call.
void print_own_status(Listing& lst, const SCHALT& s) {
  put(lst, " ");
  put(lst, " ");
  put(lst, " ");
  put(lst, " FUER DAS EIGENE SYSTEM WURDEN FOLGENDE PARAMETER VORGEWAEHLT :");
  put(lst, " " + std::string(61, '-'));
  put(lst, " ");
  // Any value other than 0 and 1 is named as the normal height reduction, a distinction that the
  // switch listing does not make, since it shows 1 and 2 together as JA.
  const char* kind = s.LOP(3) == 0 ? "KEINE" : s.LOP(3) == 1 ? "NORMALORTHOMETRISCHE REDUKTION" : "NORMALHOEHENREDUKTION";
  put(lst, std::string(" ART DER SCHWEREREDUKTION: ") + kind);
}

}  // namespace tarvo8
