// Whole runs that end after the control step: title page, switch listing, page heads,
// every failure of the control step, and the entry routine's own codes.
#include <gtest/gtest.h>

#include <ctime>
#include <string>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::line132;
using testing_support::pad;
using testing_support::RunFixture;
using testing_support::RunResult;


// What a record with carriage control becomes in the listing file.
void print_record(std::vector<std::string>& out, const std::string& rec) {
  // The first character is control, not text, whatever it is; an empty record counts as a blank
  // one.
  const char cc = rec.empty() ? ' ' : rec[0];
  std::string text = rec.empty() ? "" : rec.substr(1);
  while (!text.empty() && text.back() == ' ') text.pop_back();
  // A '0' spaces one line before printing, so "0ABC" becomes two lines, an empty one and "ABC".
  if (cc == '0') out.push_back("");
  // The form feed is put in front after the trailing blanks are gone, so the bare record "1"
  // becomes a line holding just "\f".
  if (cc == '1') text = "\f" + text;
  out.push_back(text);
}

// The result can have more lines than there are records, since each '0' record yields two; indexes
// into the two lists do not correspond.
std::vector<std::string> printed(const std::vector<std::string>& records) {
  std::vector<std::string> out;
  for (const auto& r : records) print_record(out, r);
  return out;
}

// The four records that open a page. With carb at its 100 columns the title line is 100 + 12 + 6 +
// 5 = 123 wide and ends flush with the rule; the leading blank of each is carriage control and is
// not printed.
std::vector<std::string> page_head(const std::string& carb, int page) {
  char num[8];
  std::snprintf(num, sizeof num, "%5d", page);
  const std::string rule = " " + std::string(123, '-');
  return {"1", rule, " " + carb + std::string(12, ' ') + "SEITE:" + num, rule};
}

void append(std::vector<std::string>& a, const std::vector<std::string>& b) { a.insert(a.end(), b.begin(), b.end()); }

// Fills the left half of a two-column record whose text stands on the right; its first blank
// serves as the carriage control.
const std::string k53(53, ' ');

// The title line of the run as the first page head shows it.
std::string carb_of(const std::vector<std::string>& lst) {
  // The head prints as form feed, rule, title, rule, so the title is at index 2. A shorter listing
  // gives an empty string instead of an access past the end.
  if (lst.size() < 3) return "";
  return pad(lst[2], 100);
}

// The run's date as DD-MON-YY and its time HH:MM, from the system clock.
std::string today() {
  // Fixed upper-case names keep the result independent of the locale, which strftime would follow;
  // tm_mon counts from 0 and indexes the table directly.
  const char* mon[] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN", "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[16];
  // tm_year counts from 1900, so 2019 is held as 119 and 119 % 100 prints as 19; 5 March of that
  // year gives "05-MAR-19", nine characters.
  std::snprintf(buf, sizeof buf, "%02d-%s-%02d", tm.tm_mday, mon[tm.tm_mon], tm.tm_year % 100);
  return buf;
}

class ControlRun : public RunFixture {};

// Cuts the title line at fixed zero-based columns: title text from 0, "ZWNG" at 59, date at 65,
// time at 75, height status at 81, with the blanks between them checked too. Moving one field in
// the listing shifts the offsets after it.
TEST_F(ControlRun, TitleLineColumns) {
  // The date is taken on both sides of the run, because midnight may pass while it works.
  const std::string day_before = today();
  const RunResult r = run();
  const std::string day_after = today();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  const std::string carb = carb_of(listing());
  EXPECT_EQ(carb.substr(0, 56), pad("19/07 TESTNETZ NORD", 56));
  EXPECT_EQ(carb.substr(56, 3), "   ");
  EXPECT_EQ(carb.substr(59, 4), "ZWNG");
  EXPECT_EQ(carb.substr(63, 2), "  ");
  // The run may have begun on the day before.
  EXPECT_TRUE(carb.substr(65, 9) == day_before || carb.substr(65, 9) == day_after) << carb.substr(65, 9);
  EXPECT_EQ(carb[74], ' ');
  // The clock moves on during the run, so the time is tested for its shape and not its value. The
  // casts matter because isdigit is undefined for negative char values.
  EXPECT_TRUE(std::isdigit(static_cast<unsigned char>(carb[75])) && std::isdigit(static_cast<unsigned char>(carb[76])) &&
              carb[77] == ':' && std::isdigit(static_cast<unsigned char>(carb[78])))
      << carb.substr(75, 5);
  EXPECT_EQ(carb[80], ' ');
  EXPECT_EQ(carb.substr(81, 18), "HOEHENSTATUS 100  ");
  EXPECT_EQ(carb[99], ' ');
}

