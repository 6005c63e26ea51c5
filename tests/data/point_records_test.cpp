/*
 * Runs the point-file readers NIPLI1 and NIPLI2 over data lines built in memory and checks the
 * stored point values, the printed listing and the returned status. A test sends its records
 * through primary, secondary or both, then compares listing() with lines assembled from start(),
 * table_head(), messages, echoed records and the count line. The points must exist and carry their
 * preset values before a reader runs, because an unchanged preset is how the tests see that
 * nothing was stored. A table covers the single-field rules; the tests after it cover storage,
 * repeated records, end marks, page breaks and odd input.
 */
#include "data/point_records.h"

#include <gtest/gtest.h>

#include <random>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "data/point_file_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::append;
using testing_support::column_header;
using testing_support::kRule123;
using testing_support::Lines;
using testing_support::list_line;
using testing_support::marked;
using testing_support::PRec;

const std::string kTitleB = "2. ABSCHNITT: B) LESEN PRIM\xC4RPUNKTDATEI";
const std::string kTitleC = "2. ABSCHNITT: C) LESEN SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS)";
// A formal error is a field that cannot be read, such as a letter in a number; a content error is
// a readable value that breaks a rule, such as P = 3. When a record has both, the formal message
// is printed.
const std::string kFormal = "**** FORMELLER FEHLER IN DATENSATZ. ****";
const std::string kContent = "**** INHALTLICHER FEHLER IN DATENSATZ. ****";
// The secondary reader's messages end without the closing asterisks, so the two pairs are not
// interchangeable in an expected listing.
const std::string kFormal2 = "**** FORMELLER FEHLER IN DATENSATZ.";
const std::string kContent2 = "**** INHALTLICHER FEHLER IN DATENSATZ.";

// The number counts records taken, not lines read, in five columns. The line is expected while
// switch 24 is off and missing when it is 1.
std::string count_line(int n) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "++++ %5d PUNKTDATENS\xC4TZE AUSGEWERTET ++++", n);
  return buf;
}

// Points 100001, 100002 and 200005 exist; their attributes are preset; the header records are
// behind (the files here hold data lines only); DHDN90 positions with NN heights.
class Readers : public testing_support::PointFileTest {
 protected:
  // Identifiers are the first part times 100000 plus the second: the record text "    1    2"
  // means 100002, and "    2    5" means 200005.
  Readers() {
    K1 = add_point(100001);
    K2 = add_point(100002);
    K3 = add_point(200005);
    // Has to follow the add_point calls, since it runs over the points counted so far; a point
    // added later would lack the "not given" values that the tests compare with.
    preset();
    m->bezsys.ILSYS = 1;
    m->label.Z6HO.assign("    NN");
    m->label.Z6RW.assign("RECHTS");
    m->label.Z6HW.assign("  HOCH");
  }

  int32_t primary(const std::string& data) {
    open_files(&data);
    // Starts at -1, which is neither of the statuses the tests expect (0 or 1), so a reader that
    // left it unset would be noticed wherever the status is checked.
    int32_t st = -1;
    NIPLI1(m->pts, m->zaehl, m->pbaum, m->kapaz, m->schalt, m->bezsys, m->label, m->fehlw, lst, st);
    return st;
  }
  int32_t secondary(const std::string& data) {
    open_files(nullptr, &data);
    int32_t st = -1;
    NIPLI2(m->pts, m->zaehl, m->pbaum, m->kapaz, m->schalt, m->bezsys, m->label, m->fehlw, 14, lst, st);
    return st;
  }
  // Both readers, in the order of the input driver.
  void both(const std::string& prim, const std::string& sek) {
    // Both files are opened in one call because open_files also opens the listing on unit 7; a
    // call per file would open that unit twice.
    open_files(&prim, &sek);
    int32_t st = -1;
    NIPLI1(m->pts, m->zaehl, m->pbaum, m->kapaz, m->schalt, m->bezsys, m->label, m->fehlw, lst, st);
    NIPLI2(m->pts, m->zaehl, m->pbaum, m->kapaz, m->schalt, m->bezsys, m->label, m->fehlw, 14, lst, st);
  }

  // The section start on a fresh page: page head, blank line, title.
  Lines start(const std::string& title = kTitleB) {
    // Assumes that the section opens page 1, which holds while NSEITE starts at 0; a test that
    // changes NSEITE has to build its own head.
    Lines l = head(1);
    append(l, {"", title});
    return l;
  }
  // Lines 3 to 6 of the block, printed before the first finding.
  static Lines table_head() { return {"", column_header("  SATZ", true), kRule123, ""}; }

  int32_t K1 = 0, K2 = 0, K3 = 0;
};

// ---- field rules, marks and error levels ----

enum class Msg { None, Formal, Content };

// One row of the rule table. The marks are pairs of a one-based column and the character expected
// there: '>' sits in the separator column before a faulty field, '<' in column 11 behind a faulty
// identifier. The name becomes part of the test name, so it must be unique and made of letters,
// digits or underscores. The last member selects the position system and with it the coordinate
// ranges; rows that omit it get 1.
struct RuleCase {
  const char* name;
  PRec rec;
  std::vector<std::pair<int, char>> marks;
  Msg msg;
  int32_t ilsys = 1;
};

