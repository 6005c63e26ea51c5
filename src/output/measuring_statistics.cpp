#include "output/measuring_statistics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>

#include "outside/misclosure.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

enum Table { kClients = 1, kForClients, kOwnWork, kObservers, kInstruments };

int32_t instrument_of(int32_t code) { return code / 100 - 100 * (code / 10000); }

// Accumulators of one row, or of one table's sums.
struct Row {
  double DKM = 0.0, EKM = 0.0, Q = 0.0;
  int32_t ND = 0, NE = 0;
  int32_t key = 0;  // client (table 2) or office (table 4) of the row's last section
  double m1() const { return ND > 0 ? std::sqrt(Q / static_cast<double>(static_cast<float>(ND))) : 0.0; }
};

// The printing side of FEBER, shared by both ways of finding a row's sections.
class Printer {
 public:
  Printer(const Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const SCHALT& schalt, Listing& lst)
      : sec_(sec), keys_(keys), zaehl_(zaehl), lst_(lst) {
    heads_[0].assign(" STATISTIK DER MESSLEISTUNG");
    heads_[1].assign(" --------------------------");
    // Per order 0 to 9 whether it is given wrongly: no text in the key file, or unknown to the
    // misclosure layer (orders without a limit by definition are known).
    for (int32_t f = 0; f <= 9; ++f) {
      double zl = 0.0, zu = 0.0;
      int32_t ist = 0;
      WSTR(schalt.LOP(19), f, 1.0, zl, zu, ist);
      bad_order_[static_cast<std::size_t>(f)] = keys.CORD(f + 1).is_blank() || ist == 1 || ist == 2;
    }
  }

  void ask(int32_t n) { SEIWEC(lst_, n, 2, heads_); }
  void put(std::string_view r) { lst_.write(r); }

  // Step 8: counts section L into the row (and into the table's sums when given); `report`
  // lets a wrongly given order be reported here.
  void count(int32_t L, Row& row, Row* sums, bool report = false) {
    const int32_t code = sec_.ITRU(4, L);
    const int32_t F = error_limit_order(code);
    if (report && (F < 0 || F > 9 || bad_order_[static_cast<std::size_t>(F)])) {
      ask(1);
      put(Rec().A(" **2056** FEHLERGRENZE FALSCH ANGEGEBEN").A("          STRECKE NR.").I(L, 5)
              .A(" SPALTEN 30-36: ").I(code, 7).view());
    }
    const double W = sec_.WEGS(L);
    if (F < 8) {
      row.ND += 1;
      row.DKM += W;
      row.Q += sec_.DIFF(L) * sec_.DIFF(L) / W * 0.25;
      if (sums != nullptr) {
        sums->ND += 1;
        sums->DKM += W;
      }
    } else {
      row.NE += 1;
      row.EKM += W;
      if (sums != nullptr) {
        sums->NE += 1;
        sums->EKM += W;
      }
    }
  }

  void head(std::string_view first, std::string_view second) {
    ask(4);
    put(first);
    put(second);
    put(Rec().A(" ").X(39).A("DKM    N     EKM   N     M1    N").view());
  }
  void empty() {
    ask(1);
    put(Rec().A(" ").X(39).A("--- ENTFAELLT ---").view());
  }
  void sum(const Row& s) {
    ask(2);
    put(Rec().A(" ").X(27).A(std::string(44, '-')).view());
    put(Rec().A(" ").X(27).A("SUMME").F(s.DKM, 10, 2).I(s.ND, 5).F(s.EKM, 8, 2).I(s.NE, 4).A("      -    -").view());
  }
  // Text of key `key` in MEST, or nothing when the set lacks it.
  const Text<32>* mest_text(int32_t key) const {
    for (int32_t j = 1; j <= zaehl_.NMEST; ++j) {
      if (keys_.MEST(j) == key) return &keys_.CMEST(j);
    }
    return nullptr;
  }
  // "(" DKM ND EKM NE ")" m1 ND, and the text at column 80 when there is one.
  void bracketed(Rec& r, const Row& row, const Text<32>* text) {
    r.A("(").F(row.DKM, 7, 2).I(row.ND, 5).F(row.EKM, 8, 2).I(row.NE, 4).A(")").F(row.m1(), 6, 2).I(row.ND, 5);
    if (text != nullptr) r.T(80).A(text->view());
    ask(1);
    put(r.view());
  }

  HeadLine heads_[2];

 private:
  const Sections& sec_;
  const KeySets& keys_;
  const ZAEHL& zaehl_;
  Listing& lst_;
  std::array<bool, 10> bad_order_{};
};

