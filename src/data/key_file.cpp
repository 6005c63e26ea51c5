#include "data/key_file.h"

#include <algorithm>
#include <string_view>

#include "control/misclosure_adapter.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Every line of the key file is looked at in its first 50 columns; the rest of a longer
// line is never stored, so an over-long line costs nothing but the time to pass it.
constexpr int kLineWidth = 50;

// Blocks of the key file by their position: 1 to 4 the key sets, 8 the kinds of
// measurement, 17 the error-limit orders; the others are passed over.
constexpr int kBlockKinds = 8;
constexpr int kBlockOrders = 17;

// One line of the key file, blank-padded to 50 columns.
struct KeyLine {
  Text<kLineWidth> t;
  bool is_end() const { return t.sub(1, 4) == std::string_view(" -99"); }
  bool is_comment() const { return t(1) == '*'; }
  // The I4 key of columns 1-4; false when the field is not a whole number.
  bool key(int32_t& k) const { return read_I(t.sub(1, 4), k) == kFieldOk; }
};

// The key file as a sequence of lines. A read failure counts as the end of the file: the
// step has no error code, so whatever was read before it is all there is.
class KeyReader {
 public:
  KeyReader(UnitTable& units, int32_t unit) : units_(units), unit_(unit) {}

  bool next(KeyLine& line) {
    if (ended_) return false;
    char buf[kLineWidth];
    int len = 0;
    if (units_.read_line(unit_, buf, kLineWidth, len) != kReadOk) {
      ended_ = true;
      return false;
    }
    line.t.assign(std::string_view(buf, static_cast<std::size_t>(len)));
    return true;
  }

  // Passes over the lines up to and including the next end line; false at the end of the file.
  bool skip_block() {
    KeyLine line;
    while (next(line)) {
      if (line.is_end()) return true;
    }
    return false;
  }

 private:
  UnitTable& units_;
  int32_t unit_;
  bool ended_ = false;
};

// Texts of one key set: the keys that occur, their count and the width of their texts.
template <int N, int W>
struct KeySet {
  Array1<int32_t, N>& keys;
  Array1<Text<W>, N>& texts;
  int32_t& count;
  const char* title;
};

// Every key of the set gets "N.V."; an empty set gets the single key 0.
template <int N, int W>
void preset(KeySet<N, W> s) {
  if (s.count < 1) {
    s.count = 1;
    s.keys(1) = 0;
    s.texts(1).assign("N.V.");
    return;
  }
  const int32_t n = std::min<int32_t>(s.count, N);
  for (int32_t i = 1; i <= n; ++i) s.texts(i).assign("N.V.");
}

class KeyListing {
 public:
  explicit KeyListing(Listing& lst) : lst_(lst) {
    heads_[0].assign(" ZU 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN");
    heads_[1].assign(" ----------------------------------------------------");
    heads_[2].assign(" VORKOMMENDE SCHLUESSEL UND IHRE BEDEUTUNG");
  }
  void ask(int32_t n) { SEIWEC(lst_, n, 3, heads_); }
  void ask2(int32_t n1, int32_t n2) { SEIWE2(lst_, n1, n2, 3, heads_); }
  void put(std::string_view s) { lst_.write(s); }
  void put(const Rec& r) { lst_.write(r.view()); }

 private:
  Listing& lst_;
  HeadLine heads_[3];
};

// Blocks 1 to 4: the key lines whose key occurs get their text (columns 6 on) and a line in
// the listing. False when the file ended before the block's end line.
template <int N, int W>
bool read_key_block(KeyReader& in, KeyListing& out, KeySet<N, W> s) {
  out.ask(2);
  out.put(s.title);
  const int32_t n = std::min<int32_t>(s.count, N);
  KeyLine line;
  while (in.next(line)) {
    if (line.is_end()) return true;
    if (line.is_comment()) continue;
    int32_t key = 0;
    // A key field that is not a whole number is passed over like a key that no set holds;
    // ending the block there would read the block's remaining lines as the next block.
    if (!line.key(key)) continue;
    for (int32_t i = 1; i <= n; ++i) {
      if (s.keys(i) != key) continue;
      s.texts(i).assign(line.t.sub(6, 5 + W));
      out.ask(1);
      out.put(Rec().A(" ").I(key, 10).X(1).A(s.texts(i).view(), W));
      break;
    }
  }
  return false;
}

// Blocks 8 and 17: texts of the keys 0 to 9 (columns 6-44); returns through `counted` the
// number of lines whose key is flagged as occurring. False when the file ended first.
bool read_code_block(KeyReader& in, Array1<Text<50>, 10>& texts, const Array1<int32_t, 10>& occurs,
                     int32_t& counted) {
  KeyLine line;
  while (in.next(line)) {
    if (line.is_end()) return true;
    if (line.is_comment()) continue;
    int32_t key = 0;
    if (!line.key(key) || key < 0 || key > 9) continue;
    texts(key + 1).assign(line.t.sub(6, 44));
    if (occurs(key + 1) == 1) ++counted;
  }
  return false;
}

