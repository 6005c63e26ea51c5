// Whole runs through the result files and final listings on a generated network: the net-map
// file, the register update file, the listing sections 5, 6, 11 and the statistics of
// measuring performance, each checked against the network the test wrote.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "run/line_network.h"
#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::LineNetwork;
using testing_support::read_lines;

// Seven lines over the junctions 1 to 5: the ring 1-2-3-4-5-1 and the diagonals 1-3 and 2-4. With
// junctions 2, 3 and 5 held by no connection point, each still has at least two lines meeting at
// it.
const std::vector<std::pair<int, int>> kLines = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1, 3}, {2, 4}};

// Formats one double with a printf pattern, so f must hold exactly one floating conversion. The
// buffer cuts the text at 63 characters, which is ample for the fixed-width columns compared here.
std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// Fixture for whole runs on a generated network. A test calls build() to fill the inherited input
// records, sets control and ini, then calls run_own() and compares the files with net, district
// and official, which keep the expected side.
class ResultsRun : public testing_support::OwnModelRun {
 protected:
  // The generated network with its points spread over districts of several classes: the
  // junction points in district 12349, the others alternately in 12348 and 12340; every point
  // that is not a connection point has an official height from 2010, except every fourth,
  // which stays a new point.
  void build(unsigned seed) {
    // Junctions 1 and 4 are the connection points; the counts expected in the register update test
    // depend on this choice.
    net = LineNetwork::make(seed, 5, kLines, {1, 4});
    net.apply(*this);
    // The districts must be filled before anything below calls id(), which looks them up. Point 3
    // goes to 12349, point 6 to 12348 and point 7 to 12340.
    for (const auto& p : net.points) district[p.number] = p.number <= 5 ? 12349 : (p.number % 2 == 0 ? 12348 : 12340);
    // section_records runs parallel to net.sections. The five-digit districts of the two end
    // points overwrite columns 46 to 50 and 56 to 60 in place, so that the sections name the same
    // points as the point records do.
    for (std::size_t i = 0; i < net.sections.size(); ++i) {
      std::string& r = section_records[i];
      r.replace(45, 5, testing_support::right(district.at(net.sections[i].from), 5));
      r.replace(55, 5, testing_support::right(district.at(net.sections[i].to), 5));
    }
    for (std::size_t i = 0; i < net.points.size(); ++i) {
      const auto& p = net.points[i];
      testing_support::PRec& r = points[i];
      r.id = std::to_string(district.at(p.number)) + testing_support::right(p.number, 5);
      // Of the junctions, 1 and 4 drop out as connection points, which leaves 2, 3 and 5 with an
      // official height. Point 8 is divisible by 4 and stays new.
      if (!p.connection && p.number % 4 != 0) {
        // The official height is the true one rounded to three decimals plus 0.004, so a true
        // 50.1234 gives 50.127. Three decimals lose nothing when it is printed into the record,
        // and the later comparisons use the same figure.
        official[id(p.number)] = std::round(p.truth * 1000.0) / 1000.0 + 0.004;
        r.P = "0";
        r.A = "1";
        r.H = fmt("%9.3f", official[id(p.number)]);
        r.HST = "AB ";
        r.year = "2010";
      }
    }
  }
  // Puts the district in front of a five-digit number: point 3 in district 12349 becomes
  // 1234900003. A number without a district makes at() throw.
  long long id(int number) const { return district.at(number) * 100000LL + number; }
  // Searches the points of the last run one by one for an identifier. PPKZ is rounded before the
  // comparison, and since points count from 1, the result 0 means not found.
  int32_t index_of(long long ident) const {
    for (int32_t k = 1; k <= model->zaehl.NPKT; ++k) {
      if (std::llround(model->pts.PPKZ(k)) == ident) return k;
    }
    return 0;
  }
  // Index of the first line equal to s (after `from`), or -1.
  static int find(const std::vector<std::string>& v, const std::string& s, int from = 0) {
    for (int i = from; i < static_cast<int>(v.size()); ++i) {
      if (v[static_cast<std::size_t>(i)] == s) return i;
    }
    return -1;
  }

  LineNetwork net;
  std::map<int, int> district;
  // Keyed by the full identifier and filled just for points with an official height, so being in
  // the map also tells which form of output a point should have.
  std::map<long long, double> official;
};

