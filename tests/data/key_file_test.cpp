/*
 * Runs the step KEYLIS on key files built in a scratch directory and checks both of its results:
 * the texts it stores in the model's keys and the listing it prints. A test first marks in the
 * model which keys, orders and kinds occur, then calls run, which writes the key file, opens units
 * 17 and 7, executes the step and returns the printed lines. Expected formulas are fetched from
 * WEXALORD and not spelled out, so these tests check where a formula appears and leave its wording
 * to that function. Derived fixtures only preset the model.
 */
#include "data/key_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <initializer_list>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

#include "control/misclosure_adapter.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;
using testing_support::write_file;

using Lines = std::vector<std::string>;

// A key file of 17 blocks (or `blocks` of them); each block holds the given lines and its end
// line " -99". Blocks not named are empty.
std::string key_file(const std::map<int, Lines>& content, int blocks = 17) {
  std::string out;
  // A block is known only by its position, so an empty one still needs its end line: {{2, {"   4
  // VIER"}}} gives " -99", "   4 VIER", " -99" and 15 more end lines. Content for a block number
  // above `blocks` is left out.
  for (int b = 1; b <= blocks; ++b) {
    auto it = content.find(b);
    if (it != content.end()) {
      for (const std::string& l : it->second) out += l + "\n";
    }
    out += " -99\n";
  }
  return out;
}

// Enters the keys that occur, in the given order and from index 1, and sets the count to match:
// {101, 7, 55} gives count 3 and keys(1) = 101. An empty list leaves count 0, which the step has
// to handle.
template <int N, int W>
void set_keys(Array1<int32_t, N>& keys, Array1<Text<W>, N>& texts, int32_t& count,
              std::initializer_list<int32_t> values) {
  count = 0;
  for (int32_t v : values) {
    ++count;
    keys(count) = v;
    texts(count).assign("STALE");  // must not survive the step
  }
}

// Text printed from listing column c on, once the carriage control is dropped: the columns
// before it are blanks (or whatever stands there, padded to that width).
std::string at_col(std::string left, int col, const std::string& right) {
  // The left part fills listing columns 2 to col - 1, which is col - 2 characters: for column 60
  // the right part follows 58 characters. A longer left part would be cut.
  left.resize(static_cast<std::size_t>(col - 2), ' ');
  return left + right;
}

class KeyFile : public ::testing::Test {
 protected:
  // Every test gets a fresh model in which nothing occurs yet. The STALE texts let a test see
  // whether the step clears what it does not fill.
  KeyFile() : m(std::make_unique<Model>()) {
    m->titel.CARB.assign("19/07 TESTNETZ");
    m->zaehl.NMEST = m->zaehl.NBEO = m->zaehl.NINS = m->zaehl.NLAT = 0;
    for (int i = 1; i <= 10; ++i) {
      // Kinds and orders run from 0 to 9 but the arrays start at 1, so kind or order n sits at
      // index n + 1 throughout.
      m->keys.MART(i) = 0;
      m->keys.MORD(i) = 0;
      m->keys.CART(i).assign("STALE");
      m->keys.CORD(i).assign("STALE");
    }
  }

  // Writes the key file, runs the step and returns the listing's lines.
  Lines run(const std::string& content) {
    write_file(dir.file("keys.txt"), content);
    EXPECT_EQ(units.open(17, dir.file("keys.txt"), OpenStatus::Existing), 0);
    EXPECT_EQ(units.open(7, dir.file("list.txt"), OpenStatus::Either, true), 0);
    Listing lst{units, m->kanal, m->seikon, m->titel};
    KEYLIS(m->keys, m->zaehl, m->schalt, lst);
    // The step closes the key file itself. The listing unit stays open after it and is closed
    // here, before the file is read back, so that all printed lines are in it.
    EXPECT_FALSE(units.is_open(17));
    units.close(7);
    return read_lines(dir.file("list.txt"));
  }

  // The page head of this step as the listing shows it.
  Lines head(int page) const {
    char num[8];
    // The page number takes five places, right-aligned, so page 5 ends the line with "SEITE:
    // 5".
    std::snprintf(num, sizeof num, "%5d", page);
    const std::string rule(123, '-');
    // Seven lines, the form feed counted as one. Other tests compute positions in the listing from
    // this size.
    return {"\f",
            rule,
            std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num,
            rule,
            "ZU 1. ABSCHNITT: LISTE DER EINGELESENEN NIV-STRECKEN",
            std::string(52, '-'),
            "VORKOMMENDE SCHLUESSEL UND IHRE BEDEUTUNG"};
  }

