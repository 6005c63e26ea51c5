// Whole runs that write the procedure point file and the gravity-interpolation file: records
// built field by field from the point-file layout, new heights against an independent
// least-squares solution, and the round trip of a file of old heights through a second run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "run/line_network.h"

namespace tarvo8 {
namespace {

using testing_support::LineNetwork;
using testing_support::OwnModelRun;
using testing_support::PRec;
using testing_support::read_file;
using testing_support::read_lines;
using testing_support::section_record;

std::string f83(double h) {
  char b[32];
  std::snprintf(b, sizeof b, "%8.3f ", h);
  return b;
}

class WriterRun : public OwnModelRun {
 protected:
  // Point D (100004) hangs off C: its record has no height group ('*' in column 17), so it
  // becomes a height new point with year 0, keeping its coordinates and gravity.
  void add_point_d() {
    section_records.insert(section_records.end() - 1, section_record(1, 3, 1, 4, 25000, 90));
    PRec d = points[0];
    d.id = "    1    4";
    d.AP = "  ";
    d.A = "*";
    d.H = "";
    d.HST = "";
    d.year = "";
    d.name = "PUNKT D";
    d.E = "  3503000.00";
    d.N = "5800800.000";
    points.push_back(d);
  }
  std::vector<std::string> file(const std::string& name) const { return read_lines(dir.file(name)); }
};

// The eight header lines of a procedure point file of the fixture (DHDN90, DHHN92, DHSN96); the
// height system is the one the header check settled on for the run's height status.
void expect_header(const std::vector<std::string>& f, const char* kind, int status, const std::string& height) {
  ASSERT_GE(f.size(), 9u);
  EXPECT_EQ(f[0], "TARVO-Punktdateiformat 20080901");
  EXPECT_EQ(f[1], "LAGE DHDN90");
  EXPECT_EQ(f[2], height);
  EXPECT_EQ(f[3], "SCHWERE DHSN96");
  EXPECT_EQ(f[4], std::string(114, '*'));
  char six[96];
  std::snprintf(six, sizeof six, "* DATEI ERSTELLT MIT TARVO: (%s HOEHEN) IM SYSTEM %4d", kind, status);
  EXPECT_EQ(f[5], six);
  EXPECT_EQ(f[6].rfind("* VERFAHREN: 19/07 TESTNETZ NORD", 0), 0u);
  EXPECT_EQ(f[6].size(), 113u);  // the whole title line
  EXPECT_EQ(f[7], std::string(114, '*'));
  EXPECT_EQ(f.back(), "       -99");
}

TEST_F(WriterRun, OldHeightsFileHoldsTheFileValuesOfEveryPoint) {
  add_point_d();
  points[1].G = "";  // B without gravity
  points[2].E = "";  // C without coordinates
  points[2].N = "";
  control = "K 40=3 3=0 7=1";
  ini["NAME ERGEBNIS ALT"] = "alt.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto f = file("alt.pkt");
  expect_header(f, "ALTE", 999, "H\xD6HE");  // own status: no height system
  ASSERT_EQ(f.size(), 13u);  // header, four points, end line
  PRec a = points[0];
  a.id = "    100001";
  a.H = " 100.000 ";
  a.E = " 3500000.000";
  PRec b = points[1];
  b.id = "    100002";
  b.A = "8";  // a height new point: no height, no year
  b.year = "";
  b.E = " 3501000.000";
  b.SST = "";
  PRec c = points[2];
  c.id = "    100003";
  c.H = " 101.000 ";
  c.LST = "";
  PRec d = points[3];
  d.id = "    100004";
  d.P = "8";
  d.A = "8";
  d.E = " 3503000.000";
  EXPECT_EQ(f[8], a.str() + "    ");
  EXPECT_EQ(f[9], b.str() + "    ");
  EXPECT_EQ(f[10], c.str() + "    ");
  EXPECT_EQ(f[11], d.str() + "    ");
}

TEST_F(WriterRun, NewHeightsFileHoldsTheNewHeightsAndTheProcedureYear) {
  control = "K 40=1 3=0 7=2 34=4";  // status 140, heights as F9.4
  ini["NAME ERGEBNIS NEU"] = "neu.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto f = file("neu.pkt");
  expect_header(f, "NEUE", 140, "H\xD6HE DHHN85");
  ASSERT_EQ(f.size(), 12u);
  for (int i = 0; i < 3; ++i) {
    PRec p = points[static_cast<std::size_t>(i)];
    char h[16];
    std::snprintf(h, sizeof h, "%9.4f", model->pts.HPON(point(i + 1)));
    p.id = "    10000" + std::to_string(i + 1);
    p.H = h;
    p.year = "2019";  // title line "19/07 ...": the procedure year
    p.A = i == 1 ? "0" : "1";
    p.E = i == 0 ? " 3500000.000" : i == 1 ? " 3501000.000" : " 3502000.000";
    EXPECT_EQ(f[8 + static_cast<std::size_t>(i)], p.str() + "    ") << i;
  }
}

TEST_F(WriterRun, NoProcedureFileForOtherSwitchesOrADiagnosis) {
  int i = 0;
  for (const char* c : {"K 40=3 3=0 7=0", "K 40=3 3=0 7=3", "K 40=3 3=0 10=1 7=1"}) {
    control = c;
    ini["NAME ERGEBNIS ALT"] = "alt.pkt";
    ini["NAME ERGEBNIS UPR"] = "upr" + std::to_string(++i) + ".upr";  // never overwritten
    ASSERT_EQ(run_own(), 0) << c << meld1;
    EXPECT_EQ(read_file(dir.file("alt.pkt")), "") << c;
  }
}

TEST_F(WriterRun, OldHeightsReadBackReproduceTheFileAndTheAdjustment) {
  add_point_d();
  points[0].year = "  98";  // widened to 1998 on reading
  points[1].P = "1";        // a destroyed point with a height of its own
  points[1].A = "0";
  points[1].H = "  100.480";
  points[1].HST = "XY ";
  points[2].G = "";
  control = "K 40=3 3=0 2=0 7=1";
  ini["NAME ERGEBNIS ALT"] = "alt1.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto h1 = heights();
  const auto f1 = file("alt1.pkt");

  write_points = false;
  files["pkt.txt"] = read_file(dir.file("alt1.pkt"));
  ini["NAME ERGEBNIS ALT"] = "alt2.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto f2 = file("alt2.pkt");
  ASSERT_EQ(f1.size(), f2.size());
  for (std::size_t i = 0; i < f1.size(); ++i) {
    if (i == 6) continue;  // the title line holds the time of the run
    EXPECT_EQ(f1[i], f2[i]) << "line " << i + 1;
  }
  EXPECT_EQ(f1[10].substr(32, 4), "1998");
  EXPECT_EQ(f1[11].substr(16, 1), "8");  // D: a height new point, year blank
  EXPECT_EQ(f1[11].substr(32, 4), "    ");
  EXPECT_EQ(heights(), h1);
}

// A record that gives a height without its year is a formal error of the primary point file:
// the point takes nothing from it (no height dated 2000), is completed as a point without any
// record, and the sorted list and the file of old heights show it as a height new point.
TEST_F(WriterRun, HeightWithABlankYearIsAFormalErrorNotTheYear2000) {
  add_point_d();
  PRec& d = points[3];
  d.A = "1";
  d.H = "  102.000";
  d.HST = "AB ";
  d.year = "";
  control = "K 40=3 3=0 7=1 24=2";
  ini["NAME ERGEBNIS ALT"] = "alt.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  // What the point has left: its identifier, and P = A = 8 once it is a height new point.
  PRec bare;
  bare.id = "    100004";
  bare.P = bare.AP = bare.A = bare.H = bare.HST = bare.year = bare.VM = bare.name = "";
  bare.E = bare.N = bare.LST = bare.G = bare.SST = "";
  PRec new_point = bare;
  new_point.P = "8";
  new_point.A = "8";

  const auto lst = listing();
  const int read = find(lst, "2. ABSCHNITT: B) LESEN PRIM\xC4RPUNKTDATEI");
  const int formal = find(lst, "**** FORMELLER FEHLER IN DATENSATZ. ****", read);
  ASSERT_GT(read, 0);
  ASSERT_GT(formal, read);
  std::string echo = d.str();
  echo[31] = '>';  // the year's separator column 32
  EXPECT_EQ(lst[static_cast<std::size_t>(formal + 1)], testing_support::rtrim("     8:  " + echo));
  EXPECT_EQ(find(lst, "**** FORMELLER FEHLER IN DATENSATZ. ****", formal + 1), -1);

  const int check = find(lst, "2. ABSCHNITT: D) VOLLST\xC4NDIGKEITSPR\xDC" "FUNG", formal);
  const int none = find(lst, "**** ZUM PUNKT WURDEN KEINE INFORMATIONEN VORGEGEBEN: HOEHENNEUPUNKT. ****", check);
  ASSERT_GT(check, formal);
  ASSERT_GT(none, check);
  EXPECT_EQ(lst[static_cast<std::size_t>(none + 1)], testing_support::rtrim("     4:  " + bare.str()));

  const int sorted = find(lst, "2. ABSCHNITT: E) SORTIERTE LISTE DER NIVP DES VERFAHRENS VOR DER AUSGLEICHUNG", none);
  ASSERT_GT(sorted, none);
  EXPECT_GT(find(lst, testing_support::rtrim("     4:  " + new_point.str()), sorted), sorted);

  const auto f = file("alt.pkt");
  ASSERT_EQ(f.size(), 13u);
  EXPECT_EQ(f[11], new_point.str() + "    ");
}

TEST_F(WriterRun, NewHeightsFileAgreesWithTheDenseLeastSquaresSolution) {
#ifndef TARVO8_HAVE_EIGEN
  GTEST_SKIP() << "Eigen is not installed: no independent least-squares solution";
#else
  const std::vector<std::pair<int, int>> lines = {{1, 2}, {2, 3}, {3, 4}, {4, 1}, {1, 3}, {2, 4}, {4, 5}, {5, 2}};
  for (unsigned seed : {11u, 12u, 13u}) {
    SCOPED_TRACE(seed);
    const LineNetwork net = LineNetwork::make(seed, 5, lines, {1, 3, 5});
    net.apply(*this);
    control = "K 40=3 3=0 2=0 7=2";
    ini["NAME ERGEBNIS NEU"] = "neu" + std::to_string(seed) + ".pkt";
    ASSERT_EQ(run_own(), 0) << meld1;
    ASSERT_GT(net.dead_ends(), 0);
    const auto want = net.dense_solution();
    const auto f = file("neu" + std::to_string(seed) + ".pkt");
    ASSERT_EQ(f.size(), net.points.size() + 9);
    std::size_t checked = 0;
    for (std::size_t i = 8; i + 1 < f.size(); ++i) {
      const int number = std::stoi(f[i].substr(5, 5));
      EXPECT_EQ(f[i].substr(18, 9), f83(want.at(number))) << number;
      ++checked;
    }
    EXPECT_EQ(checked, net.points.size());
  }
#endif
}

TEST_F(WriterRun, GravityInterpolationFileEndsTheRunWithCode40) {
  add_point_d();
  points[1].G = "";  // B without gravity: normal heights cannot be reduced
  control = "K 40=2";
  ini["NAME ERGEBNIS SWE"] = "swe.pkt";
  write_points = false;
  std::string pkt = "TARVO-Punktdateiformat 20080901   \nLAGE DHDN90  \nH\xD6HE DHHN92\nSCHWERE DHSN96     \n";
  for (const PRec& p : points) pkt += p.str() + "\n";
  files["pkt.txt"] = pkt;
  ASSERT_EQ(run_own(), 40);
  EXPECT_EQ(meld1, testing_support::line132("**** BITTE FEHLENDE SCHWEREWERTE BEIBRINGEN ****"));
  const auto f = file("swe.pkt");
  ASSERT_EQ(f.size(), 8u);  // trimmed header records and four points, no end mark
  EXPECT_EQ(f[0], "TARVO-Punktdateiformat 20080901");
  EXPECT_EQ(f[1], "LAGE DHDN90");
  EXPECT_EQ(f[2], "H\xD6HE DHHN92");
  EXPECT_EQ(f[3], "SCHWERE DHSN96");
  const char* eastings[4] = {" 3500000.000", " 3501000.000", " 3502000.000", " 3503000.000"};
  std::vector<PRec> want(points.begin(), points.end());
  for (int i = 0; i < 4; ++i) {
    PRec& p = want[static_cast<std::size_t>(i)];
    p.id = "    10000" + std::to_string(i + 1);
    p.H = f83(model->pts.HPON(point(i + 1)));
    p.E = eastings[i];
  }
  want[1].A = "0";
  want[1].HST = "160";   // blank status, switch 40 = 2
  want[1].year = "2019";  // no year: the procedure year
  want[1].SST = "";
  want[3].P = "8";
  want[3].A = "0";
  want[3].HST = "160";
  want[3].year = "   0";  // a height new point of the completeness check: year 0
  for (int i = 0; i < 4; ++i) EXPECT_EQ(f[4 + static_cast<std::size_t>(i)], want[static_cast<std::size_t>(i)].str()) << i;
  // The listing: the stop message, then the file line by line.
  const auto lst = listing();
  const int stop = find(lst, "**** STOP WEGEN FEHLENDER SCHWEREWERTE ****");
  const int title = find(lst, "DATEI DER NIVP ZUR SCHWEREINTERPOLATION");
  ASSERT_GT(stop, 0);
  ASSERT_GT(title, stop);
  const int first = find(lst, "     1:  TARVO-Punktdateiformat 20080901");
  ASSERT_GT(first, title);
  EXPECT_EQ(lst[static_cast<std::size_t>(first + 4)], testing_support::rtrim("     5:  " + want[0].str()));
  EXPECT_EQ(lst.back(), testing_support::rtrim("     8:  " + want[3].str()));
}


TEST_F(WriterRun, ProcedureYearFromATitleOf98) {
  title = "98/07 TESTNETZ NORD";
  for (int mode : {1, 2}) {
    control = "K 40=3 3=0 7=" + std::to_string(mode);
    const std::string name = "f" + std::to_string(mode) + ".pkt";
    ini[mode == 1 ? "NAME ERGEBNIS ALT" : "NAME ERGEBNIS NEU"] = name;
    ASSERT_EQ(run_own(), 0) << meld1;
    const auto f = file(name);
    ASSERT_EQ(f.size(), 12u);
    // Old heights keep the years of the point file (A: 1998 as read), new heights take 1998.
    EXPECT_EQ(f[8].substr(32, 4), "1998") << mode;
    EXPECT_EQ(f[9].substr(32, 4), mode == 1 ? "    " : "1998") << mode;
  }
  points[0].year = "2011";
  control = "K 40=3 3=0 7=2";
  ini["NAME ERGEBNIS NEU"] = "f3.pkt";
  ASSERT_EQ(run_own(), 0) << meld1;
  EXPECT_EQ(file("f3.pkt")[8].substr(32, 4), "1998");
}

}  // namespace
}  // namespace tarvo8
