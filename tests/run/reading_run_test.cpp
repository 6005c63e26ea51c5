// Whole runs through the reading steps: the sections file (listing section 1), the key file
// (the block "ZU 1. ABSCHNITT"), the point files (sections 2 A to 2 E), every failure code of
// these readers, and hostile bytes in each of their files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <initializer_list>
#include <numeric>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::end_record;
using testing_support::line132;
using testing_support::pad;
using testing_support::point_file_header;
using testing_support::PRec;
using testing_support::put_cols;
using testing_support::right;
using testing_support::RunFixture;
using testing_support::RunResult;
using testing_support::section_record;

using Records = std::vector<std::string>;

// ---- listing records as the layouts describe them ----

// A record with the given texts from the given columns (column 1 is the carriage control).
std::string at(std::initializer_list<std::pair<int, std::string>> fields) {
  // Starting with one blank gives even an empty field list a carriage control column, so at({}) is
  // " " and prints as an empty line.
  std::string r(1, ' ');
  for (const auto& [col, text] : fields) {
    // Columns count from 1, so {3, "8"} ends at size 3 and turns " " into "  8". Fields may come
    // in any order; where two overlap, the later one wins.
    const std::size_t end = static_cast<std::size_t>(col - 1) + text.size();
    if (r.size() < end) r.resize(end, ' ');
    r.replace(static_cast<std::size_t>(col - 1), text.size(), text);
  }
  return r;
}

// What a record becomes in the listing file: '1' a form feed before the line, '0' an empty line
// before it; the control character is dropped and trailing blanks are trimmed.
std::vector<std::string> printed(const Records& records) {
  // The result can hold more entries than the input, because a '0' record yields two lines.
  // Expected listings must therefore be indexed after this step, not by record.
  std::vector<std::string> out;
  for (const auto& rec : records) {
    const char cc = rec.empty() ? ' ' : rec[0];
    std::string text = rec.empty() ? "" : rec.substr(1);
    while (!text.empty() && text.back() == ' ') text.pop_back();
    if (cc == '0') out.push_back("");
    // The form feed goes in front of the text on the same line. page_head opens with a bare "1",
    // which becomes a line of exactly "\f", and the searches for page starts compare with that.
    if (cc == '1') text = "\f" + text;
    out.push_back(text);
  }
  return out;
}

// The two arguments must be different vectors, since inserting a vector's own range into itself is
// undefined. Callers pass brace lists or freshly built records for b.
void append(Records& a, const Records& b) { a.insert(a.end(), b.begin(), b.end()); }

std::string num(long long v, int w) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%*lld", w, v);
  return buf;
}

// 124 characters: one for carriage control and 123 that get printed.
const std::string kRule123 = " " + std::string(123, '-');

// Four records, of which the first is only the form feed. The title record is 1 + 100 + 12 + 6 + 5
// = 124 characters, as wide as the rules, provided carb is already padded to 100. The page number
// fills the last five columns, where the tests read it back.
Records page_head(const std::string& carb, int page) {
  return {"1", kRule123, " " + carb + std::string(12, ' ') + "SEITE:" + num(page, 5), kRule123};
}

// The run's title line as the first page head shows it.
std::string carb_of(const std::vector<std::string>& lst) { return lst.size() < 3 ? "" : pad(lst[2], 100); }

// ---- input records ----

// An 83-column section record from column texts.
std::string rec83(std::initializer_list<std::pair<int, std::string>> fields) {
  // Starts from 83 blanks, so a column that is not named stays blank, and the reader's treatment
  // of blank fields is tested simply by leaving them out. The length of each text decides its last
  // column, so texts must carry their own leading blanks.
  std::string r(83, ' ');
  for (const auto& [col, text] : fields) put_cols(r, col, col + static_cast<int>(text.size()) - 1, text);
  return r;
}

// A record of a point list as printed: running number I6, ":  " and the 114 columns.
std::string list_rec(int n, const std::string& rec114) { return " " + num(n, 6) + ":  " + rec114; }

// Works on a copy, so the caller's record stays unmarked. Columns count from 1 and must lie inside
// the record, because the index is not checked.
std::string marked(std::string rec, std::initializer_list<int> cols, char c = '>') {
  for (int col : cols) rec[static_cast<std::size_t>(col - 1)] = c;
  return rec;
}

// The column header of the point lists (labels DHDN90 and NN heights).
std::string point_columns(const std::string& counter, bool sorted) {
  // The counter text is "   SATZ" where the number is a record's line in its file and "   LFNR"
  // where it is a running point number. Both variants of the middle part are 51 characters wide,
  // so the columns from RECHTS on stand in the same place in either list.
  std::string s = counter + std::string(10, ' ') + "PKZ P AP A" + std::string(2, ' ') + " NN";
  s += sorted ? "-H\xD6HE HST   JB FESTLEGUNG UND NAME DES NIVP" + std::string(8, ' ')
              : "-H\xD6HE HST JAHR VM NAME" + std::string(29, ' ');
  s += "RECHTS" + std::string(6, ' ') + "  HOCH" + std::string(5, ' ') + "LST" + std::string(4, ' ') + "SCHWERE SST";
  return s;
}

// ---- the fixture network ----
//
// Points 100001 and 100003 are connection points, 100002 and 200004 new points on the loop
// 100001 - 100002 - 200004 - 100003 - 100001, and 200005 hangs on 200004 as a spur. The sections
// file has every kind of record; the key file every block; the secondary point file fills what
// the primary one leaves open. Own height status without a reduction keeps the run free of
// gravity.
std::vector<std::string> sections() {
  std::vector<std::string> s;
  // Line 3: a line designation, the first points of districts 1.
  s.push_back(rec83({{1, "8"}, {2, "  815"}, {7, "12345. 123A"}, {18, "  11"}, {22, "  12"}, {26, "  21"},
                     {30, "1120304"}, {37, "2"}, {38, "20"}, {40, "190305"}, {46, "    1"}, {51, "    1"},
                     {56, "    1"}, {61, "    2"}, {66, "D"}, {67, "    50000"}, {76, " 150"}, {80, "  3"},
                     {83, "R"}}));
  // Line 4: no client, blank kind of measurement, blank district of point 1 (stays 1).
  s.push_back(rec83({{1, "8"}, {2, "    7"}, {7, "12345.2123 "}, {18, "   0"}, {22, "  12"}, {26, "  22"},
                     {30, "0340506"}, {38, "20"}, {40, "181231"}, {51, "    2"}, {56, "    2"}, {61, "    4"},
                     {66, "E"}, {67, "   -20000"}, {76, "  85"}, {80, " -7"}, {83, "Z"}}));
  // Line 5: an unknown negative mark: counted, nothing else.
  s.push_back(rec83({{1, "8"}, {51, "   -5"}}));
  // Line 6: check sums of lines 3 and 4, matching.
  s.push_back(rec83({{1, "8"}, {67, "    30000"}, {76, " 235"}, {80, " -4"}}));
  // Line 7: a loop designation; both districts blank: 1 for point 1, 2 for point 2.
  s.push_back(rec83({{1, "8"}, {2, "  815"}, {7, "12345.X1234"}, {18, "  11"}, {22, "  13"}, {26, "  21"},
                     {30, "7780101"}, {37, "5"}, {38, "19"}, {40, "990101"}, {51, "    3"}, {61, "    4"},
                     {66, "M"}, {67, "   -70012"}, {76, "1234"}, {80, "999"}}));
  // Line 8: a numbered designation, closing the loop.
  s.push_back(rec83({{1, "8"}, {2, "    1"}, {7, "12345123456"}, {18, "  14"}, {22, "  12"}, {26, "  23"},
                     {30, "1120304"}, {37, "2"}, {38, "20"}, {40, "200615"}, {46, "    1"}, {51, "    3"},
                     {56, "    1"}, {61, "    1"}, {67, "  -100008"}, {76, " 120"}, {80, "  0"}, {83, "X"}}));
  // Line 9: check sums of lines 7 and 8, matching; lines 10 to 24: check-sum records with
  // H = 2 .. 16 alone, which fill the first page.
  s.push_back(rec83({{67, "  -170020"}, {76, "1354"}, {80, "999"}}));
  // No section stands between these records, so each one is compared with sums that the previous
  // check has set back to zero. The record with H = 5 must therefore list a difference of 0 - 5 =
  // -5.
  for (int k = 2; k <= 16; ++k) s.push_back(rec83({{67, right(k, 9)}}));
  // Line 25: the spur.
  s.push_back(rec83({{1, "8"}, {2, "   12"}, {7, "54321.2099T"}, {18, "  11"}, {22, "  12"}, {26, "  21"},
                     {30, "1120304"}, {37, "2"}, {38, "20"}, {40, "210704"}, {46, "    2"}, {51, "    4"},
                     {56, "    2"}, {61, "    5"}, {66, "R"}, {67, "    10000"}, {76, "  50"}, {80, " 12"},
                     {83, "1"}}));
  // Line 26: check sums of line 25, off by 10, 0 and 2.
  s.push_back(rec83({{67, "     9990"}, {76, "  50"}, {80, " 10"}}));
  // Line 27: the network-foreign sections start; lines 28 and 29 are foreign, line 30 ends.
  s.push_back(rec83({{1, "8"}, {2, "   99"}, {7, "FREMDNETZ01"}, {18, "  41"}, {22, "  42"}, {26, "  43"},
                     {30, "1120304"}, {37, "2"}, {38, "20"}, {40, "190305"}, {46, "    1"}, {51, "  -88"},
                     {56, "    1"}, {61, "    2"}, {66, "D"}, {67, "    50000"}, {76, " 150"}, {80, "  3"},
                     {83, "F"}}));
  // The X in column 1 would end the run with code 1 among the network's own sections; inside the
  // foreign block it is only echoed. Point numbers, distance and keys of this record must not
  // reach any table.
  s.push_back(rec83({{1, "X"}, {2, "    5"}, {7, "FREMD000001"}, {18, "  31"}, {22, "  32"}, {26, "  33"},
                     {30, "9990909"}, {37, "3"}, {38, "19"}, {40, "850101"}, {46, "   77"}, {51, "  777"},
                     {56, "   77"}, {61, "  778"}, {66, "N"}, {67, "123456789"}, {76, "9999"}, {80, "-99"},
                     {83, "Q"}}));
  // Explicit decimal points override the implied decimals: H "1.5" is listed as 1.50000, whereas
  // 123456789 in the record before becomes 1234.56789.
  s.push_back(rec83({{1, "8"}, {46, "    9"}, {51, "    9"}, {67, "  1.5    "}, {76, " 2.5"}, {80, "1.5"}}));
  s.push_back(end_record());
  // Nothing of this text may show up in the listing; the last counter expected is 30.
  s.push_back("LINE AFTER THE END RECORD, NEVER READ");
  return s;
}