// The listing, given a walk that visits, for table t and row i, the sections of that row in
// ascending section order.
template <class Walk>
void print_statistics(Printer& p, const Sections& sec, const KeySets& keys, const ZAEHL& zaehl,
                      const MESSL& messl, Walk&& walk) {
  // Precision figures.
  p.put(" FEHLERBERECHNUNG UND STATISTIK DER MESSLEISTUNG");
  p.put(" -----------------------------------------------");
  p.put(" ");
  p.put(Rec().A(" DIE STANDARDABWEICHUNG SS FUER DAS NETZ BETRAEGT").F(messl.SS, 10, 2).A(" MM").view());
  p.put(Rec().A("      (AUS ").I(messl.NSS, 5).A(" STRECKEN BERECHNET)").view());
  p.put(" ");
  p.put(Rec().A(" DIE STANDARDABWEICHUNG SL FUER DAS NETZ BETRAEGT").F(messl.SL, 10, 2).A(" MM").view());
  p.put(Rec().A("      (AUS ").I(messl.NSL, 5).A(" LINIEN BERECHNET)").view());
  p.ask(2);
  p.put(" ");
  p.put(" STATISTIK DER MESSLEISTUNGEN");

  // Table 1: clients.
  p.head("0VERGABEARBEITEN", "   -  MESSLEISTUNGEN DER AUFTRAGGEBER");
  Row sums;
  bool rows1 = false;
  for (int32_t i = 1; i <= zaehl.NMEST; ++i) {
    Row row;
    if (keys.MEST(i) != 0) walk(kClients, i, [&](int32_t L) { p.count(L, row, &sums, true); });
    if (row.ND + row.NE == 0) continue;
    p.ask(1);
    p.put(Rec().A(" ").A(keys.CMEST(i).view()).F(row.DKM, 10, 2).I(row.ND, 5).F(row.EKM, 8, 2).I(row.NE, 4)
              .A("      -    -").view());
    rows1 = true;
  }
  if (!rows1) p.empty();

  // Table 2: offices working for a client, each with the client of its last section; the
  // rows add to no sums, the sum line repeats table 1's.
  {
    const Rec h = Rec().A("0  -  (MESSLEISTUNGEN UND) STANDARDABW. BEI ARBEITEN").A(" BEAUFTRAGTER STELLEN").T(80)
                      .A("AUFTRAGGEBER");
    p.head(h.view(), " ");
  }
  bool rows2 = false;
  for (int32_t i = 1; i <= zaehl.NMEST; ++i) {
    Row row;
    walk(kForClients, i, [&](int32_t L) {
      p.count(L, row, nullptr);
      row.key = sec.ITRU(1, L);
    });
    if (row.ND + row.NE == 0) continue;
    Rec r;
    r.A(" ").A(keys.CMEST(i).view()).A("  ");
    p.bracketed(r, row, p.mest_text(row.key));
    rows2 = true;
  }
  if (!rows2) p.empty();
  if (rows1 || rows2) p.sum(sums);

  // Table 3: own work.
  p.head("0MESSLEISTUNGEN UND STANDARDABW. BEI ARBEITEN IN EIGENER REGIE", " ");
  sums = Row();
  for (int32_t i = 1; i <= zaehl.NMEST; ++i) {
    Row row;
    walk(kOwnWork, i, [&](int32_t L) { p.count(L, row, &sums, true); });
    if (row.ND + row.NE == 0) continue;
    p.ask(1);
    p.put(Rec().A(" ").A(keys.CMEST(i).view()).F(row.DKM, 10, 2).I(row.ND, 5).F(row.EKM, 8, 2).I(row.NE, 4)
              .F(row.m1(), 7, 2).I(row.ND, 5).view());
  }
  p.sum(sums);

  // Table 4: observers, each with the office of its last section.
  {
    const Rec h = Rec().A("0(MESSLEISTUNGEN UND) STANDARDABW. DER BEOBACHTER").X(22).T(80).A("VERMESSUNGSSTELLE");
    p.head(h.view(), " ");
  }
  sums = Row();
  for (int32_t j = 1; j <= zaehl.NBEO; ++j) {
    Row row;
    walk(kObservers, j, [&](int32_t L) {
      p.count(L, row, &sums);
      row.key = sec.ITRU(2, L);
    });
    if (row.ND + row.NE == 0) continue;
    Rec r;
    r.A(" ").A(keys.CBEO(j).view()).X(18);
    p.bracketed(r, row, p.mest_text(row.key));
  }
  p.sum(sums);

  // Table 5: instrument types.
  p.head("0(MESSLEISTUNGEN UND) STANDARDABW. DER INSTRUMENTENTYPEN", " ");
  sums = Row();
  for (int32_t k = 1; k <= zaehl.NINS; ++k) {
    Row row;
    walk(kInstruments, k, [&](int32_t L) { p.count(L, row, &sums); });
    if (row.ND + row.NE == 0) continue;
    Rec r;
    r.A(" ").A(keys.CINS(k).view()).X(26);
    p.bracketed(r, row, nullptr);
  }
  p.sum(sums);
}