TEST_F(ResultsRun, NetMapFileListsEveryPointAndEverySection) {
  build(11);
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const std::vector<std::string> f = read_lines(dir.file("netz.zei"));
  const int end_a = find(f, "       -99");
  ASSERT_GT(end_a, 0);
  // Four head lines stand at indices 0 to 3, then one line per point, then the end mark at index 4
  // + number of points.
  ASSERT_EQ(static_cast<std::size_t>(end_a), 4 + net.points.size());
  EXPECT_EQ(f[1], "* HIER FOLGT DIE DATEI ZUR KARTIERUNG DES NETZRISSES");
  std::set<long long> seen;
  for (int i = 4; i < end_a; ++i) {
    const std::string& l = f[static_cast<std::size_t>(i)];
    const long long ident = std::stoll(l.substr(0, 10));
    EXPECT_TRUE(seen.insert(ident).second) << ident;
    const int32_t K = index_of(ident);
    ASSERT_GT(K, 0);
    // The first point line, i = 4, must belong to model index 1.
    EXPECT_EQ(K, i - 3);  // in point-number order
    const double h = model->pts.HPON(K);
    EXPECT_EQ(l.substr(30, 8), fmt("%8.3f", h)) << ident;
    if (official.count(ident) != 0) {
      // Change against the official height in thousandths, then per year over the nine years from
      // 2010 to 2019. A new height of 50.123 against 50.127 gives -4.0 and a yearly -0.4. This
      // case has to come first, because points with an official height carry LPAP -99 too.
      const double d = 1000.0 * (h - official.at(ident));
      EXPECT_EQ(l.substr(39, 15), fmt("%10.1f", d) + "/2010") << ident;
      EXPECT_EQ(l.substr(54, 11), fmt("%6.1f", d / 9.0) + "/JAHR") << ident;
    } else if (model->pts.LPAP(K) == -99) {
      // The substring runs to the end of the line, so nothing may follow the word.
      EXPECT_EQ(l.substr(39), std::string(10, ' ') + "NEU") << ident;
    } else {
      EXPECT_EQ(l.substr(67, 2), " 3") << ident;  // the generator's exponent
    }
  }
  EXPECT_EQ(seen.size(), net.points.size());
  // After the first end mark come one line per section and a second end mark.
  ASSERT_EQ(f.size(), static_cast<std::size_t>(end_a) + 1 + net.sections.size() + 1);
  for (std::size_t i = 0; i < net.sections.size(); ++i) {
    const std::string& l = f[static_cast<std::size_t>(end_a) + 1 + i];
    const auto& s = net.sections[i];
    EXPECT_EQ(l, testing_support::right(id(s.from), 10) + testing_support::right(id(s.to), 12) + "    1") << i;
  }
  EXPECT_EQ(f.back(), "       -99");
}

TEST_F(ResultsRun, RegisterUpdateFileHoldsEveryPointOfTheProcedureOnce) {
  build(12);
  control = "K 40=3 3=0 2=0 7=3";
  // The file needs both the 7=3 switch and a name here.
  ini["NAME ERGEBNIS UPR"] = "upr.txt";
  ASSERT_EQ(run_own(), 0) << meld1;
  const std::vector<std::string> f = read_lines(dir.file("upr.txt"));
  ASSERT_GT(f.size(), 20u);
  std::map<long long, std::string> written;
  int connection_lines = 0;
  bool second_pass = false;
  for (const std::string& l : f) {
    // The heading starts with an asterisk itself, so it has to be recognised before the next line
    // skips such lines. From here on, data lines are expected to be connection points. \xF6 is the
    // single Latin-1 byte of the umlaut.
    if (l == "* Anschlussh\xF6hen:" + std::string(35, ' ')) second_pass = true;
    if (l.empty() || l[0] == '*') continue;
    // The fixed length also guarantees that the column substrings below exist.
    ASSERT_EQ(l.size(), 61u) << l;
    const long long ident = std::stoll(l.substr(0, 10));
    EXPECT_TRUE(written.emplace(ident, l).second) << ident;
    const int32_t K = index_of(ident);
    ASSERT_GT(K, 0);
    // The height is written as a whole number of thousandths: 50.127 appears as 50127.
    EXPECT_EQ(std::stoll(l.substr(11, 8)), std::llround(model->pts.HPON(K) * 1000.0)) << ident;
    EXPECT_EQ(l.substr(20, 4), "2019");  // century 20 and the year of "19/07"
    EXPECT_EQ(l.substr(49, 3), "999");  // own height status
    EXPECT_EQ(second_pass, model->pts.LPAP(K) != -99) << ident;
    if (second_pass) {
      EXPECT_EQ(l.substr(55), "A     ");
      ++connection_lines;
    }
  }
  // Every point with a status other than 9 is in a class here (districts 12349, 12348, 12340).
  int in_procedure = 0;
  for (int32_t K = 1; K <= model->zaehl.NPKT; ++K) {
    if (model->pts.IPST(K) == 9) continue;
    ++in_procedure;
    EXPECT_EQ(written.count(std::llround(model->pts.PPKZ(K))), 1u) << model->pts.PPKZ(K);
  }
  EXPECT_EQ(written.size(), static_cast<std::size_t>(in_procedure));
  // The count lines agree with the lines written.
  std::map<std::string, int> counts;
  for (const std::string& l : f) {
    // The label fills the first 51 bytes, padding included, and the number follows. The keys
    // looked up below therefore need their trailing blanks.
    if (l.rfind("* Anzahl", 0) == 0) counts[l.substr(0, 51)] = std::stoi(l.substr(51));
  }
  ASSERT_EQ(counts.size(), 7u);
  int by_class = 0;
  for (const auto& [k, v] : counts) {
    if (k.rfind("* Anzahl neuer", 0) == 0) by_class += v;
  }
  // Every written point must be counted once, either under a class of new heights or as a
  // connection point.
  EXPECT_EQ(by_class + connection_lines, static_cast<int>(written.size()));
  EXPECT_EQ(counts.at("* Anzahl Anschlussh\xF6hen:                           "), connection_lines);
  EXPECT_EQ(connection_lines, 2);
  EXPECT_EQ(counts.at("* Anzahl Nachweis-Punkte insgesamt im Verfahren:   "), in_procedure);
  EXPECT_EQ(counts.at("* Anzahl neuer H\xF6hen amtlicher Nivellementpunkte:  "), 3);  // junctions 2, 3, 5
  EXPECT_EQ(counts.at("* Anzahl neuer H\xF6hen NivP der Bergbauinstitutionen:"), 0);

  // A second run on the same names: the existing file is never overwritten.
  model = std::make_unique<Model>();
  // The run must end with code 48, and the comparison after it shows that the file kept its
  // content.
  EXPECT_EQ(run_own(), 48);
  EXPECT_EQ(read_lines(dir.file("upr.txt")), f);
}