  ScratchDir dir;
  UnitTable units;
  std::unique_ptr<Model> m;
};

// The lines between the title line `title` and the next empty line.
Lines section_after(const Lines& lst, const std::string& title) {
  Lines out;
  std::size_t i = 0;
  while (i < lst.size() && lst[i] != title) ++i;
  // Starts behind the title. If the title does not occur, i is already at the end and the result
  // is empty, just as for a title without lines.
  for (++i; i < lst.size() && !lst[i].empty(); ++i) out.push_back(lst[i]);
  return out;
}

std::string formula(int32_t land, int32_t order) {
  Text<256> t;
  // Starts at a value other than 0, so that the 0 expected below must come from WEXALORD. Call
  // this only for an order that has a limit under the given key; otherwise the expectation fails.
  int32_t ist = -1;
  WEXALORD(land, order, 1, t, ist);
  EXPECT_EQ(ist, 0) << "order " << order << " should carry a section limit";
  return std::string(rtrim(t.sub(1, 38)));  // the listing drops trailing blanks
}

// ---------------------------------------------------------------------------------------------
// A small network, the listing written out line by line.

class KeyFileSmallCase : public KeyFile {
 protected:
  KeyFileSmallCase() {
    auto& k = m->keys;
    auto& z = m->zaehl;
    // The keys are deliberately unsorted, and the key file below has no line for 55, while its
    // line for 8 belongs to no key here.
    set_keys(k.MEST, k.CMEST, z.NMEST, {101, 7, 55});
    set_keys(k.MBEO, k.CBEO, z.NBEO, {15});
    set_keys(k.MINS, k.CINS, z.NINS, {});
    set_keys(k.MLAT, k.CLAT, z.NLAT, {20});
    // Kinds 0 and 3 and orders 1 and 7 occur. Kind 5 has a line in block 8 but is not marked, so
    // its text is stored and not printed.
    k.MART(0 + 1) = 1;
    k.MART(3 + 1) = 1;
    k.MORD(1 + 1) = 1;
    k.MORD(7 + 1) = 1;
    // Block 5 holds a line that would fit kind 0; it shows that the blocks between 4 and 8 are
    // read past without storing anything.
    file = key_file({
        {1, {"   7 VERMESSUNGSAMT NORD", "* a comment line", "   8 NOT IN THE NETWORK",
             " 101 MUSTERAMT FUER GEOINFORMATION UND LANDESVERMESSUNG"}},
        {2, {"  15 MEIER", "  15 SCHULZE"}},
        {3, {"   0 NI002"}},
        {4, {"  21 WILD GPCL"}},
        {5, {"   0 NOT A KIND"}},
        {8, {"   0 GEOMETRISCHES NIVELLEMENT", "*  3 COMMENT", "   3 MOTORISIERT", "  12 OUT OF RANGE",
             "   5 TRIGONOMETRISCH"}},
        {17, {"   1 ERSTE ORDNUNG", "   7 OHNE"}},
    });
  }
  std::string file;
};

TEST_F(KeyFileSmallCase, TextsPerBlockAndKey) {
  run(file);
  const auto& k = m->keys;
  const auto& z = m->zaehl;
  EXPECT_EQ(z.NMEST, 3);
  EXPECT_EQ(k.CMEST(1), "MUSTERAMT FUER GEOINFORMATION UN");  // columns 6-37 only
  EXPECT_EQ(k.CMEST(2), "VERMESSUNGSAMT NORD");
  EXPECT_EQ(k.CMEST(3), "N.V.");  // occurs, but the key file lacks it
  EXPECT_EQ(z.NBEO, 1);
  EXPECT_EQ(k.CBEO(1), "SCHULZE");  // the later of two lines wins
  EXPECT_EQ(z.NINS, 1);             // no instrument occurred: the single key 0
  EXPECT_EQ(k.MINS(1), 0);
  EXPECT_EQ(k.CINS(1), "NI002");
  EXPECT_EQ(z.NLAT, 1);
  EXPECT_EQ(k.MLAT(1), 20);
  EXPECT_EQ(k.CLAT(1), "N.V.");
  EXPECT_EQ(k.CART(1), "GEOMETRISCHES NIVELLEMENT");
  EXPECT_EQ(k.CART(4), "MOTORISIERT");
  EXPECT_EQ(k.CART(6), "TRIGONOMETRISCH");  // stored, though kind 5 does not occur
  EXPECT_TRUE(k.CART(2).is_blank());          // the comment line and block 5 give no text
  EXPECT_EQ(k.CORD(2), "ERSTE ORDNUNG");
  EXPECT_EQ(k.CORD(8), "OHNE");
  EXPECT_TRUE(k.CORD(3).is_blank());
}

