#include "data/sections_file.h"

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "control/error_codes.h"
#include "control/messages.h"
#include "data/point_tree.h"
#include "outside/coordinates.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {

void LSS(Array1<int32_t, kMaxStr>& LSS1, Array1<int32_t, kMaxStr>& LSS2, const Array1<int32_t, kMaxPkt>& LPS,
         int32_t K, int32_t L, int32_t direction) {
  int32_t entry = LPS(K);
  if (entry == 0) return;
  // Every section stands at most twice in one list, so a longer walk can only be a broken
  // chain; it is left alone instead of looping.
  for (int64_t steps = 0; steps <= 2 * static_cast<int64_t>(kMaxStr); ++steps) {
    int32_t& link = entry > 0 ? LSS1(entry) : LSS2(-entry);
    if (link == 0) {
      link = direction == 1 ? L : -L;
      return;
    }
    entry = link;
  }
}

namespace {

constexpr int kRecordLength = 83;
constexpr int kLineBuffer = 256;  // longer lines are cut; only the first 83 columns count

// Characters allowed in column 17 of a line designation.
constexpr std::string_view kCA2T = " ABCDEFGHIJKLMNOPQRST";

constexpr RuleText<111> kLongRule('-');
constexpr RuleText<111> kStarRule('*');
constexpr RuleText<41> kShortRule('-');

std::string column_heading() {
  return std::string(Rec()
                         .A(" FK SCHLEIFE   BEZ.I.I.D.    AG VMST BEO HK")
                         .A(" F A I L AME    DATUM         PKZ          PKZ  ")
                         .A("LV         H    S  WS ")
                         .T(122)
                         .A(" LFD. NUM.")
                         .view());
}

struct LegendLine {
  const char* left;
  const char* right;
};
constexpr LegendLine kLegend[9] = {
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

// Divisor of a unit switch: the switch's power of ten, formed as a 32-bit integer; `standard`
// for switch value 0. The caller has checked that the value lies in 0 to 9.
double unit_divisor(int32_t sw, double standard) {
  if (sw == 0) return standard;
  int32_t p = 1;
  for (int32_t i = 0; i < sw; ++i) p *= 10;
  return static_cast<double>(p);
}

// Normalises the designation (columns 7-17 as characters 1-11 of CBEZA). False when its test
// fails.
bool normalise_designation(const Text<12>& CBEZA, const Text<5>& loop, Text<12>& CBEZ) {
  CBEZ.blank();
  const int32_t three = 3;
  const int32_t five = 5;
  const int32_t six = 6;
  if (CBEZA(6) == '.') {
    const char c13 = CBEZA(7);
    if (c13 == ' ' || c13 == '2') {
      // Line designation 'PPPPP.DNNNL'.
      if (ITSZAL(CBEZA.data() + 7, three) != 2) return false;
      if (kCA2T.find(CBEZA(11)) == std::string_view::npos) return false;
      CBEZ.put(1, CBEZA.sub(1, 6));
      CBEZ.put(7, c13 == ' ' ? "1 " : "2 ");
      CBEZ.put(9, CBEZA.sub(8, 11));
      return true;
    }
    // Loop designation: the loop number takes the place of the rest.
    if (ITSZAL(loop.data(), five) != 2) return false;
    int32_t number = 0;
    if (read_I(loop.view(), number) != kFieldOk) return false;
    CBEZ.put(1, CBEZA.sub(1, 6));
    CBEZ.put(7, "3");
    CBEZ.put(8, Rec().I(number, 5).view());
    return true;
  }
  // Numbered designation 'PPPPPNNNNNN'.
  if (ITSZAL(CBEZA.data() + 5, six) != 2) return false;
  CBEZ.put(1, CBEZA.sub(1, 5));
  CBEZ.put(7, CBEZA.sub(6, 11));
  return true;
}

// One call of the reader: its state and the listing of section 1.
class Reader {
 public:
  Reader(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, KeySets& keys, ZAEHL& zaehl,
         SCHALT& schalt, PBAUM& pbaum, const KAPAZ& kapaz, Listing& lst)
      : IERR_(IERR), CMELD_(CMELD), pts_(pts), sec_(sec), keys_(keys), zaehl_(zaehl), schalt_(schalt),
        pbaum_(pbaum), lst_(lst), cap_(kapaz) {
    // The array sizes bound every capacity, whatever the caller set.
    cap_.MAXPKT = std::min(cap_.MAXPKT, kMaxPkt);
    cap_.MAXSTR = std::min(cap_.MAXSTR, kMaxStr);
    cap_.MAXMST = std::min(cap_.MAXMST, kMaxMst);
    cap_.MAXBEO = std::min(cap_.MAXBEO, kMaxBeo);
    cap_.MAXINS = std::min(cap_.MAXINS, kMaxIns);
  }

  void run();

 private:
  enum class Next { Record, End, Failed };

  int32_t sw23() const { return schalt_.LOP(23); }
  void fail(int32_t code, std::string_view text);
  void fail_read() {
    fail(kBadSectionRecord,
         Rec().A(" **2100** FEHLER BEIM LESEN DER BEOBACHTUNGSDATEN **").A(" IN ZEILE ").I(counter_, 5).view());
  }
  void fail_end() {
    fail(kSectionsEnd, Rec()
                           .A(" **** UNERWARTETES ENDE DER BEOBACHTUNGSDATEI")
                           .A(" NACH ZEILE ")
                           .I(counter_, 5)
                           .A(" ****")
                           .view());
  }
  // Reads the next line into rec_ and counts it. False (after the failure) at the end of the
  // file or on a read error.
  bool next_line();
  void page_check(int32_t n) { SEIWEC(lst_, n, nk_, heads_); }
  void heading();
  void check_sum(int32_t H, int32_t S, int32_t WS);
  Next section(int32_t D1, int32_t V, int32_t D2, int32_t W, int32_t H, int32_t S, int32_t WS, char HK);
  // The steps of a section record, in their order, each false after its failure.
  // Columns 2-66 that are not stored as they stand.
  struct RecordRest {
    Text<5> loop;
    int32_t II = 0, LL = 0, date = 0;
  };
  // 1. and 2.: the next section number, for a record in the section format.
  bool new_section(int32_t& L);
  // 3. to 5.: both points, a blank district standing for the last one of its column.
  bool enter_points(int32_t L, int32_t D1, int32_t V, int32_t D2, int32_t W, int32_t& K1, int32_t& K2);
  // 6.: the rest of the record, field by field in record order.
  bool read_fields(int32_t L, RecordRest& rest);
  // 7.: the normalised designation.
  bool designation(int32_t L, const Text<5>& loop);
  // 8. and 9.: the keys, none negative, into their sets.
  bool enter_keys(int32_t L, int32_t II, int32_t LL);
  // 10. to 12.: the date and the flags of the kind of measurement and of the order.
  bool date_and_flags(int32_t L, int32_t date);
  // 13. to 15.: H, S and WS in m, km and mm.
  bool values(int32_t L, int32_t H, int32_t S, int32_t WS);
  // 17.: the section line of the listing.
  void section_line(int32_t L, const Text<5>& loop, int32_t K1, int32_t K2, char HK);
  bool enter_point(double X, int32_t direction, int32_t& K);
  bool enter_key(int32_t key, int32_t* set, int32_t& next, int32_t cap, int32_t code, const char* tag,
                 const char* what);
  Next foreign_block();
  void echo_line();
  void end();

  int32_t& IERR_;
  Cmeld& CMELD_;
  Points& pts_;
  Sections& sec_;
  KeySets& keys_;
  ZAEHL& zaehl_;
  SCHALT& schalt_;
  PBAUM& pbaum_;
  Listing& lst_;
  KAPAZ cap_;

  Text<kRecordLength> rec_;
  int32_t counter_ = 2;  // the title line and the control line
  // Sums in the file's units; 64 bits, so that a long file cannot overflow them.
  int64_t sumH_ = 0, sumS_ = 0, sumWS_ = 0;
  // Last non-zero district of point 1 and of point 2. Before the first one is given a blank
  // district counts as district 0: the identifier is then the point number alone.
  int32_t district1_ = 0, district2_ = 0;
  double divH_ = 100000.0, divS_ = 100.0;
  HeadLine heads_[4];
  int32_t nk_ = 0;
};

void Reader::fail(int32_t code, std::string_view text) {
  set_meld(CMELD_, 1, text);
  lst_.write(text);
  IERR_ = code;
  STOLIN(CMELD_);
}

bool Reader::next_line() {
  char buf[kLineBuffer];
  int len = 0;
  const int32_t rc = lst_.units.read_line(lst_.kanal.ISTRD, buf, kLineBuffer, len);
  if (rc == kReadEof) {
    fail_end();
    return false;
  }
  ++counter_;
  if (rc != kReadOk) {
    fail_read();
    return false;
  }
  rec_.assign(std::string_view(buf, static_cast<std::size_t>(std::clamp(len, 0, kLineBuffer))));
  return true;
}

void Reader::heading() {
  if (sw23() != 0) {
    heads_[0].assign(" 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN");
    heads_[1].assign(kLongRule);
    heads_[2].assign(column_heading());
    heads_[3].assign(kLongRule);
    nk_ = 2;
    page_check(15);
    lst_.write(" ");
    lst_.write(" ABKUERZUNGEN IM AUSDRUCK DER NIV-STRECKEN");
    lst_.write(kShortRule);
    for (const LegendLine& l : kLegend) lst_.write(Rec().A(l.left).T(55).A(l.right).view());
    lst_.write(kLongRule);
    lst_.write(column_heading());
    lst_.write(kLongRule);
    nk_ = 4;
  } else {
    heads_[0].assign(" 1. ABSCHNITT: SUMMENPROBE FUER H, S UND WS");
    heads_[1].assign(kShortRule);
    nk_ = 2;
    page_check(1);
    lst_.write(" ");
  }
}

void Reader::check_sum(int32_t H, int32_t S, int32_t WS) {
  sumH_ -= H;
  sumS_ -= S;
  sumWS_ -= WS;
  lst_.write(Rec().T(92).I(sumH_, 11).T(104).I(sumS_, 4).T(109).I(sumWS_, 3).T(122).I(counter_, 10).view());
  page_check(1);
  sumH_ = sumS_ = sumWS_ = 0;
}

// Point of a section end through the point tree, with its section list and degree.
bool Reader::enter_point(double X, int32_t direction, int32_t& K) {
  const int32_t L = zaehl_.NSTR;
  int32_t status = 0;
  IPSUCH(pts_, zaehl_, pbaum_, cap_, X, 1, K, status);
  if (status == 3) {
    fail(kTooManyPoints, Rec()
                             .A(" **2013**** FEHLER: MIT ")
                             .I(static_cast<long long>(zaehl_.NPKT) + 1, 6)
                             .A(" NIVP IN DEN STRECKEN")
                             .A(" IST DIE ZULAESSIGE ANZAHL VON ")
                             .I(cap_.MAXPKT, 6)
                             .A(" UEBERSCHRITTEN")
                             .view());
    return false;
  }
  if (status == 2) {
    pts_.LPS(K) = direction == 1 ? L : -L;
    pts_.KLJP(K) = 0;
    pts_.KSTM(K) = 0;  // no spur mark before the spur sections are set aside
  } else {
    LSS(sec_.LSS1, sec_.LSS2, pts_.LPS, K, L, direction);
  }
  pts_.KLJP(K) += 1;
  return true;
}

bool Reader::enter_key(int32_t key, int32_t* set, int32_t& next, int32_t cap, int32_t code, const char* tag,
                       const char* what) {
  int32_t ierr = 0;
  SETINT(key, set, next, cap, ierr);
  if (ierr == 0) return true;
  page_check(1);
  fail(code, Rec().A(" ").A(tag).I(next, 4).A(" IST DIE ZULAESSIGE").A(what).view());
  return false;
}

bool Reader::new_section(int32_t& L) {
  zaehl_.NSTR += 1;
  L = zaehl_.NSTR;
  if (L > cap_.MAXSTR) {
    fail(kTooManySections, Rec()
                               .A(" **2012**** FEHLER: MIT ")
                               .I(L, 6)
                               .A(" NIV-STRECKEN IST DIE")
                               .A(" ZULAESSIGE ANZAHL VON ")
                               .I(cap_.MAXSTR, 6)
                               .A(" UEBERSCHRITTEN")
                               .view());
    return false;
  }
  if (rec_(1) != '8') {
    fail(kSectionFormat,
         Rec().A(" **2018** ACHTUNG, FALSCHE FORMATKENNUNG ...").A(rec_.sub(1, 1)).A("...").view());
    echo_line();
    page_check(2);
    return false;
  }
  return true;
}

bool Reader::enter_points(int32_t L, int32_t D1, int32_t V, int32_t D2, int32_t W, int32_t& K1, int32_t& K2) {
  if (D1 != 0) district1_ = D1;
  if (D2 != 0) district2_ = D2;
  if (!enter_point(district1_ * 100000.0 + V, 1, K1)) return false;
  sec_.LSP1(L) = K1;
  if (!enter_point(district2_ * 100000.0 + W, 2, K2)) return false;
  sec_.LSP2(L) = K2;
  return true;
}

bool Reader::read_fields(int32_t L, RecordRest& rest) {
  rest.loop.assign(rec_.sub(2, 6));
  sec_.CBEZA(L).assign(rec_.sub(7, 18));
  if (read_I(rec_.sub(18, 21), sec_.ITRU(1, L)) != kFieldOk || read_I(rec_.sub(22, 25), sec_.ITRU(2, L)) != kFieldOk ||
      read_I(rec_.sub(26, 29), sec_.ITRU(3, L)) != kFieldOk || read_I(rec_.sub(30, 36), sec_.ITRU(4, L)) != kFieldOk ||
      read_I(rec_.sub(33, 34), rest.II) != kFieldOk || read_I(rec_.sub(35, 36), rest.LL) != kFieldOk) {
    fail_read();
    return false;
  }
  sec_.CMA(L).assign(rec_.sub(37, 37));
  if (read_I(rec_.sub(38, 39), sec_.MDJH(L)) != kFieldOk || read_I(rec_.sub(40, 45), rest.date) != kFieldOk) {
    fail_read();
    return false;
  }
  sec_.CRRZ(L).assign(rec_.sub(66, 66));
  return true;
}

bool Reader::designation(int32_t L, const Text<5>& loop) {
  // Column 18 belongs to the client key, not to the designation.
  sec_.CBEZA(L)(12) = ' ';
  if (!normalise_designation(sec_.CBEZA(L), loop, sec_.CBEZ(L))) {
    fail_read();
    return false;
  }
  return true;
}

bool Reader::enter_keys(int32_t L, int32_t II, int32_t LL) {
  const int32_t AG = sec_.ITRU(1, L);
  const int32_t VMST = sec_.ITRU(2, L);
  const int32_t BEO = sec_.ITRU(3, L);
  if (AG < 0 || VMST < 0 || BEO < 0 || II < 0 || LL < 0) {
    fail(kNegativeKey, Rec()
                           .A(" ")
                           .A("**2015** FEHLER: BEI VERM.STELLE, AUFTRAGGEBER")
                           .A(" ODER BEOBACHTER NEGATIVE SCHLUESSELZAHL")
                           .view());
    return false;
  }
  // A client key 0 means no client and is not entered.
  return (AG == 0 || enter_key(AG, keys_.MEST.data(), zaehl_.NMEST, cap_.MAXMST, kTooManyClients,
                               "**2017** WARNUNG: MIT ", " ANZAHL VON VERM.STELLEN UEBERSCHRITTEN")) &&
         enter_key(VMST, keys_.MEST.data(), zaehl_.NMEST, cap_.MAXMST, kTooManyClients, "**2017** WARNUNG: MIT ",
                   " ANZAHL VON VERM.STELLEN UEBERSCHRITTEN") &&
         enter_key(BEO, keys_.MBEO.data(), zaehl_.NBEO, cap_.MAXBEO, kTooManyObservers, "**2016** WARNUNG: MIT ",
                   " ANZAHL VON BEOBACHTERN UEBERSCHRITTEN") &&
         enter_key(II, keys_.MINS.data(), zaehl_.NINS, cap_.MAXINS, kTooManyInstruments, "**2014** WARNUNG: MIT ",
                   " ANZAHL VON INSTRUMENTEN UEBERSCHRITTEN") &&
         enter_key(LL, keys_.MLAT.data(), zaehl_.NLAT, cap_.MAXINS, kTooManyRods, "**2019** WARNUNG: MIT ",
                   " ANZAHL VON LATTENTYPEN UEBERSCHRITTEN");
}

bool Reader::date_and_flags(int32_t L, int32_t date) {
  sec_.MDAT(L) = sec_.MDJH(L) * 1000000 + date;

  // Kind of measurement: a digit, blank standing for 0. Anything else would have no flag.
  if (sec_.CMA(L)(1) == ' ') sec_.CMA(L)(1) = '0';
  const char ame = sec_.CMA(L)(1);
  if (ame < '0' || ame > '9') {
    fail(kBadKindOfMeasurement,
         Rec().A(" **** UNZULAESSIGE ART DER MESSUNG IN SPALTE 37 IN ZEILE ").I(counter_, 5).A(" ****").view());
    return false;
  }
  keys_.MART(ame - '0' + 1) = 1;

  // Seven digits at most: the order lies in 0 to 9.
  const int32_t F = error_limit_order(sec_.ITRU(4, L));
  keys_.MORD(F + 1) = 1;
  return true;
}

bool Reader::values(int32_t L, int32_t H, int32_t S, int32_t WS) {
  sec_.OEUS(L) = H / divH_;
  if (S == 0) {
    fail(kZeroDistance, " **2020** FEHLER:  MESSWEG IST  0000   *******");
    page_check(1);
    return false;
  }
  sec_.WEGS(L) = S / divS_;
  sec_.DIFF(L) = static_cast<double>(static_cast<float>(WS) / 10.0F);
  return true;
}

void Reader::section_line(int32_t L, const Text<5>& loop, int32_t K1, int32_t K2, char HK) {
  page_check(1);
  Rec r;
  r.T(3).A(rec_.sub(1, 1)).T(8).A(loop.view()).T(15).A(sec_.CBEZA(L).sub(1, 11));
  r.T(27).I(sec_.ITRU(1, L), 5).I(sec_.ITRU(2, L), 5).I(sec_.ITRU(3, L), 5);
  r.T(43).A(std::string_view(&HK, 1)).T(45).I(sec_.ITRU(4, L), 7);
  r.T(55).A(sec_.CMA(L).view()).T(57).I(sec_.MDAT(L), 8);
  r.T(65).F(pts_.PPKZ(K1), 13, 0).T(77).A(" ").T(78).F(pts_.PPKZ(K2), 13, 0).T(90).A(" ");
  r.T(92).A(sec_.CRRZ(L).view()).F(sec_.OEUS(L), 10, 5).F(sec_.WEGS(L), 5, 2).F(sec_.DIFF(L), 4, 1);
  r.T(122).I(counter_, 10);
  lst_.write(r.view());
}

// A section record, step by step; a step that fails leaves what the earlier ones stored.
Reader::Next Reader::section(int32_t D1, int32_t V, int32_t D2, int32_t W, int32_t H, int32_t S, int32_t WS,
                             char HK) {
  int32_t L = 0;
  int32_t K1 = 0;
  int32_t K2 = 0;
  RecordRest rest;
  if (!new_section(L) || !enter_points(L, D1, V, D2, W, K1, K2) || !read_fields(L, rest) ||
      !designation(L, rest.loop) || !enter_keys(L, rest.II, rest.LL) || !date_and_flags(L, rest.date) ||
      !values(L, H, S, WS))
    return Next::Failed;
  // 16. and 17.
  sumH_ += H;
  sumS_ += S;
  sumWS_ += WS;
  if (sw23() > 0) section_line(L, rest.loop, K1, K2, HK);
  return Next::Record;
}

// The record as read, its column groups spread over the listing columns.
void Reader::echo_line() {
  Rec r;
  r.T(3).A(rec_.sub(1, 1)).T(8).A(rec_.sub(2, 6)).T(15).A(rec_.sub(7, 17)).T(28).A(rec_.sub(18, 21));
  r.T(33).A(rec_.sub(22, 25)).T(38).A(rec_.sub(26, 29)).T(43).A(rec_.sub(30, 30)).T(45).A(rec_.sub(31, 37));
  r.T(55).A(rec_.sub(38, 38)).T(57).A(rec_.sub(39, 46)).T(67).A(rec_.sub(47, 56)).T(80).A(rec_.sub(57, 66));
  r.T(92).A(rec_.sub(67, 67)).T(94).A(rec_.sub(68, 76)).T(104).A(rec_.sub(77, 80)).T(109).A(rec_.sub(81, 83));
  r.T(120).I(counter_, 10);
  lst_.write(r.view());
}

// The sections that do not belong to the network, from the record that starts them to the end
// record: listed only, never stored or compared.
Reader::Next Reader::foreign_block() {
  if (sw23() > 0) {
    echo_line();
    lst_.write(kStarRule);
    lst_.write(Rec().A(" ").X(19).A("ENDE DER NETZEIGENEN NIV-STRECKEN").view());
    lst_.write(kStarRule);
    page_check(4);
  }
  for (;;) {
    if (!next_line()) return Next::Failed;
    if (sw23() > 0) {
      page_check(1);
      double H = 0.0;
      double S = 0.0;
      double WS = 0.0;
      if (read_F(rec_.sub(67, 75), 5, H) != kFieldOk || read_F(rec_.sub(76, 79), 2, S) != kFieldOk ||
          read_F(rec_.sub(80, 82), 1, WS) != kFieldOk) {
        fail_read();
        return Next::Failed;
      }
      Rec r;
      r.T(3).A(rec_.sub(1, 1)).T(8).A(rec_.sub(2, 6)).T(15).A(rec_.sub(7, 17)).T(28).A(rec_.sub(18, 21));
      r.T(33).A(rec_.sub(22, 25)).T(38).A(rec_.sub(26, 29)).T(43).A(rec_.sub(83, 83)).T(45).A(rec_.sub(30, 36));
      r.T(55).A(rec_.sub(37, 37)).T(57).A(rec_.sub(38, 45)).T(67).A(rec_.sub(46, 55)).T(80).A(rec_.sub(56, 65));
      r.T(92).A(rec_.sub(66, 66)).F(H, 10, 5).F(S, 5, 2).F(WS, 4, 1).X(1).T(120).I(counter_, 10);
      lst_.write(r.view());
    }
    if (LOGINT(rec_.data() + 50, 5) == -99) {
      if (sw23() > 0) {
        lst_.write(kStarRule);
        lst_.write(Rec().A(" ").X(19).A("ENDE DER NETZFREMDEN NIV-STRECKEN").view());
        lst_.write(kStarRule);
        page_check(3);
      }
      return Next::End;
    }
  }
}

void Reader::end() {
  if (sw23() > 0) lst_.write(" ENDE NIV-STRECKEN-LISTE");
  schalt_.NPSATZ(1) = zaehl_.NPKT;
  zaehl_.NMEST -= 1;
  zaehl_.NBEO -= 1;
  zaehl_.NINS -= 1;
  zaehl_.NLAT -= 1;
}

void Reader::run() {
  zaehl_.NMEST = zaehl_.NBEO = zaehl_.NINS = zaehl_.NLAT = 1;
  zaehl_.NSTR = 0;
  zaehl_.NPKT = 0;
  for (int i = 1; i <= 10; ++i) {
    keys_.MART(i) = 0;
    keys_.MORD(i) = 0;
  }

  // Units of H and S: a power of ten beyond 9 has no 32-bit form, so such switches end the
  // run before anything is listed or read.
  const int32_t sw21 = schalt_.LOP(21);
  const int32_t sw22 = schalt_.LOP(22);
  if (sw21 < 0 || sw21 > 9 || sw22 < 0 || sw22 > 9) {
    fail(kBadUnitSwitch, " **** STEUERPARAMETER 21 ODER 22 AUSSERHALB 0 BIS 9 ****");
    return;
  }
  divH_ = unit_divisor(sw21, 100000.0);
  divS_ = unit_divisor(sw22, 100.0);

  lst_.seikon.LREST = 0;
  heading();

  for (;;) {
    if (!next_line()) return;
    int32_t D1 = 0, V5 = 0, D2 = 0, W5 = 0, H = 0, S = 0, WS = 0;
    if (read_I(rec_.sub(46, 50), D1) != kFieldOk || read_I(rec_.sub(51, 55), V5) != kFieldOk ||
        read_I(rec_.sub(56, 60), D2) != kFieldOk || read_I(rec_.sub(61, 65), W5) != kFieldOk ||
        read_I(rec_.sub(67, 75), H) != kFieldOk || read_I(rec_.sub(76, 79), S) != kFieldOk ||
        read_I(rec_.sub(80, 82), WS) != kFieldOk) {
      fail_read();
      return;
    }
    const char HK = rec_(83);
    // The point numbers count trailing blanks as zeros, so marks must stand right-justified.
    const int32_t V = LOGINT(rec_.data() + 50, 5);
    const int32_t W = LOGINT(rec_.data() + 60, 5);
    if (V == 0) {
      check_sum(H, S, WS);
    } else if (V > 0) {
      if (section(D1, V, D2, W, H, S, WS, HK) == Next::Failed) return;
    } else if (V == -88 || V == -77) {
      if (foreign_block() == Next::Failed) return;
      break;
    }
    if (V == -99) break;
  }
  end();
}

}  // namespace

void BEOLIS(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, KeySets& keys, ZAEHL& zaehl,
            SCHALT& schalt, PBAUM& pbaum, const KAPAZ& kapaz, Listing& lst) {
  Reader(IERR, CMELD, pts, sec, keys, zaehl, schalt, pbaum, kapaz, lst).run();
}

}  // namespace tarvo8