TEST_F(ResultsRun, ResultFilesWithoutNamesAreLeftOut) {
  build(16);
  control = "K 40=3 3=0 2=0 7=3";
  ini.erase("NAME ERGEBNIS ZEI");
  ASSERT_EQ(run_own(), 0) << meld1;
  EXPECT_FALSE(std::filesystem::exists(dir.file("netz.zei")));
  // The closing line shows that the run went through to the end of its listing without the file.
  EXPECT_NE(find(listing(), "ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)"), -1);
}

TEST_F(ResultsRun, ListingSectionsInTheirOrderEachOnANewPage) {
  build(13);
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const std::vector<std::string> l = listing();
  const std::vector<std::string> titles = {
      "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG", "6. ABSCHNITT: PUNKTLAGENUEBERSICHT",
      "FEHLERBERECHNUNG UND STATISTIK DER MESSLEISTUNG",
      "11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)"};
  int last = -1;
  for (const std::string& t : titles) {
    const int at = find(l, t);
    // A missing title gives -1, which is never greater than last, so this checks presence and
    // order at once.
    ASSERT_GT(at, last) << t;
    EXPECT_EQ(l[static_cast<std::size_t>(at - 4)], "\f") << t;  // right after a page head
    last = at;
  }
  // Section 5: the entries against the air lines computed here, and the summary's counts.
  int n2024 = 0, n2025 = 0;
  for (const auto& s : net.sections) {
    // Coordinates grow evenly with the point number, so the difference of the numbers is enough.
    // For neighbours S is about 0.065; a dist of 1 gives W = 0.01 and D of about -0.055, which
    // counts as 2024.
    const double dy = 37.0 * (s.to - s.from) / 1000.0, dx = 53.0 * (s.to - s.from) / 1000.0;
    const double S = std::sqrt(dy * dy + dx * dx), W = s.dist / 100.0, D = W - S;
    // The long decimals are the single-precision values of 0.05, 0.1, 0.15 and 0.47. They matter
    // at the limits: a W of exactly 0.1 is not above 0.10000000149 and stays out. For W = 1.0 the
    // last condition flags an S up to about 0.62.
    if (D <= -0.05000000074505806) {
      ++n2024;
    } else if ((W >= 2.0 && D >= 0.5) || (W > 0.10000000149011612 && W < 2.0 &&
                                          S <= 0.15000000596046448 * W * W + 0.4699999988079071 * W)) {
      ++n2025;
    }
  }
  // Makes sure that the network triggers at least one of the two messages, so the counts compared
  // next are not both zero.
  EXPECT_GT(n2024 + n2025, 0);
  EXPECT_NE(find(l, "|   " + testing_support::right(n2024, 6) + " FEHLER **2024**  (MESSWEG  <  LUFTLINIE)    |"), -1);
  EXPECT_NE(find(l, "|   " + testing_support::right(n2025, 6) + " FEHLER **2025**  (MESSWEG  >> LUFTLINIE)    |"), -1);
  // Section 6: every point counted in the chart.
  const int chart = find(l, titles[1]);
  int marks = 0;
  for (int r = chart + 1; r <= chart + 34; ++r) {
    // A digit in the chart stands for that many points in its cell. The first nine columns are cut
    // off so that digits there are not added.
    for (char c : l[static_cast<std::size_t>(r)].substr(9)) marks += c >= '1' && c <= '9' ? c - '0' : 0;
  }
  EXPECT_EQ(marks, static_cast<int>(net.points.size()));
  // The statistics print the precision figures of the line list.
  EXPECT_NE(find(l, "DIE STANDARDABWEICHUNG SS FUER DAS NETZ BETRAEGT" + fmt("%10.2f", model->messl.SS) + " MM"), -1);
  EXPECT_NE(find(l, "     (AUS " + testing_support::right(model->messl.NSL, 5) + " LINIEN BERECHNET)"), -1);
  // Section 11: every point once, ascending, with its new height.
  const int list = find(l, titles[3]);
  long long prev = -1;
  int lines = 0;
  for (int i = list; i < static_cast<int>(l.size()); ++i) {
    const std::string& s = l[static_cast<std::size_t>(i)];
    // Picks out the entries by shape: a running number ending in column 4 and a blank after it.
    // Heads and other text are passed over.
    if (s.size() < 30 || s[3] < '0' || s[3] > '9' || s[4] != ' ') continue;
    ++lines;
    EXPECT_EQ(std::stoi(s.substr(0, 4)), lines);
    const long long ident = std::stoll(s.substr(5, 10));
    // Strictly ascending identifiers rule out duplicates; with the line count below, the list is
    // complete.
    EXPECT_GT(ident, prev);
    prev = ident;
    EXPECT_EQ(s.substr(23, 8), fmt("%8.3f", model->pts.HPON(index_of(ident))));
  }
  EXPECT_EQ(lines, static_cast<int>(net.points.size()));
  EXPECT_NE(find(l, "ENDE DER SORTIERTEN AUSGABE (NEUE HOEHEN)", list), -1);
}