TEST_F(KeyFileSmallCase, ListingLineByLine) {
  const Lines got = run(file);
  // Switch 19 is not set in this test, and the expected formula is the one for key 0.
  const std::string f1 = formula(0, 1);
  Lines want = head(1);
  const Lines page1 = {
      "",
      "AUFTRAGGEBER (AG) UND VERMESSUNGSSTELLEN (VMST):",
      "         7 VERMESSUNGSAMT NORD",
      "       101 MUSTERAMT FUER GEOINFORMATION UN",
      "",
      "BEOBACHTER (BEO):",
      "        15 MEIER",
      "        15 SCHULZE",
      "",
      "INSTRUMENTE (I):",
      "         0 NI002",
      "",
      "LATTEN (L):",
      "",
      at_col("HERKUNFT DES MESSUNGSELEMENTES (HK):", 60, " ABLESEFOLGE (A):"),
      at_col("R  =  MIT PROGRAMM ERFASST UND WEITERVERARBEITET", 60, " 11 =  RVVR RVVR     77 =  RV   RV"),
      at_col("Z  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS R )", 60, " 12 =  RVVR VRRV     78 =  RV   VR"),
      at_col("   =  EINGABE AUS KONVENTIONELLER DATENERFASSUNG", 60, " 34 =  RRVV VVRR"),
      "X  =  ZUSAMMENGEFASSTE TARVO-EINGABEDATEN (AUS   )",
      "",
      "ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:",
      "         1 ERSTE ORDNUNG        ZS(1) = " + f1,
      "         7 OHNE",
      "",
      "ART DER MESSUNG:",
      "         0 GEOMETRISCHES NIVELLEMENT",
      "         3 MOTORISIERT",
  };
  want.insert(want.end(), page1.begin(), page1.end());
  // 40-line pages: 7 lines are left when the rod legend asks for 13, so it opens page 2.
  const Lines page2head = head(2);
  want.insert(want.end(), page2head.begin(), page2head.end());
  const Lines page2 = {
      "",
      "LATTENVERBESSERUNG (LV):",
      "R  =  ROHES NIVELLEMENT",
      "D  =  DURCHSCHNITTLICHE LATTENVERBESSERUNG ANGEBRACHT",
      "E  =  DURCHSCHNITTLICHE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
      "F  =  WIE E JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT",
      "G  =  TEMPERATURVERBESSERUNG MIT PAUSCHALEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT",
      "H  =  TEMPERATURVERBESSERUNG MIT INDIVIDUELLEM AUSDEHNUNGSKOEFFIZIENTEN ANGEBRACHT",
      "M  =  MITTLERE LATTENVERBESSERUNG ANGEBRACHT",
      "N  =  MITTLERE LATTEN- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
      "      (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)",
      "O  =  WIE N JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT",
      "S  =  STRICHVERBESSERUNG ANGEBRACHT",
      "T  =  STRICH- UND TEMPERATURVERBESSERUNG ANGEBRACHT",
      "      (MIT PAUSCHALEM THERM. AUSDEHNUNGS-KOEFFIZIENTEN)",
      "U  =  WIE T JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT",
  };
  want.insert(want.end(), page2.begin(), page2.end());
  // Ends the test on a different length, so that the loop below cannot index past the end of got.
  ASSERT_EQ(got.size(), want.size());
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(got[i], want[i]) << "line " << i + 1;
  EXPECT_EQ(m->seikon.NSEITE, 2);
  // 13 is the room that the rod legend asks for; with the other six lines, 21 of the 40 stay free.
  EXPECT_EQ(m->seikon.LREST, 40 - (3 + 13 + 3));
}