std::string key_file() {
  // The reader tells the blocks apart only by counting end marks, so each block needs its " -99"
  // even when it holds nothing. One mark too few would shift the meaning of all blocks behind it.
  std::string k;
  // Block 1: clients and offices.
  k += "* AUFTRAGGEBER UND VERMESSUNGSSTELLEN\n";
  k += "   0 KEIN AUFTRAGGEBER\n";
  k += "  11 LANDESAMT NORD\n";
  k += "  12 KATASTERAMT MITTE\n";
  // No section uses key 99, so this text must be missing from the listing.
  k += "  99 NICHT VORKOMMEND\n";
  // Longer than the 32 characters listed for this block; the expected text breaks off at "GM".
  k += "  13 VERMESSUNGSBUERO SUED UND OST GMBH UND CO\n";
  // The second text for key 12. Both are expected, each at its place in the file, so a repeated
  // key neither replaces the first text nor is dropped.
  k += "  12 KATASTERAMT MITTE NEU\n";
  // The end mark is -99 right-justified in the four key columns. The next block has the same
  // digits one column further left, and there they do not end it.
  k += " -99\n";
  // Block 2: observers; "-99" in columns 1-3 is a key line, not the end.
  k += "  21 MUELLER\n";
  k += "-99 FALSCHES ENDE\n";
  // The listing keeps 16 characters of an observer's name, which cuts this one to
  // "SCHMIDT-LUEDENSC".
  k += "  22 SCHMIDT-LUEDENSCHEID\n";
  k += "* KOMMENTAR\n";
  // Key 23 stands behind the false end mark and a comment line, so its appearance in the listing
  // proves that neither of them stopped the block.
  k += "  23 MEIER\n";
  k += " -99\n";
  // Blocks 3 and 4: instruments and rods.
  k += "   3 NI002A\n   1 NI007\n   5 DINI12\n -99\n";
  // The keys are deliberately unsorted: the listing has to follow the order of this file, 4, 6, 1,
  // and not the order of the keys or of their first use.
  k += "   4 INVAR3M\n   6 HOLZ\n   1 GPCL3\n -99\n";
  // Blocks 5 to 7, not used.
  k += " -99\n  12 IRGENDWAS\n* KOMMENTAR\n -99\n -99\n";
  // Block 8: kinds of measurement.
  k += "   0 GEOMETRISCHES NIVELLEMENT\n";
  k += "   2 MOTORISIERTES NIVELLEMENT\n";
  k += "* KOMMENTAR\n";
  // Kinds of measurement are listed with 39 characters, so this text ends in "UEBER LA".
  k += "   5 TRIGONOMETRISCHE HOEHENMESSUNG UEBER LANGE STRECKEN\n";
  // The kind of measurement is a single column of the section record, so no section can have the
  // kind 12 and the entry must be passed over.
  k += "  12 UNGUELTIG\n";
  k += "   3 NICHT VORKOMMEND\n";
  k += " -99\n";
  // Blocks 9 to 16, not used.
  for (int b = 9; b <= 16; ++b) k += " -99\n";
  // Block 17: error-limit orders.
  k += "   0 OHNE ORDNUNG\n   1 ERSTE ORDNUNG DES NETZES ABC\n   7 SIEBTE ORDNUNG\n   4 VIERTE ORDNUNG\n -99\n";
  // Text behind the last block must have no effect on the listing.
  k += "NACHSPANN\n";
  return k;
}

// The records of the primary point file, by line number.
PRec p6() {  // 100001: no coordinates here
  PRec r;
  r.id = "    1    1";
  r.AP = " 3";
  r.H = "  100.000";
  r.name = "ANSCHLUSS A";
  r.E = "";
  r.N = "";
  return r;
}
PRec p7() {  // 100002: no height
  PRec r;
  r.id = "    1    2";
  r.new_point();
  r.VM = "VB";
  r.name = "NEUPUNKT B";
  r.E = "  3501000.00";
  r.N = "5801000.000";
  r.G = "981200.000";
  return r;
}
PRec p8() {  // 100003: no marking, a two-digit year
  PRec r;
  r.id = "    1    3";
  r.AP = " 2";
  r.H = "  101.000";
  r.HST = "CD ";
  r.year = "  05";
  r.VM = "* ";
  r.name = "ANSCHLUSS C";
  r.E = "  3502000.00";
  r.N = "5800500.000";
  r.LST = "LT ";
  r.G = "981300.5";
  r.SST = "ST ";
  return r;
}
PRec p9() {  // a point the sections file does not know
  PRec r;
  r.id = "    3    9";
  return r;
}
PRec p10() {  // 100002 again
  PRec r = p7();
  r.name = "NEUPUNKT B2";
  r.E = "  3501000.50";
  r.N = "5801000.250";
  return r;
}
PRec p11() {  // 200005 with P = 3
  PRec r;
  r.id = "    2    5";
  r.P = "3";
  r.H = "  100.400";
  r.HST = "EF ";
  r.year = "2000";
  r.VM = "V5";
  r.name = "FEHLERHAFT E";
  r.E = "  3503000.00";
  r.N = "5801500.000";
  return r;
}
std::string primary_file() {
  PRec zero;
  zero.id = "    0    5";
  return point_file_header() + "* KOMMENTAR ZUR PRIMAERDATEI\n" + p6().str() + "\n" + p7().str() + "\n" +
         p8().str() + "\n" + p9().str() + "\n" + p10().str() + "\n" + p11().str() + "\n" + zero.str() + "\n" +
         "       -99\n" + p6().str() + "\n";
}

// The records of the secondary point file, by line number.
PRec s6() {  // 100001: brings the coordinates, nothing else
  // Height, year, marking and name differ from those in p6 on purpose: the primary file already
  // has them, so none of these values may appear in the sorted list.
  PRec r;
  r.id = "    1    1";
  r.H = "  100.100";
  r.HST = "XY ";
  r.year = "2001";
  r.VM = "SV";
  r.name = "SEK NAME A";
  r.E = "  3500000.00";
  r.N = "5800000.000";
  // Travels with the coordinates: the sorted list shows "LQ " for 100001, so this status replaces
  // the one from the primary file when E and N are taken over.
  r.LST = "LQ ";
  // An empty gravity value must not wipe out the 981234.567 that came from the primary file.
  r.G = "";
  r.SST = "";
  return r;
}
PRec s7() {  // 200004: everything but the height group
  PRec r;
  r.id = "    2    4";
  // The star says that the record has no height group. The point is known but has no height, so
  // the completeness check turns it into a height new point.
  r.A = "*";
  r.H = "";
  r.HST = "";
  r.year = "";
  r.VM = "S4";
  r.name = "SEKUNDAER D";
  r.E = "  3501500.00";
  r.N = "5800800.000";
  r.LST = "LR ";
  r.G = "981250.000";
  r.SST = "SR ";
  return r;
}
PRec s9() {  // a faulty identifier
  // The letter in the district field makes this a formal error, reported with '<' behind the
  // identifier, in contrast to the '>' that marks faulty contents.
  PRec r;
  r.id = "    X    1";
  return r;
}
PRec s10() {  // 200004 with A = 5
  // The second record of 200004 is complete but for A = 5. As it is rejected whole, the name and
  // the missing height from s7 must survive; a height of 100.300 in the list would mean that part
  // of it got through.
  PRec r = s7();
  r.A = "5";
  r.H = "  100.300";
  r.HST = "GH ";
  r.year = "2010";
  r.VM = "S5";
  r.name = "ZWEITER D";
  return r;
}
std::string secondary_file() {
  return "TARVO-PUNKTDATEIFORMAT 20080901\nLAGE DHDN90\nH\xD6HE DHHN92\nSCHWERE DHSN82\n"
         "* KOMMENTAR SEKUNDAER\n" +
         s6().str() + "\n" + s7().str() + "\n" + p9().str() + "\n" + s9().str() + "\n" + s10().str() + "\n";
}

