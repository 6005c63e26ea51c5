/*
 * Checks the misclosure limit routines through their output arguments: a status ist that is 0 when
 * an answer exists, text in 256-byte buffers, and a lower and upper limit in millimetres.
 * listed_keys supplies the keys that most of the limit tests loop over, and kKinds lets one loop
 * body drive the three pairs of text and value routines. Outputs are mostly preset to something
 * the expected result is not, so a routine that writes nothing fails. The last test compares the
 * function table with the free functions.
 */
#include "outside/misclosure.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

namespace tarvo8 {
namespace {

using Formula = void (*)(const int32_t&, const int32_t&, char*, int32_t&);
using Limits = void (*)(const int32_t&, const int32_t&, const double&, double&, double&,
                        int32_t&);

// Pairs the routine that writes a formula with the one that computes its limits, so that both can
// be asked with the same key and order. The name only labels failure messages.
struct Kind {
  const char* name;
  Formula text;
  Limits value;
};
const Kind kKinds[] = {{"section", FWSTR, WSTR}, {"loop", FWSCH, WSCH}, {"line", FWDH, WDH}};

// Ascending, with 0 and 7 left out because those orders carry no limit. LooserOrdersPermitMore
// relies on this sequence: it compares each order with the one before it, so 8 is measured against
// 6.
const int32_t kOrdersWithLimit[] = {1, 2, 3, 4, 5, 6, 8, 9};

std::vector<int32_t> listed_keys() {
  int32_t n = -1;
  NLAND(n);
  int32_t k[100];
  KLAND(k);
  // The count is clamped to the array before it is used as a length: 150 would give 100 keys, and
  // a count still at -1 gives an empty list.
  return std::vector<int32_t>(k, k + std::max(0, std::min(n, 100)));
}

// The text in a 256-byte buffer up to its NUL; fails when the buffer holds none.
std::string buffer_text(const char* buf) {
  // The search is bounded to 256 bytes, so an unterminated buffer is reported instead of being
  // read past its end. EXPECT is used because gtest's ASSERT macros need a function returning
  // void.
  const void* nul = std::memchr(buf, '\0', 256);
  EXPECT_NE(nul, nullptr) << "no NUL in the buffer";
  if (nul == nullptr) return std::string(buf, 256);
  return std::string(buf, static_cast<const char*>(nul));
}

std::string name_of(int32_t key, int32_t& ist) {
  char buf[256];
  // Filled with blanks, so a NUL found later was written by ILAND.
  std::memset(buf, ' ', sizeof buf);
  ILAND(key, buf, ist);
  return buffer_text(buf);
}

// ---- key list -------------------------------------------------------------------------------

TEST(MisclosureKeys, ListStartsWithGeneralKeyAndHoldsStatesAndAnInstitute) {
  int32_t n = 0;
  NLAND(n);
  // At least the general key, sixteen states and one institute: 1 + 16 + 1 = 18. Being fatal, this
  // also keeps keys.front() from running on an empty list.
  ASSERT_GE(n, 18);
  ASSERT_LE(n, 100);
  const std::vector<int32_t> keys = listed_keys();
  EXPECT_EQ(keys.front(), 0);
  // A set drops duplicates, so equal sizes mean that no key occurs twice.
  EXPECT_EQ(std::set<int32_t>(keys.begin(), keys.end()).size(), keys.size()) << "keys repeat";
  std::set<int32_t> states;
  bool institute = false;
  for (int32_t k : keys) {
    if (k >= 1 && k <= 16) states.insert(k);
    if (k >= 20) institute = true;
  }
  EXPECT_EQ(states.size(), 16U);
  EXPECT_TRUE(institute);
}

TEST(MisclosureKeys, StatesCarryTheirNamesUnderTheOfficialCodes) {
  // Capitals; the umlaut of two names is one Latin-1 byte.
  const struct {
    int32_t key;
    const char* name;
  } cases[] = {
      {1, "SCHLESWIG-HOLSTEIN"},     {2, "HAMBURG"},          {3, "NIEDERSACHSEN"},
      {4, "BREMEN"},                 {5, "NORDRHEIN-WESTFALEN"}, {6, "HESSEN"},
      {7, "RHEINLAND-PFALZ"},        {8, "BADEN-W\xDC" "RTTEMBERG"}, {9, "BAYERN"},
      {10, "SAARLAND"},              {11, "BERLIN"},          {12, "BRANDENBURG"},
      {13, "MECKLENBURG-VORPOMMERN"}, {14, "SACHSEN"},        {15, "SACHSEN-ANHALT"},
      {16, "TH\xDC" "RINGEN"},
  };
  for (const auto& c : cases) {
    int32_t ist = -1;
    const std::string name = name_of(c.key, ist);
    EXPECT_EQ(ist, 0) << c.key;
    // The state's name may stand anywhere in the text; the full wording is not fixed here.
    EXPECT_NE(name.find(c.name), std::string::npos) << c.key << ": " << name;
  }
}

TEST(MisclosureKeys, EveryListedKeyHasANameAndUnlistedKeysHaveNone) {
  for (int32_t k : listed_keys()) {
    int32_t ist = -1;
    const std::string name = name_of(k, ist);
    EXPECT_EQ(ist, 0) << k;
    EXPECT_FALSE(name.empty()) << k;
    EXPECT_LT(name.size(), 256U);
  }
  int32_t ist = 0;
  // rfind with start position 0 can only match at the beginning, so this is a prefix test.
  EXPECT_EQ(name_of(0, ist).rfind("ALLGEMEINE", 0), 0U);
  for (int32_t k : {-1, 17, 19, 99, 100, INT_MIN, INT_MAX}) {
    // Reset to the success value each time, so the refusal must be set by this call and not left
    // from the previous key.
    ist = 0;
    EXPECT_EQ(name_of(k, ist), "") << k;
    EXPECT_NE(ist, 0) << k;
  }
}

// ---- formula texts and values -----------------------------------------------------------------

TEST(MisclosureLimits, OrdersZeroAndSevenCarryNoLimit) {
  for (int32_t k : listed_keys()) {
    for (const Kind& kind : kKinds) {
      for (int32_t ord : {0, 7}) {
        char buf[256];
        // With no NUL in the prefill, the check of buf[0] proves that a refused request still
        // writes an empty text.
        std::memset(buf, 'X', sizeof buf);
        int32_t ist = 0;
        kind.text(k, ord, buf, ist);
        EXPECT_NE(ist, 0) << kind.name << " key " << k << " order " << ord;
        EXPECT_EQ(buf[0], '\0');
        double zl = 1.0, zu = 1.0;
        ist = 0;
        kind.value(k, ord, 4.0, zl, zu, ist);
        EXPECT_NE(ist, 0) << kind.name << " key " << k << " order " << ord;
      }
    }
  }
}

TEST(MisclosureLimits, UnknownKeyOrOrderOutsideZeroToNineHasNoLimit) {
  // Each row breaks one condition: the first three pair an unlisted key with a valid order, the
  // others a listed key with an order outside 0 to 9, including both integer extremes.
  const struct {
    int32_t key, ord;
  } cases[] = {{17, 1}, {-1, 1}, {99, 3}, {0, -1}, {0, 10}, {1, 100}, {20, INT_MIN}, {0, INT_MAX}};
  for (const auto& c : cases) {
    for (const Kind& kind : kKinds) {
      char buf[256];
      std::memset(buf, 'X', sizeof buf);
      int32_t ist = 0;
      kind.text(c.key, c.ord, buf, ist);
      EXPECT_NE(ist, 0) << kind.name << " key " << c.key << " order " << c.ord;
      EXPECT_EQ(buf[0], '\0');
      double zl = 1.0, zu = 1.0;
      ist = 0;
      kind.value(c.key, c.ord, 1.0, zl, zu, ist);
      EXPECT_NE(ist, 0) << kind.name << " key " << c.key << " order " << c.ord;
    }
  }
}

TEST(MisclosureLimits, SymmetricAndGrowWithTheSquareRootOfTheLength) {
  for (int32_t k : listed_keys()) {
    for (const Kind& kind : kKinds) {
      for (int32_t ord : kOrdersWithLimit) {
        double zl1 = 0, zu1 = 0;
        int32_t ist = -1;
        // At 1 km the root is 1, so zu1 is the bare coefficient and serves as reference for the
        // other lengths.
        kind.value(k, ord, 1.0, zl1, zu1, ist);
        ASSERT_EQ(ist, 0) << kind.name << " key " << k << " order " << ord;
        EXPECT_GT(zu1, 0.0);
        EXPECT_EQ(zl1, -zu1);
        // length in km -> factor of the 1-km limit
        const struct {
          // For example 0.25 km has the root 0.5 and so half the 1-km limit. Zero and negative
          // lengths are accepted with status 0 and give limits of zero, not NaN.
          double s, factor;
        } lens[] = {{4.0, 2.0}, {0.25, 0.5}, {2.0, std::sqrt(2.0)}, {100.0, 10.0},
                    {0.0, 0.0}, {-3.0, 0.0}};
        for (const auto& l : lens) {
          double zl = 9, zu = 9;
          ist = -1;
          kind.value(k, ord, l.s, zl, zu, ist);
          EXPECT_EQ(ist, 0);
          // The tolerance scales with the 1-km limit, not with the expected value, so it stays
          // above zero where the factor is 0.
          EXPECT_NEAR(zu, zu1 * l.factor, 1e-12 * zu1) << kind.name << " L=" << l.s;
          EXPECT_NEAR(zl, -zu1 * l.factor, 1e-12 * zu1) << kind.name << " L=" << l.s;
        }
      }
    }
  }
}

TEST(MisclosureLimits, LooserOrdersPermitMore) {
  for (int32_t k : listed_keys()) {
    for (const Kind& kind : kKinds) {
      double previous = 0.0;
      for (int32_t ord : kOrdersWithLimit) {
        double zl = 0, zu = 0;
        int32_t ist = -1;
        kind.value(k, ord, 1.0, zl, zu, ist);
        // Strictly greater: two neighbouring orders with equal limits fail, and starting from 0
        // the first must be positive.
        EXPECT_GT(zu, previous) << kind.name << " key " << k << " order " << ord;
        previous = zu;
      }
    }
  }
}

TEST(MisclosureLimits, GeneralSectionLimitsOfTheFirstSixOrders) {
  // c * sqrt(L) with c = 2, 3, 4, 6, 8, 12 mm for orders 1 to 6; L = 2.25 km gives 1.5 c.
  const double c[] = {2.0, 3.0, 4.0, 6.0, 8.0, 12.0};
  for (int32_t ord = 1; ord <= 6; ++ord) {
    double zl = 0, zu = 0;
    int32_t ist = -1;
    WSTR(0, ord, 2.25, zl, zu, ist);
    EXPECT_EQ(ist, 0);
    // The root of 2.25 is exactly 1.5, so order 3 with c = 4 must give limits of -6 and 6 mm.
    EXPECT_DOUBLE_EQ(zu, 1.5 * c[ord - 1]) << ord;
    EXPECT_DOUBLE_EQ(zl, -1.5 * c[ord - 1]) << ord;
  }
}

TEST(MisclosureLimits, FormulaTextStatesTheCoefficientOfTheValues) {
  for (int32_t k : listed_keys()) {
    for (const Kind& kind : kKinds) {
      for (int32_t ord : kOrdersWithLimit) {
        char buf[256];
        std::memset(buf, 'X', sizeof buf);
        int32_t ist = -1;
        kind.text(k, ord, buf, ist);
        ASSERT_EQ(ist, 0) << kind.name << " key " << k << " order " << ord;
        const std::string text = buffer_text(buf);
        double zl = 0, zu = 0;
        kind.value(k, ord, 1.0, zl, zu, ist);
        char expected[64];
        // The value routine supplies the number expected in the text: a limit of 3 at 1 km calls
        // for "3.0 MM * WURZEL(L)".
        std::snprintf(expected, sizeof expected, "%.1f MM * WURZEL(L)", zu);
        EXPECT_EQ(text, expected) << kind.name << " key " << k << " order " << ord;
        // strtod stops at the blank after the number. Comparing with the unrounded limit means the
        // coefficient must be fully stated by one decimal; 2.25 would fail.
        EXPECT_DOUBLE_EQ(std::strtod(text.c_str(), nullptr), zu);
      }
    }
  }
}

TEST(MisclosureLimits, SameArgumentsGiveTheSameResults) {
  // Asked again in every pass, between other questions.
  for (const Kind& kind : kKinds) {
    double zl1 = 0, zu1 = 0, zl2 = 0, zu2 = 0, zl3 = 0, zu3 = 0;
    int32_t i1 = -1, i2 = -1, i3 = -1;
    kind.value(5, 3, 1.7, zl1, zu1, i1);
    // A different key, order and length in between, so that anything kept from this call would
    // show in the repeated question.
    kind.value(20, 1, 0.3, zl3, zu3, i3);
    kind.value(5, 3, 1.7, zl2, zu2, i2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(zl1, zl2);
    EXPECT_EQ(zu1, zu2);
    char a[256], b[256];
    kind.text(5, 3, a, i1);
    kind.text(20, 1, b, i3);
    kind.text(5, 3, b, i2);
    EXPECT_EQ(i1, i2);
    EXPECT_EQ(buffer_text(a), buffer_text(b));
  }
}

TEST(MisclosureLimits, TextsEndWithANulAndLeaveTheRestOfTheBuffer) {
  char buf[256];
  std::memset(buf, '#', sizeof buf);
  int32_t ist = -1;
  FWDH(9, 4, buf, ist);
  ASSERT_EQ(ist, 0);
  const std::size_t n = buffer_text(buf).size();
  ASSERT_GT(n, 0U);
  // Position n holds the NUL, so the check starts one behind it: bytes after the terminator must
  // keep the caller's content, with no padding.
  for (std::size_t i = n + 1; i < sizeof buf; ++i) ASSERT_EQ(buf[i], '#') << i;
  std::memset(buf, '#', sizeof buf);
  ILAND(20, buf, ist);
  EXPECT_EQ(buffer_text(buf), "MBVA BUNDESVERMESSUNG");
}

TEST(MisclosureLibrary, TableOfOperationsCallsTheOperationsOfTheSameName) {
  // Comparing addresses catches entries that are swapped between routines of the same signature,
  // such as FWSTR and FWSCH, which the compiler would accept.
  const MisclosureLib& lib = misclosure_library();
  EXPECT_EQ(lib.NLAND, &NLAND);
  EXPECT_EQ(lib.KLAND, &KLAND);
  EXPECT_EQ(lib.ILAND, &ILAND);
  EXPECT_EQ(lib.FWSTR, &FWSTR);
  EXPECT_EQ(lib.FWSCH, &FWSCH);
  EXPECT_EQ(lib.FWDH, &FWDH);
  EXPECT_EQ(lib.WSTR, &WSTR);
  EXPECT_EQ(lib.WSCH, &WSCH);
  EXPECT_EQ(lib.WDH, &WDH);
}

}  // namespace
}  // namespace tarvo8