TEST_F(KeyFileSmallCase, StartsOnNewPageWhateverWasFree) {
  // With 30 lines free there would be room to go on with page 4, yet the step must open page 5.
  m->seikon.NSEITE = 4;
  m->seikon.LREST = 30;
  const Lines got = run(file);
  ASSERT_GE(got.size(), 3u);
  EXPECT_EQ(got[0], "\f");
  // "SEITE:" and the five-place number make 11 characters at the end of the head's third line.
  EXPECT_EQ(got[2].substr(got[2].size() - 11), "SEITE:    5");
}

// ---------------------------------------------------------------------------------------------
// Empty key sets and missing keys.

TEST_F(KeyFile, SetsWithoutKeysGetTheSingleKeyZero) {
  // All 17 blocks are present but empty, so the single key 0 that the step enters finds no line
  // and its text becomes N.V.
  run(key_file({}));
  const auto& k = m->keys;
  const auto& z = m->zaehl;
  EXPECT_EQ(z.NMEST, 1);
  EXPECT_EQ(z.NBEO, 1);
  EXPECT_EQ(z.NINS, 1);
  EXPECT_EQ(z.NLAT, 1);
  EXPECT_EQ(k.MEST(1), 0);
  EXPECT_EQ(k.MBEO(1), 0);
  EXPECT_EQ(k.MINS(1), 0);
  EXPECT_EQ(k.MLAT(1), 0);
  EXPECT_EQ(k.CMEST(1), "N.V.");
  EXPECT_EQ(k.CBEO(1), "N.V.");
  EXPECT_EQ(k.CINS(1), "N.V.");
  EXPECT_EQ(k.CLAT(1), "N.V.");
}

TEST_F(KeyFile, KeyZeroOfAnEmptySetTakesItsLine) {
  // The key 0 has to be entered before the blocks are read, or these lines would match no key and
  // would be neither stored nor printed.
  const Lines got = run(key_file({{1, {"   0 OHNE AUFTRAGGEBER"}}, {2, {"   0 NIEMAND"}}}));
  EXPECT_EQ(m->keys.CMEST(1), "OHNE AUFTRAGGEBER");
  EXPECT_EQ(m->keys.CBEO(1), "NIEMAND");
  EXPECT_EQ(section_after(got, "AUFTRAGGEBER (AG) UND VERMESSUNGSSTELLEN (VMST):"),
            Lines{"         0 OHNE AUFTRAGGEBER"});
  EXPECT_EQ(section_after(got, "BEOBACHTER (BEO):"), Lines{"         0 NIEMAND"});
}

TEST_F(KeyFile, KeysMissingFromTheFileKeepNvAndAreNotPrinted) {
  // The keys are neither sorted nor all in the file: only 4, at index 3, finds a line. The line
  // for 16 must not add a key, so the count stays 3.
  set_keys(m->keys.MBEO, m->keys.CBEO, m->zaehl.NBEO, {3, 15, 4});
  const Lines got = run(key_file({{2, {"   4 VIER", "  16 NOT IN THE NETWORK"}}}));
  EXPECT_EQ(m->zaehl.NBEO, 3);
  EXPECT_EQ(m->keys.CBEO(1), "N.V.");
  EXPECT_EQ(m->keys.CBEO(2), "N.V.");
  EXPECT_EQ(m->keys.CBEO(3), "VIER");
  EXPECT_EQ(section_after(got, "BEOBACHTER (BEO):"), Lines{"         4 VIER"});
}

// ---------------------------------------------------------------------------------------------
// Lines of the blocks.

TEST_F(KeyFile, EndLineNeedsMinus99InColumns2To4) {
  // Both sets hold key 5, so the test notices a block 2 that ends too early: the BEOBACHTER line
  // would then be taken as the text of instrument 5.
  set_keys(m->keys.MBEO, m->keys.CBEO, m->zaehl.NBEO, {5});
  set_keys(m->keys.MINS, m->keys.CINS, m->zaehl.NINS, {5});
  // "-99" in columns 1-3 is a key line (key -99), so block 2 goes on to the observer.
  run(key_file({{2, {"-99 NOT AN END", "   5 BEOBACHTER"}}, {3, {"   5 INSTRUM"}}}));
  EXPECT_EQ(m->keys.CBEO(1), "BEOBACHTER");
  EXPECT_EQ(m->keys.CINS(1), "INSTRUM");
}