// Failures name the case, not its bytes.
void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

// Takes the record by value, so each row changes its own copy of the sound defaults. The plain
// function pointer accepts only lambdas without captures.
PRec with(PRec r, void (*f)(PRec&)) {
  f(r);
  return r;
}

// Rows pin limits from both sides where they can: with system 1 an easting of 5999999.9 passes and
// 6000000 fails, and 1999999.5 is too small. System 2 takes 32500000 but neither 3500000 nor
// 34000000, and system 0 checks no range at all. Rules that tie fields together mark each field
// involved: A = 8 with P = 0 marks columns 11 and 16. A star in the first column of one field of a
// group skips the whole group, so the rows put bad text in a neighbouring field to prove that it
// is not looked at.
const RuleCase kRules[] = {
    {"Sound", PRec{}, {}, Msg::None},
    {"P3IsContent", with({}, [](PRec& r) { r.P = "3"; }), {{11, '>'}}, Msg::Content},
    {"P5IsContent", with({}, [](PRec& r) { r.P = "5"; }), {{11, '>'}}, Msg::Content},
    {"P6IsAccepted", with({}, [](PRec& r) { r.P = "6"; }), {}, Msg::None},
    {"PBlankIsFormal", with({}, [](PRec& r) { r.P = " "; }), {{11, '>'}}, Msg::Formal},
    {"PLetterIsFormal", with({}, [](PRec& r) { r.P = "x"; }), {{11, '>'}}, Msg::Formal},
    {"A8BlankHeightP9IsSound", with({}, [](PRec& r) { r.P = "9"; r.A = "8"; r.H = ""; }), {}, Msg::None},
    {"A8BlankHeightP8IsSound", with({}, [](PRec& r) { r.P = "8"; r.A = "8"; r.H = ""; }), {}, Msg::None},
    {"A8WithP0", with({}, [](PRec& r) { r.P = "0"; r.A = "8"; r.H = ""; }), {{11, '>'}, {16, '>'}}, Msg::Content},
    {"A8WithP7", with({}, [](PRec& r) { r.P = "7"; r.A = "8"; r.H = ""; }), {{11, '>'}, {16, '>'}}, Msg::Content},
    {"A0BlankHeight", with({}, [](PRec& r) { r.A = "0"; r.H = ""; }), {{16, '>'}, {18, '>'}}, Msg::Content},
    {"ABlankIsFormal", with({}, [](PRec& r) { r.A = " "; }), {{16, '>'}}, Msg::Formal},
    {"A5IsContent", with({}, [](PRec& r) { r.A = "5"; }), {{16, '>'}}, Msg::Content},
    {"A1WithP8", with({}, [](PRec& r) { r.P = "8"; r.A = "1"; }), {{11, '>'}, {16, '>'}}, Msg::Content},
    {"A8WithHeight", with({}, [](PRec& r) { r.P = "9"; r.A = "8"; }), {{16, '>'}, {18, '>'}}, Msg::Content},
    {"HeightNotANumber", with({}, [](PRec& r) { r.H = "  12a.456"; }), {{18, '>'}}, Msg::Formal},
    {"HeightEmbeddedBlank", with({}, [](PRec& r) { r.H = "  123 456"; }), {{18, '>'}}, Msg::Formal},
    {"HeightWithExponent", with({}, [](PRec& r) { r.H = "1.2345E2"; }), {}, Msg::None},
    {"YearBlankBesideAHeightIsFormal", with({}, [](PRec& r) { r.year = ""; }), {{32, '>'}}, Msg::Formal},
    {"YearWithPointIsFormal", with({}, [](PRec& r) { r.year = "19.8"; }), {{32, '>'}}, Msg::Formal},
    // The form the writers give a point without a height: blank height, blank year.
    {"YearBlankWithoutHeightIsYearZero", with({}, [](PRec& r) { r.P = "9"; r.A = "8"; r.H = ""; r.year = ""; }),
     {}, Msg::None},
    // The height field decides, not A: A = 0 with a blank height is only a content error.
    {"YearBlankBesideABlankHeightWithA0", with({}, [](PRec& r) { r.A = "0"; r.H = ""; r.year = ""; }),
     {{16, '>'}, {18, '>'}}, Msg::Content},
    {"YearBlankBesideAHeightWithA8", with({}, [](PRec& r) { r.P = "9"; r.A = "8"; r.year = ""; }),
     {{16, '>'}, {18, '>'}, {32, '>'}}, Msg::Formal},
    {"YearWithLetterIsFormal", with({}, [](PRec& r) { r.year = "19x8"; }), {{32, '>'}}, Msg::Formal},
    {"TwoDigitYear", with({}, [](PRec& r) { r.year = "  98"; }), {}, Msg::None},
    {"DistrictLetters", with({}, [](PRec& r) { r.id = "   a1    1"; }), {{11, '<'}}, Msg::Formal},
    {"DistrictEmbeddedBlank", with({}, [](PRec& r) { r.id = "  1 2    1"; }), {{11, '<'}}, Msg::Formal},
    {"NumberWithPoint", with({}, [](PRec& r) { r.id = "    1  1.0"; }), {{11, '<'}}, Msg::Formal},
    {"IdentifierBlank", with({}, [](PRec& r) { r.id = ""; }), {{11, '<'}}, Msg::Formal},
    {"APNotWhole", with({}, [](PRec& r) { r.AP = "x1"; }), {{13, '>'}}, Msg::Formal},
    {"APNegative", with({}, [](PRec& r) { r.AP = "-2"; }), {}, Msg::None},
    {"EastingBelowGaussKrueger", with({}, [](PRec& r) { r.E = "1999999.5"; }), {{71, '>'}}, Msg::Content},
    {"EastingTopOfGaussKrueger", with({}, [](PRec& r) { r.E = "5999999.9"; }), {}, Msg::None},
    {"EastingAtGaussKruegerLimit", with({}, [](PRec& r) { r.E = "6000000"; }), {{71, '>'}}, Msg::Content},
    {"EastingEmbeddedBlanks", with({}, [](PRec& r) { r.E = "  3 500 000"; }), {{71, '>'}}, Msg::Formal},
    {"NorthingNotANumber", with({}, [](PRec& r) { r.N = "abc"; }), {{84, '>'}}, Msg::Formal},
    {"NorthingBelowRange", with({}, [](PRec& r) { r.N = "4999999.9"; }), {{84, '>'}}, Msg::Content},
    {"NorthingAtUpperLimit", with({}, [](PRec& r) { r.N = "6200000"; }), {{84, '>'}}, Msg::Content},
    {"GravityNotANumber", with({}, [](PRec& r) { r.G = "9.8.1"; }), {{100, '>'}}, Msg::Formal},
    {"FormalOutranksContent", with({}, [](PRec& r) { r.P = "3"; r.H = "abc"; }), {{11, '>'}, {18, '>'}},
     Msg::Formal},
    {"ContentFirstThenFormal", with({}, [](PRec& r) { r.E = "1.0"; r.G = "x"; }), {{71, '>'}, {100, '>'}},
     Msg::Formal},
    {"StarIn12SkipsHeightGroup", with({}, [](PRec& r) { r.P = "*"; r.A = "x"; r.year = "x"; }), {}, Msg::None},
    {"StarIn17SkipsHeightGroup", with({}, [](PRec& r) { r.A = "*"; r.P = "x"; }), {}, Msg::None},
    {"StarIn19SkipsHeightGroup", with({}, [](PRec& r) { r.H = "*"; r.A = "x"; }), {}, Msg::None},
    {"StarIn29SkipsHeightGroup", with({}, [](PRec& r) { r.HST = "*"; r.year = "x"; }), {}, Msg::None},
    {"StarIn33SkipsHeightGroup", with({}, [](PRec& r) { r.year = "*"; r.A = "x"; }), {}, Msg::None},
    {"StarIn72SkipsCoordinates", with({}, [](PRec& r) { r.E = "*bad"; r.N = "bad"; }), {}, Msg::None},
    {"StarIn85SkipsCoordinates", with({}, [](PRec& r) { r.N = "*bad"; r.E = "bad"; }), {}, Msg::None},
    {"StarIn97SkipsCoordinates", with({}, [](PRec& r) { r.LST = "*"; r.E = "bad"; }), {}, Msg::None},
    {"OneCoordinateBlank", with({}, [](PRec& r) { r.E = "abc"; r.N = ""; }), {}, Msg::None},
    {"StarIn101SkipsGravity", with({}, [](PRec& r) { r.G = "*x"; }), {}, Msg::None},
    {"StarIn112SkipsGravity", with({}, [](PRec& r) { r.SST = "*"; r.G = "x"; }), {}, Msg::None},
    {"SeparatorsAreNotRead", with({}, [](PRec& r) { r.sep = 'X'; }), {}, Msg::None},
    {"NoPositionSystemNoRange", with({}, [](PRec& r) { r.E = "1999999.5"; r.N = "12"; }), {}, Msg::None, 0},
    {"UtmEasting", with({}, [](PRec& r) { r.E = "32500000.0"; }), {}, Msg::None, 2},
    {"UtmEastingWithoutZone", with({}, [](PRec& r) { r.E = "3500000"; }), {{71, '>'}}, Msg::Content, 2},
    {"UtmEastingAtLimit", with({}, [](PRec& r) { r.E = "34000000"; }), {{71, '>'}}, Msg::Content, 2},
    {"UtmNorthingRange", with({}, [](PRec& r) { r.E = "32500000"; r.N = "6250000"; }), {{84, '>'}},
     Msg::Content, 2},
};

