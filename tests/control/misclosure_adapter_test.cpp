/*
 * Runs WEXALLAND and WEXALORD against a table of fake library functions, so that a test can choose
 * the key list, the names, the formula text and the status. WEXALLAND turns a key into its name or
 * falls back to the first key that has one; WEXALORD fetches a formula text or puts a fixed
 * message in its place. The fakes read globals that SetUp resets, and a test changes them before
 * it calls the adapter. The last test passes no table and so uses the adapter's default one.
 */
#include "control/misclosure_adapter.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace tarvo8 {
namespace {

// A library whose key list and names a test sets up.
struct FakeKey {
  int32_t key;
  std::string name;
};
std::vector<FakeKey> g_keys;
// Zero or more is reported as the key count in place of the real list size; a negative value
// switches this off.
int32_t g_count_override = -1;
std::string g_formula;  // formula text, copied with its own bytes (may hold no NUL)
// When false, no NUL is added after the text, so the adapter has to stop at the end of the buffer.
bool g_formula_nul = true;
int32_t g_formula_status = 0;
// Calls per formula function: 0 is fake_fwstr, 1 is fake_fwsch, 2 is fake_fwdh.
int g_calls[3] = {0, 0, 0};

void fake_nland(int32_t& n) { n = g_count_override >= 0 ? g_count_override : static_cast<int32_t>(g_keys.size()); }
void fake_kland(int32_t* k) {
  for (std::size_t i = 0; i < g_keys.size() && i < 100; ++i) k[i] = g_keys[i].key;
}
// The name is copied with its NUL. An unlisted key leaves the buffer alone and returns status 1.
void fake_iland(const int32_t& k, char* name, int32_t& ist) {
  ist = 1;
  for (const auto& e : g_keys) {
    if (e.key == k) {
      std::memcpy(name, e.name.c_str(), e.name.size() + 1);
      ist = 0;
    }
  }
}
// A non-zero status returns before the text is touched. The copy stops at 256 bytes and the NUL is
// added only where it fits: the 18-character default gets it at index 18, a 256-byte text gets
// none.
void fake_formula(int kind, char* text, int32_t& ist) {
  ++g_calls[kind];
  ist = g_formula_status;
  if (ist != 0) return;
  std::memcpy(text, g_formula.data(), std::min<std::size_t>(g_formula.size(), 256));
  if (g_formula_nul && g_formula.size() < 256) text[g_formula.size()] = '\0';
}
void fake_fwstr(const int32_t&, const int32_t&, char* t, int32_t& ist) { fake_formula(0, t, ist); }
void fake_fwsch(const int32_t&, const int32_t&, char* t, int32_t& ist) { fake_formula(1, t, ist); }
void fake_fwdh(const int32_t&, const int32_t&, char* t, int32_t& ist) { fake_formula(2, t, ist); }
void fake_w(const int32_t&, const int32_t&, const double&, double& zl, double& zu, int32_t& ist) {
  zl = zu = 0;
  ist = 1;
}

// Filled by position, so the order must follow the members of MisclosureLib.
const MisclosureLib kFake{fake_nland, fake_kland, fake_iland, fake_fwstr, fake_fwsch,
                          fake_fwdh,  fake_w,     fake_w,     fake_w};

class Adapter : public ::testing::Test {
 protected:
  // The globals outlive a test; a new one needs its reset here, or a test inherits the values of
  // the one before.
  void SetUp() override {
    g_keys = {{4, "Bremen"}, {9, "Bayern"}, {12, "Brandenburg"}, {20, "Institut"}};
    g_count_override = -1;
    g_formula = "2.0 mm * Wurzel(L)";
    g_formula_nul = true;
    g_formula_status = 0;
    std::fill(std::begin(g_calls), std::end(g_calls), 0);
  }
};

TEST_F(Adapter, ListedKeyAnywhereInTheListIsFound) {
  int32_t land = 12;
  Text<256> clan;
  int32_t ist = -5;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(land, 12);
  EXPECT_EQ(clan, "Brandenburg");
}

// The key is changed as well as the name: 7 goes in, 4 comes out, and status 1 tells the caller
// so.
TEST_F(Adapter, UnlistedKeyFallsBackToFirstKey) {
  int32_t land = 7;
  Text<256> clan;
  int32_t ist = -5;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 1);
  EXPECT_EQ(land, 4);
  EXPECT_EQ(clan, "Bremen");
}

TEST_F(Adapter, BlankNamesAreSkippedForTheFallback) {
  g_keys[0].name = "";
  int32_t land = 7;
  Text<256> clan;
  int32_t ist = -5;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 1);
  EXPECT_EQ(land, 9);
  EXPECT_EQ(clan, "Bayern");
}

