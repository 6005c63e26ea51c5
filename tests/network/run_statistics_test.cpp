/*
 * Exercises the statistics of the input data, the switches derived from them, the conversion of
 * coordinates into a common strip or zone, and the extent of the points. A test picks the position
 * system, fills the model's tables by hand, runs one routine and then compares switches, point
 * table and listing text with expected values. The coordinate layer keeps its system between
 * calls, so the fixture sets it at the start and puts it back at the end. The listing goes to a
 * scratch file that is closed before it is read, so it is fetched after the last output of a test.
 */
#include "network/run_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "data/point_tree.h"
#include "outside/coordinates.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;
using Lines = std::vector<std::string>;

// The same number goes into DEFSYSTEM and GKOMER, so that the reference conversions in the tests
// run in the system that use_system defined.
const int32_t kSys = 1;

// Box lines as the listing shows them (carriage control dropped, trailing blanks trimmed).
const std::string kRule(57, '-');
// An empty box line has 57 blanks between two bars, 59 characters in all, while kRule is 57 dashes
// without bars.
const std::string kB = "|" + std::string(57, ' ') + "|";
const std::string kStatHead1 = "| 4. ABSCHNITT: STATISTISCHE ANGABEN                      |";
const std::string kSwHead1 = "| STEUERUNG:                                              |";
const std::string kSwHead2 = "| ----------                                              |";
const std::string kSwHead3 = "| (AUS DEM KOORDINATEN- UND SCHWEREZUSTAND ABGLEITET)     |";
// The blanks around the question mark differ between the NEIN and the JA form of this line. The
// comparisons are exact, so the two must not be made alike.
const std::string kNoNein = "|    NORMALORTHOMETRISCHE KORREKTION MOEGLICH? NEIN       |";
const std::string kNoJa = "|    NORMALORTHOMETRISCHE KORREKTION MOEGLICH ?  JA       |";
// The reason lines follow directly on a NEIN line and take the place of the blank line that
// otherwise separates two answers in several of the blocks below.
const std::string kWhyH = "|       (GRUND: NAEHERUNGSHOEHEN NICHT VOLLSTAENDIG)      |";
const std::string kWhyK = "|       (GRUND: KOORDINATEN NICHT VOLLSTAENDIG)           |";
const std::string kWhyS = "|       (GRUND: SCHWEREWERTE NICHT VOLLSTAENDIG)          |";
const std::string kWhyKn = "|       (GRUND: KOORD. DER KNOTENPUNKTE NICHT VOLLST.)    |";
const std::string kNhNein = "|    NORMALHOEHENREDUKTION MOEGLICH ?          NEIN       |";
const std::string kNhJa = "|    NORMALHOEHENREDUKTION MOEGLICH ?            JA       |";
const std::string kSiNein = "|    SCHWEREINTERPOLATION MOEGLICH ?           NEIN       |";
const std::string kSiJa = "|    SCHWEREINTERPOLATION MOEGLICH ?             JA       |";
const std::string kSiNn = "|    SCHWEREINTERPOLATION NICHT NOTWENDIG                 |";
const std::string kVmNein = "|    VERGLEICH MESSWEG-LUFTLINIE MOEGLICH ?    NEIN       |";
const std::string kVmJa = "|    VERGLEICH MESSWEG-LUFTLINIE MOEGLICH ?      JA       |";
const std::string kDpNein = "|    DRUCK DER PUNKTUEBERSICHT MOEGLICH ?      NEIN       |";
const std::string kDpJa = "|    DRUCK DER PUNKTUEBERSICHT MOEGLICH ?        JA       |";
const std::string kSbNein = "|    SCHLEIFENBERECHNUNG MOEGLICH ?            NEIN       |";
const std::string kSbJa = "|    SCHLEIFENBERECHNUNG MOEGLICH ?              JA       |";
const std::string kKuNn = "|    KOORDINATENUMFORMUNG NICHT NOTWENDIG                 |";
// The article goes with the noun on the next line: DEN with "4. STREIFEN", DIE with "33.
// UTM-ZONE".
const std::string kKuDen = "|    KOORDINATEN DER KNOTENPUNKTE WERDEN IN DEN           |";
const std::string kKuDie = "|    KOORDINATEN DER KNOTENPUNKTE WERDEN IN DIE           |";
const std::string kKuKann1 = "|    KOORDINATEN DER KNOTENPUNKTE KOENNEN NICHT           |";
const std::string kKuKann2 = "|    UMGEFORMT WERDEN, WEIL KOORDINATEN Z.T. FEHLERHAFT   |";

// Eastings of a place about 49.7 degrees north in each strip or zone: (strip 3, 3500000) etc.
double gk(int strip, double offset = 0.0) { return strip * 1000000.0 + 500000.0 + offset; }
// The zone takes the digits from the millions upwards: utm(33, 1000.0) gives 33501000, and
// dividing by 1e6 and rounding down gives 33 again.
double utm(int zone, double offset = 0.0) { return zone * 1000000.0 + 500000.0 + offset; }
constexpr double kNorth = 5500000.0;

