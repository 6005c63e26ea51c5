/*
 * Runs the two steps that follow the reading of points. NIPLIP completes the point tables, reports
 * gaps as section 2 D of the listing and collects the connection points; NIPLIL prints the points
 * in ascending identifier order as section 2 E. Both work on the model m of the fixture. Points
 * are added to the tree first, preset() comes next, and the fields that a test relies on are
 * filled after it. The expected listing is put together from the same page head, column header and
 * line helpers throughout.
 */
#include "data/completeness.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

#include "data/point_file_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::append;
using testing_support::column_header;
using testing_support::kRule123;
using testing_support::Lines;
using testing_support::list_line;
using testing_support::PRec;

// The literal is split after \xDC because the F of FUNG is a hex digit and would be read as part
// of the escape.
const std::string kTitleD = "2. ABSCHNITT: D) VOLLST\xC4NDIGKEITSPR\xDC" "FUNG";
const std::string kTitleE = "2. ABSCHNITT: E) SORTIERTE LISTE DER NIVP DES VERFAHRENS VOR DER AUSGLEICHUNG";
const std::string kNoInfo = "**** ZUM PUNKT WURDEN KEINE INFORMATIONEN VORGEGEBEN: HOEHENNEUPUNKT. ****";
const std::string kNoHeightInfo = "**** HOEHENINFORMATIONEN NICHT BEKANNT: HOEHENNEUPUNKT. ****";
const std::string kApNoHeight = "**** ANSCHLUSSPUNKT OHNE HOEHE: WIRD ZU HOEHENNEUPUNKT. ****";

// A record with every field blank but the identifier (columns 1-10).
PRec blank_rec(const std::string& id10) {
  PRec r;
  r.id = id10;
  r.P = r.AP = r.A = r.H = r.HST = r.year = r.VM = r.name = r.E = r.N = r.LST = r.G = r.SST = "";
  return r;
}

class Completeness : public testing_support::PointFileTest {
 protected:
  // Labels are six columns wide and right-aligned. Tests of the sorted list overwrite them to get
  // other legends.
  Completeness() {
    m->label.Z6HO.assign("    NN");
    m->label.Z6RW.assign("RECHTS");
    m->label.Z6HW.assign("  HOCH");
  }


 public:
  // A point with a record that stated everything.
  void full(int32_t K, int32_t year = 1998, int32_t apcode = -99, double h = 123.456) {
    auto& p = m->pts;
    // In the terms of the printed legend, status 0 is a point of the official record and height
    // kind 1 a new official height.
    p.IPST(K) = 0;
    p.IHST(K) = 1;
    p.HPOE(K) = h;
    p.HPON(K) = h;
    p.ZPHS(K).assign("AB");
    p.JANN(K) = year;
    // With -99 the point is not taken as a connection point; other codes used here, zero and
    // negative ones included, make it one if it has a height.
    p.LPAP(K) = apcode;
    p.CMARK(K).assign("VM");
    p.CNAM(K).assign("NAME EINS");
    p.YPKO(K) = 3500000.0;
    p.XPKO(K) = 5800000.0;
    p.ZPLS(K).assign("LS");
    p.SW(K) = 981234.567;
    p.ZPSS(K).assign("SS");
  }

 protected:
  int32_t niplip() {
    open_files(nullptr);
    // Starts at -1 so that a status the step fails to set is noticed. The tests expect 1 when
    // something was reported and 0 otherwise.
    int32_t st = -1;
    NIPLIP(m->pts, m->ap, m->zaehl, m->schalt, m->kapaz, m->fehlw, m->label, lst, st);
    return st;
  }
  void niplil() {
    open_files(nullptr);
    NIPLIL(m->pts, m->zaehl, m->fehlw, m->label, m->hform, lst);
  }

  // Section 2 D on a fresh page.
  Lines start_d() const {
    Lines l = head(1);
    append(l, {"", kTitleD, "", column_header("  LFNR", true), kRule123, ""});
    return l;
  }
};