// Sets up one consistent set of input files. Tests may only add to it, for example by appending a
// switch to control, as long as the expected listing is changed along with it.
class ReadingRun : public RunFixture {
 protected:
  ReadingRun() {
    // 20=1 turns on the secondary point file. 3=0 does not go with the heights DHHN92 of the
    // header and so causes the warning expected in section 2 A.
    control = "K 20=1 40=3 3=0";
    comments = {"C KOMMENTAR VOR DER STEUERZEILE"};
    ini["NAME SEKUND\xE4RE PUNKTDATEI"] = "sek.txt";
    section_records = sections();
    files["key.txt"] = key_file();
    // Keeps the fixture from writing its own point records, so that the run reads the text set for
    // pkt.txt on the next line.
    write_points = false;
    files["pkt.txt"] = primary_file();
    files["sek.txt"] = secondary_file();
  }
};

// ---- the expected listing, section by section ----

const std::string kLongRule = " " + std::string(111, '-');
// 111 stars behind the control character. The closing block of a successful run ends in the same
// line, which is why the failure tests check that the listing does not.
const std::string kStarRule = " " + std::string(111, '*');

std::string sections_columns() {
  // The padding to 121 columns puts the ten characters " LFD. NUM." into columns 122 to 131, the
  // same ten that hold the record counter of the section lines.
  return pad(" FK SCHLEIFE   BEZ.I.I.D.    AG VMST BEO HK" " F A I L AME    DATUM         PKZ          PKZ  "
             "LV         H    S  WS ",
             121) +
         " LFD. NUM.";
}

// A check-sum line: the three differences in the file's units and the record counter.
std::string check_sum_line(long long h, long long s, long long ws, int line) {
  return at({{92, num(h, 11)}, {104, num(s, 4)}, {109, num(ws, 3)}, {122, num(line, 10)}});
}

Records section_1(const std::string& carb, int page) {
  // The first page takes 4 records of page head, 5 of heading, 9 of legend and 3 of column header,
  // 21 in all. HeadingAndCheckSumsWithNegativeSwitch23 cuts the result at that point, so a change
  // up here has to be carried over there.
  Records r = page_head(carb, page);
  append(r, {" 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN", kLongRule, " ",
             " ABKUERZUNGEN IM AUSDRUCK DER NIV-STRECKEN", " " + std::string(41, '-')});
  const std::pair<const char*, const char*> legend[9] = {
      {"  FK        = FORMATKENNUNG", "  SCHLEIFE  = SCHLEIFENNUMMERIERUNG"},
      {"  BEZ.I.I.D.= BEZEICHNUNG IM INNEREN DIENST", "  AG        = AUFTRAGGEBER (VERSCHLUESSELT)"},
      {"  VMST      = VERMESSUNGSSTELLE (VERSCHLUESSELT)", "  BEO       = BEOBACHTER (VERSCHLUESSELT)"},
      {"  HK        = HERKUNFT (VERSCHLUESSELT)", "  F         = FEHLERGRENZE (VERSCHLUESSELT)"},
      {"  A         = ABLESEFOLGE (VERSCHLUESSELT)", "  I         = INSTRUMENTENTYP (VERSCHLUESSELT)"},
      {"  L         = LATTENTYP (VERSCHLUESSELT)", "  AME       = ART DER MESSUNG (VERSCHLUESSELT)"},
      {"  DATUM     = DATUM (JAHRT. JAHRH. JAHR MONAT TAG)", "  PKZ       = PUNKTKENNZEICHEN "},
      {"  LV        = LATTENVERBESSERUNG", "  H         = GGF. VERBESSERTER HOEHENUNTERSCHIED IN M"},
      {"  S         = MESSWEG IN KM", "  WS        = DIFFERENZ HIN/RUECKMESSUNG IN MM"},
  };
  // Padding the left entry to 54 characters, control column included, lines up the right half of
  // the legend.
  for (const auto& [left, right_text] : legend) r.push_back(pad(left, 54) + right_text);
  append(r, {kLongRule, sections_columns(), kLongRule});
  // Section lines: identifiers F13.0 with the point blanked, H F10.5 m, S F5.2 km, WS F4.1 mm.
  r.push_back(at({{3, "8"}, {8, "  815"}, {15, "12345. 123A"}, {27, "   11   12   21"}, {43, "R"}, {45, "1120304"},
                  {55, "2"}, {57, "20190305"}, {65, "      100001 "}, {78, "      100002 "}, {92, "D"},
                  {93, "   0.50000"}, {103, " 1.50"}, {108, " 0.3"}, {122, "         3"}}));
  r.push_back(at({{3, "8"}, {8, "    7"}, {15, "12345.2123 "}, {27, "    0   12   22"}, {43, "Z"}, {45, " 340506"},
                  {55, "0"}, {57, "20181231"}, {65, "      100002 "}, {78, "      200004 "}, {92, "E"},
                  {93, "  -0.20000"}, {103, " 0.85"}, {108, "-0.7"}, {122, "         4"}}));
  r.push_back(check_sum_line(0, 0, 0, 6));
  r.push_back(at({{3, "8"}, {8, "  815"}, {15, "12345.X1234"}, {27, "   11   13   21"}, {43, " "}, {45, "7780101"},
                  {55, "5"}, {57, "19990101"}, {65, "      100003 "}, {78, "      200004 "}, {92, "M"},
                  {93, "  -0.70012"}, {103, "12.34"}, {108, "99.9"}, {122, "         7"}}));
  r.push_back(at({{3, "8"}, {8, "    1"}, {15, "12345123456"}, {27, "   14   12   23"}, {43, "X"}, {45, "1120304"},
                  {55, "2"}, {57, "20200615"}, {65, "      100003 "}, {78, "      100001 "}, {92, " "},
                  {93, "  -1.00008"}, {103, " 1.20"}, {108, " 0.0"}, {122, "         8"}}));
  // The sums cover only the sections since the last check: -70012 - 100008 = -170020, 1234 + 120 =
  // 1354 and 999 + 0 = 999.
  r.push_back(check_sum_line(0, 0, 0, 9));
  // A check-sum line is printed before its page check: the 16th filler line overfills the page
  // by one, and the page head follows it.
  for (int k = 2; k <= 16; ++k) r.push_back(check_sum_line(-k, 0, 0, 8 + k));
  append(r, page_head(carb, page + 1));
  // A continuation page repeats the heading and the column header but not the legend.
  append(r, {" 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN", kLongRule, sections_columns(), kLongRule});
  r.push_back(at({{3, "8"}, {8, "   12"}, {15, "54321.2099T"}, {27, "   11   12   21"}, {43, "1"}, {45, "1120304"},
                  {55, "2"}, {57, "20210704"}, {65, "      200004 "}, {78, "      200005 "}, {92, "R"},
                  {93, "   0.10000"}, {103, " 0.50"}, {108, " 1.2"}, {122, "        25"}}));
  // The only check here that fails in more than one value. It is reported as a line and nothing
  // more; the run still ends with code 0.
  r.push_back(check_sum_line(10, 0, 2, 26));
  // The echo of the record that starts the foreign sections: its column groups spread out.
  r.push_back(at({{3, "8"}, {8, "   99"}, {15, "FREMDNETZ01"}, {28, "  41"}, {33, "  42"}, {38, "  43"}, {43, "1"},
                  {45, "1203042"}, {55, "2"}, {57, "0190305 "}, {67, "   1  -88 "}, {80, "   1    2D"},
                  {92, " "}, {94, "   50000 "}, {104, "150 "}, {109, " 3F"}, {120, "        27"}}));
  append(r, {kStarRule, " " + std::string(19, ' ') + "ENDE DER NETZEIGENEN NIV-STRECKEN", kStarRule});
  // Foreign lines: H, S, WS read with 5, 2 and 1 implied decimals; column 83 stands in 43.
  r.push_back(at({{3, "X"}, {8, "    5"}, {15, "FREMD000001"}, {28, "  31"}, {33, "  32"}, {38, "  33"}, {43, "Q"},
                  {45, "9990909"}, {55, "3"}, {57, "19850101"}, {67, "   77  777"}, {80, "   77  778"},
                  {92, "N"}, {93, "1234.56789"}, {103, "99.99"}, {108, "-9.9"}, {120, "        28"}}));
  r.push_back(at({{3, "8"}, {67, "    9    9"}, {93, "   1.50000"}, {103, " 2.50"}, {108, " 1.5"}, {120, "        29"}}));
  // The end record has blank H, S and WS fields, which read as zero and are printed with their
  // decimals.
  r.push_back(at({{67, "       -99"}, {93, "   0.00000"}, {103, " 0.00"}, {108, " 0.0"}, {120, "        30"}}));
  append(r, {kStarRule, " " + std::string(19, ' ') + "ENDE DER NETZFREMDEN NIV-STRECKEN", kStarRule});
  r.push_back(" ENDE NIV-STRECKEN-LISTE");
  return r;
}