// Fixture with one model, one listing file and the coordinate layer in system 1. Tests that loop
// over cases must themselves empty the counters and the point tree between the cases, because the
// fixture is built once per test, not once per case.
class RunStatistics : public ::testing::Test {
 protected:
  RunStatistics() {
    m->titel.CARB.assign("19/07 STATISTIK");
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
    use_system(1);
  }
  // The coordinate layer keeps its system between calls; leave it as every run starts.
  ~RunStatistics() override {
    // The status is not looked at here, since this only restores the state for the next test.
    int32_t ist = 0;
    DEFSYSTEM(kSys, 1, 1, ist);
  }

  // 1 DHDN90, 2 ETRS89, 0 none (the layer then keeps DHDN90).
  void use_system(int32_t ilsys) {
    // The model's ILSYS and the system held by the coordinate layer are set together. With 0 the
    // layer gets the same definition as with 1, and only ILSYS tells the routines that there is no
    // position system.
    m->bezsys.ILSYS = ilsys;
    int32_t ist = -1;
    if (ilsys == 2) {
      DEFSYSTEM(kSys, 4, 2, ist);
    } else {
      DEFSYSTEM(kSys, 1, 1, ist);
    }
    EXPECT_EQ(ist, 0);
  }

  // A point with coordinates, a height and gravity unless told otherwise.
  int32_t point(double id, double y, double x = kNorth, bool height = true, bool gravity = true) {
    // Enters the identifier through the point tree and fills the row that the tree hands back.
    // Status 2 is demanded for every point, so loops that use the same identifiers again reset
    // ZAEHL and PBAUM first.
    int32_t k = 0, status = 0;
    IPSUCH(m->pts, m->zaehl, m->pbaum, m->kapaz, id, 1, k, status);
    EXPECT_EQ(status, 2) << id;
    // YPKO and XPKO hold the pair as read. KOOUMF leaves its result in YPTR and XPTR, which this
    // helper does not touch.
    m->pts.YPKO(k) = y;
    m->pts.XPKO(k) = x;
    m->pts.HPON(k) = height ? 100.0 : m->fehlw.HMISS;
    m->pts.SW(k) = gravity ? 981000.0 : m->fehlw.SMISS;
    return k;
  }
  int32_t no_coords(double id, bool height = true, bool gravity = true) {
    return point(id, m->fehlw.KMISS, m->fehlw.KMISS, height, gravity);
  }
  // The node list counts from 1, so the counter is raised before the entry is stored; the entry is
  // the point number, not the identifier.
  void node(int32_t k) { m->nod.LUP(++m->zaehl.NKNOT) = k; }

  void kooana() {
    KOOANA(m->pts, m->nod, m->zaehl, m->kapaz, m->schalt, m->bezsys, m->fehlw, nmerz, lst);
  }
  // Sets the switches directly instead of deriving them with kooana(), so that a test can also try
  // combinations that no data set here produces. A conversion needs 43 and 44 both equal to 1; 32
  // asks for the protocol of the moved points.
  void koomf(int32_t s43, int32_t s44, int32_t s32, int32_t target) {
    m->schalt.LOP(43) = s43;
    m->schalt.LOP(44) = s44;
    m->schalt.LOP(32) = s32;
    KOOUMF(m->pts, m->zaehl, m->schalt, m->fehlw, target, lst);
  }
  int32_t sw(int i) const { return m->schalt.LOP(i); }

  // Closes the unit before reading, so that the file holds the complete text. A test calls this
  // once, after its last output.
  Lines listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }
  // A new page starts with a form feed on a line of its own, then the title between two rules; the
  // page number is right-aligned in five columns, as in "SEITE:    1".
  Lines page_head(int page) const {
    const std::string rule(123, '-');
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return {"\f", rule, std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num, rule};
  }
  // The listing lines after the switch block head, up to the end.
  static Lines switch_block(const Lines& all) {
    // The search stops at the first head. A listing with several runs would therefore give
    // everything from the first run's block onwards, which is why the test over the derived
    // switches writes one file per case.
    const auto it = std::find(all.begin(), all.end(), kSwHead3);
    if (it == all.end()) return {};
    return Lines(it + 1, all.end());
  }
  static bool contains(const Lines& all, const std::string& line) {
    return std::find(all.begin(), all.end(), line) != all.end();
  }

  // Members are initialised in the order of declaration, and lst is built from the unit table and
  // parts of the model. It has to stay behind both.
  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
  // Starts at a value that no test expects, so that a routine that leaves it unset is noticed.
  int32_t nmerz = -7;
};