// Joins the reader fixture with the table parameter, so each row gets a fresh model, fresh units
// and its own listing.
class FieldRules : public Readers, public ::testing::WithParamInterface<RuleCase> {};

TEST_P(FieldRules, MarksLevelAndStorage) {
  const RuleCase& c = GetParam();
  m->bezsys.ILSYS = c.ilsys;
  const std::string rec = c.rec.str();
  const int32_t st = primary(rec + "\n");

  Lines want = start();
  // The expected echo is the input record with the marks written over it; the separators are not
  // restored, so other columns must come back exactly as given.
  std::string echo = rec;
  for (auto [col, ch] : c.marks) echo[static_cast<std::size_t>(col - 1)] = ch;
  if (c.msg != Msg::None) {
    append(want, table_head());
    want.push_back(c.msg == Msg::Formal ? kFormal : kContent);
    want.push_back(list_line(5, echo));
  }
  // One rule links message, count, status and storage: a record with any finding is neither
  // counted nor stored and turns the status to 1.
  const bool stored = c.msg == Msg::None;
  append(want, {"", count_line(stored ? 1 : 0)});
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(st, stored ? 0 : 1);
  EXPECT_EQ(m->schalt.NPSATZ(3), stored ? 1 : 0);
  // A faulty record leaves the point as preset.
  EXPECT_EQ(m->pts.CNAM(K1) == "*****", !stored);
}