std::string key_line(int key, const std::string& text) { return " " + num(key, 10) + " " + text; }

// Seven records. Both pages of the key block start with them, so they are kept apart from the
// block's contents.
Records key_heads(const std::string& carb, int page) {
  Records r = page_head(carb, page);
  append(r, {" ZU 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN", " " + std::string(52, '-'),
             " VORKOMMENDE SCHLUESSEL UND IHRE BEDEUTUNG"});
  return r;
}

// Which keys appear is decided by the sections file; their texts and their order come from the key
// file. Each heading starts with '0', so an empty line precedes it in the printed form.
Records key_block(const std::string& carb, int page) {
  Records r = key_heads(carb, page);
  append(r, {"0AUFTRAGGEBER (AG) UND VERMESSUNGSSTELLEN (VMST):", key_line(11, "LANDESAMT NORD"),
             key_line(12, "KATASTERAMT MITTE"), key_line(13, "VERMESSUNGSBUERO SUED UND OST GM"),
             key_line(12, "KATASTERAMT MITTE NEU")});
  append(r, {"0BEOBACHTER (BEO):", key_line(21, "MUELLER"), key_line(22, "SCHMIDT-LUEDENSC"), key_line(23, "MEIER")});
  append(r, {"0INSTRUMENTE (I):", key_line(3, "NI002A"), key_line(1, "NI007"), key_line(5, "DINI12")});
  append(r, {"0LATTEN (L):", key_line(4, "INVAR3M"), key_line(6, "HOLZ"), key_line(1, "GPCL3")});
  // The legend of origins and reading orders is fixed text: it names 11 and 77, which no section
  // uses. Padding to 59 characters aligns the second column.
  append(r, {pad("0HERKUNFT DES MESSUNGSELEMENTES (HK):", 59) + " ABLESEFOLGE (A):",
             pad(" R  =  MIT PROGRAMM ERFASST UND WEITERVERARBEITET", 59) + " 11 =  RVVR RVVR     77 =  RV   RV",
             pad(" Z  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS R )", 59) + " 12 =  RVVR VRRV     78 =  RV   VR",
             pad("    =  EINGABE AUS KONVENTIONELLER DATENERFASSUNG", 59) + " 34 =  RRVV VVRR",
             " X  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS   )"});
  // Orders 0, 1 and 7 occur; only order 1 has a formula for the general limits.
  append(r, {" ", " ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:", key_line(0, "OHNE ORDNUNG"),
             key_line(1, "ERSTE ORDNUNG DES NE ZS(1) = 2.0 MM * WURZEL(L)"), key_line(7, "SIEBTE ORDNUNG")});
  // Five lines for the kinds do not fit in the two left: a new page with the three header lines.
  append(r, key_heads(carb, page + 1));
  append(r, {" ", " ART DER MESSUNG:", key_line(0, "GEOMETRISCHES NIVELLEMENT"),
             key_line(2, "MOTORISIERTES NIVELLEMENT"), key_line(5, "TRIGONOMETRISCHE HOEHENMESSUNG UEBER LA")});
  // Fixed text as well: all letters are explained, although the network's own sections use only D,
  // E, M, R and blank.
  append(r, {"0LATTENVERBESSERUNG (LV):",
             " R  =  ROHES NIVELLEMENT",
             " D  =  DURCHSCHNITTLICHE LATTENVERBESSERUNG ANGEBRACHT",
             " E  =  DURCHSCHNITTLICHE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
             " F  =  WIE E JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT",
             " G  =  TEMPERATURVERBESSERUNG MIT PAUSCHALEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT",
             " H  =  TEMPERATURVERBESSERUNG MIT INDIVIDUELLEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT",
             " M  =  MITTLERE LATTENVERBESSERUNG ANGEBRACHT",
             " N  =  MITTLERE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
             "       (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)",
             " O  =  WIE N JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT",
             " S  =  STRICHVERBESSERUNG ANGEBRACHT",
             " T  =  STRICH- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
             "       (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)",
             " U  =  WIE T JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT"});
  return r;
}

// The text stands behind the label unchanged, so a header line is shown as read, for example in
// the capitals of the secondary file.
std::string satz(int k, const std::string& rec) { return "      " + std::to_string(k) + ". SATZ:  " + rec; }

Records sections_2a_2b_2c(const std::string& carb, int page) {
  Records r = page_head(carb, page);
  append(r, {" ", " 2. ABSCHNITT: A) LESEN DER VORLAUFDATENS\xC4TZE", kRule123, " "});
  // The warning about switch 3 is expected between the second and the third header line, in front
  // of the height line it refers to.
  append(r, {"      PRIM\xC4RPUNKTDATEI:", satz(1, "TARVO-Punktdateiformat 20080901"), satz(2, "LAGE DHDN90"),
             " **** WARNUNG. HOEHENBEZUGSSYSTEM KORRESPONDIERT NICHT MIT STEUERPARAMETER 3 ****",
             "      NORMALORTHOMETRISCHE REDUKTION WIRD VERSUCHT", satz(3, "H\xD6HE DHHN92"),
             satz(4, "SCHWERE DHSN96")});
  // The literals are split after \xDC because the next letter, B, is a hexadecimal digit and would
  // otherwise be drawn into the escape. Joining them changes the text or fails to compile.
  append(r, {" ", "      SEKUND\xC4RPUNKTDATEI:", satz(1, "TARVO-PUNKTDATEIFORMAT 20080901"),
             " **** WARNUNG. BEZUGSSYSTEMANGABEN IN PRIM\xC4R- UND SEKUND\xC4RPUNKTDATEI NICHT \xDC"
             "BEREINSTIMMEND ****      PRIM\xC4RPUNKTDATEI WIRD VERWENDET",
             satz(2, "LAGE DHDN90"), satz(3, "H\xD6HE DHHN92"), satz(4, "SCHWERE DHSN82")});
  // 2 B follows on the same page.
  const std::string cols = point_columns("   SATZ", false);
  append(r, {" ", " 2. ABSCHNITT: B) LESEN PRIM\xC4RPUNKTDATEI", " ", cols, kRule123, " "});
  // A mark replaces the blank column in front of the field it points at: A stands in column 17, so
  // its mark is in column 16. The repeated record 10 has a mark at each of its seven groups; in
  // record 11 only P is faulty and only column 11 is marked.
  append(r, {" **** PUNKT      300009 TRITT IN STRECKENDATEI NICHT AUF, \xDC" "BERLESEN ****",
             " **** PUNKT      100002 MEHRFACH EINGELESEN. **** ",
             "      VORHERGEHENDE EINGABE WIRD EVENTUELL \xDC" "BERSCHRIEBEN.",
             list_rec(10, marked(p10().str(), {11, 16, 37, 40, 71, 84, 100})),
             " **** INHALTLICHER FEHLER IN DATENSATZ. ****", list_rec(11, marked(p11().str(), {11})),
             " ", " ++++     4 PUNKTDATENS\xC4TZE AUSGEWERTET ++++"});
  // 2 C: four lines do not fit in the one left; the new page has no header lines.
  append(r, page_head(carb, page + 1));
  // The column header is the one of the primary list, as the counter is again a line number of the
  // file.
  append(r, {" ", " 2. ABSCHNITT: C) LESEN SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS)", " ", cols, kRule123, " "});
  // These two messages lack the closing stars that the primary file's message has; the texts are
  // compared exactly, so do not unify them. Only s6 and s7 are counted.
  append(r, {" **** FORMELLER FEHLER IN DATENSATZ.", list_rec(9, marked(s9().str(), {11}, '<')),
             " **** INHALTLICHER FEHLER IN DATENSATZ.", list_rec(10, marked(s10().str(), {16})), " ",
             " ++++     2 PUNKTDATENS\xC4TZE AUSGEWERTET ++++"});
  return r;
}

// A listing line in the point-record layout.
std::string point_line(const std::string& id, const std::string& P, const std::string& AP, const std::string& A,
                       const std::string& H, const std::string& HST, const std::string& year, const std::string& VM,
                       const std::string& name, const std::string& E, const std::string& N, const std::string& LST,
                       const std::string& G, const std::string& SST) {
  // All fourteen fields are set, so none of the values that a fresh PRec brings can slip into an
  // expected line.
  PRec r;
  r.id = id;
  r.P = P;
  r.AP = AP;
  r.A = A;
  r.H = H;
  r.HST = HST;
  r.year = year;
  r.VM = VM;
  r.name = name;
  r.E = E;
  r.N = N;
  r.LST = LST;
  r.G = G;
  r.SST = SST;
  return r.str();
}