TEST_F(KeyFile, KeyReadWithBlanksIgnoredAndColumn5Unread) {
  set_keys(m->keys.MEST, m->keys.CMEST, m->zaehl.NMEST, {12});
  // Columns 1 to 4 hold "1  2", which reads as 12 once the blanks are dropped. The X in column 5
  // belongs neither to the key nor to the text.
  run(key_file({{1, {"1  2XAMT ZWOELF"}}}));
  EXPECT_EQ(m->keys.CMEST(1), "AMT ZWOELF");
}

TEST_F(KeyFile, NonIntegerKeyLineIsPassedOverAndBlocksStayAligned) {
  set_keys(m->keys.MBEO, m->keys.CBEO, m->zaehl.NBEO, {1, 2});
  set_keys(m->keys.MINS, m->keys.CINS, m->zaehl.NINS, {1});
  // "  1X" and "ABCD" are not integers. If such a line ended the block, ZWEI would be lost to the
  // observers and NI1 would no longer be read as block 3.
  const Lines got = run(key_file({{2, {"   1 EINS", "  1X KAPUTT", "ABCD KAPUTT", "   2 ZWEI"}},
                                  {3, {"   1 NI1"}}}));
  EXPECT_EQ(m->keys.CBEO(1), "EINS");
  EXPECT_EQ(m->keys.CBEO(2), "ZWEI");
  EXPECT_EQ(m->keys.CINS(1), "NI1");
  EXPECT_EQ(section_after(got, "BEOBACHTER (BEO):"), (Lines{"         1 EINS", "         2 ZWEI"}));
}

TEST_F(KeyFile, CodeBlocksTakeColumns6To44AndKeysZeroToNine) {
  m->keys.MART(9 + 1) = 1;
  m->keys.MORD(9 + 1) = 1;
  // The text starts in column 6, so columns 6 to 44 hold its first 39 characters and the last five
  // are dropped.
  const std::string long_text = "ABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789abcdefgh";  // 44 characters
  run(key_file({{8, {"   9 " + long_text, "  10 TEN", "  -1 MINUS"}}, {17, {"   9 " + long_text}}}));
  EXPECT_EQ(m->keys.CART(10), long_text.substr(0, 39));
  EXPECT_EQ(m->keys.CORD(10), long_text.substr(0, 39));
  // Keys 10 and -1 lie outside 0 to 9; no element other than the tenth may receive a text, and the
  // STALE entries must be gone.
  for (int i = 1; i <= 9; ++i) {
    EXPECT_TRUE(m->keys.CART(i).is_blank()) << i;
    EXPECT_TRUE(m->keys.CORD(i).is_blank()) << i;
  }
}

TEST_F(KeyFile, CrlfLinesReadLikeLfLines) {
  set_keys(m->keys.MBEO, m->keys.CBEO, m->zaehl.NBEO, {3});
  std::string f = key_file({{2, {"   3 DREI"}}});
  std::string crlf;
  // Each '\n' becomes "\r\n", end lines included. A carriage return that was kept would show up as
  // a fifth character in DREI.
  for (char c : f) crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
  run(crlf);
  EXPECT_EQ(m->keys.CBEO(1), "DREI");
}

// ---------------------------------------------------------------------------------------------
// Orders and kinds of measurement.

struct OrderCase {
  int32_t land;                // switch 19
  std::vector<int> orders;     // orders that occur
  std::vector<bool> formula;   // per order: a formula follows its text
};

class Orders : public KeyFile, public ::testing::WithParamInterface<OrderCase> {};