TEST_F(ResultsRun, CoursesOneAndThree) {
  build(14);
  control = "K 40=3 3=0 2=0 10=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  EXPECT_TRUE(read_lines(dir.file("netz.zei")).empty());
  std::vector<std::string> l = listing();
  EXPECT_EQ(find(l, "FEHLERBERECHNUNG UND STATISTIK DER MESSLEISTUNG"), -1);
  EXPECT_NE(find(l, "6. ABSCHNITT: PUNKTLAGENUEBERSICHT"), -1);

  // A fresh model keeps results of the first run out of the second; the network and input records
  // stay as built.
  model = std::make_unique<Model>();
  control = "K 40=3 3=0 2=0 10=3 9=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const std::vector<std::string> f = read_lines(dir.file("netz.zei"));
  ASSERT_EQ(f.size(), 4 + net.points.size() + 1 + net.sections.size() + 1);
  // The point lines are still written with 10=3, but with zero heights, and the list of new
  // heights is absent.
  for (std::size_t i = 4; i < 4 + net.points.size(); ++i) EXPECT_EQ(f[i].substr(30, 8), "   0.000") << f[i];
  l = listing();
  EXPECT_EQ(find(l, "11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)"), -1);
  EXPECT_NE(find(l, "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG"), -1);
}

TEST_F(ResultsRun, GatesOfSectionsFiveAndSix) {
  build(15);
  control = "K 40=3 3=0 2=0 4=1 26=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  std::vector<std::string> l = listing();
  EXPECT_EQ(find(l, "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG"), -1);
  EXPECT_EQ(find(l, "6. ABSCHNITT: PUNKTLAGENUEBERSICHT"), -1);
  // One point without coordinates: neither section, and an empty net-map file.
  points[3].E = "";
  points[3].N = "";
  // The missing coordinates alone must now suppress both sections, since the switches 4=1 and 26=1
  // are gone from the control line.
  model = std::make_unique<Model>();
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  l = listing();
  EXPECT_EQ(find(l, "5. ABSCHNITT: VERGLEICH VON LUFTLINIE UND MESSWEG"), -1);
  EXPECT_EQ(find(l, "6. ABSCHNITT: PUNKTLAGENUEBERSICHT"), -1);
  // Heights do not depend on the coordinates, so the sorted list still has to appear.
  EXPECT_NE(find(l, "11.ABSCHNITT: SORTIERTE LISTE DER NIVP DES VERFAHRENS (NEUE HOEHEN)"), -1);
  EXPECT_TRUE(read_lines(dir.file("netz.zei")).empty());
}

}  // namespace
}  // namespace tarvo8