// ---- what a point needs to become usable ----

struct StateCase {
  const char* name;
  // A plain function pointer, so the lambdas in the table cannot capture anything and get the
  // fixture, the tables and the point number as arguments.
  void (*setup)(Completeness&, Points&, int32_t K);
  const char* message;  // nullptr: none
  bool reported;
  // Shows texts and codes as they were read, not as the step leaves them: MarkingMissing lists
  // "**" while the table field ends up blank.
  PRec echo;  // the listing line, when reported
  // From here on the values expected in the tables after the step.
  int32_t ipst, ihst, jann;
  const char* cmark;
  const char* cnam;
  int32_t lpap;
  int32_t npsatz2;  // 1 when the point has a record
};

// Failures name the case, not its bytes.
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// The listing line of the full point of Completeness::full (heights with four decimals).
PRec full_line() {
  PRec r;
  r.id = "    100001";
  r.AP = "";
  r.H = " 123.4560";
  r.E = " 3500000.000";
  return r;
}

// Starts from the full line, so a case names only the columns in which it differs.
PRec line_with(void (*f)(PRec&)) {
  PRec r = full_line();
  f(r);
  return r;
}

class PointStates : public Completeness, public ::testing::WithParamInterface<StateCase> {};

// The message pointers refer to the strings defined above. They must stay above this table in the
// same source, since globals are initialised in the order of their definitions.
const StateCase kStates[] = {
    {"NoRecord", [](Completeness&, Points&, int32_t) {}, kNoInfo.c_str(), true, blank_rec("    100001"), 8, 8, 0,
     "", "", -99, 0},
    {"NoHeightInformation",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       // Status and kind -9 together with no height and no year mean that nothing was stated. The
       // step makes this a new height point with 8, 8 and year 0, while the listing leaves those
       // columns blank.
       p.IPST(K) = -9;
       p.IHST(K) = -9;
       p.HPOE(K) = -999999.999;
       p.HPON(K) = -999999.999;
       p.JANN(K) = -99999;
       p.ZPHS(K).blank();
     },
     kNoHeightInfo.c_str(), true, line_with([](PRec& r) { r.P = r.A = r.H = r.HST = r.year = ""; }), 8, 8, 0,
     "VM", "NAME EINS", -99, 1},
    // The connection code stays as read; the point is no connection point all the same.
    {"NoHeightInformationKeepsConnectionCode",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       p.IPST(K) = -9;
       p.IHST(K) = -9;
       p.HPOE(K) = -999999.999;
       p.JANN(K) = -99999;
       p.ZPHS(K).blank();
       p.LPAP(K) = 2;
     },
     kNoHeightInfo.c_str(), true, line_with([](PRec& r) { r.P = r.A = r.H = r.HST = r.year = ""; }), 8, 8, 0,
     "VM", "NAME EINS", 2, 1},
    {"KindEightWithoutHeightIsKept",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       p.IPST(K) = 9;
       // Kind 8 already says that no height is given, so the point is accepted without a report
       // and its year stays at -99999.
       p.IHST(K) = 8;
       p.HPOE(K) = -999999.999;
       p.JANN(K) = -99999;
     },
     nullptr, false, {}, 9, 8, -99999, "VM", "NAME EINS", -99, 1},
    {"MarkingMissing",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       // Asterisks mark a missing text. The point is listed without a message line, and the field
       // is blank afterwards.
       p.CMARK(K).assign("**");
     },
     nullptr, true, line_with([](PRec& r) { r.VM = "**"; }), 0, 1, 1998, "", "NAME EINS", -99, 1},
    {"NameMissing",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       p.CNAM(K).assign("****");
     },
     nullptr, true, line_with([](PRec& r) { r.name = "****"; }), 0, 1, 1998, "VM", "", -99, 1},
    {"ConnectionCodeWithoutHeight",
     [](Completeness& c, Points& p, int32_t K) {
       c.full(K);
       p.IPST(K) = 9;
       p.IHST(K) = 8;
       p.HPOE(K) = -999999.999;
       p.JANN(K) = -99999;
       // A connection code needs a height. The listing still shows the code 2, but the table ends
       // up with -99.
       p.LPAP(K) = 2;
     },
     kApNoHeight.c_str(), true,
     line_with([](PRec& r) {
       r.P = "9";
       r.A = "8";
       r.AP = " 2";
       r.H = r.HST = r.year = "";
     }),
     9, 8, -99999, "VM", "NAME EINS", -99, 1},
    {"FullPointIsQuiet", [](Completeness& c, Points&, int32_t K) { c.full(K); },
     nullptr, false, {}, 0, 1, 1998, "VM", "NAME EINS", -99, 1},
};