TEST_P(Orders, FormulaOnlyWhereTheLayerHasOne) {
  const OrderCase& c = GetParam();
  // The step takes the key for its limits from this switch; formula gets the same value below, so
  // both sides refer to the same set of limits.
  m->schalt.LOP(19) = c.land;
  for (int f : c.orders) m->keys.MORD(f + 1) = 1;
  Lines block17;
  // Every order from 0 to 9 gets a text, so a line for an order that does not occur would appear
  // in the listing and break the comparison.
  for (int f = 0; f <= 9; ++f) block17.push_back("   " + std::to_string(f) + " ORDNUNG " + std::to_string(f));
  const Lines got = run(key_file({{17, block17}}));
  Lines want;
  for (std::size_t i = 0; i < c.orders.size(); ++i) {
    const int f = c.orders[i];
    std::string line = "         " + std::to_string(f) + " ORDNUNG " + std::to_string(f);
    if (c.formula[i]) {
      // The text area ends at 31 characters and a blank follows, so "ZS(" starts at the 33rd
      // character whatever the length of the text.
      line.resize(31, ' ');
      line += " ZS(" + std::to_string(f) + ") = " + formula(c.land, f);
    }
    want.push_back(line);
  }
  EXPECT_EQ(section_after(got, "ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:"), want);
}

// The first row marks no order at all and expects no line under the title.
INSTANTIATE_TEST_SUITE_P(
    KeyFile, Orders,
    ::testing::Values(OrderCase{0, {}, {}},
                      // orders 0 and 7 carry no limit: text only
                      OrderCase{0, {0, 3, 7, 9}, {false, true, false, true}},
                      // the federal survey's own limits
                      OrderCase{20, {1, 2}, {true, true}},
                      // a key the layer does not list: no order has a formula
                      OrderCase{99, {1, 5}, {false, false}}));

TEST_F(KeyFile, SwitchNineteenChoosesTheFormula) {
  // Precondition of the table above: keys 0 and 20 differ in order 1.
  EXPECT_NE(formula(0, 1), formula(20, 1));
}

TEST_F(KeyFile, KindsThatOccurArePrintedInKeyOrderWithBlankTextsWhenMissing) {
  // Marked in the order 2, 0 to show that the listing goes by key. Kind 0 has no line in block 8
  // and prints as a bare number; kind 4 has a text but does not occur.
  m->keys.MART(2 + 1) = 1;
  m->keys.MART(0 + 1) = 1;
  const Lines got = run(key_file({{8, {"   2 ZWEI", "   4 VIER"}}}));
  EXPECT_EQ(section_after(got, "ART DER MESSUNG:"), (Lines{"         0", "         2 ZWEI"}));
}

// The orders ask for room for all their counted lines at once: on 25-line pages 5 lines are
// free when they start, so 3 lines fit and 7 do not.
struct RoomCase {
  Lines block17;
  bool new_page;
};

class OrderRoom : public KeyFile, public ::testing::WithParamInterface<RoomCase> {};

TEST_P(OrderRoom, CountsTheLinesOfOrdersThatOccur) {
  // The short page makes the page end fall just where the orders start; with the 40 lines used
  // elsewhere both requests would fit.
  m->seikon.LPAGE = 25;
  m->keys.MORD(1 + 1) = 1;
  const Lines got = run(key_file({{17, GetParam().block17}}));
  std::size_t title = 0;
  while (title < got.size() && got[title] != "ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:") ++title;
  ASSERT_LT(title, got.size());
  // Keeps the index title - 8 below from wrapping around, since title is unsigned.
  ASSERT_GE(title, 9u);
  // A new page puts the page head between the legend and the blank line before the title.
  const bool broke = got[title - 8] == "\f";
  EXPECT_EQ(broke, GetParam().new_page);
  // Either the orders or, for lack of room, the rod legend open page 2.
  EXPECT_EQ(m->seikon.NSEITE, 2);
}

INSTANTIATE_TEST_SUITE_P(
    KeyFile, OrderRoom,
    ::testing::Values(RoomCase{{"   1 EINS"}, false},
                      RoomCase{{"   1 A", "   1 B", "   1 C", "   1 D", "   1 E"}, true},
                      // lines of orders that do not occur are not counted
                      RoomCase{{"   1 A", "   2 B", "   2 C", "   2 D", "   2 E"}, false},
                      RoomCase{{"   1 A", "*  1 B", "*  1 C", "*  1 D", "*  1 E"}, false}));

// ---------------------------------------------------------------------------------------------
// KeyFileHostile and short key files: the step always completes, prints its legends and closes.