// The generator uses the row's name in place of an index, so a failing row can be found and run by
// name.
INSTANTIATE_TEST_SUITE_P(Table, FieldRules, ::testing::ValuesIn(kRules),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- storage ----

// A height needs its year: the record is left out whole, and the point stays without a date.
TEST_F(Readers, HeightWithABlankYearIsLeftOut) {
  PRec r;
  r.year = "    ";
  EXPECT_EQ(primary(r.str() + "\n"), 1);
  EXPECT_EQ(m->pts.JANN(K1), -99999);
  // Compared exactly with the preset height, so the preset in the fixture and HMISS must stay the
  // same value.
  EXPECT_EQ(m->pts.HPOE(K1), m->fehlw.HMISS);
  EXPECT_EQ(m->pts.IHST(K1), -9);
  EXPECT_EQ(m->schalt.NPSATZ(3), 0);
}

// The record the writers give a point without a height reads back in either file; beside a
// height a blank year is the same formal error in the secondary file.
TEST_F(Readers, SecondaryBlankYearOnlyWithoutHeight) {
  PRec written;  // height new point: P 8, A 8, height and year blank
  written.P = written.A = "8";
  written.H = written.HST = written.year = "";
  PRec dated;
  dated.id = "    1    2";
  dated.year = "";
  const int32_t st = secondary(written.str() + "\n" + dated.str() + "\n");
  Lines want = start(kTitleC);
  append(want, table_head());
  append(want, {kFormal2, list_line(6, marked(dated.str(), {32})), "", count_line(1)});
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(st, 1);
  EXPECT_EQ(m->pts.IPST(K1), 8);
  EXPECT_EQ(m->pts.IHST(K1), 8);
  // The blank year is accepted beside a blank height but not stored, so the preset date remains.
  EXPECT_EQ(m->pts.JANN(K1), -99999);
  EXPECT_EQ(m->pts.CNAM(K1), "NAME EINS");
  EXPECT_EQ(m->pts.IHST(K2), -9);
  EXPECT_EQ(m->pts.HPOE(K2), m->fehlw.HMISS);
  EXPECT_EQ(m->pts.CNAM(K2), "*****");
  EXPECT_EQ(m->schalt.NPSATZ(4), 1);
}

TEST_F(Readers, SoundRecordStoresEveryField) {
  PRec r;
  r.AP = " 3";
  primary(r.str() + "\n");
  const auto& p = m->pts;
  EXPECT_EQ(p.IPST(K1), 0);
  EXPECT_EQ(p.IHST(K1), 1);
  EXPECT_DOUBLE_EQ(p.HPOE(K1), 123.456);
  // One height field fills both height arrays.
  EXPECT_DOUBLE_EQ(p.HPON(K1), 123.456);
  // The field holds "AB " in three columns; trailing blanks do not count in the comparison.
  EXPECT_EQ(p.ZPHS(K1), "AB");
  EXPECT_EQ(p.JANN(K1), 1998);
  EXPECT_EQ(p.LPAP(K1), 3);
  EXPECT_EQ(p.CMARK(K1), "VM");
  EXPECT_EQ(p.CNAM(K1), "NAME EINS");
  EXPECT_DOUBLE_EQ(p.YPKO(K1), 3500000.0);
  EXPECT_DOUBLE_EQ(p.XPKO(K1), 5800000.0);
  EXPECT_EQ(p.ZPLS(K1), "LS");
  EXPECT_DOUBLE_EQ(p.SW(K1), 981234.567);
  EXPECT_EQ(p.ZPSS(K1), "SS");
  // The other points are untouched.
  EXPECT_EQ(p.CNAM(K2), "*****");
  EXPECT_EQ(p.IPST(K2), -9);
}

TEST_F(Readers, NumbersWithoutPointTakeImpliedDecimals) {
  PRec r;
  // Without a decimal point 123456 is divided by 1000 and gives 123.456. The coordinates and
  // gravity have no implied decimals, so 9812345 stays 9812345.0.
  r.H = "   123456";      // F9.3: the last three digits are decimals
  r.E = "     3500001";  // F12.0: whole metres
  r.N = "    5800002";
  r.G = "   9812345";
  PRec r2;
  r2.id = "    1    2";
  r2.H = " 123.4567";  // a point overrides the implied decimals
  r2.year = "  98";
  primary(r.str() + "\n" + r2.str() + "\n");
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 123.456);
  EXPECT_DOUBLE_EQ(m->pts.YPKO(K1), 3500001.0);
  EXPECT_DOUBLE_EQ(m->pts.XPKO(K1), 5800002.0);
  EXPECT_DOUBLE_EQ(m->pts.SW(K1), 9812345.0);
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K2), 123.4567);
  EXPECT_EQ(m->pts.JANN(K2), 98);  // widened later, by the completeness check
}