// Two pages: the completeness check on the first, the sorted list on the second. The numbers in
// front are now positions in the point table, 1 to 5, and no longer lines of a file.
Records sections_2d_2e(const std::string& carb, int page) {
  Records r = page_head(carb, page);
  // Only points with something to report are listed. 100001 is missing because the secondary file
  // supplied its coordinates, and 100002 because a point without height is complete as it stands.
  append(r, {" ", " 2. ABSCHNITT: D) VOLLST\xC4NDIGKEITSPR\xDC" "FUNG", " ", point_columns("   LFNR", false), kRule123,
             " "});
  // 100003: marking missing (the line keeps the stars); height F9.4, the year widened.
  r.push_back(list_rec(3, point_line("    100003", "0", " 2", "1", " 101.0000", "CD ", "2005", "**", "ANSCHLUSS C",
                                     " 3502000.000", "5800500.000", "LT ", "981300.500", "ST ")));
  // The message comes before the point it belongs to. 200004 is known from s7, but without a
  // height group.
  r.push_back(" **** HOEHENINFORMATIONEN NICHT BEKANNT: HOEHENNEUPUNKT. ****");
  r.push_back(list_rec(4, point_line("    200004", "", "", "", "", "", "", "S4", "SEKUNDAER D", " 3501500.000",
                                     "5800800.000", "LR ", "981250.000", "SR ")));
  // Both point files leave 200005 unexplained: its only record was p11, which was rejected. The
  // line therefore has the identifier and nothing else.
  r.push_back(" **** ZUM PUNKT WURDEN KEINE INFORMATIONEN VORGEGEBEN: HOEHENNEUPUNKT. ****");
  r.push_back(list_rec(5, point_line("    200005", "", "", "", "", "", "", "", "", "", "", "", "", "")));

  append(r, page_head(carb, page + 1));
  append(r, {" ", " 2. ABSCHNITT: E) SORTIERTE LISTE DER NIVP DES VERFAHRENS VOR DER AUSGLEICHUNG", " "});
  append(r, {" ERLAEUTERUNG DER ABKUERZUNGEN :",
             "  LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NN     = HOEHE UEBER NN  IN M",
             "  PKZ   = PUNKTKENNZEICHEN                                  JB     = JAHR DER HOEHENBERECHNUNG",
             "  AP    = KENNUNG DER ANSCHLUSSPUNKTE",
             "  P     = PUNKTSTATUS (0=PUNKT DES AMTL. NACHWEISES,        A     = ART DER HOEHE (0=VORLAEUFIG "
             "BERECHNETE HOEHE,",
             "                       1=UNTERGEGANGENER PUNKT,                                    1=NEUE AMTLICHE "
             "HOEHE",
             "                       8=PUNKT,DESSEN NR.RESERVIERT IST,                           8=KEINE HOEHE "
             "ANGEGEBEN)",
             "                       9=KEIN PUNKT D. AMTL.NACHWEISES)", " "});
  // The sorted variant of the header; its height column holds F8.3 and a blank, where the
  // completeness check prints F9.4.
  append(r, {point_columns("   LFNR", true), kRule123});
  // Heights F8.3 and a blank; the coordinates of 100001 came from the secondary point file, the
  // values of 100002 from its second record.
  r.push_back(list_rec(1, point_line("    100001", "0", " 3", "1", " 100.000 ", "AB ", "1998", "VM", "ANSCHLUSS A",
                                     " 3500000.000", "5800000.000", "LQ ", "981234.567", "SS ")));
  // P stays 9, as the record says, while the two points that the completeness check turned into
  // height new points come out with P = 8.
  r.push_back(list_rec(2, point_line("    100002", "9", "", "8", "", "", "", "VB", "NEUPUNKT B2", " 3501000.500",
                                     "5801000.250", "LS ", "981200.000", "SS ")));
  // The same point as in the completeness check, now with a blank in place of the stars of the
  // missing marking.
  r.push_back(list_rec(3, point_line("    100003", "0", " 2", "1", " 101.000 ", "CD ", "2005", "", "ANSCHLUSS C",
                                     " 3502000.000", "5800500.000", "LT ", "981300.500", "ST ")));
  r.push_back(list_rec(4, point_line("    200004", "8", "", "8", "", "", "", "S4", "SEKUNDAER D", " 3501500.000",
                                     "5800800.000", "LR ", "981250.000", "SR ")));
  r.push_back(list_rec(5, point_line("    200005", "8", "", "8", "", "", "", "", "", "", "", "", "", "")));
  return r;
}

// Index of the page head that opens listing section 1, or -1.
int section_1_start(const std::vector<std::string>& lst) {
  // The heading is the fifth line of a page: form feed, rule, title, rule, heading. Writing the
  // bound as i + 4 < size avoids the unsigned wrap-around that size - 4 would give for a very
  // short listing.
  for (std::size_t i = 0; i + 4 < lst.size(); ++i) {
    if (lst[i] == "\f" && lst[i + 4] == "1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN") return static_cast<int>(i);
  }
  return -1;
}

TEST_F(ReadingRun, SectionsKeysAndPointFilesListedLineByLine) {
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  const std::string carb = carb_of(lst);
  // This check has to come first: for a listing of fewer than three lines carb is empty, and
  // taking a part from position 81 would throw.
  ASSERT_EQ(carb.substr(0, 19), "19/07 TESTNETZ NORD");
  ASSERT_EQ(carb.substr(81, 17), "EIGENER STATUS   ");

  const int start = section_1_start(lst);
  ASSERT_GT(start, 0) << "no page head of section 1";
  // The title page and the switch listing come first; section 1 opens the next page.
  const std::string& title = lst[static_cast<std::size_t>(start) + 2];
  // The page number is taken from the listing itself, so the test does not depend on how many
  // pages the title and the switches fill.
  const int page = std::stoi(title.substr(title.size() - 5));
  ASSERT_GT(page, 1);

  // Each of the four parts covers two pages, hence the steps page, page + 2, page + 4 and page +
  // 6. If a part grows by a page, all offsets behind it have to move.
  Records rec = section_1(carb, page);
  append(rec, key_block(carb, page + 2));
  append(rec, sections_2a_2b_2c(carb, page + 4));
  append(rec, sections_2d_2e(carb, page + 6));
  const auto expected = printed(rec);
  ASSERT_GE(lst.size(), static_cast<std::size_t>(start) + expected.size());
  // A missing or additional line shifts everything behind it, so the comparison stops after 20
  // differences instead of reporting the whole rest.
  int wrong = 0;
  for (std::size_t i = 0; i < expected.size() && wrong < 20; ++i) {
    const std::string& got = lst[static_cast<std::size_t>(start) + i];
    if (got != expected[i]) ++wrong;
    EXPECT_EQ(got, expected[i]) << "listing line " << start + 1 + static_cast<int>(i) << ", expected line " << i + 1;
  }
  // Section 2 E ends with its last point; what follows is the network analysis.
  if (lst.size() > static_cast<std::size_t>(start) + expected.size()) {
    // The table has five points, so a line numbered 6 here would mean that an unknown or faulty
    // record had got into it.
    EXPECT_NE(lst[static_cast<std::size_t>(start) + expected.size()].substr(0, 7), "     6:");
  }
}

// A second run in the same process reads the same files into the same listing: nothing of the
// first run's key sets, check sums, districts or point tables carries over.
TEST_F(ReadingRun, SecondRunInOneProcessListsTheSame) {
  const RunResult r1 = run();
  ASSERT_EQ(r1.ierr, 0) << r1.meld[0];
  // The listing has to be kept before the second call, which writes the same file anew.
  const auto first = listing();
  const RunResult r2 = call(dir.file("run.ini"));
  ASSERT_EQ(r2.ierr, 0) << r2.meld[0];
  const auto second = listing();
  const int s1 = section_1_start(first);
  const int s2 = section_1_start(second);
  ASSERT_GT(s1, 0);
  ASSERT_EQ(s1, s2);
  // Everything from section 1 on is the same; only the time in the title line may differ.
  ASSERT_EQ(first.size(), second.size());
  for (std::size_t i = static_cast<std::size_t>(s1); i < first.size(); ++i) {
    // The title line stands in each page head and holds the time of the run, so a difference there
    // says nothing about carried-over state.
    if (first[i].find("19/07 TESTNETZ NORD") != std::string::npos) continue;
    EXPECT_EQ(first[i], second[i]) << "line " << i + 1;
  }
}

// Switch 23 = 0 lists only the check sums under a heading of its own; a negative switch 23
// keeps the heading and the legend of the full list but no section line, no foreign line and no
// closing line. The key block follows on a new page either way.
Records check_sum_lines() {
  // The same 18 check-sum lines as in section_1, but without a page change in between: with no
  // section lines, even the longer heading of 21 records leaves the page at 39, and section_1
  // turns over only after 42.
  Records r = {check_sum_line(0, 0, 0, 6), check_sum_line(0, 0, 0, 9)};
  for (int k = 2; k <= 16; ++k) r.push_back(check_sum_line(-k, 0, 0, 8 + k));
  r.push_back(check_sum_line(10, 0, 2, 26));
  return r;
}