// Joins page heads and text blocks in the given order into one expected listing.
Lines cat(std::initializer_list<Lines> parts) {
  Lines out;
  for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// ---- derived switches -------------------------------------------------------------------------

TEST_F(RunStatistics, DerivedSwitchesFollowTheStateOfTheData) {
  // In the table, 41 and 42 fall to 0 with any missing coordinate, 43 only when a node lacks them.
  // 45 takes the first gap found in the order height (0), coordinates (1), gravity (2), and is 3
  // without a gap. 46 is 0 without the height, otherwise 3 when gravity is complete, and only with
  // a gap in gravity 1 or 2, depending on the coordinates. So "coords" gives 45 = 1 but 46 = 3.
  const struct {
    const char* name;
    bool height_missing;  // at point 3
    bool coord_missing;   // at point 3, not a node
    bool node_coord_missing;  // at point 2, a node
    bool gravity_missing;     // at point 1
    int32_t s41, s42, s43, s45, s46;
    Lines block;  // steps 9 to 16 of the switch block
  } cases[] = {
      {"complete", false, false, false, false, 2, 1, 1, 3, 3,
       {kB, kNoJa, kB, kNhJa, kB, kSiNn, kB, kVmJa, kB, kDpJa, kB, kSbJa, kB, kKuNn, kB, kRule}},
      {"gravity", false, false, false, true, 2, 1, 1, 2, 2,
       {kB, kNoJa, kB, kNhNein, kWhyS, kB, kSiJa, kB, kVmJa, kB, kDpJa, kB, kSbJa, kB, kKuNn, kB, kRule}},
      {"coords", false, true, false, false, 0, 0, 1, 1, 3,
       {kB, kNoNein, kWhyK, kB, kNhNein, kWhyK, kB, kSiNn, kB, kVmNein, kWhyK, kDpNein, kWhyK, kSbJa, kB,
        kKuNn, kB, kRule}},
      {"coords+gravity", false, true, false, true, 0, 0, 1, 1, 1,
       {kB, kNoNein, kWhyK, kB, kNhNein, kWhyK, kB, kSiNein, kWhyK, kVmNein, kWhyK, kDpNein, kWhyK, kSbJa,
        kB, kKuNn, kB, kRule}},
      {"node coords", false, false, true, false, 0, 0, 0, 1, 3,
       {kB, kNoNein, kWhyK, kB, kNhNein, kWhyK, kB, kSiNn, kB, kVmNein, kWhyK, kDpNein, kWhyK, kSbNein,
        kWhyKn, kKuNn, kB, kRule}},
      {"height", true, false, false, false, 2, 1, 1, 0, 0,
       {kB, kNoNein, kWhyH, kB, kNhNein, kWhyH, kB, kSiNein, kWhyH, kVmJa, kB, kDpJa, kB, kSbJa, kB, kKuNn,
        kB, kRule}},
      {"height+node coords+gravity", true, false, true, true, 0, 0, 0, 0, 0,
       {kB, kNoNein, kWhyH, kB, kNhNein, kWhyH, kB, kSiNein, kWhyH, kVmNein, kWhyK, kDpNein, kWhyK, kSbNein,
        kWhyKn, kKuNn, kB, kRule}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Emptying the counters also empties the node list, whose length is NKNOT, and lets the
    // identifiers 11 to 13 be entered as new points again.
    m->zaehl = ZAEHL{};
    m->pbaum = PBAUM{};
    // A file and a unit table for each case, so that switch_block() sees the text of this case
    // alone.
    ScratchDir case_dir;
    UnitTable case_units;
    ASSERT_EQ(case_units.open(m->kanal.IOUT, case_dir.file("l.txt"), OpenStatus::Either, true), 0);
    Listing case_lst{case_units, m->kanal, m->seikon, m->titel};
    for (int i = 41; i <= 46; ++i) m->schalt.LOP(i) = 7;  // as if the control line had set them

    const int32_t p1 = point(11, gk(3), kNorth, true, !c.gravity_missing);
    const int32_t p2 = c.node_coord_missing ? no_coords(12) : point(12, gk(3, 100.0));
    if (c.coord_missing) {
      no_coords(13, !c.height_missing);
    } else {
      point(13, gk(3, 200.0), kNorth, !c.height_missing);
    }
    node(p1);
    node(p2);
    // Called directly because kooana() would write into the fixture's own listing.
    KOOANA(m->pts, m->nod, m->zaehl, m->kapaz, m->schalt, m->bezsys, m->fehlw, nmerz, case_lst);
    EXPECT_EQ(sw(41), c.s41);
    EXPECT_EQ(sw(42), c.s42);
    EXPECT_EQ(sw(43), c.s43);
    EXPECT_EQ(sw(44), 0);  // one strip
    EXPECT_EQ(sw(45), c.s45);
    EXPECT_EQ(sw(46), c.s46);
    EXPECT_EQ(nmerz, 0);
    case_units.close(m->kanal.IOUT);
    EXPECT_EQ(switch_block(read_lines(case_dir.file("l.txt"))), c.block);
  }
}

// ---- listing section 4, line by line ---------------------------------------------------------

TEST_F(RunStatistics, SectionFourLayout) {
  // Four points: one in strip 3, two in strip 4, one without coordinates (not a node) and
  // without gravity. Two strips: strip 4 has more points.
  node(point(100001, gk(3)));
  // The easting is 4400000, so the point still counts for strip 4 although it lies 100 km west of
  // that strip's axis.
  node(point(100002, gk(4, -100000.0)));
  point(100003, gk(4, -90000.0));
  no_coords(100004, true, false);
  m->zaehl.NSTR = 3;
  m->zaehl.NMEST = 1;
  m->zaehl.NBEO = 2;
  m->zaehl.NINS = 1;
  m->zaehl.NLAT = 1;
  m->schalt.NPSATZ(2) = 4;
  m->schalt.NPSATZ(3) = 3;
  m->schalt.NPSATZ(4) = 1;
  m->zaehl.NAP = 1;
  m->zaehl.NLIN = 1;
  m->seikon.LREST = 35;  // room enough, yet the section starts a new page
  kooana();

  const Lines expected = cat({
      page_head(1),
      {
          kRule,
          kStatHead1,
          "| ----------------------------------                      |",
          "| ANZAHL DER                           AKTUELL  MAXIMAL   |",
          "|   - NIV-STRECKEN                           3    68000   |",
          "|   -   VERM.STELLEN / AUFTRAGGEBER          1      500   |",
          "|   -   BEOBACHTER                           2      500   |",
          "|   -   INSTRUMENTENTYPEN                    1       50   |",
          "|   -   LATTENTYPEN                          1       50   |",
          "|   - PUNKTE                                 4    65000   |",
          "|   - DAZU VORHANDENE PUNKTDATENSAETZE       4    65000   |",
          "|   -   DATENSAETZE AUS PRIMAERDATEI         3            |",
          "|   -   DATENSAETZE AUS SEKUNDAERDATEI       1            |",
          "|   - ANSCHLUSSPUNKTE                        1      500   |",
          "|   - AUSGLEICHUNGSUNBEKANNTEN               2     1500   |",
          "|   - NIV-LINIEN                             1     4000   |",
          kB,
          "|   - VON DEN             4 PUNKTEN                       |",
          "|             HABEN       4 GUELTIGE HOEHEN               |",
          "|             HABEN       0 KEINE NAEHERUNGSHOEHEN        |",
          kB,
          "|             HABEN       3 GUELTIGE LANDESKOORDINATEN    |",
          "|             HABEN       1 KEINE LANDESKOORDINATEN       |",
          "|             LIEGEN      1 IM 3. MERIDIANSTREIFEN        |",
          "|             LIEGEN      2 IM 4. MERIDIANSTREIFEN        |",
          kB,
          "|             HABEN       3 GUELTIGE SCHWEREWERTE         |",
          "|             HABEN       1 KEINE SCHWEREWERTE            |",
          kRule,
      },
      // 40-line page: 10 lines free after the first check, 8 after the two strip lines, 4 after
      // the gravity block, so the 20 lines of the switch block need a new page.
      page_head(2),
      {
          kRule, kSwHead1, kSwHead2, kSwHead3,
          kB, kNoNein, kWhyK,
          kB, kNhNein, kWhyK,
          kB, kSiNein, kWhyK,
          kVmNein, kWhyK,
          kDpNein, kWhyK,
          kSbJa, kB,
          kKuDen,
          "|                                 4. STREIFEN UMGEFORMT   |",
          kRule,
      },
  });
  EXPECT_EQ(listing(), expected);
  // Strip 4 holds two of the three points with coordinates and strip 3 one. The point without
  // coordinates has no vote, and as it is no node it does not prevent the conversion.
  EXPECT_EQ(nmerz, 4);
  EXPECT_EQ(sw(44), 1);
  EXPECT_EQ(m->seikon.NSEITE, 2);
  EXPECT_EQ(m->seikon.LREST, 40 - 23);
}

TEST_F(RunStatistics, EveryBoxLineIsSixtyColumnsWide) {
  use_system(2);
  node(point(1, utm(32)));
  point(2, utm(33));
  point(3, utm(33, 1000.0));
  kooana();
  for (const auto& line : listing()) {
    // Rules and page heads do not begin with a bar and have other widths, so they are passed over.
    if (line.empty() || line[0] != '|') continue;
    EXPECT_EQ(line.size(), 59u) << line;  // 60 with the carriage control
    EXPECT_EQ(line.back(), '|') << line;
  }
}

// ---- choice of the common strip ---------------------------------------------------------------

TEST_F(RunStatistics, CommonStripChoice) {
  // A tie, traced for the first such case: in identifier order the strips are 4, 3, 4, 3, so strip
  // 4 reaches two points at identifier 3, before strip 3 does. In order of point numbers they are
  // 3, 4, 3, 4, and strip 3 would win.
  const struct {
    const char* name;
    int32_t ilsys;
    // Points in insertion order (point numbers 1, 2, ...): identifier and strip or zone.
    std::vector<std::pair<double, int>> points;
    // With more than two strips the counts do not decide. In the case "2, 4, 5" strip 5 holds
    // three of five points, yet strip 3 is expected, in which no point lies.
    int32_t s44, nmerz;
  } cases[] = {
      {"one strip", 1, {{1, 3}, {2, 3}}, 0, 0},
      {"two strips, more points decide", 1, {{1, 5}, {2, 2}, {3, 2}}, 1, 2},
      // Equal counts: the strip that reached the count first in identifier order; the point
      // numbers run the other way, so an order by point number would choose the other strip.
      {"tie, identifier order: 4", 1, {{4, 3}, {3, 4}, {2, 3}, {1, 4}}, 1, 4},
      {"tie, identifier order: 3", 1, {{4, 4}, {3, 3}, {2, 4}, {1, 3}}, 1, 3},
      {"tie reached later", 1, {{1, 3}, {2, 4}, {3, 4}, {4, 3}}, 1, 4},
      {"three strips 2, 4, 5", 1, {{1, 5}, {2, 5}, {3, 5}, {4, 2}, {5, 4}}, 1, 3},
      {"four strips 2 to 5", 1, {{1, 2}, {2, 3}, {3, 4}, {4, 5}}, 1, 3},
      {"ETRS89 one zone", 2, {{1, 32}, {2, 32}}, 0, 0},
      {"ETRS89 more in 33", 2, {{1, 32}, {2, 33}, {3, 33}}, 1, 33},
      {"ETRS89 tie, 32 first", 2, {{1, 32}, {2, 33}, {3, 32}, {4, 33}}, 1, 32},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    m->zaehl = ZAEHL{};
    m->pbaum = PBAUM{};
    use_system(c.ilsys);
    for (const auto& [id, strip] : c.points) point(id, c.ilsys == 2 ? utm(strip) : gk(strip));
    // Without this reset the result of the previous case could pass for the result of this one.
    nmerz = -7;
    m->seikon.LREST = 0;
    kooana();
    EXPECT_EQ(sw(44), c.s44);
    EXPECT_EQ(nmerz, c.nmerz);
    // No case enters a node, and without nodes none can lack coordinates, so the switch stays at
    // 1.
    EXPECT_EQ(sw(43), 1);
  }
}

TEST_F(RunStatistics, UtmZonesNamedInTheListing) {
  use_system(2);
  node(point(1, utm(32)));
  node(point(2, utm(33)));
  point(3, utm(33, 5000.0));
  kooana();
  EXPECT_EQ(nmerz, 33);
  const Lines all = listing();
  EXPECT_TRUE(contains(all, "|             LIEGEN      1 IN DER 32. UTM-ZONE           |"));
  EXPECT_TRUE(contains(all, "|             LIEGEN      2 IN DER 33. UTM-ZONE           |"));
  const Lines tail = {kKuDie, "|                                33. UTM-ZONE UMGEFORMT   |", kRule};
  const Lines block = switch_block(all);
  ASSERT_GE(block.size(), 3u);
  // The target is named in the last lines of the block, so comparing the tail is enough and the
  // answers above it need not be repeated here.
  EXPECT_EQ(Lines(block.end() - 3, block.end()), tail);
}

TEST_F(RunStatistics, NoConversionPossibleKeepsStripNumber) {
  // A node without coordinates: the strips still give switch 44 = 1, but no conversion follows,
  // so the zone number is not formed.
  use_system(2);
  point(1, utm(32));
  point(2, utm(33));
  point(3, utm(33, 100.0));
  node(no_coords(4));
  kooana();
  EXPECT_EQ(sw(43), 0);
  EXPECT_EQ(sw(44), 1);
  // Two of the three points with coordinates lie in zone 33, so that zone wins, but the result
  // stays at 3 instead of the 33 seen in UtmZonesNamedInTheListing.
  EXPECT_EQ(nmerz, 3);
  const Lines block = switch_block(listing());
  ASSERT_GE(block.size(), 3u);
  EXPECT_EQ(Lines(block.end() - 3, block.end()), (Lines{kKuKann1, kKuKann2, kRule}));
}

// Points in three different strips would otherwise set switch 44. Without a position system it
// stays 0, whether or not a node lacks coordinates; switch 43 still depends on the node.
TEST_F(RunStatistics, NoPositionSystem) {
  for (const bool node_without : {false, true}) {
    SCOPED_TRACE(node_without);
    m->zaehl = ZAEHL{};
    m->pbaum = PBAUM{};
    use_system(0);
    node(point(1, gk(3)));
    point(2, gk(4));
    point(3, gk(5));
    if (node_without) node(no_coords(4));
    nmerz = -7;
    kooana();
    EXPECT_EQ(sw(41), 0);
    EXPECT_EQ(sw(42), 0);
    EXPECT_EQ(sw(43), node_without ? 0 : 1);
    EXPECT_EQ(sw(44), 0);
    EXPECT_EQ(sw(45), 1);
    EXPECT_EQ(nmerz, 0);
  }
  // Both runs are in this one file. The line with 4 points can only come from the second run,
  // which has the extra node, while the absence of "LIEGEN" is checked for both.
  const Lines all = listing();
  // Second run: every one of the 4 points counts as without coordinates.
  EXPECT_TRUE(contains(all, "|             HABEN       0 GUELTIGE LANDESKOORDINATEN    |"));
  EXPECT_TRUE(contains(all, "|             HABEN       4 KEINE LANDESKOORDINATEN       |"));
  for (const auto& line : all) EXPECT_EQ(line.find("LIEGEN"), std::string::npos) << line;
  EXPECT_TRUE(contains(all, kKuNn));
}

// ---- conversion -------------------------------------------------------------------------------

// Converts pairs with PROJ's cs2cs from one Gauss-Krueger strip into another; empty when the tool
// is not there.
std::vector<std::pair<double, double>> cs2cs_gk(int from, int to,
                                                const std::vector<std::pair<double, double>>& in) {
  std::vector<std::pair<double, double>> out;
  // An empty result means "no comparison possible", and the caller then skips its check, so the
  // tests also pass on a machine without PROJ.
  if (std::system("command -v cs2cs >/dev/null 2>&1") != 0) return out;
  // The central meridian is three degrees per strip, and the false easting carries the strip
  // number: strip 4 has lon_0 = 12 and x_0 = 4500000. Both sides use the same ellipsoid, so only
  // the projection changes.
  auto params = [](int strip) {
    return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(3 * strip) + " +k=1 +x_0=" +
           std::to_string(strip * 1000000 + 500000) + " +y_0=0 +ellps=bessel +units=m +no_defs";
  };
  std::string input;
  char line[128];
  for (const auto& [y, x] : in) {
    // The doubled backslash leaves the two characters \n in the text; the shell's printf turns
    // them into the line break between two pairs.
    std::snprintf(line, sizeof line, "%.6f %.6f\\n", y, x);
    input += line;
  }
  const std::string cmd =
      "printf '" + input + "' | cs2cs -f %.6f " + params(from) + " +to " + params(to);
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  // cs2cs prints a height as third column. It has to be read although it is not used, or the next
  // pair would start with it.
  double y = 0, x = 0, z = 0;
  while (std::fscanf(f, "%lf %lf %lf", &y, &x, &z) == 3) out.emplace_back(y, x);
  pclose(f);
  return out;
}

TEST_F(RunStatistics, ConversionIntoCommonStrip) {
  const int32_t a = point(1, gk(3, 0.125), 5500000.25);
  const int32_t b = point(2, gk(4, -100000.5), 5600000.75);
  const int32_t c = no_coords(3);
  m->seikon.LREST = 12;
  koomf(1, 1, 0, 3);

  // Already in strip 3: exactly as read.
  EXPECT_EQ(m->pts.YPTR(a), m->pts.YPKO(a));
  // Exact equality is meant: a pair that already lies in the target strip is taken over and not
  // computed again.
  EXPECT_EQ(m->pts.XPTR(a), m->pts.XPKO(a));
  // Without coordinates: the markers.
  EXPECT_EQ(m->pts.YPTR(c), m->fehlw.KMISS);
  EXPECT_EQ(m->pts.XPTR(c), m->fehlw.KMISS);
  // Strip 4 into strip 3, and back again.
  EXPECT_EQ(std::floor(m->pts.YPTR(b) / 1e6), 3.0);
  // Converting the result back must give the pair as read to within a tenth of a millimetre. This
  // alone would not show an error that cancels out on the way back, hence the comparison with PROJ
  // after it.
  double y4 = 0, x4 = 0;
  int32_t ist = -1;
  const int32_t strip4 = 4, mode3 = 3;
  GKOMER(kSys, m->pts.YPTR(b), m->pts.XPTR(b), strip4, y4, x4, mode3, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_NEAR(y4, m->pts.YPKO(b), 1e-4);
  EXPECT_NEAR(x4, m->pts.XPKO(b), 1e-4);
  // Uses the pair as read, not the result, so that the check does not depend on the conversion
  // under test.
  const auto proj = cs2cs_gk(4, 3, {{m->pts.YPKO(b), m->pts.XPKO(b)}});
  if (!proj.empty()) {
    EXPECT_NEAR(m->pts.YPTR(b), proj[0].first, 1e-4);
    EXPECT_NEAR(m->pts.XPTR(b), proj[0].second, 1e-4);
  }
  // Switch 32 = 0: no protocol; the protocol still claims a new page.
  EXPECT_TRUE(listing().empty());
  EXPECT_EQ(m->seikon.LREST, 0);
}

TEST_F(RunStatistics, ConversionIntoUtmZone) {
  use_system(2);
  const int32_t a = point(1, utm(32, 100000.5), 5600000.75);
  koomf(1, 1, 0, 33);
  EXPECT_EQ(std::floor(m->pts.YPTR(a) / 1e6), 33.0);
  double y = 0, x = 0;
  int32_t ist = -1;
  const int32_t zone = 32, mode3 = 3;
  GKOMER(kSys, m->pts.YPTR(a), m->pts.XPTR(a), zone, y, x, mode3, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_NEAR(y, m->pts.YPKO(a), 1e-4);
  EXPECT_NEAR(x, m->pts.XPKO(a), 1e-4);
}

TEST_F(RunStatistics, CopyWhenNoConversionIsAsked) {
  // The last case shows that 44 must be exactly 1: with 7 the pairs are copied just as with 0.
  const struct {
    int32_t s43, s44;
  } cases[] = {{0, 0}, {0, 1}, {1, 0}, {1, 7}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.s43 << "/" << c.s44);
    m->zaehl = ZAEHL{};
    m->pbaum = PBAUM{};
    const int32_t b = point(2, gk(4, -100000.5), 5600000.75);
    const int32_t n = no_coords(1);
    // A value that differs from the pair as read, so that the copy itself is seen and not
    // something left from the case before.
    m->pts.YPTR(b) = m->pts.XPTR(b) = 0.0;
    m->seikon.LREST = 17;
    koomf(c.s43, c.s44, 1, 3);
    EXPECT_EQ(m->pts.YPTR(b), m->pts.YPKO(b));
    EXPECT_EQ(m->pts.XPTR(b), m->pts.XPKO(b));
    EXPECT_EQ(m->pts.YPTR(n), m->fehlw.KMISS);
    EXPECT_EQ(m->pts.XPTR(n), m->fehlw.KMISS);
    // Switch 32 is on, yet without a conversion the protocol does not even claim its page.
    EXPECT_EQ(m->seikon.LREST, 17);
  }
  EXPECT_TRUE(listing().empty());
}

// Formats in a width of 14 with three decimals. Two of these side by side make the last 28
// characters of a protocol line.
std::string f14_3(double v) {
  char s[32];
  std::snprintf(s, sizeof s, "%14.3f", v);
  return s;
}

TEST_F(RunStatistics, ProtocolOfPointsOutsideTheCommonStrip) {
  // With switch 32 the points that the conversion moved into another strip are listed, in
  // identifier order; the point already in strip 3 is not.
  const int32_t b = point(123400005, gk(4, -100000.5), 5600000.75);
  point(123400001, gk(3, 0.125), 5500000.25);
  // Entered last but with the smallest identifier, so it must be listed first; an order by point
  // number would put 123400005 ahead of it.
  const int32_t d = point(99, gk(4, -95000.25), 5400000.5);
  koomf(1, 1, 1, 3);
  const Lines expected = cat({
      page_head(1),
      {"PROTOKOLL DER KOORDINATENUMFORMUNG", "----------------------------------",
       // F12.0 identifier in columns 2 to 12, its point overwritten by the blank of column 13.
       "         99         ALT:   4404999.750   5400000.500         NEU:" + f14_3(m->pts.YPTR(d)) +
           f14_3(m->pts.XPTR(d)),
       "  123400005         ALT:   4399999.500   5600000.750         NEU:" + f14_3(m->pts.YPTR(b)) +
           f14_3(m->pts.XPTR(b))},
  });
  EXPECT_EQ(listing(), expected);
  // The second point line takes one more line than the first block, which leaves 33. The message
  // and point line of a damaged strip digit in the next test leave the same 33.
  EXPECT_EQ(m->seikon.LREST, 40 - (2 + 1 + 3) - 1);
  EXPECT_EQ(std::floor(m->pts.YPTR(d) / 1e6), 3.0);
}

TEST_F(RunStatistics, DamagedStripDigitReportedAndUsed) {
  // Strip 6 is no Gauss-Krueger strip of the system; the pair is still converted and kept,
  // and the message comes without switch 32.
  const int32_t p = point(4711, gk(6, -100000.5), 5600000.75);
  koomf(1, 1, 0, 3);
  EXPECT_EQ(std::floor(m->pts.YPTR(p) / 1e6), 3.0);
  const Lines expected = cat({
      page_head(1),
      {"PROTOKOLL DER KOORDINATENUMFORMUNG", "----------------------------------",
       "**** MERIDIANSTREIFEN-/ZONENKENNUNG ZERST\xD6RT, KOORDINATEN ABER AUSWERTBAR ****",
       "       4711         ALT:   6399999.500   5600000.750         NEU:" + f14_3(m->pts.YPTR(p)) +
           f14_3(m->pts.XPTR(p))},
  });
  EXPECT_EQ(listing(), expected);
  EXPECT_EQ(m->seikon.LREST, 40 - (2 + 2 + 3));
}

// The table order differs from the identifier order; every third point has a damaged strip
// digit (strip 6), the others lie in strip 4 (converted, not listed without switch 32) or
// already in strip 3. The conversions share the threads in blocks of at least 2048 points:
// the larger case spreads over several.
class DamagedStripDigits : public RunStatistics {
 protected:
  // Builds three points for each damaged one, converts them together and checks first the values
  // of all points, then the listing of the damaged ones.
  void run_case(int32_t n_damaged) {
    std::vector<std::pair<double, int32_t>> damaged;  // identifier, point
    std::vector<std::pair<double, double>> input;     // per point, from 1
    const int32_t n = 3 * n_damaged;
    for (int32_t i = 0; i < n; ++i) {
      // 65521 is a prime larger than the number of points used, so no identifier occurs twice. The
      // remainder wraps from i = 9 on: i = 8 gives 163352, but i = 9 gives 105750, so identifiers
      // stop rising with the point number.
      const double id = 100000.0 + static_cast<double>((i * 7919) % 65521);
      const int kind = i % 3;
      // Adding i makes the eastings within a strip differ, so a result stored at the wrong point
      // is noticed.
      const double y = kind == 0 ? gk(6, -100000.5 + i) : gk(kind == 1 ? 4 : 3, -90000.25 + i);
      const double x = 5500000.75 + 10.0 * i;
      const int32_t k = point(id, y, x);
      // Points are numbered from 1 in order of entry, so point k finds its input at k - 1.
      input.emplace_back(y, x);
      if (kind == 0) damaged.emplace_back(id, k);
    }
    koomf(1, 1, 0, 3);

    // Every pair is converted as the coordinate layer converts it alone.
    for (int32_t k = 1; k <= n; ++k) {
      double y = 0.0, x = 0.0;
      int32_t ist = 0;
      GKOMER(kSys, input[k - 1].first, input[k - 1].second, 3, y, x, 3, ist);
      // Equality without tolerance, also for the points already in strip 3: working through many
      // points must give the very same numbers as single calls.
      ASSERT_EQ(m->pts.YPTR(k), y) << k;
      ASSERT_EQ(m->pts.XPTR(k), x) << k;
    }
    // The damaged ones, each after its message, in ascending identifiers, and nothing else.
    std::sort(damaged.begin(), damaged.end());
    const Lines all = listing();
    std::vector<std::string> listed;
    for (std::size_t i = 0; i < all.size(); ++i) {
      if (all[i].find("ALT:") == std::string::npos) continue;
      // The message is looked up in the line before; with i = 0 the unsigned index i - 1 would
      // wrap around.
      ASSERT_GT(i, 0u);
      // The escape stands for one byte. It ends before the R because R is no hexadecimal digit; a
      // following letter from A to F would be drawn into it.
      EXPECT_NE(all[i - 1].find("ZERST\xD6RT"), std::string::npos) << all[i];
      listed.push_back(all[i]);
    }
    // Must hold before the loop below, which uses one index for both lists.
    ASSERT_EQ(listed.size(), damaged.size());
    for (std::size_t i = 0; i < listed.size(); ++i) {
      const int32_t k = damaged[i].second;
      // The identifier fills the first 11 columns, right-aligned; strtod skips the leading blanks.
      EXPECT_EQ(std::strtod(listed[i].substr(0, 11).c_str(), nullptr), damaged[i].first) << i;
      EXPECT_EQ(listed[i].substr(listed[i].size() - 28), f14_3(m->pts.YPTR(k)) + f14_3(m->pts.XPTR(k))) << i;
    }
  }
};

TEST_F(DamagedStripDigits, FewListedInIdentifierOrder) { run_case(3); }

// With 783 points the identifiers wrap many times, so a listing in table order would fail here.
TEST_F(DamagedStripDigits, ManyListedInIdentifierOrder) { run_case(261); }

// ---- one pair for the line list ----------------------------------------------------------------

TEST_F(RunStatistics, OnePairIntoItsOwnStrip) {
  const struct {
    const char* name;
    int32_t ilsys;
    double y, x;
    double ey, ex, tol;  // expected pair and its tolerance (0: exactly)
  } cases[] = {
      {"DHDN90 valid strip stays", 1, gk(4, -100000.5), 5600000.75, gk(4, -100000.5), 5600000.75, 0.0},
      // Strip 6 is not valid: the pair is read in the nearest strip, 5, with the same offset.
      {"DHDN90 damaged strip", 1, gk(6, -100000.5), 5600000.75, gk(5, -100000.5), 5600000.75, 1e-4},
      {"ETRS89 unchanged", 2, utm(36, 1.5), 5600000.75, utm(36, 1.5), 5600000.75, 0.0},
      {"none unchanged", 0, gk(6, 1.5), 5600000.75, gk(6, 1.5), 5600000.75, 0.0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    use_system(c.ilsys);
    // Start values that no case expects, so that an output left unset is noticed.
    double yo = -1, xo = -1;
    KOUML1(123.0, c.y, c.x, yo, xo, m->bezsys);
    if (c.tol == 0.0) {
      EXPECT_EQ(yo, c.ey);
      EXPECT_EQ(xo, c.ex);
    } else {
      EXPECT_NEAR(yo, c.ey, c.tol);
      EXPECT_NEAR(xo, c.ex, c.tol);
      // Guards against the damaged pair being passed through unchanged: 6399999.5 must become
      // 5399999.5.
      EXPECT_NE(yo, c.y);
    }
  }
}

// ---- extent -------------------------------------------------------------------------------------

TEST_F(RunStatistics, ExtentOfPointsWithEasting) {
  m->zaehl.NPKT = 5;
  const double K = m->fehlw.KMISS;
  // The smallest and largest values of the two coordinates belong to different points, so each
  // bound has to be found on its own.
  const double ys[] = {K, 3500000.0, 3400000.0, 3450000.0, 3300000.0};
  const double xs[] = {K, 5500000.0, 5600000.0, 5400000.0, 5450000.0};
  for (int i = 1; i <= 5; ++i) {
    m->pts.YPTR(i) = ys[i - 1];
    m->pts.XPTR(i) = xs[i - 1];
  }
  m->pts.YPTR(6) = 1.0;  // beyond NPKT: not looked at
  m->pts.XPTR(6) = 1.0;
  RAND(m->pts, m->zaehl, m->fehlw, m->randk);
  EXPECT_EQ(m->randk.XMIN, 5400000.0);
  EXPECT_EQ(m->randk.XMAX, 5600000.0);
  EXPECT_EQ(m->randk.YMIN, 3300000.0);
  EXPECT_EQ(m->randk.YMAX, 3500000.0);
}

TEST_F(RunStatistics, ExtentLooksAtTheEastingOnly) {
  m->zaehl.NPKT = 2;
  m->pts.YPTR(1) = 3500000.0;
  m->pts.XPTR(1) = 5500000.0;
  m->pts.YPTR(2) = 3600000.0;
  m->pts.XPTR(2) = m->fehlw.KMISS;
  RAND(m->pts, m->zaehl, m->fehlw, m->randk);
  // The second point is taken because its easting is valid, and its missing northing then enters
  // the minimum as the marker, which is smaller than 5500000.
  EXPECT_EQ(m->randk.XMIN, m->fehlw.KMISS);
  EXPECT_EQ(m->randk.XMAX, 5500000.0);
  EXPECT_EQ(m->randk.YMAX, 3600000.0);
}

TEST_F(RunStatistics, ExtentWithoutAnyEastingKeepsItsValues) {
  m->zaehl.NPKT = 2;
  m->pts.YPTR(1) = m->pts.YPTR(2) = m->fehlw.KMISS;
  m->pts.XPTR(1) = m->pts.XPTR(2) = 5500000.0;
  // The order is XMIN, XMAX, YMIN, YMAX. The northings of both points are valid but are not used,
  // so the old extent stays, and a caller cannot tell from it that no point was found.
  m->randk = RANDK{1.0, 2.0, 3.0, 4.0};
  RAND(m->pts, m->zaehl, m->fehlw, m->randk);
  EXPECT_EQ(m->randk.XMIN, 1.0);
  EXPECT_EQ(m->randk.XMAX, 2.0);
  EXPECT_EQ(m->randk.YMIN, 3.0);
  EXPECT_EQ(m->randk.YMAX, 4.0);
}

}  // namespace
}  // namespace tarvo8