TEST_F(Readers, StarredAndBlankGroupsStoreNothing) {
  PRec a;  // height group not given, name "no name", marking not given, no coordinates
  a.P = "*";
  a.VM = "*";
  a.name = "*";
  a.E = "*";
  a.G = "";
  PRec b;  // A = 8 and no height: P and A, but neither height, status nor year
  b.id = "    1    2";
  b.P = "9";
  b.A = "8";
  b.H = "";
  b.N = "";
  primary(a.str() + "\n" + b.str() + "\n");
  const auto& p = m->pts;
  EXPECT_EQ(p.IPST(K1), -9);
  EXPECT_EQ(p.IHST(K1), -9);
  EXPECT_EQ(p.HPOE(K1), m->fehlw.HMISS);
  EXPECT_EQ(p.CMARK(K1), "**");
  // Four asterisks are a name stated as absent, five are the preset of a point whose name was
  // never read. The difference shows that the star was processed.
  EXPECT_EQ(p.CNAM(K1), "****");
  EXPECT_EQ(p.YPKO(K1), m->fehlw.KMISS);
  EXPECT_EQ(p.SW(K1), m->fehlw.SMISS);
  EXPECT_EQ(p.IPST(K2), 9);
  EXPECT_EQ(p.IHST(K2), 8);
  EXPECT_EQ(p.HPOE(K2), m->fehlw.HMISS);
  // The record still carries the default year 1998 and status "AB "; without a height neither of
  // them is stored.
  EXPECT_EQ(p.JANN(K2), -99999);
  EXPECT_EQ(p.ZPHS(K2), "");
  EXPECT_EQ(p.YPKO(K2), m->fehlw.KMISS);  // one coordinate blank: neither is taken
  // A record that leaves out most of its groups still counts as taken.
  EXPECT_EQ(m->schalt.NPSATZ(3), 2);
}

// ---- duplicates ----

TEST_F(Readers, SecondRecordReportsAndReplacesAllButTheConnectionCode) {
  PRec first;
  first.AP = " 3";
  PRec second;
  second.AP = " 5";
  second.H = "  200.000";
  second.name = "ZWEI";
  const int32_t st = primary(first.str() + "\n" + second.str() + "\n");
  Lines want = start();
  append(want, table_head());
  // The literals are split after the escape because the letter B that follows is also a hex digit
  // and would be read as part of it. The echo marks each group that was already given, including
  // column 13 for the connection code.
  append(want, {"**** PUNKT      100001 MEHRFACH EINGELESEN. ****",
                "     VORHERGEHENDE EINGABE WIRD EVENTUELL \xDC" "BERSCHRIEBEN.",
                list_line(6, marked(second.str(), {11, 13, 16, 18, 32, 37, 40, 71, 84, 100})), "",
                count_line(2)});
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(st, 0);  // a duplicate is no error
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 200.0);
  EXPECT_EQ(m->pts.CNAM(K1), "ZWEI");
  // Column 13 is marked as repeated, yet the first code, 3, stays and 5 is dropped, unlike the
  // height and the name.
  EXPECT_EQ(m->pts.LPAP(K1), 3);
  EXPECT_EQ(m->schalt.NPSATZ(3), 2);
}

TEST_F(Readers, DuplicateWithContentErrorIsNotStored) {
  PRec first;
  PRec second;
  second.P = "4";
  second.H = "  999.000";
  primary(first.str() + "\n" + second.str() + "\n");
  Lines want = start();
  append(want, table_head());
  // The content message takes the place of the duplicate message, but the marks of both findings
  // share the echo: column 11 carries the error, the others show repeated groups. Column 13 is
  // free because both records leave that field blank.
  append(want, {kContent, list_line(6, marked(second.str(), {11, 16, 18, 32, 37, 40, 71, 84, 100})), "",
                count_line(1)});
  EXPECT_EQ(listing(), want);
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 123.456);
}

TEST_F(Readers, OnlyTheGroupsARecordStatesAreDuplicates) {
  PRec first;
  first.P = "*";  // no height group, no coordinates, no gravity
  first.E = "";
  first.G = "";
  PRec second;
  second.VM = "*";
  second.name = "*";
  primary(first.str() + "\n" + second.str() + "\n");
  // Marking and name are not tested (stars), the height group, coordinates and gravity are new.
  Lines want = start();
  append(want, {"", count_line(2)});
  EXPECT_EQ(listing(), want);
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 123.456);
  EXPECT_EQ(m->pts.CNAM(K1), "****");  // a starred name replaces the earlier one
  // A star treats the two texts differently: the name is overwritten with "no name", the marking
  // keeps its earlier value.
  EXPECT_EQ(m->pts.CMARK(K1), "VM");
}

// ---- records that are not taken ----

TEST_F(Readers, UnknownPointIsReportedAndSkipped) {
  PRec r;
  r.id = "   99    1";
  m->schalt.LOP(24) = 1;  // protocol: the record is echoed as well
  primary(r.str() + "\n");
  Lines want = start();
  append(want, table_head());
  append(want, {"**** PUNKT     9900001 TRITT IN STRECKENDATEI NICHT AUF, \xDC" "BERLESEN ****",
                list_line(5, r.str())});
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(m->schalt.NPSATZ(3), 0);
}