// Compares from the first page of section 1 on and then demands that the key block follows
// directly. A failed ASSERT leaves only this function, not the calling test.
void expect_section_1(const std::vector<std::string>& lst, const Records& rec) {
  int s0 = -1;
  for (std::size_t i = 0; i + 4 < lst.size(); ++i) {
    // Comparing the beginning only lets one helper serve both headings, the full list and the one
    // for check sums alone.
    if (lst[i] == "\f" && lst[i + 4].rfind("1. ABSCHNITT: ", 0) == 0) {
      s0 = static_cast<int>(i);
      break;
    }
  }
  ASSERT_GT(s0, 0) << "no page head of section 1";
  const auto expected = printed(rec);
  // The five extra lines are the page head of the key block and its heading, which are read below
  // up to next + 4.
  ASSERT_GE(lst.size(), static_cast<std::size_t>(s0) + expected.size() + 5);
  for (std::size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(lst[static_cast<std::size_t>(s0) + i], expected[i]) << "expected line " << i + 1;
  }
  const std::size_t next = static_cast<std::size_t>(s0) + expected.size();
  // A form feed right behind the last check sum shows that no closing line and no foreign section
  // was printed.
  EXPECT_EQ(lst[next], "\f");
  EXPECT_EQ(lst[next + 4], "ZU 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN");
}

TEST_F(ReadingRun, CheckSumsOnlyWithSwitch23Zero) {
  // Appended to the control line of the fixture, so the switches for the secondary file and the
  // heights stay in force.
  control += " 23=0";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  const std::string carb = carb_of(lst);
  // The same search as section_1_start, but with the heading that replaces the full one when only
  // check sums are listed.
  const int start = [&] {
    for (std::size_t i = 0; i + 4 < lst.size(); ++i) {
      if (lst[i] == "\f" && lst[i + 4] == "1. ABSCHNITT: SUMMENPROBE FUER H, S UND WS") return static_cast<int>(i);
    }
    return -1;
  }();
  ASSERT_GT(start, 0);
  const std::string& title = lst[static_cast<std::size_t>(start) + 2];
  Records rec = page_head(carb, std::stoi(title.substr(title.size() - 5)));
  append(rec, {" 1. ABSCHNITT: SUMMENPROBE FUER H, S UND WS", " " + std::string(41, '-'), " "});
  append(rec, check_sum_lines());
  expect_section_1(lst, rec);
}

TEST_F(ReadingRun, HeadingAndCheckSumsWithNegativeSwitch23) {
  control += " 23=-1";
  const RunResult r = run();
  EXPECT_EQ(r.ierr, 0) << r.meld[0];
  const auto lst = listing();
  const std::string carb = carb_of(lst);
  const int start = section_1_start(lst);
  ASSERT_GT(start, 0);
  const std::string& title = lst[static_cast<std::size_t>(start) + 2];
  // The full heading of section 1, cut off after its column heading.
  Records full = section_1(carb, std::stoi(title.substr(title.size() - 5)));
  // 4 + 2 + 15 = 21 records: the page head, the section heading and its rule, then the legend with
  // its own heading and the column header. Everything from the first section line on is cut off.
  Records rec(full.begin(), full.begin() + 4 + 2 + 15);
  append(rec, check_sum_lines());
  expect_section_1(lst, rec);
}

// A wrong format identifier prints its message and then the record spread over the listing
// columns of the echo line.
class ReadingRunDefault : public RunFixture {};

TEST_F(ReadingRunDefault, FormatIdentifierEchoesTheRecord) {
  section_records[1][0] = '7';
  const RunResult r = run();
  ASSERT_EQ(r.ierr, 1);
  const auto lst = listing();
  const int m = find(lst, "**2018** ACHTUNG, FALSCHE FORMATKENNUNG ...7...");
  ASSERT_GT(m, 0);
  // The section line of line 3 stands before the message.
  EXPECT_EQ(lst[static_cast<std::size_t>(m) - 1].substr(lst[static_cast<std::size_t>(m) - 1].size() - 10),
            "         3");
  // The echo cuts the record by raw columns and not by fields: column 30 stands alone in 43, and
  // columns 31 to 37 follow from 45. The code and kind 1010101 and 1 thus appear as "1" and
  // "0101011".
  const auto echo = printed({at({{3, "7"}, {8, "    1"}, {15, "36281000001"}, {28, "   1"}, {33, "   2"}, {38, "   3"},
                                 {43, "1"}, {45, "0101011"}, {55, "2"}, {57, "0190305 "}, {67, "   1    2 "},
                                 {80, "   1    3 "}, {92, " "}, {94, "   50000 "}, {104, "200 "}, {109, " 31"},
                                 {120, "         4"}})});
  ASSERT_GT(lst.size(), static_cast<std::size_t>(m) + 1);
  EXPECT_EQ(lst[static_cast<std::size_t>(m) + 1], echo[0]);
}

// ---- every failure code of the readers ----

struct FailureCase {
  // Becomes the last part of the test name, so it may hold only letters, digits and underscores
  // and must differ from row to row.
  const char* name;
  std::function<void(RunFixture&)> setup;
  int32_t code;
  // Written as a listing record with its control column in front; the test drops that column when
  // it searches the listing.
  std::string meld1;
  // Left empty where the failure has only one message line; the test then expects a blank second
  // line.
  std::string meld2 = "";
};

// GoogleTest finds this by argument-dependent lookup and prints the name in failure reports
// instead of the raw bytes of the struct.
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

// A section record on the default network's points with the given column texts replaced.
std::string section_with(std::initializer_list<std::pair<int, std::string>> fields) {
  // Starts from a record that would be accepted, so the replaced columns are the only possible
  // cause of the failure.
  std::string r = section_record(1, 1, 1, 2, 50000, 150);
  for (const auto& [col, text] : fields) put_cols(r, col, col + static_cast<int>(text.size()) - 1, text);
  return r;
}

// A chain section from point (d1, n1) to (d2, n2), keys and code given.
std::string chain(int d1, int n1, int d2, int n2, int ag = 1, int vmst = 2, int beo = 3,
                  const std::string& code = "1010101") {
  // The defaults add the same few keys again and again. A test that wants to fill one table varies
  // one argument and leaves the others constant, so no other limit is reached first.
  std::string r = section_record(d1, n1, d2, n2, 1000, 10);
  put_cols(r, 18, 21, right(ag, 4));
  put_cols(r, 22, 25, right(vmst, 4));
  put_cols(r, 26, 29, right(beo, 4));
  put_cols(r, 30, 36, code);
  return r;
}

// Needed where the records go beyond the points of the fixture's point file; those runs stop while
// reading the sections, before the point file matters.
void replace_sections(RunFixture& f, std::vector<std::string> recs, bool end = true) {
  if (end) recs.push_back(end_record());
  f.section_records = std::move(recs);
  f.control = "K 23=0";  // check sums only: big files are not listed line by line
}

std::string code_with(int ii, int ll) {
  char buf[16];
  // Seven columns for the section record: order 1, reading order 01, then two digits each for
  // instrument and rod. code_with(7, 1) gives "1010701".
  std::snprintf(buf, sizeof buf, "101%02d%02d", ii, ll);
  return buf;
}

// Has to stay above kFailures: objects of one source file are initialised from top to bottom, and
// the table copies this text while it is being built.
const std::string kConverter = "      GEGEBENENFALLS UMSETZER STARTEN";
const std::string kSecondaryFile = "NAME SEKUND\xE4RE PUNKTDATEI";

void with_secondary(RunFixture& f, const std::string& content) {
  // Replaces the control line instead of adding to it, so only switch 20 differs from the
  // defaults.
  f.control = "K 20=1";
  f.ini[kSecondaryFile] = "sek.txt";
  f.files["sek.txt"] = content;
}

const std::string kHeader = point_file_header();

