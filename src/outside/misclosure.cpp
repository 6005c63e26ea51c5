#include "outside/misclosure.h"

#include <cmath>
#include <cstddef>
#include <cstring>
#include <string_view>

namespace tarvo8 {
namespace {

// A permissible value grows with the square root of the length: |Z| <= c * sqrt(L), c in mm,
// L in km. A null text marks an order without a limit.
struct Limit {
  double c;
  const char* text;
};

// Kinds in the order of the operations: section difference, loop misclosure, line deviation.
constexpr int kKinds = 3;
constexpr int kOrders = 10;  // orders 0 to 9

struct OrderLimits {
  Limit kind[kKinds];
};
struct LimitSet {
  OrderLimits order[kOrders];
};

constexpr Limit kNone{0.0, nullptr};

// General limits, used by the key 0 and by the federal states; per order 0 to 9 the section
// difference, the loop misclosure and the line deviation. The looser the order, the larger the
// coefficient; a loop or a line may close worse than a single section.
constexpr LimitSet kGeneral{{
  /*0*/ {{kNone, kNone, kNone}},
  /*1*/ {{{2.0, "2.0 MM * WURZEL(L)"}, {2.5, "2.5 MM * WURZEL(L)"}, {3.0, "3.0 MM * WURZEL(L)"}}},
  /*2*/ {{{3.0, "3.0 MM * WURZEL(L)"}, {4.0, "4.0 MM * WURZEL(L)"}, {4.5, "4.5 MM * WURZEL(L)"}}},
  /*3*/ {{{4.0, "4.0 MM * WURZEL(L)"}, {5.0, "5.0 MM * WURZEL(L)"}, {6.0, "6.0 MM * WURZEL(L)"}}},
  /*4*/ {{{6.0, "6.0 MM * WURZEL(L)"}, {8.0, "8.0 MM * WURZEL(L)"}, {9.0, "9.0 MM * WURZEL(L)"}}},
  /*5*/ {{{8.0, "8.0 MM * WURZEL(L)"}, {10.0, "10.0 MM * WURZEL(L)"},
          {12.0, "12.0 MM * WURZEL(L)"}}},
  /*6*/ {{{12.0, "12.0 MM * WURZEL(L)"}, {15.0, "15.0 MM * WURZEL(L)"},
          {18.0, "18.0 MM * WURZEL(L)"}}},
  /*7*/ {{kNone, kNone, kNone}},
  /*8*/ {{{20.0, "20.0 MM * WURZEL(L)"}, {25.0, "25.0 MM * WURZEL(L)"},
          {30.0, "30.0 MM * WURZEL(L)"}}},
  /*9*/ {{{30.0, "30.0 MM * WURZEL(L)"}, {40.0, "40.0 MM * WURZEL(L)"},
          {45.0, "45.0 MM * WURZEL(L)"}}},
}};

// Precise levelling of the federal survey: stricter in the first two orders, general after.
constexpr LimitSet kFederalSurvey{{
  /*0*/ {{kNone, kNone, kNone}},
  /*1*/ {{{1.5, "1.5 MM * WURZEL(L)"}, {2.0, "2.0 MM * WURZEL(L)"}, {2.5, "2.5 MM * WURZEL(L)"}}},
  /*2*/ {{{2.5, "2.5 MM * WURZEL(L)"}, {3.5, "3.5 MM * WURZEL(L)"}, {4.0, "4.0 MM * WURZEL(L)"}}},
  /*3-9*/ kGeneral.order[3], kGeneral.order[4], kGeneral.order[5], kGeneral.order[6],
  kGeneral.order[7], kGeneral.order[8], kGeneral.order[9],
}};

struct KeyEntry {
  int32_t key;
  const char* name;  // Latin-1, capitals
  const LimitSet* limits;
};

// The listed keys in the order NLAND/KLAND give them. Key 0 must stay first: it is the
// fallback for an unlisted key and the default of a run. The states carry their official codes;
// key 20 is a made-up federal survey agency, as the demo's offices are made up.
constexpr KeyEntry kKeys[] = {
    {0, "ALLGEMEINE FEHLERGRENZEN", &kGeneral},
    {1, "SCHLESWIG-HOLSTEIN", &kGeneral},
    {2, "HAMBURG", &kGeneral},
    {3, "NIEDERSACHSEN", &kGeneral},
    {4, "BREMEN", &kGeneral},
    {5, "NORDRHEIN-WESTFALEN", &kGeneral},
    {6, "HESSEN", &kGeneral},
    {7, "RHEINLAND-PFALZ", &kGeneral},
    {8, "BADEN-W\xDC" "RTTEMBERG", &kGeneral},
    {9, "BAYERN", &kGeneral},
    {10, "SAARLAND", &kGeneral},
    {11, "BERLIN", &kGeneral},
    {12, "BRANDENBURG", &kGeneral},
    {13, "MECKLENBURG-VORPOMMERN", &kGeneral},
    {14, "SACHSEN", &kGeneral},
    {15, "SACHSEN-ANHALT", &kGeneral},
    {16, "TH\xDC" "RINGEN", &kGeneral},
    {20, "MBVA BUNDESVERMESSUNG", &kFederalSurvey},
};

constexpr int32_t kKeyCount = static_cast<int32_t>(sizeof kKeys / sizeof kKeys[0]);
constexpr std::size_t kBuffer = 256;  // bytes of a text buffer, NUL included

// Every text, with its NUL, fits its buffer; keys are unique; the callers take at most 100 keys.
consteval bool table_fits() {
  if (kKeyCount > 100 || kKeys[0].key != 0) return false;
  for (int i = 0; i < kKeyCount; ++i) {
    if (std::string_view(kKeys[i].name).size() >= kBuffer) return false;
    for (int j = 0; j < i; ++j)
      if (kKeys[j].key == kKeys[i].key) return false;
    for (const OrderLimits& per_order : kKeys[i].limits->order)
      for (const Limit& lim : per_order.kind)
        if (lim.text != nullptr && std::string_view(lim.text).size() >= kBuffer) return false;
  }
  return true;
}
static_assert(table_fits(),
              "key table: key 0 first, unique keys, at most 100, texts below 256 bytes");

const KeyEntry* find_key(int32_t key) {
  for (const KeyEntry& e : kKeys)
    if (e.key == key) return &e;
  return nullptr;
}

// Writes s and a NUL into a 256-byte buffer.
void put_text(const char* s, char* out) {
  const std::size_t n = std::strlen(s);
  std::memcpy(out, s, n);
  out[n] = '\0';
}

// The limit of one key, order and kind, or the status that says why there is none.
const Limit* find_limit(int32_t land, int32_t ord, int kind, int32_t& ist) {
  const KeyEntry* e = find_key(land);
  if (e == nullptr) {
    ist = 1;
    return nullptr;
  }
  if (ord < 0 || ord >= kOrders) {
    ist = 2;
    return nullptr;
  }
  const Limit& lim = e->limits->order[ord].kind[kind];
  if (lim.text == nullptr) {
    ist = 3;
    return nullptr;
  }
  ist = 0;
  return &lim;
}

void formula(int32_t land, int32_t ord, int kind, char* text, int32_t& ist) {
  const Limit* lim = find_limit(land, ord, kind, ist);
  put_text(lim != nullptr ? lim->text : "", text);
}

void limits(int32_t land, int32_t ord, int kind, double s, double& zl, double& zu, int32_t& ist) {
  zl = 0.0;
  zu = 0.0;
  const Limit* lim = find_limit(land, ord, kind, ist);
  if (lim == nullptr) return;
  // A negative length (and an undefined one) gives the limits of length 0.
  const double len = s > 0.0 ? s : 0.0;
  zu = lim->c * std::sqrt(len);
  zl = -zu;
}

}  // namespace

void NLAND(int32_t& N) { N = kKeyCount; }

void KLAND(int32_t* K) {
  for (int32_t i = 0; i < 100; ++i) K[i] = i < kKeyCount ? kKeys[i].key : 0;
}

void ILAND(const int32_t& K, char* NAME, int32_t& IST) {
  const KeyEntry* e = find_key(K);
  IST = e != nullptr ? 0 : 1;
  put_text(e != nullptr ? e->name : "", NAME);
}

void FWSTR(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST) {
  formula(LAND, ORD, 0, TEXT, IST);
}
void FWSCH(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST) {
  formula(LAND, ORD, 1, TEXT, IST);
}
void FWDH(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST) {
  formula(LAND, ORD, 2, TEXT, IST);
}

void WSTR(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
          int32_t& IST) {
  limits(LAND, ORD, 0, S, ZL, ZU, IST);
}
void WSCH(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
          int32_t& IST) {
  limits(LAND, ORD, 1, S, ZL, ZU, IST);
}
void WDH(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
         int32_t& IST) {
  limits(LAND, ORD, 2, S, ZL, ZU, IST);
}

const MisclosureLib& misclosure_library() {
  static constexpr MisclosureLib lib{NLAND, KLAND, ILAND, FWSTR, FWSCH, FWDH, WSTR, WSCH, WDH};
  return lib;
}

}  // namespace tarvo8