TEST_F(Readers, UnknownPointWithoutProtocolHasNoEcho) {
  PRec r;
  r.id = "   99    1";
  const int32_t st = primary(r.str() + "\n");
  Lines want = start();
  append(want, table_head());
  append(want, {"**** PUNKT     9900001 TRITT IN STRECKENDATEI NICHT AUF, \xDC" "BERLESEN ****", "",
                count_line(0)});
  EXPECT_EQ(listing(), want);
  // An unknown point is reported but is no error, so the status stays 0.
  EXPECT_EQ(st, 0);
}

TEST_F(Readers, PartZeroIsNoRecord) {
  PRec a;
  a.id = "    0    1";
  a.P = "x";  // never looked at
  PRec b;
  b.id = "    1    0";
  // A zero in either part of the identifier drops the record before its fields are checked;
  // otherwise the letter in P would give a formal error and status 1.
  EXPECT_EQ(primary(a.str() + "\n" + b.str() + "\n"), 0);
  Lines want = start();
  append(want, {"", count_line(0)});
  EXPECT_EQ(listing(), want);
}

TEST_F(Readers, ProtocolEchoesEveryLineWithItsNumber) {
  // Fifty free lines would be enough for this output, and the page counter at 3 makes the new page
  // number 4.
  m->seikon.LREST = 50;  // the section still starts a new page
  m->seikon.NSEITE = 3;
  m->schalt.LOP(24) = 1;
  PRec a;
  PRec zero;
  zero.id = "    0    7";
  primary("* KOMMENTAR\n" + a.str() + "\n" + zero.str() + "\n");
  Lines want = head(4);
  append(want, {"", kTitleB});
  // With the protocol on, the table head appears without any finding, because the echoed lines
  // need it. Comments and records with a zero part are echoed and numbered too.
  append(want, table_head());
  append(want, {list_line(5, "* KOMMENTAR"), list_line(6, a.str()), list_line(7, zero.str())});
  EXPECT_EQ(listing(), want);  // no count line with switch 24 = 1
}

// ---- end of the data ----

TEST_F(Readers, EndMarkStopsReading) {
  PRec a;
  PRec b;
  b.id = "    1    2";
  PRec endrec;  // a point record whose columns 8-10 happen to read -99
  endrec.id = "    1  -99";
  primary(a.str() + "\n" + endrec.str() + "\n" + b.str() + "\n");
  // The record behind the end mark was not read, so the second point still has its preset name.
  EXPECT_EQ(m->pts.CNAM(K2), "*****");
  EXPECT_EQ(m->schalt.NPSATZ(3), 1);
  Lines want = start();
  append(want, {"", count_line(1)});
  EXPECT_EQ(listing(), want);
}

TEST_F(Readers, CommentWithEndMarkStopsReading) {
  m->schalt.LOP(24) = 1;
  PRec b;
  // The star and six blanks put -99 in columns 8-10, so the end mark is recognised even on a line
  // that starts as a comment.
  primary("*      -99 KOMMENTAR\n" + b.str() + "\n");
  EXPECT_EQ(m->pts.CNAM(K1), "*****");
  EXPECT_EQ(listing(), start());  // the end line is neither counted nor echoed
}

TEST_F(Readers, EmptyDataPrintsEmptyMessageAndZeroCount) {
  primary("");
  Lines want = start();
  append(want, {"", "**** DIE PRIM\xC4RPUNKTDATEI ENTH\xC4LT KEINE DATENZEILEN. ****", "", count_line(0)});
  EXPECT_EQ(listing(), want);
}

TEST_F(Readers, EndMarkFirstIsNotAnEmptyFile) {
  primary("       -99\n");
  Lines want = start();
  // The end line counts as content of the file: the count is 0, but the message about missing data
  // lines is not printed.
  append(want, {"", count_line(0)});
  EXPECT_EQ(listing(), want);
}

// ---- page control ----

TEST_F(Readers, TableHeadOnceAndWholeBlockAfterPageBreak) {
  std::string data;
  PRec bad;
  bad.P = "3";
  for (int i = 0; i < 40; ++i) data += bad.str() + "\n";
  primary(data);
  const Lines out = listing();
  // First page: head (4), blank line and title, the table head (4), then message and echo per
  // record from line 10 on. 61 free lines after the section start, 4 for the table head, 1 for
  // the first echo, then 2 per record: record 30 no longer finds room for its message.
  ASSERT_GT(out.size(), 80u);
  EXPECT_EQ(out[6], "");
  EXPECT_EQ(out[7], column_header("  SATZ", true));
  EXPECT_EQ(out[10], kContent);
  // Record n has its message at index 10 + 2(n-1) and its echo one further on. Record 29 therefore
  // ends at index 67, and its line number is 4 + 29 = 33.
  EXPECT_EQ(out[67], list_line(33, marked(bad.str(), {11})));
  EXPECT_EQ(out[68], "\f");
  // Indices 68 to 71 hold the new page head. The title is repeated with the table head after it,
  // so the message of record 30 follows at index 78.
  const Lines block(out.begin() + 72, out.begin() + 78);
  EXPECT_EQ(block, (Lines{"", kTitleB, "", column_header("  SATZ", true), kRule123, ""}));
  EXPECT_EQ(out[78], kContent);
  EXPECT_EQ(out[79], list_line(34, marked(bad.str(), {11})));
  int heads = 0;
  for (const auto& l : out) heads += l == column_header("  SATZ", true) ? 1 : 0;
  // The remaining 11 records need 22 lines and fit on the second page, so there is no third head.
  EXPECT_EQ(heads, 2);
}