// Key 9 is in the list but has no name, and neither has key 4, so the first named key is 12. The
// status is 1 although the key was listed.
TEST_F(Adapter, ListedKeyWithBlankNameGivesWayToTheNextNamedKey) {
  g_keys[1].name = "";
  g_keys[0].name = "";
  int32_t land = 9;
  Text<256> clan;
  int32_t ist = -5;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 1);
  EXPECT_EQ(land, 12);
  EXPECT_EQ(clan, "Brandenburg");
}

TEST_F(Adapter, HundredKeysAreLookedUpMoreAreRefused) {
  g_keys.clear();
  for (int i = 0; i < 100; ++i) g_keys.push_back({i, "K" + std::to_string(i)});
  int32_t land = 99;
  Text<256> clan;
  int32_t ist = -5;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(clan, "K99");

  // The count alone decides: at 101 the key stays 99 and the name from the call before is blanked.
  g_count_override = 101;
  land = 99;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_EQ(ist, 2);
  EXPECT_EQ(land, 99);
  EXPECT_TRUE(clan.is_blank());
}

// With nothing to fall back to, the key stays as it was and the old name must go.
TEST_F(Adapter, NoKeysAtAllIsReportedAsNotFound) {
  g_keys.clear();
  int32_t land = 3;
  Text<256> clan("old");
  int32_t ist = 0;
  WEXALLAND(land, clan, ist, kFake);
  EXPECT_NE(ist, 0);
  EXPECT_EQ(land, 3);
  EXPECT_TRUE(clan.is_blank());
}

// The old text has 21 characters and the formula 18, so a leftover would show. The third argument
// picks the function: 1, 2 and 3 raise g_calls[0], [1] and [2].
TEST_F(Adapter, FormulaIsCopiedUpToItsNul) {
  Text<256> cord("old text that must go");
  int32_t ist = -1;
  WEXALORD(0, 2, 2, cord, ist, kFake);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(cord, "2.0 mm * Wurzel(L)");
  EXPECT_EQ(g_calls[1], 1);
  WEXALORD(0, 2, 1, cord, ist, kFake);
  WEXALORD(0, 2, 3, cord, ist, kFake);
  EXPECT_EQ(g_calls[0], 1);
  EXPECT_EQ(g_calls[2], 1);
}

TEST_F(Adapter, FormulaStartingWithNulIsBlank) {
  g_formula = std::string(1, '\0');
  g_formula_nul = false;
  Text<256> cord("x");
  int32_t ist = -1;
  WEXALORD(0, 2, 2, cord, ist, kFake);
  EXPECT_EQ(ist, 0);
  EXPECT_TRUE(cord.is_blank());
}

TEST_F(Adapter, BufferWithoutNulGivesAll256Bytes) {
  g_formula = std::string(256, 'Z');
  g_formula_nul = false;
  Text<256> cord;
  int32_t ist = -1;
  WEXALORD(0, 2, 3, cord, ist, kFake);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(std::string(cord.view()), std::string(256, 'Z'));
}

// The library's status 3 reaches the caller as 1. Orders 0 and 7 get one text, 3 and 9 the other.
TEST_F(Adapter, MissingFormulaGivesFallbackTextByOrder) {
  g_formula_status = 3;
  struct Case {
    int32_t ord;
    const char* text;
  };
  for (const Case& c : {Case{0, "**** KEINE FEHLERGRENZE ****"}, Case{7, "**** KEINE FEHLERGRENZE ****"},
                        Case{3, "**** NCHT BEKANNT ****"}, Case{9, "**** NCHT BEKANNT ****"}}) {
    Text<256> cord("x");
    int32_t ist = 0;
    WEXALORD(5, c.ord, 1, cord, ist, kFake);
    EXPECT_EQ(ist, 1) << c.ord;
    EXPECT_EQ(cord, c.text) << c.ord;
  }
}

TEST(AdapterOnOwnLayer, GeneralKeyAndOrderSevenHaveNoLoopFormula) {
  int32_t land = 0;
  Text<256> clan;
  int32_t ist = -1;
  WEXALLAND(land, clan, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_FALSE(clan.is_blank());
  Text<256> cord;
  WEXALORD(0, 7, 2, cord, ist);
  EXPECT_EQ(ist, 1);
  EXPECT_EQ(cord, "**** KEINE FEHLERGRENZE ****");
  WEXALORD(0, 1, 2, cord, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_FALSE(cord.is_blank());
}

}  // namespace
}  // namespace tarvo8