class KeyFileHostile : public KeyFile {
 protected:
  KeyFileHostile() {
    // Each set has at least one key, and one order and one kind occur, so a damaged file can be
    // seen to leave their texts at N.V. or blank.
    set_keys(m->keys.MEST, m->keys.CMEST, m->zaehl.NMEST, {1, 2});
    set_keys(m->keys.MBEO, m->keys.CBEO, m->zaehl.NBEO, {15, 16});
    set_keys(m->keys.MINS, m->keys.CINS, m->zaehl.NINS, {3});
    set_keys(m->keys.MLAT, m->keys.CLAT, m->zaehl.NLAT, {4});
    m->keys.MORD(1 + 1) = 1;
    m->keys.MART(0 + 1) = 1;
  }
  // The last line of the rod legend is the last line the step prints, so finding it at the end
  // shows that the step ran through. The test for empty comes first because back() needs an
  // element.
  static bool complete(const Lines& got) {
    return !got.empty() && got.back() == "U  =  WIE T JEDOCH INDIVIDUELLER THERMISCHER AUSDEHNUNGS-KOEFFIZIENT";
  }
};

TEST_F(KeyFileHostile, EmptyFileLeavesEveryTextNv) {
  const Lines got = run("");
  EXPECT_TRUE(complete(got));
  EXPECT_EQ(m->keys.CMEST(1), "N.V.");
  EXPECT_EQ(m->keys.CMEST(2), "N.V.");
  EXPECT_EQ(m->keys.CBEO(2), "N.V.");
  EXPECT_EQ(m->keys.CINS(1), "N.V.");
  EXPECT_EQ(m->keys.CLAT(1), "N.V.");
  EXPECT_TRUE(m->keys.CORD(2).is_blank());
  EXPECT_TRUE(m->keys.CART(1).is_blank());
  // The reading stops at once: block 1's title is the only one printed.
  EXPECT_EQ(got[head(1).size() + 1], "AUFTRAGGEBER (AG) UND VERMESSUNGSSTELLEN (VMST):");
  // The head fills indexes 0 to 6; then come a blank line, the title at 8, a blank line at 9 and
  // this legend at 10, so no key line was printed in between.
  EXPECT_EQ(got[head(1).size() + 3], "HERKUNFT DES MESSUNGSELEMENTES (HK):" + std::string(22, ' ') +
                                         " ABLESEFOLGE (A):");
}

TEST_F(KeyFileHostile, EndInsideBlockTwoKeepsTheTextsFoundSoFar) {
  // Block 1 is complete, but the file stops in block 2 without an end line.
  const Lines got = run("   1 EINS\n -99\n  15 MEIER\n");
  EXPECT_TRUE(complete(got));
  EXPECT_EQ(m->keys.CMEST(1), "EINS");
  EXPECT_EQ(m->keys.CMEST(2), "N.V.");
  EXPECT_EQ(m->keys.CBEO(1), "MEIER");
  EXPECT_EQ(m->keys.CBEO(2), "N.V.");
  EXPECT_EQ(m->keys.CINS(1), "N.V.");
  EXPECT_EQ(section_after(got, "BEOBACHTER (BEO):"), Lines{"        15 MEIER"});
  // section_after gives the same empty result for a missing title and for one without lines, so
  // the titles are looked for directly.
  for (const std::string& l : got) {
    EXPECT_NE(l, "INSTRUMENTE (I):");
    EXPECT_NE(l, "LATTEN (L):");
  }
  // The order that occurs is printed with a blank text and its formula.
  EXPECT_EQ(section_after(got, "ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:"),
            Lines{"         1" + std::string(22, ' ') + "ZS(1) = " + formula(0, 1)});
  EXPECT_EQ(section_after(got, "ART DER MESSUNG:"), Lines{"         0"});
}

TEST_F(KeyFileHostile, EndRightAfterBlockFour) {
  // The second argument stops the file after the end line of block 4, so the end falls exactly
  // between two blocks.
  const Lines got = run(key_file({{4, {"   4 LATTE"}}}, 4));
  EXPECT_TRUE(complete(got));
  EXPECT_EQ(m->keys.CLAT(1), "LATTE");
  EXPECT_EQ(section_after(got, "LATTEN (L):"), Lines{"         4 LATTE"});
  EXPECT_EQ(section_after(got, "ORDNUNG FUER ZULAESSIGEN STRECKENWIDERSPRUCH:"),
            Lines{"         1" + std::string(22, ' ') + "ZS(1) = " + formula(0, 1)});
}