// ---- secondary point file ----

TEST_F(Readers, SecondaryFillsOnlyWhatIsMissing) {
  PRec prim;  // a height, no coordinates, no gravity
  prim.E = "";
  prim.G = "";
  // Differs from the primary record in each field that is checked, so a value taken from the wrong
  // file would show.
  PRec sek;
  sek.P = "1";
  sek.A = "0";
  sek.H = "  555.000";
  sek.year = "2001";
  sek.HST = "XX ";
  sek.VM = "ZZ";
  sek.name = "ANDERER NAME";
  sek.E = "  4500000.0";
  sek.N = "5900000.0";
  sek.LST = "NL ";
  sek.G = "981000.000";
  sek.SST = "NS ";
  both(prim.str() + "\n", sek.str() + "\n");
  const auto& p = m->pts;
  EXPECT_EQ(p.IPST(K1), 0);
  EXPECT_EQ(p.IHST(K1), 1);
  EXPECT_DOUBLE_EQ(p.HPOE(K1), 123.456);
  EXPECT_EQ(p.ZPHS(K1), "AB");
  EXPECT_EQ(p.JANN(K1), 1998);
  EXPECT_EQ(p.CMARK(K1), "VM");
  EXPECT_EQ(p.CNAM(K1), "NAME EINS");
  EXPECT_DOUBLE_EQ(p.YPKO(K1), 4500000.0);
  EXPECT_DOUBLE_EQ(p.XPKO(K1), 5900000.0);
  EXPECT_EQ(p.ZPLS(K1), "NL");
  EXPECT_DOUBLE_EQ(p.SW(K1), 981000.0);
  EXPECT_EQ(p.ZPSS(K1), "NS");
  EXPECT_EQ(m->schalt.NPSATZ(3), 1);
  // The record counts as taken although only its coordinates and gravity, with their statuses,
  // were used.
  EXPECT_EQ(m->schalt.NPSATZ(4), 1);
}

TEST_F(Readers, SecondaryAloneGivesAPointItsValues) {
  PRec a;  // no primary record: blank name becomes "no name", blank marking stays "**"
  a.name = "";
  a.VM = "";
  a.AP = "xx";  // not read by the secondary reader
  PRec b;
  b.id = "    1    2";
  secondary(a.str() + "\n" + b.str() + "\n");
  const auto& p = m->pts;
  // The secondary reader turns a blank name into "no name"; the primary reader stores a blank name
  // as blank, as the test with short lines shows.
  EXPECT_EQ(p.CNAM(K1), "****");
  EXPECT_EQ(p.CMARK(K1), "**");
  EXPECT_EQ(p.LPAP(K1), -99);
  EXPECT_EQ(p.IPST(K1), 0);
  EXPECT_DOUBLE_EQ(p.HPOE(K1), 123.456);
  EXPECT_EQ(p.CNAM(K2), "NAME EINS");
  EXPECT_EQ(p.CMARK(K2), "VM");
  Lines want = start(kTitleC);
  append(want, {"", count_line(2)});
  EXPECT_EQ(listing(), want);
}

TEST_F(Readers, SecondaryNameFillsAStarredPrimaryName) {
  PRec prim;
  prim.name = "*";
  PRec sek;
  sek.name = "AUS NACHWEIS";
  both(prim.str() + "\n", sek.str() + "\n");
  // The four asterisks left by the starred primary name count as missing, so the secondary name
  // may replace them.
  EXPECT_EQ(m->pts.CNAM(K1), "AUS NACHWEIS");
}

TEST_F(Readers, SecondaryYearIsStoredIndependentlyOfTheHeight) {
  m->pts.HPOE(K1) = 50.0;  // a height without a year
  m->pts.IPST(K1) = 0;
  m->pts.IHST(K1) = 1;
  PRec sek;
  sek.year = "2003";
  secondary(sek.str() + "\n");
  // The record's own height, 123.456, is dropped because one is present, while its year goes in
  // because the date was still the preset.
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 50.0);
  EXPECT_EQ(m->pts.JANN(K1), 2003);
}

TEST_F(Readers, SecondaryRepeatsNoDuplicatesAndKeepsTheFirst) {
  PRec a;
  PRec b;
  b.H = "  777.000";
  b.name = "SPAETER";
  EXPECT_EQ(secondary(a.str() + "\n" + b.str() + "\n"), 0);
  // No table head is expected: the second record finds its values already present, prints nothing
  // and is still counted.
  Lines want = start(kTitleC);
  append(want, {"", count_line(2)});
  EXPECT_EQ(listing(), want);
  EXPECT_DOUBLE_EQ(m->pts.HPOE(K1), 123.456);
  EXPECT_EQ(m->pts.CNAM(K1), "NAME EINS");
}