const std::vector<FailureCase> kFailures = {
    {"FormatIdentifier", [](RunFixture& f) { f.section_records[1] = section_with({{1, "7"}}); }, 1,
     " **2018** ACHTUNG, FALSCHE FORMATKENNUNG ...7..."},
    {"ClientsAndOfficesFull",
     [](RunFixture& f) {
       // Clients and offices share one table. Each section adds two new keys, 2k - 1 and 2k, so
       // 250 sections fill it with 500 and the 251st brings in key 501, the number in the message.
       std::vector<std::string> s;
       for (int k = 1; k <= 251; ++k) s.push_back(chain(1, k, 1, k + 1, 2 * k - 1, 2 * k));
       replace_sections(f, s);
     },
     2, " **2017** WARNUNG: MIT  501 IST DIE ZULAESSIGE ANZAHL VON VERM.STELLEN UEBERSCHRITTEN"},
    {"ObserversFull",
     [](RunFixture& f) {
       // Client and office stay 1 and 2, so the table of observers is the one that overflows, at
       // the 501st section.
       std::vector<std::string> s;
       for (int k = 1; k <= 501; ++k) s.push_back(chain(1, k, 1, k + 1, 1, 2, k));
       replace_sections(f, s);
     },
     3, " **2016** WARNUNG: MIT  501 IST DIE ZULAESSIGE ANZAHL VON BEOBACHTERN UEBERSCHRITTEN"},
    {"InstrumentsFull",
     [](RunFixture& f) {
       // Counts from 0 because the key has two digits and 0 is a key like the others: 0 to 50 are
       // 51 instruments, one more than the table holds.
       std::vector<std::string> s;
       for (int k = 0; k <= 50; ++k) s.push_back(chain(1, k + 1, 1, k + 2, 1, 2, 3, code_with(k, 1)));
       replace_sections(f, s);
     },
     4, " **2014** WARNUNG: MIT   51 IST DIE ZULAESSIGE ANZAHL VON INSTRUMENTEN UEBERSCHRITTEN"},
    {"RodsFull",
     [](RunFixture& f) {
       // The counterpart for rods, with the instrument held at 1.
       std::vector<std::string> s;
       for (int k = 0; k <= 50; ++k) s.push_back(chain(1, k + 1, 1, k + 2, 1, 2, 3, code_with(1, k)));
       replace_sections(f, s);
     },
     5, " **2019** WARNUNG: MIT   51 IST DIE ZULAESSIGE ANZAHL VON LATTENTYPEN UEBERSCHRITTEN"},
    {"ZeroDistance", [](RunFixture& f) { f.section_records[2] = section_with({{76, "   0"}}); }, 6,
     " **2020** FEHLER:  MESSWEG IST  0000   *******"},
    {"BlankDistance", [](RunFixture& f) { f.section_records[0] = section_with({{76, "    "}}); }, 6,
     " **2020** FEHLER:  MESSWEG IST  0000   *******"},
    {"NegativeClient", [](RunFixture& f) { f.section_records[0] = section_with({{18, "  -1"}}); }, 7,
     " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
    {"NegativeInstrument", [](RunFixture& f) { f.section_records[1] = section_with({{30, "   -101"}}); }, 7,
     " **2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL"},
    {"LettersInHeightDifference", [](RunFixture& f) { f.section_records[1] = section_with({{67, "   5OOOO"}}); },
     8, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     4"},
    {"SignInsideDate", [](RunFixture& f) { f.section_records[2] = section_with({{40, "19-305"}}); }, 8,
     " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     5"},
    {"LineDesignationLetterOutsideTable",
     [](RunFixture& f) { f.section_records[0] = section_with({{7, "12345. 123Z"}}); }, 8,
     " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
    {"LineDesignationNumberTooShort",
     [](RunFixture& f) { f.section_records[0] = section_with({{7, "12345. 12A "}}); }, 8,
     " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
    {"LoopDesignationWithoutLoopNumber",
     [](RunFixture& f) {
       f.comments = {"C EIN KOMMENTAR ZAEHLT NICHT"};
       f.section_records[0] = section_with({{2, "  ABC"}, {7, "12345.X1234"}});
     },
     8, " **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN ** IN ZEILE     3"},
    {"TooManyPoints",
     [](RunFixture& f) {
       // 65002 distinct identifiers in random order, two new points per section.
       std::vector<int> ids(65002);
       // Numbers up to 65002 still fit the five columns of a point number. They are all distinct,
       // so the identifiers are distinct whatever district they get.
       std::iota(ids.begin(), ids.end(), 1);
       // A fixed seed makes the order the same on each run with one standard library. Another
       // library may shuffle differently, which does no harm, as the expected count does not
       // depend on the order.
       std::shuffle(ids.begin(), ids.end(), std::mt19937(4711));
       std::vector<std::string> s;
       // Steps by two, so no section shares a point with another: 32500 sections make 65000
       // points, and the first point of the next one is number 65001, at which the run stops.
       for (std::size_t k = 0; k + 1 < ids.size(); k += 2) {
         s.push_back(chain(1 + ids[k] % 7, ids[k], 1 + ids[k + 1] % 7, ids[k + 1]));
       }
       replace_sections(f, s);
     },
     9,
     " **2013**** FEHLER: MIT  65001 NIVP IN DEN STRECKEN IST DIE ZULAESSIGE ANZAHL VON  65000 UEBERSCHRITTEN"},
    {"TooManySections",
     [](RunFixture& f) {
       // A ring of 10000 points travelled round and round.
       std::vector<std::string> s;
       // The remainder closes the ring: k = 9999 leads from point 10000 back to 1. With only 10000
       // points the point limit of 65000 stays far off, and the 68001st section is what fails.
       for (int k = 0; k < 68001; ++k) s.push_back(chain(1, k % 10000 + 1, 1, (k + 1) % 10000 + 1));
       replace_sections(f, s);
     },
     11, " **2012**** FEHLER: MIT  68001 NIV-STRECKEN IST DIE ZULAESSIGE ANZAHL VON  68000 UEBERSCHRITTEN"},
    {"NoEndRecord", [](RunFixture& f) { f.section_records.pop_back(); }, 12,
     " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     5 ****"},
    {"NothingAfterTheControlLine",
     [](RunFixture& f) {
       f.comments = {"c KOMMENTAR", "C KOMMENTAR"};
       f.section_records.clear();
     },
     12, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     2 ****"},
    {"EndMarkLeftJustified",
     [](RunFixture& f) { f.section_records.back() = std::string(50, ' ') + "-99"; }, 12,
     " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     6 ****"},
    {"EndInsideForeignBlock",
     [](RunFixture& f) {
       f.section_records.back() = std::string(50, ' ') + "  -77";
       f.section_records.push_back(section_record(9, 1, 9, 2, 1, 1));
     },
     12, " **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI NACH ZEILE     7 ****"},
    {"PrimaryEmpty", [](RunFixture& f) { f.write_points = false; f.files["pkt.txt"] = ""; }, 60,
     " **** DIE PRIM\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****"},
    {"PrimaryThreeLines",
     [](RunFixture& f) {
       // The text for pkt.txt counts only when the fixture does not write its own point file.
       // Three of the four header lines are treated like an empty file, with the same code 60.
       f.write_points = false;
       f.files["pkt.txt"] = "TARVO-Punktdateiformat 20080901\nLAGE DHDN90\nH\xD6HE DHHN92\n";
     },
     60, " **** DIE PRIM\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****"},
    {"SecondaryEmpty", [](RunFixture& f) { with_secondary(f, ""); }, 61,
     " **** DIE SEKUND\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****"},
    {"PrimaryWrongVersion",
     [](RunFixture& f) {
       // Only the last digit of the version differs, so the whole number has to be compared and
       // not just the word in front.
       f.write_points = false;
       f.files["pkt.txt"] = "TARVO-Punktdateiformat 20080902\nLAGE DHDN90\nH\xD6HE DHHN92\nSCHWERE DHSN96\n";
     },
     62, " **** DIE PRIM\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****", kConverter},
    {"SecondaryKeywordInColumn2",
     [](RunFixture& f) { with_secondary(f, " " + kHeader); }, 63,
     " **** DIE SEKUND\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****", kConverter},
    {"PrimaryKeywordInLowerCase",
     [](RunFixture& f) {
       f.write_points = false;
       f.files["pkt.txt"] = "TARVO-Punktdateiformat 20080901\nlage DHDN90\nH\xD6HE DHHN92\nSCHWERE DHSN96\n";
     },
     64, " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER PRIM\xC4RPUNKTDATEI. ****"},
    {"SecondaryHeightKeywordWithoutUmlaut",
     [](RunFixture& f) {
       with_secondary(f, "TARVO-Punktdateiformat 20080901\nLAGE DHDN90\nHOEHE DHHN92\nSCHWERE DHSN96\n");
     },
     65, " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER SEKUND\xC4RPUNKTDATEI. ****"},
    // This system's own codes: a kind of measurement that is no digit, unit switches beyond 9.
    {"KindOfMeasurementNoDigit", [](RunFixture& f) { f.section_records[1] = section_with({{37, "X"}}); }, 73,
     " **** UNZULAESSIGE ART DER MESSUNG IN SPALTE 37 IN ZEILE     4 ****"},
    {"HeightUnitSwitchBeyond9", [](RunFixture& f) { f.control = "K 21=10"; }, 74,
     " **** STEUERPARAMETER 21 ODER 22 AUSSERHALB 0 BIS 9 ****"},
    {"DistanceUnitSwitchNegative", [](RunFixture& f) { f.control = "K 22=-1"; }, 74,
     " **** STEUERPARAMETER 21 ODER 22 AUSSERHALB 0 BIS 9 ****"},
};

class ReadingRunFailure : public RunFixture, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReadingRunFailure, EndsWithCodeAndMessage) {
  const FailureCase& c = GetParam();
  // Has to come before run(), because the changes reach the program only through the input files.
  c.setup(*this);
  const RunResult r = run();
  EXPECT_EQ(r.ierr, c.code);
  EXPECT_EQ(r.meld[0], line132(c.meld1));
  EXPECT_EQ(r.meld[1], line132(c.meld2));
  // The message stands in the listing as well, and a failed run has no closing block.
  const auto lst = listing();
  // The listing holds the message without its control column and without trailing blanks, so both
  // are removed before the search.
  EXPECT_NE(RunFixture::find(lst, testing_support::rtrim(c.meld1.substr(1))), -1) << "message not in the listing";
  // Stops here if nothing was listed, since back() on an empty vector is undefined.
  ASSERT_FALSE(lst.empty());
  EXPECT_NE(lst.back(), std::string(111, '*'));
}

// The table must be defined above this point in the same file, so that it is filled when the
// values are taken from it.
INSTANTIATE_TEST_SUITE_P(ReadingRun, ReadingRunFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<FailureCase>& i) { return std::string(i.param.name); });

// ---- hostile bytes ----

std::string random_bytes(std::size_t n, unsigned seed, bool newlines) {
  // The seed makes a failure repeatable with the same standard library; the distribution may give
  // other bytes with another one. Cases whose result hangs on the exact bytes therefore ask only
  // for some code other than 0.
  std::mt19937 gen(seed);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string s(n, ' ');
  for (char& c : s) {
    int b = byte(gen);
    // Without newlines the result stays one single line of the file, so a case can place it
    // exactly and know how many lines it adds.
    if (!newlines && b == '\n') b = '#';
    c = static_cast<char>(b);
  }
  return s;
}

std::string default_primary(const RunFixture& f) {
  // Holds all points that the default sections need. Whatever a case adds can thus be thrown away
  // completely and the run still ends with 0.
  std::string pkt = kHeader;
  for (const PRec& p : f.points) pkt += p.str() + "\n";
  return pkt;
}

void set_primary(RunFixture& f, const std::string& content) {
  f.write_points = false;
  f.files["pkt.txt"] = content;
}

struct HostileCase {
  const char* name;
  std::function<void(RunFixture&)> setup;
  int32_t code;  // -1: any code but 0
};

void PrintTo(const HostileCase& c, std::ostream* os) { *os << c.name; }

const std::string kLong(65000, 'x');

const std::vector<HostileCase> kHostile = {
    // Sections file.
    {"SectionsRandomBytes",
     [](RunFixture& f) {
       // Replaces all records, the end record included, so there is no way to a normal end.
       f.section_records = {random_bytes(5000, 1, true)};
     },
     -1},
    {"SectionsRandomLines",
     [](RunFixture& f) {
       // Placed behind a good record, so the faulty line is met in the middle of reading and not
       // at the start.
       f.section_records.insert(f.section_records.begin() + 1, random_bytes(300, 2, false));
     },
     -1},
    {"SectionsLongLineOfLetters", [](RunFixture& f) { f.section_records.insert(f.section_records.begin(), kLong); },
     8},
    {"SectionsSoundRecordWithLongTail",
     [](RunFixture& f) { f.section_records[1] += random_bytes(65000, 3, false); }, 0},
    {"SectionsLongBlankLine",
     [](RunFixture& f) { f.section_records.insert(f.section_records.begin(), std::string(65536, ' ')); }, 0},
    {"SectionsRecordCutAfterColumn60",
     [](RunFixture& f) { f.section_records[1] = f.section_records[1].substr(0, 60); }, 6},
    {"SectionsNulBytesInNumbers",
     [](RunFixture& f) { f.section_records[0] = section_with({{67, std::string(9, '\0')}}); }, 8},
    {"SectionsLatin1InDesignation",
     [](RunFixture& f) { f.section_records[0] = section_with({{7, "\xFF\xFE\xFD\xFC\xFB\xFA\xF9\xF8\xF7\xF6\xF5"}}); },
     8},
    {"SectionsFileCutInsideARecord",
     [](RunFixture& f) {
       // Keeps the fixture from writing the sections file, which would overwrite the one made here
       // before the run starts.
       f.sections_override = true;
       std::string strd = f.title + "\n" + f.control + "\n" + f.section_records[0] + "\n" +
                          f.section_records[1].substr(0, 40);
       // The last line has neither its columns from 41 on nor a newline, and no end record
       // follows. The expected code is that of an unexpected end, not that of a missing distance.
       testing_support::write_file(f.dir.file("strd.txt"), strd);
     },
     12},
    {"SectionsEmptyFile",
     [](RunFixture& f) {
       f.sections_override = true;
       testing_support::write_file(f.dir.file("strd.txt"), "");
     },
     -1},
    // Key file: it has no error code; the run goes on with the texts found.
    {"KeyFileRandomBytes", [](RunFixture& f) { f.files["key.txt"] = random_bytes(20000, 4, true); }, 0},
    {"KeyFileLongLines",
     [](RunFixture& f) { f.files["key.txt"] = "   1" + kLong + "\n" + kLong + "\n -99" + kLong + "\n"; }, 0},
    {"KeyFileCutInsideBlock2", [](RunFixture& f) { f.files["key.txt"] = "   1 AG\n -99\n   3 BEOBACH"; }, 0},
    {"KeyFileEmpty", [](RunFixture& f) { f.files["key.txt"] = ""; }, 0},
    {"KeyFileBadKeyFields", [](RunFixture& f) { f.files["key.txt"] = "ABCD X\n\xFF\xFF\xFF\xFF\n -99\n -99\n"; }, 0},
    // Primary point file: faulty records are reported and left out.
    {"PrimaryRandomLinesAfterRecords",
     [](RunFixture& f) {
       // The noise follows complete records, and each line has a seed of its own. Every line has
       // to be reported or passed over one by one, without stopping the reader.
       std::string pkt = default_primary(f);
       for (unsigned k = 0; k < 50; ++k) pkt += random_bytes(200, 10 + k, false) + "\n";
       set_primary(f, pkt);
     },
     0},
    {"PrimaryRandomBytesAfterRecords",
     [](RunFixture& f) { set_primary(f, default_primary(f) + random_bytes(20000, 5, true)); }, 0},
    {"PrimaryLongLineAfterHeader",
     [](RunFixture& f) {
       std::string pkt = default_primary(f);
       // Inserted directly between header and first record, so the records behind it have to be
       // read correctly after a line of 65000 characters.
       pkt.insert(kHeader.size(), kLong + "\n");
       set_primary(f, pkt);
     },
     0},
    {"PrimaryLastRecordCut",
     [](RunFixture& f) {
       PRec d = f.points[1];
       // Repeats a point that has already been read, cut after 50 columns and without a newline.
       // The first, complete record still serves the run.
       set_primary(f, default_primary(f) + d.str().substr(0, 50));
     },
     0},
    {"PrimaryHeaderRandomLines",
     [](RunFixture& f) {
       std::string pkt;
       // The first line is checked for the version before the keywords are looked at, so the code
       // is 62 and not 64.
       for (unsigned k = 0; k < 4; ++k) pkt += random_bytes(120, 20 + k, false) + "\n";
       set_primary(f, pkt);
     },
     62},
    {"PrimaryHeaderLongLines",
     [](RunFixture& f) {
       // Only the leading part of each header line may count. The long tails must neither spoil
       // the comparison nor spill over into the following lines.
       set_primary(f, "TARVO-Punktdateiformat 20080901" + kLong + "\nLAGE DHDN90" + kLong + "\nH\xD6HE DHHN92" + kLong +
                          "\nSCHWERE DHSN96" + kLong + "\n" + f.points[0].str() + "\n" + f.points[1].str() + "\n" +
                          f.points[2].str() + "\n");
     },
     0},
    {"PrimaryCutInsideHeader", [](RunFixture& f) { set_primary(f, kHeader.substr(0, 40)); }, 60},
    // Secondary point file.
    {"SecondaryRandomLines",
     [](RunFixture& f) {
       std::string sek = kHeader;
       // The secondary file merely adds to the primary one, so even a file of nothing but faulty
       // records leaves the run complete.
       for (unsigned k = 0; k < 50; ++k) sek += random_bytes(150, 40 + k, false) + "\n";
       with_secondary(f, sek);
     },
     0},
    {"SecondaryRandomBytes", [](RunFixture& f) { with_secondary(f, kHeader + random_bytes(20000, 6, true)); }, 0},
    {"SecondaryLongFirstLine", [](RunFixture& f) { with_secondary(f, kLong + "\n" + kHeader); }, 63},
    {"SecondaryRecordCut",
     [](RunFixture& f) { with_secondary(f, kHeader + f.points[0].str().substr(0, 20)); }, 0},
};

class ReadingRunHostile : public RunFixture, public ::testing::WithParamInterface<HostileCase> {};

TEST_P(ReadingRunHostile, EndsWithACodeAndNeverCrashes) {
  const HostileCase& c = GetParam();
  c.setup(*this);
  const RunResult r = run();
  // -1 stands for any failure; all other values are compared exactly, 0 included.
  if (c.code >= 0) {
    EXPECT_EQ(r.ierr, c.code) << r.meld[0];
  } else {
    EXPECT_NE(r.ierr, 0);
  }
  // Every run leaves a message in line 1: the failure's, or the completion text.
  EXPECT_NE(testing_support::rtrim(r.meld[0]), "");
  if (r.ierr == 0) {
    // A run that reports 0 must have got to its end, so the completion text is checked as a whole
    // and not just for being there.
    EXPECT_EQ(r.meld[0], line132("TARVO-Berechnungsablauf beendet"));
  }
}

INSTANTIATE_TEST_SUITE_P(ReadingRun, ReadingRunHostile, ::testing::ValuesIn(kHostile),
                         [](const ::testing::TestParamInfo<HostileCase>& i) { return std::string(i.param.name); });

}  // namespace
}  // namespace tarvo8