TEST_F(KeyFileHostile, EndInsideAnUnusedBlock) {
  std::string f = key_file({{8, {"   0 NIVELLEMENT"}}}, 10);  // blocks 9 and 10 only, no block 17
  // The added line falls into block 11, and the file ends there. It looks like a text for order 1,
  // which occurs, but must not be taken as one.
  const Lines got = run(f + "   1 NOT AN ORDER TEXT\n");
  EXPECT_TRUE(complete(got));
  EXPECT_EQ(m->keys.CART(1), "NIVELLEMENT");
  EXPECT_TRUE(m->keys.CORD(2).is_blank());
}

TEST_F(KeyFileHostile, OverlongLinesAreCutAtTheirColumns) {
  const std::string huge(65000, 'X');
  const Lines got = run(key_file({{1, {"   1 " + huge, "   2 ZWEI"}},
                                  {3, {huge}},  // a whole line of junk: not a key
                                  {5, {huge}},
                                  {8, {"   0 " + huge}},
                                  {17, {"   1 " + huge}}}));
  EXPECT_TRUE(complete(got));
  // The key texts take 32 characters, columns 6 to 37, and the code texts 39. The next line, ZWEI,
  // shows that the rest of the long line is not read as a line of its own.
  EXPECT_EQ(m->keys.CMEST(1), std::string(32, 'X'));
  EXPECT_EQ(m->keys.CMEST(2), "ZWEI");
  EXPECT_EQ(m->keys.CART(1), std::string(39, 'X'));
  EXPECT_EQ(m->keys.CORD(2), std::string(39, 'X'));
  for (const std::string& l : got) EXPECT_LE(l.size(), 132u);
}

TEST_F(KeyFileHostile, BinaryBytesInTextsAreKeptAndInKeysPassedOver) {
  // The length is given because the first byte is zero; without it the string would end before its
  // first character.
  const std::string bytes("\x00\xff\x01\xe4\xfc\x7f", 6);
  std::string f = key_file({{2, {"  15 " + bytes, std::string("\x00\x01\x02\x03", 4) + " JUNK", "  16 OK"}}});
  const Lines got = run(f);
  EXPECT_TRUE(complete(got));
  EXPECT_EQ(m->keys.CBEO(1).sub(1, 6), bytes);
  EXPECT_TRUE(all_blank(m->keys.CBEO(1).sub(7, 16)));
  EXPECT_EQ(m->keys.CBEO(2), "OK");
}

TEST_F(KeyFileHostile, RandomBytes) {
  // The fixed seed gives the same bytes on every run, so a failing round can be repeated. The
  // rounds grow from 5000 to 85000 bytes and share one model.
  std::mt19937 rng(20240521);
  for (int round = 0; round < 5; ++round) {
    std::string junk;
    const int n = 5000 + round * 20000;
    for (int i = 0; i < n; ++i) junk += static_cast<char>(rng() & 0xff);
    const Lines got = run(junk);
    EXPECT_TRUE(complete(got)) << "round " << round;
    EXPECT_GE(m->zaehl.NMEST, 1);
    EXPECT_GE(m->zaehl.NLAT, 1);
    // Whatever the bytes are, reading must not change the number of keys in a set that already has
    // some.
    EXPECT_EQ(m->zaehl.NBEO, 2);
  }
}

TEST_F(KeyFileHostile, UnitNotOpenReadsAsEmptyFile) {
  // run is not used because it would open unit 17; only the listing is opened, so the step meets a
  // key file unit that was never connected.
  EXPECT_EQ(units.open(7, dir.file("list.txt"), OpenStatus::Either, true), 0);
  Listing lst{units, m->kanal, m->seikon, m->titel};
  KEYLIS(m->keys, m->zaehl, m->schalt, lst);
  units.close(7);
  EXPECT_TRUE(complete(read_lines(dir.file("list.txt"))));
  EXPECT_EQ(m->keys.CMEST(1), "N.V.");
  EXPECT_FALSE(units.is_open(17));
}

}  // namespace
}  // namespace tarvo8