TEST_F(Readers, SecondaryMessagesAndSkips) {
  m->schalt.LOP(24) = 1;
  PRec badid;
  badid.id = "    x    1";
  PRec unknown;
  unknown.id = "   77    7";
  PRec zero;
  zero.id = "    0    1";
  PRec starheight;  // no star test for the height alone in the secondary file
  starheight.H = "*";
  PRec starcoord;   // nor for the coordinates
  starcoord.id = "    1    2";
  starcoord.E = "*";
  PRec content;
  content.id = "    2    5";
  content.P = "2";
  PRec noheight;  // a star in column 12 leaves out the height group
  noheight.id = "    1    2";
  noheight.P = "*";
  noheight.A = "x";
  secondary("* KOMMENTAR\n" + badid.str() + "\n" + unknown.str() + "\n" + zero.str() + "\n" + starheight.str() +
            "\n" + starcoord.str() + "\n" + content.str() + "\n" + noheight.str() + "\n");
  Lines want = start(kTitleC);
  append(want, table_head());
  // The lines run from 5 to 12. The comment (5), the unknown point (7) and the zero part (8) use
  // up their numbers but leave no output, although switch 24 is on; the primary reader echoes such
  // lines. The last record is sound and is echoed without a message.
  append(want, {kFormal2, list_line(6, marked(badid.str(), {11}, '<')),  //
                kFormal2, list_line(9, marked(starheight.str(), {18})),   //
                kFormal2, list_line(10, marked(starcoord.str(), {71})),   //
                kContent2, list_line(11, marked(content.str(), {11})),    //
                list_line(12, noheight.str())});
  EXPECT_EQ(listing(), want);
  // Two records name this point: the one with the starred easting is rejected, and the last is
  // taken without its height group. That last one is the single record counted below.
  EXPECT_EQ(m->pts.IPST(K2), -9);
  EXPECT_EQ(m->schalt.NPSATZ(4), 1);
}

TEST_F(Readers, SecondaryEmptyFileMessage) {
  secondary("");
  Lines want = start(kTitleC);
  append(want, {"", "**** DIE SEKUND\xC4RPUNKTDATEI (AUS NACHWEIS) ENTH\xC4LT KEINE DATENZEILEN. ****", "",
                count_line(0)});
  EXPECT_EQ(listing(), want);
}

// ---- hostile input ----

TEST_F(Readers, RandomBytesNeverBreakTheReader) {
  // The fixed seed repeats the same bytes on each run with one standard library; the
  // distribution's mapping may differ between libraries.
  std::mt19937 gen(20080901);
  std::uniform_int_distribution<int> byte(0, 255);
  std::string data;
  for (int i = 0; i < 30000; ++i) {
    const int b = byte(gen);
    // Values 0 to 11 become line ends, about one byte in 21, which gives many short lines. Binary
    // zeros therefore do not occur in this data and have a test of their own.
    data += b < 12 ? '\n' : static_cast<char>(b);
  }
  const int32_t st = primary(data);
  EXPECT_TRUE(st == 0 || st == 1);
  EXPECT_GE(m->schalt.NPSATZ(3), 0);
  EXPECT_FALSE(listing().empty());
}

TEST_F(Readers, LongLineIsCutAtColumn114) {
  PRec a;
  // The record fills columns 1 to 114 and the filler brings the line to 65536 characters; what
  // lies behind column 114 must neither reach the last field nor spill into the next record.
  std::string line = a.str() + std::string(65536 - 114, 'x');
  PRec b;
  b.id = "    1    2";
  primary(line + "\n" + b.str() + "\r\n");  // a CRLF line reads like any other
  EXPECT_EQ(m->pts.CNAM(K1), "NAME EINS");
  EXPECT_EQ(m->pts.ZPSS(K1), "SS");
  EXPECT_EQ(m->pts.ZPSS(K2), "SS");
  EXPECT_EQ(m->schalt.NPSATZ(3), 2);
}

TEST_F(Readers, BinaryZerosAreAFaultyIdentifier) {
  // Built by count, since a string literal would end at its first zero byte.
  const std::string zeros(40, '\0');
  EXPECT_EQ(primary(zeros + "\n"), 1);
  std::string echo = zeros;
  // The reader pads the 40 bytes with blanks to the record length, and the mark then replaces the
  // zero in column 11.
  echo.resize(114, ' ');
  echo[10] = '<';
  Lines want = start();
  append(want, table_head());
  append(want, {kFormal, list_line(5, echo), "", count_line(0)});
  EXPECT_EQ(listing(), want);
}

TEST_F(Readers, ShortLinesArePaddedWithBlanks) {
  // A record that ends after the year: no marking, name, coordinates or gravity.
  PRec a;
  // Cut right after the year in columns 33-36.
  const std::string line = a.str().substr(0, 36);
  EXPECT_EQ(primary(line + "\n"), 0);
  EXPECT_EQ(m->pts.JANN(K1), 1998);
  // Empty, not the preset "**": the padded blanks are stored as a blank marking, whereas blank
  // coordinates leave the missing value.
  EXPECT_EQ(m->pts.CMARK(K1), "");
  EXPECT_EQ(m->pts.CNAM(K1), "");
  EXPECT_EQ(m->pts.YPKO(K1), m->fehlw.KMISS);
}

}  // namespace
}  // namespace tarvo8