TEST_P(PointStates, ReportAndResult) {
  const StateCase& c = GetParam();
  const int32_t K = add_point(100001);
  preset();
  // Runs after preset(), so its values stand. The NoRecord case changes nothing and shows what a
  // point without a record comes to.
  c.setup(*this, m->pts, K);
  const int32_t st = niplip();
  // Stays empty when nothing is to be reported: not even a page head may appear.
  Lines want;
  if (c.reported) {
    want = start_d();
    if (c.message != nullptr) want.push_back(c.message);
    want.push_back(list_line(1, c.echo.str()));
  }
  EXPECT_EQ(listing(), want);
  EXPECT_EQ(st, c.reported ? 1 : 0);
  const auto& p = m->pts;
  EXPECT_EQ(p.IPST(K), c.ipst);
  EXPECT_EQ(p.IHST(K), c.ihst);
  EXPECT_EQ(p.JANN(K), c.jann);
  EXPECT_EQ(p.CMARK(K), c.cmark);
  EXPECT_EQ(p.CNAM(K), c.cnam);
  EXPECT_EQ(p.LPAP(K), c.lpap);
  // No case yields a connection point, not even the two that set code 2, because both lack a
  // height.
  EXPECT_EQ(m->zaehl.NAP, 0);
  EXPECT_EQ(m->schalt.NPSATZ(2), c.npsatz2);
}