// Whether section L belongs to table t, and the key that chooses its row.
bool table_key(const Sections& sec, int t, int32_t L, int32_t& key) {
  switch (t) {
    case kClients: key = sec.ITRU(1, L); return key != 0;
    case kForClients: key = sec.ITRU(2, L); return sec.ITRU(1, L) != 0;
    case kOwnWork: key = sec.ITRU(2, L); return sec.ITRU(1, L) == 0;
    case kObservers: key = sec.ITRU(3, L); return true;
    default: key = instrument_of(sec.ITRU(4, L)); return true;
  }
}

// The key of row i of table t.
int32_t row_key(const KeySets& keys, int t, int32_t i) {
  if (t == kObservers) return keys.MBEO(i);
  if (t == kInstruments) return keys.MINS(i);
  return keys.MEST(i);
}
int32_t row_count(const ZAEHL& zaehl, int t) {
  if (t == kObservers) return zaehl.NBEO;
  if (t == kInstruments) return zaehl.NINS;
  return zaehl.NMEST;
}

// The sections of one table chained per key: the rows of a key set share one chain per
// distinct key (a key set holds each key once, but a repeated key would share it too).
class Chains {
 public:
  static constexpr int kMaxKeys = std::max(kMaxMst, std::max(kMaxBeo, kMaxIns));

  Chains(Sections& sec, const KeySets& keys, const ZAEHL& zaehl) : sec_(sec), keys_(keys), zaehl_(zaehl) {}

  // Builds the chains of table t: one walk over the sections.
  void build(int t) {
    table_ = t;
    n_ = std::clamp(row_count(zaehl_, t), 0, kMaxKeys);
    for (int32_t i = 1; i <= n_; ++i) sorted_[static_cast<std::size_t>(i - 1)] = {row_key(keys_, t, i), i};
    std::sort(sorted_.data(), sorted_.data() + n_);
    for (int32_t i = 0; i <= n_; ++i) head_[static_cast<std::size_t>(i)] = tail_[static_cast<std::size_t>(i)] = 0;
    for (int32_t L = 1; L <= zaehl_.NSTR; ++L) {
      int32_t key = 0;
      if (!table_key(sec_, t, L, key)) continue;
      const int32_t c = chain_of(key);
      if (c == 0) continue;
      sec_.LSNX(L) = 0;
      if (tail_[static_cast<std::size_t>(c)] == 0) {
        head_[static_cast<std::size_t>(c)] = L;
      } else {
        sec_.LSNX(tail_[static_cast<std::size_t>(c)]) = L;
      }
      tail_[static_cast<std::size_t>(c)] = L;
    }
  }

  template <class Visit>
  void walk(int t, int32_t i, Visit&& visit) {
    if (t != table_) build(t);
    const int32_t c = chain_of(row_key(keys_, t, i));
    for (int32_t L = c == 0 ? 0 : head_[static_cast<std::size_t>(c)]; L != 0; L = sec_.LSNX(L)) visit(L);
  }

 private:
  // Chain of a key: the first row holding it (by the smallest row among equal keys), 0 for none.
  int32_t chain_of(int32_t key) const {
    const auto* end = sorted_.data() + n_;
    const auto* it = std::lower_bound(sorted_.data(), end, std::pair<int32_t, int32_t>{key, 0});
    return it != end && it->first == key ? it->second : 0;
  }

  Sections& sec_;
  const KeySets& keys_;
  const ZAEHL& zaehl_;
  int table_ = 0;
  int32_t n_ = 0;
  std::array<std::pair<int32_t, int32_t>, kMaxKeys> sorted_{};
  std::array<int32_t, kMaxKeys + 1> head_{};
  std::array<int32_t, kMaxKeys + 1> tail_{};
};

void start(Listing& lst) {
  lst.seikon.LREST = 0;
  SEIWEC(lst, 8, 0, nullptr);
}

}  // namespace

void FEBER(Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const SCHALT& schalt, const MESSL& messl,
           Listing& lst) {
  start(lst);
  Printer p(sec, keys, zaehl, schalt, lst);
  Chains chains(sec, keys, zaehl);
  print_statistics(p, sec, keys, zaehl, messl,
                   [&](int t, int32_t i, auto&& visit) { chains.walk(t, i, visit); });
}

void FEBER_by_scan(const Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const SCHALT& schalt,
                   const MESSL& messl, Listing& lst) {
  start(lst);
  Printer p(sec, keys, zaehl, schalt, lst);
  print_statistics(p, sec, keys, zaehl, messl, [&](int t, int32_t i, auto&& visit) {
    const int32_t want = row_key(keys, t, i);
    for (int32_t L = 1; L <= zaehl.NSTR; ++L) {
      int32_t key = 0;
      if (table_key(sec, t, L, key) && key == want) visit(L);
    }
  });
}

}  // namespace tarvo8