// Builds the expected records page by page in rec, carriage control included, turns them into
// lines with printed, and compares them with the start and the end of the real listing. What
// stands between is not compared, apart from the first line after the control pages.
TEST_F(ControlRun, DefaultRunListingLineByLine) {
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 0) << r.meld[0];
  EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
  EXPECT_EQ(r.meld[1], line132("Programmablauf ohne Fehler"));
  EXPECT_EQ(r.meld[2], line132(""));
  EXPECT_EQ(r.meld[3], line132(""));
  const auto lst = listing();
  // The title line is taken from the listing itself, so its date and time need not be predicted;
  // every page head and the closing block must then repeat it exactly.
  const std::string carb = carb_of(lst);

  std::vector<std::string> rec = page_head(carb, 1);
  // The rule under the file names has no leading blank, so its first dash is used up as carriage
  // control and 122 of the 123 dashes are printed, one fewer than in the page head.
  append(rec, {
      "",
      "                    T A R V O 8  -   V E R F A H R E N      (VERSION: Feb 2019)",
      "",
      " STRECKENDATEI   : " + pad("strd.txt", 40) + "  PUNKTDATEI      : pkt.txt",
      "",
      " PROTOKOLLDATEI  : " + pad("list.ber", 40) + "  SCHLUESSELTAB.  : key.txt",
      "",
      " NEUE PUNKTDATEI : " + pad("", 40) + "  DATEI FUER NACHW: ",
      "",
      " ZEICHENDATEI    : " + pad("netz.zei", 40) + "  DAT. F. SCHWERIN: ",
      std::string(123, '-'),
      "0VOM BEARBEITER GEWUENSCHTE ABLAUFSTEUERUNG:  ( * = VORBELEGTE STEUERPARAMETER)",
      " -------------------------------------------",
      " STEUERPARAMETER: 0 2 1 0 030 0 1 1 0 082 0 0 0 0 0 0 0 0 0 0 1 2 0 0 0 0 0 0 0 0 0 0 0 0 0 1 0 0",
      "                :         .         :         .         :         .         :         .         :",
      " GEWICHT DER LINIEN:                                     GEWICHT DER ANSCHLUSSPUNKTE:",
      "      1. 1/LINIENLAENGE IN [KM]                   1=0 *       1. INDIVIDUELLE FESTSETZUNG (10EXP(A))      2=0",
      "      2. 10/LINIENLAENGE IN [KM]                1=1-9            WOBEI A DER WERT IN SPALTEN 14-15",
      "                     GEWAEHLT IST:     =======> 1=  0            DER EINGABEDATEN (PUNKTE) IST.",
      k53 + "         2. GERINGES GEWICHT (DIAGNOSE)              2=1",
      " SCHWEREREDUKTION ANBRINGEN                  JA 3=1,2         3. HOHES GEWICHT  (ZWANGSANSCHLUSS)       2=2-9 *",
      k53 + "                        GEWAEHLT IST:     =======> 2=  2",
      " VERGLEICH MESSWEG-LUFTLINIE ?                JA  4=0 *",
      "0STICHSTRECKEN IM NETZAUSGLEICH?            NEIN  5=0 *",
      k53 + "    SCHREIBEN VON VERFAHRENS-/FORTFUEHRUNGSDATEIEN",
      " VERGLEICHSWERT FUR DIE SUCHE GROBER FEHLER IN DEN   " "         1. KEINE NEUE VERFAHRENSPUNKTDATEI          7=0 *",
      "     VERBESSERUNGEN:      0.0030 M/KM           6= 30         2. NEUE VERFAHRENSPUNKTDATEI (ALTE HOEHEN)  7=1",
      k53 + "         3. NEUE VERFAHRENSPUNKTDATEI (NEUE HOEHEN)  7=2",
      " ORDNUNG FUER ZUL. WIDERSPRUECHE ZS UND ZH      8=  1         4. DATEI ZUR FORTFUEHRUNG DES NACHWEISES    7=3",
      k53 + "                        GEWAEHLT IST:     =======> 7=  0",
      " ",
      " DATEI ZUR KARTIERUNG DES NETZRISSES  ?     JA  9=1-9",
  });
  // 9 lines for the head of switch 10 no longer fit: page 2.
  append(rec, page_head(carb, 2));
  // Cells of the right column are padded to 57 and follow 53 + 3 columns on the left. The padding
  // at the end of a record leaves no trace in the comparison, as print_record strips trailing
  // blanks.
  const std::string kl1 = pad(" LAENDER-/INSTITUTSKENNUNG FUER ZULAESSIGE WIDERSPRUECHE", 57);
  append(rec, {
      " ",
      " STEUERUNG DES GESAMTABLAUFES:                           BEZEICHNUNG IM INNEREN DIENST (NEUE HOEHEN)",
      "      1. DAS GESAMTE PROGRAMM LAEUFT AB          10=0 *      ZUR ZEIT NUR NACH NIVP-ERLASS QRT",
      "      2. STOP NACH NETZAUSGLEICHUNG              10=1",
      "         (KEINE LINIENVERZEICHNISSE)                    " + kl1,
      "      3. NUR ZUSATZDATENUEBERNAHME               10=2   " + pad("                     GEWAEHLT IST:    =======> 19=  0", 57),
      "         (NUR NOCH UEBER NACHWEIS)                      " + pad("        ALLGEMEINE FEHLERGRENZEN", 57),
      "      4. NUR NETZRISS OHNE AUSGLEICHUNG          10=3   " + pad("     ZULAESSIGER SCHLEIFENWIDERSPRUCH:", 57),
      "                     GEWAEHLT IST:    =======> 10=  0   " + pad("        ZU(1) = 2.5 MM * WURZEL(L)", 57),
      k53 + "   " + pad("     ZULAESSIGE ABWEICHUNG GEM. - BER. HOEHENUNTERSCHIED:", 57),
      k53 + "   " + pad("        ZH(1) = 3.0 MM * WURZEL(L)", 57),
      "0EINGABE: PUNKTDATEN NUR AUS PRIMAERPUNKTDATEI   20=0 *  EINGABE: HOEHENUNTERSCHIED IN  1/100 MM         21=0 *",
      " ODER     PUNKTDATEN AUS PRIMAERPUNKTDATEI               ODER     HOEHENUNTERSCHIED IN  10**-0 M         21=1-9",
      "          UND SEKUNDAERPUNKTDATEI (NACHWEIS)   20=1-9" "   " "                     GEWAEHLT IST:    =======> 21=  0",
      "                     GEWAEHLT IST:    =======> 20=  0",
      "0EINGABE: MESSWEG STANDARDMAESSIG IN  0.01 KM    22=0 *",
      " ODER     MESSWEG IN  10 HOCH   0 KM           22=1-9",
      "                     GEWAEHLT IST:    =======> 22=  0",
      "0PROTOKOLL DER EINGEGEBENEN NIV-STRECKEN:                PROTOKOLL DER EINGEGEBENEN PUNKTDATEN:",
      "           MIT LISTE DER NIV-STRECKEN       JA 23=1-9 *       1. KEINE LISTE DER PUNKTDATEN              24=0",
      k53 + "         2. ZUSATZLISTE WAEHREND DES EINLESENS      24=1",
      " PROTOKOLL DER SK-BERECHNUNG:               NEIN 25=0         3. SORTIERTE LISTE                         24=2 *",
      k53 + "                        GEWAEHLT IST:    =======> 24=  2",
      "0PUNKTUEBERSICHT  ?                           JA 26=0 *",
      "0SCHLEIFENUEBERSICHT ?                        JA 30=0 *",
      "0PROTOKOLL DER SCHLEIFENBERECHNUNG ?          JA 31=0 *",
      "0PROTOKOLL DER MERIDIANSTREIFENTRANSF. ?    NEIN 32=0 *",
      "0PUNKTLISTE MIT ENDGUELTIGEN HOEHEN           JA 35=0 *",
      "    (ENTFAELLT BEI DIAGNOSE)",
  });
  // 4 lines for switch 37 do not fit in the 2 left: page 3.
  append(rec, page_head(carb, 3));
  // The closing block must stay the last thing added to rec, because the comparison below splits
  // the expected lines by counting back from the end.
  append(rec, {
      "0AUSDRUCK DER LINIENVERZEICHNISSE, DIE NUR EINE      ",
      "      EINZIGE NIV-STRECKE ENTHALTEN:          JA 37=0 *",
      "0PLATZBEDARF DER DRUCKERAUSGABE:                     ",
      "      66 ZEILEN (GANZES BLATT)                   38=0",
      "      40 ZEILEN (A 4 QUER)                       38=1 *",
      "                     GEWAEHLT IST:    =======> 38=  1",
      "0ZERSTOERUNGSVERMERK IM LINIENVERZEICHNIS?    JA 39=0 *",
      "0HOEHENSTATUS 100                                40=0",
      " HOEHENSTATUS 140                                40=1",
      " HOEHENSTATUS 160                                40=2",
      " HOEHENSTATUS 170                                40=4",
      " EIGENER HOEHENSTATUS                            40=3",
      "                     GEWAEHLT IST:    =======> 40=  0",
      // Closing block of a successful run, at the very end.
      " ",
      " " + std::string(111, '*'),
      " ",
      " " + carb,
      " ",
      " " + std::string(111, '*'),
  });
  // The listing opens with these pages and ends with the closing block; the reading and
  // adjustment sections lie between them.
  const auto expected = printed(rec);
  // The closing block is six records, none starting with '0' or '1', so it is six printed lines as
  // well. A change to the block has to change this number.
  const std::size_t tail = 6;
  // The strict comparison demands at least one line between the pages and the closing block, and
  // it keeps the indexes into lst below within bounds.
  ASSERT_GT(lst.size(), expected.size());
  // Covers everything before the closing block; adding tail on the left avoids a subtraction on
  // unsigned values.
  for (std::size_t i = 0; i + tail < expected.size(); ++i) EXPECT_EQ(lst[i], expected[i]) << "line " << i + 1;
  // This index is the first line after the third page's text, where a bare "1" record must have
  // printed its form feed.
  EXPECT_EQ(lst[expected.size() - tail], "\f") << "the sections list begins on a new page";
  // Both sides are counted from their own end, so the length of the sections in between does not
  // matter.
  for (std::size_t i = 0; i < tail; ++i) {
    EXPECT_EQ(lst[lst.size() - tail + i], expected[expected.size() - tail + i]) << "closing line " << i + 1;
  }
}

}  // namespace
}  // namespace tarvo8