INSTANTIATE_TEST_SUITE_P(Table, PointStates, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Two-digit years get a century: 0 to 44 become 2000 to 2044 and 45 to 99 become 1945 to 1999.
// Years from 100 on and negative ones stay as they are.
TEST_F(Completeness, YearsOfPointsWithHeightsAreWidened) {
  const int32_t in[] = {0, 44, 45, 99, 100, 1998, -5};
  const int32_t out[] = {2000, 2044, 1945, 1999, 100, 1998, -5};
  std::vector<int32_t> ks;
  for (int i = 0; i < 7; ++i) ks.push_back(add_point(100001 + i));
  preset();
  for (int i = 0; i < 7; ++i) full(ks[static_cast<std::size_t>(i)], in[i]);
  m->pts.CMARK(ks[0]).assign("**");  // reported, so that the listing shows the widened year
  niplip();
  for (int i = 0; i < 7; ++i) EXPECT_EQ(m->pts.JANN(ks[static_cast<std::size_t>(i)]), out[i]) << in[i];
  Lines want = start_d();
  PRec r = full_line();
  r.VM = "**";
  r.year = "2000";
  want.push_back(list_line(1, r.str()));
  EXPECT_EQ(listing(), want);
}

TEST_F(Completeness, NothingToReportPrintsNothing) {
  full(add_point(100001));
  const int32_t K = add_point(100002);
  preset();
  // Point 1 is the first one added, 100001. It is filled again because preset() has run since.
  full(1);
  full(K);
  EXPECT_EQ(niplip(), 0);
  EXPECT_EQ(listing(), Lines{});
  // Counts the points that have a record, here both.
  EXPECT_EQ(m->schalt.NPSATZ(2), 2);
}

// ---- connection points ----

struct WeightCase {
  int32_t lop2;
  int32_t apcode;
  double gap;
};

// Failures name the case, not its bytes.
void PrintTo(const WeightCase& c, std::ostream* os) { *os << "switch 2 = " << c.lop2 << ", AP " << c.apcode; }

class Weights : public Completeness, public ::testing::WithParamInterface<WeightCase> {};

// The code must survive the step, whatever weight it leads to.
TEST_P(Weights, BySwitchTwo) {
  const WeightCase& c = GetParam();
  const int32_t K = add_point(100001, 2);
  preset();
  full(K, 1998, c.apcode);
  m->schalt.LOP(2) = c.lop2;
  niplip();
  ASSERT_EQ(m->zaehl.NAP, 1);
  EXPECT_EQ(m->ap.LAP(1), K);
  EXPECT_DOUBLE_EQ(m->ap.GAP(1), c.gap);
  EXPECT_EQ(m->pts.KLJP(K), -2);  // a connection point is a node
  EXPECT_EQ(m->pts.LPAP(K), c.apcode);
}

// With switch 2 at 0 the weight is ten to the power of the code: 3 gives 1000, 0 gives 1 and -2
// gives 0.01. With 1 it is 1e-7 for either code, and with the other values tried, -1 included, it
// is 1e4.
INSTANTIATE_TEST_SUITE_P(Table, Weights,
                         ::testing::Values(WeightCase{0, 3, 1000.0}, WeightCase{0, 0, 1.0}, WeightCase{0, -2, 0.01},
                                           WeightCase{0, 2, 100.0}, WeightCase{1, 3, 1e-7}, WeightCase{1, -5, 1e-7},
                                           WeightCase{5, 3, 1e4}, WeightCase{2, 0, 1e4},
                                           WeightCase{-1, 3, 1e4}));

// The points are added in the order 300001, 100001, 150000, 200001, but the list must follow the
// identifiers and leave out 150000, which has no code.
TEST_F(Completeness, ConnectionPointsInIdentifierOrder) {
  const int32_t c = add_point(300001, 3);
  const int32_t a = add_point(100001, 1);
  const int32_t none = add_point(150000, 2);
  const int32_t b = add_point(200001, 2);
  preset();
  full(c, 1998, 1);
  full(a, 1998, 1);
  full(none);
  full(b, 1998, 1);
  niplip();
  ASSERT_EQ(m->zaehl.NAP, 3);
  EXPECT_EQ(m->ap.LAP(1), a);
  EXPECT_EQ(m->ap.LAP(2), b);
  EXPECT_EQ(m->ap.LAP(3), c);
  // A connection point keeps the size of its KLJP and gets a minus sign; the point without a code
  // stays positive.
  EXPECT_EQ(m->pts.KLJP(a), -1);
  EXPECT_EQ(m->pts.KLJP(b), -2);
  EXPECT_EQ(m->pts.KLJP(c), -3);
  EXPECT_EQ(m->pts.KLJP(none), 2);
}

// The limit is tested on both sides: the 500th point is accepted, the 501st and 502nd are
// reported, lose their code and keep a positive KLJP.
TEST_F(Completeness, OverflowBeyondTheFiveHundredth) {
  for (int i = 1; i <= 502; ++i) add_point(100000 + i, 2);
  preset();
  for (int32_t K = 1; K <= 502; ++K) full(K, 1998, 1);
  EXPECT_EQ(niplip(), 1);
  EXPECT_EQ(m->zaehl.NAP, 500);
  EXPECT_EQ(m->ap.LAP(500), 500);
  EXPECT_EQ(m->pts.LPAP(500), 1);
  EXPECT_EQ(m->pts.KLJP(500), -2);
  for (int32_t K : {501, 502}) {
    EXPECT_EQ(m->pts.LPAP(K), -99);
    EXPECT_EQ(m->pts.KLJP(K), 2);
  }
  PRec r = full_line();
  // The echoed line shows the code as read, although LPAP is -99 afterwards.
  r.AP = " 1";
  Lines want = start_d();
  r.id = "    100501";
  // The number in the message goes on counting past the limit, 501 and then 502, while NAP stays
  // at 500.
  append(want, {"**** UEBERLAUF.      100501 WIRD ALS   501. ANSCHLUSSPUNKT NICHT BERUECKSICHTIGT ****",
                "     EVENTUELL DIMENSIONIERUNG AENDERN LASSEN", list_line(501, r.str())});
  r.id = "    100502";
  append(want, {"**** UEBERLAUF.      100502 WIRD ALS   502. ANSCHLUSSPUNKT NICHT BERUECKSICHTIGT ****",
                "     EVENTUELL DIMENSIONIERUNG AENDERN LASSEN", list_line(502, r.str())});
  EXPECT_EQ(listing(), want);
}

TEST_F(Completeness, LoweredCapacity) {
  // The limit is taken from the model and not from a constant, so two connection points are enough
  // to reach it.
  m->kapaz.MAXAP = 2;
  for (int i = 1; i <= 3; ++i) add_point(100000 + i, 2);
  preset();
  for (int32_t K = 1; K <= 3; ++K) full(K, 1998, 0);
  niplip();
  EXPECT_EQ(m->zaehl.NAP, 2);
  EXPECT_EQ(m->pts.LPAP(3), -99);
  const Lines out = listing();
  // Guards the access below. Four lines of page head and six of section start come first, so the
  // message is entry 10.
  ASSERT_GE(out.size(), 11u);
  EXPECT_EQ(out[10], "**** UEBERLAUF.      100003 WIRD ALS     3. ANSCHLUSSPUNKT NICHT BERUECKSICHTIGT ****");
}

// ---- sorted input list ----

class SortedList : public Completeness {
 protected:
  SortedList() {
    // The largest identifier is added first, so printing in the order of the point numbers would
    // fail.
    k200005 = add_point(200005);
    k100001 = add_point(100001);
    k100002 = add_point(100002);
    preset();
    full(k100001);
    // A height new point as the completeness check leaves it.
    auto& p = m->pts;
    p.IPST(k100002) = 8;
    p.IHST(k100002) = 8;
    p.JANN(k100002) = 0;
    p.CMARK(k100002).blank();
    p.CNAM(k100002).blank();
    full(k200005, 2005, 3, 45.5);
    // Without a gravity value and its status, both columns stay blank in the third line.
    p.SW(k200005) = m->fehlw.SMISS;
    p.ZPSS(k200005).blank();
  }

  // The flag picks NN or NHN in both the legend line and the column header, which must agree.
  Lines start_e(bool nn = true) const {
    Lines l = head(1);
    append(l, {"", kTitleE, ""});
    append(l, {"ERLAEUTERUNG DER ABKUERZUNGEN :",
               nn ? " LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NN     = HOEHE UEBER NN  IN M"
                  : " LFNR  = LAUFENDE NUMMER IM AUSDRUCK                       NHN    = NORMALHOEHE IN M",
               " PKZ   = PUNKTKENNZEICHEN                                  JB     = JAHR DER HOEHENBERECHNUNG",
               " AP    = KENNUNG DER ANSCHLUSSPUNKTE",
               " P     = PUNKTSTATUS (0=PUNKT DES AMTL. NACHWEISES,        A     = ART DER HOEHE (0=VORLAEUFIG "
               "BERECHNETE HOEHE,",
               "                      1=UNTERGEGANGENER PUNKT,                                    1=NEUE AMTLICHE HOEHE",
               "                      8=PUNKT,DESSEN NR.RESERVIERT IST,                           8=KEINE HOEHE "
               "ANGEGEBEN)",
               "                      9=KEIN PUNKT D. AMTL.NACHWEISES)", "", column_header("  LFNR", nn, true),
               kRule123});
    return l;
  }

  // The three lines, heights as h1 and h3 (nine columns).
  Lines points(const std::string& h1, const std::string& h3) const {
    PRec a = full_line();
    a.H = h1;
    // The new height point has neither height nor year: apart from the identifier only the two 8s
    // are printed.
    PRec b = blank_rec("    100002");
    b.P = "8";
    b.A = "8";
    PRec c = full_line();
    c.id = "    200005";
    c.AP = " 3";
    c.H = h3;
    c.year = "2005";
    c.G = c.SST = "";
    return {list_line(1, a.str()), list_line(2, b.str()), list_line(3, c.str())};
  }

  int32_t k200005 = 0, k100001 = 0, k100002 = 0;
};

TEST_F(SortedList, AscendingIdentifiersWithThreeDecimals) {
  niplil();
  Lines want = start_e();
  append(want, points(" 123.456 ", "  45.500 "));
  EXPECT_EQ(listing(), want);
  // The last height formatted stays here, eight characters with three decimals; the listing column
  // has nine, hence the blank after the number.
  EXPECT_EQ(m->hform.CHOEH, "  45.500");
}

TEST_F(SortedList, FourDecimalsWithSwitch34) {
  // Width 9 with four decimals fills the whole column, so 45.5 is printed as 45.5000 after two
  // blanks.
  m->hform.FMTH_W = 9;
  m->hform.FMTH_D = 4;
  niplil();
  Lines want = start_e();
  append(want, points(" 123.4560", "  45.5000"));
  EXPECT_EQ(listing(), want);
}

TEST_F(SortedList, NormalHeightLegendAndUtmLabels) {
  m->label.Z6HO.assign("   NHN");
  m->label.Z6RW.assign("  EAST");
  m->label.Z6HW.assign(" NORTH");
  niplil();
  Lines want = start_e(false);
  append(want, points(" 123.456 ", "  45.500 "));
  EXPECT_EQ(listing(), want);
}

TEST_F(SortedList, LegendHeadLinesOnlyWithAKnownLabel) {
  // A label that is neither NN nor NHN drops the legend's title and its first line.
  m->label.Z6HO.assign("    XX");
  niplil();
  const Lines out = listing();
  ASSERT_GT(out.size(), 8u);
  // Entries 0 to 3 are the page head and 4 to 6 the block start. With a known label this line
  // would be entry 9; here it follows directly.
  EXPECT_EQ(out[7], " PKZ   = PUNKTKENNZEICHEN                                  JB     = JAHR DER HOEHENBERECHNUNG");
}

TEST_F(SortedList, PageBreakRepeatsTheWholeBlock) {
  // With the three points of the constructor this makes 60, so 49 lines go on page 1 and 11 on
  // page 2.
  for (int i = 1; i <= 57; ++i) add_point(300000 + i);
  preset();
  niplil();
  const Lines out = listing();
  // 18 lines of head, block start and legend, then 49 points fill the first page (66 lines:
  // 3 + 11 + 3 booked by the first check); the 50th begins page 2 with the whole block.
  ASSERT_EQ(out.size(), 18u + 49u + 4u + 6u + 11u);
  EXPECT_EQ(out[66].substr(0, 6), "    49");
  EXPECT_EQ(out[67], "\f");
  // Page 2 begins at entry 67 with four lines of page head, so the block takes entries 71 to 76
  // and the next point follows at 77. The legend itself is not repeated.
  const Lines block(out.begin() + 71, out.begin() + 77);
  EXPECT_EQ(block, (Lines{"", kTitleE, "", column_header("  LFNR", true, true), kRule123, ""}));
  EXPECT_EQ(out[77].substr(0, 6), "    50");
}

}  // namespace
}  // namespace tarvo8