// Reads the key file; stops at its end, wherever that falls. The two counts receive the
// lines counted in blocks 8 and 17.
void read_key_file(KeyReader& in, KeyListing& out, KeySets& k, ZAEHL& z, int32_t& kinds_counted,
                   int32_t& orders_counted) {
  // An end of the file before block 4 is complete ends the reading as it does in the later
  // blocks: the legends and lists below are printed with the texts found so far.
  if (!read_key_block(in, out, KeySet<kMaxMst, 32>{k.MEST, k.CMEST, z.NMEST,
                                                   "0AUFTRAGGEBER (AG) UND VERMESSUNGSSTELLEN (VMST):"}))
    return;
  if (!read_key_block(in, out, KeySet<kMaxBeo, 16>{k.MBEO, k.CBEO, z.NBEO, "0BEOBACHTER (BEO):"})) return;
  if (!read_key_block(in, out, KeySet<kMaxIns, 8>{k.MINS, k.CINS, z.NINS, "0INSTRUMENTE (I):"})) return;
  if (!read_key_block(in, out, KeySet<kMaxIns, 8>{k.MLAT, k.CLAT, z.NLAT, "0LATTEN (L):"})) return;
  for (int block = 5; block < kBlockKinds; ++block) {
    if (!in.skip_block()) return;
  }
  if (!read_code_block(in, k.CART, k.MART, kinds_counted)) return;
  for (int block = kBlockKinds + 1; block < kBlockOrders; ++block) {
    if (!in.skip_block()) return;
  }
  if (!read_code_block(in, k.CORD, k.MORD, orders_counted)) return;
  KeyLine rest;
  while (in.next(rest)) {
  }
}

void print_origin_legend(KeyListing& out) {
  out.ask(6);
  out.put(Rec().A("0HERKUNFT DES MESSUNGSELEMENTES (HK):").T(60).A(" ABLESEFOLGE (A):"));
  out.put(Rec().A(" R  =  MIT PROGRAMM ERFASST UND WEITERVERARBEITET").T(60).A(" 11 =  RVVR RVVR     77 =  RV   RV"));
  out.put(Rec().A(" Z  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS R )").T(60).A(" 12 =  RVVR VRRV     78 =  RV   VR"));
  out.put(Rec().A("    =  EINGABE AUS KONVENTIONELLER DATENERFASSUNG").T(60).A(" 34 =  RRVV VVRR"));
  out.put(" X  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS   )");
}

// The orders that occur, each with its text and, where the misclosure layer has one, the
// formula of the permissible section misclosure for the state key of switch 19.
void print_orders(KeyListing& out, const KeySets& k, int32_t land, int32_t counted) {
  out.ask2(counted + 2, 2);
  out.put(" ");
  out.put(" ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:");
  for (int32_t f = 0; f <= 9; ++f) {
    if (k.MORD(f + 1) != 1) continue;
    Text<256> formula;
    int32_t ist = 1;
    WEXALORD(land, f, 1, formula, ist);
    out.ask2(1, 1);
    Rec r;
    r.A(" ").I(f, 10).X(1).A(k.CORD(f + 1).sub(1, 20));
    if (ist == 0) {
      UPPCAS(formula.data(), formula.data(), 38);
      r.A(" ZS(").I(f, 1).A(") = ").A(formula.sub(1, 38));
    }
    out.put(r);
  }
}

void print_kinds(KeyListing& out, const KeySets& k, int32_t counted) {
  out.ask2(counted + 2, 2);
  out.put(" ");
  out.put(" ART DER MESSUNG:");
  for (int32_t d = 0; d <= 9; ++d) {
    if (k.MART(d + 1) != 1) continue;
    out.ask2(1, 1);
    out.put(Rec().A(" ").I(d, 10).X(1).A(k.CART(d + 1).view(), 50));
  }
}

void print_rod_legend(KeyListing& out) {
  out.ask(13);
  out.put("0LATTENVERBESSERUNG (LV):");
  out.put(" R  =  ROHES NIVELLEMENT");
  out.put(" D  =  DURCHSCHNITTLICHE LATTENVERBESSERUNG ANGEBRACHT");
  out.put(" E  =  DURCHSCHNITTLICHE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT");
  out.put(" F  =  WIE E JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT");
  out.put(" G  =  TEMPERATURVERBESSERUNG MIT PAUSCHALEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT");
  out.put(" H  =  TEMPERATURVERBESSERUNG MIT INDIVIDUELLEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT");
  out.put(" M  =  MITTLERE LATTENVERBESSERUNG ANGEBRACHT");
  out.put(" N  =  MITTLERE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT");
  out.put("       (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)");
  out.put(" O  =  WIE N JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT");
  out.put(" S  =  STRICHVERBESSERUNG ANGEBRACHT");
  out.put(" T  =  STRICH- UND TEMPERATURVERBESSERUNG ANGEBRACHT");
  out.put("       (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)");
  out.put(" U  =  WIE T JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT");
}

}  // namespace

void KEYLIS(KeySets& keys, ZAEHL& zaehl, const SCHALT& schalt, Listing& lst) {
  // Every key that occurs shows "N.V." until the key file gives it a text, and every set
  // holds at least one key from here on.
  preset(KeySet<kMaxMst, 32>{keys.MEST, keys.CMEST, zaehl.NMEST, nullptr});
  preset(KeySet<kMaxBeo, 16>{keys.MBEO, keys.CBEO, zaehl.NBEO, nullptr});
  preset(KeySet<kMaxIns, 8>{keys.MINS, keys.CINS, zaehl.NINS, nullptr});
  preset(KeySet<kMaxIns, 8>{keys.MLAT, keys.CLAT, zaehl.NLAT, nullptr});
  for (int i = 1; i <= 10; ++i) {
    keys.CART(i).blank();
    keys.CORD(i).blank();
  }
  lst.seikon.LREST = 0;

  KeyListing out(lst);
  KeyReader in(lst.units, lst.kanal.ISCHD);
  int32_t kinds_counted = 0;
  int32_t orders_counted = 0;
  read_key_file(in, out, keys, zaehl, kinds_counted, orders_counted);

  print_origin_legend(out);
  print_orders(out, keys, schalt.LOP(19), orders_counted);
  print_kinds(out, keys, kinds_counted);
  print_rod_legend(out);
  lst.units.close(lst.kanal.ISCHD);
}

}  // namespace tarvo8
