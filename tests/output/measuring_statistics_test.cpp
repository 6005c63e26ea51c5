#include "output/measuring_statistics.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "output_fixture.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::OutputFixture;
using testing_support::read_file;

std::string pad(const std::string& s, std::size_t w) {
  std::string t = s;
  t.resize(w, ' ');
  return t;
}
// Text of a record that has a field at record column 80 (text column 79).
std::string at80(const std::string& head, const std::string& text) { return pad(head, 78) + text; }

class Feber : public OutputFixture {
 protected:
  Feber() {
    for (int f = 0; f <= 9; ++f) m->keys.CORD(f + 1).assign("ORDNUNG " + std::to_string(f));
    m->schalt.LOP(19) = 0;
  }
  void keys(const std::vector<std::pair<int32_t, std::string>>& mest,
            const std::vector<std::pair<int32_t, std::string>>& mbeo,
            const std::vector<std::pair<int32_t, std::string>>& mins) {
    m->zaehl.NMEST = static_cast<int32_t>(mest.size());
    for (std::size_t i = 0; i < mest.size(); ++i) {
      m->keys.MEST(static_cast<int>(i) + 1) = mest[i].first;
      m->keys.CMEST(static_cast<int>(i) + 1).assign(mest[i].second);
    }
    m->zaehl.NBEO = static_cast<int32_t>(mbeo.size());
    for (std::size_t i = 0; i < mbeo.size(); ++i) {
      m->keys.MBEO(static_cast<int>(i) + 1) = mbeo[i].first;
      m->keys.CBEO(static_cast<int>(i) + 1).assign(mbeo[i].second);
    }
    m->zaehl.NINS = static_cast<int32_t>(mins.size());
    for (std::size_t i = 0; i < mins.size(); ++i) {
      m->keys.MINS(static_cast<int>(i) + 1) = mins[i].first;
      m->keys.CINS(static_cast<int>(i) + 1).assign(mins[i].second);
    }
  }
  // A section between two fresh points.
  void sec(int32_t client, int32_t office, int32_t observer, int32_t code, double km, double diff) {
    const int32_t a = point(1000000.0 + 2 * m->zaehl.NSTR + 1);
    const int32_t b = point(1000000.0 + 2 * m->zaehl.NSTR + 2);
    section(a, b, km, "36281 000001", 20190305, client, office, observer, code, diff);
  }
  void run() { FEBER(m->sec, m->keys, m->zaehl, m->schalt, m->messl, lst_); }
  Listing lst_ = lst();
};

const std::string kColHead = std::string(39, ' ') + "DKM    N     EKM   N     M1    N";
const std::string kDashes = std::string(27, ' ') + std::string(44, '-');
std::string sum_line(const std::string& numbers) { return std::string(27, ' ') + "SUMME" + numbers + "      -    -"; }

TEST_F(Feber, TablesAgainstSumsByHand) {
  keys({{1, "AUFTRAGGEBER EINS"}, {2, "AMT ZWEI"}, {5, "AMT FUENF"}}, {{3, "MEIER"}}, {{1, "NI002"}});
  sec(1, 2, 3, 1010101, 1.0, 2.0);   // Q: 4 / 1 / 4 = 1
  sec(1, 2, 3, 1010101, 4.0, 4.0);   // Q: 16 / 4 / 4 = 1
  sec(1, 2, 3, 8010101, 2.5, 9.0);   // order 8: an E section
  sec(0, 5, 3, 1010101, 0.5, 1.0);   // own work; Q: 1 / 0.5 / 4 = 0.5
  m->messl = MESSL{1.234, 2.5, 12, 3};
  run();
  // m1 = sqrt(Q / ND): office 2 sqrt(2 / 2), office 5 sqrt(0.5), observer and instrument sqrt(2.5 / 3).
  EXPECT_NEAR(std::sqrt(2.5 / 3.0), 0.9129, 1e-4);
  const std::vector<std::string> want = {
      "FEHLERBERECHNUNG UND STATISTIK DER MESSLEISTUNG",
      "-----------------------------------------------",
      "",
      "DIE STANDARDABWEICHUNG SS FUER DAS NETZ BETRAEGT      1.23 MM",
      "     (AUS    12 STRECKEN BERECHNET)",
      "",
      "DIE STANDARDABWEICHUNG SL FUER DAS NETZ BETRAEGT      2.50 MM",
      "     (AUS     3 LINIEN BERECHNET)",
      "",
      "STATISTIK DER MESSLEISTUNGEN",
      "",
      "VERGABEARBEITEN",
      "  -  MESSLEISTUNGEN DER AUFTRAGGEBER",
      kColHead,
      pad("AUFTRAGGEBER EINS", 32) + "      5.00    2    2.50   1      -    -",
      "",
      at80("  -  (MESSLEISTUNGEN UND) STANDARDABW. BEI ARBEITEN BEAUFTRAGTER STELLEN", "AUFTRAGGEBER"),
      "",
      kColHead,
      at80(pad("AMT ZWEI", 32) + "  (   5.00    2    2.50   1)  1.00    2", "AUFTRAGGEBER EINS"),
      kDashes,
      sum_line("      5.00    2    2.50   1"),
      "",
      "MESSLEISTUNGEN UND STANDARDABW. BEI ARBEITEN IN EIGENER REGIE",
      "",
      kColHead,
      pad("AMT FUENF", 32) + "      0.50    1    0.00   0   0.71    1",
      kDashes,
      sum_line("      0.50    1    0.00   0"),
      "",
      at80("(MESSLEISTUNGEN UND) STANDARDABW. DER BEOBACHTER", "VERMESSUNGSSTELLE"),
      "",
      kColHead,
      at80(pad("MEIER", 16) + std::string(18, ' ') + "(   5.50    3    2.50   1)  0.91    3", "AMT FUENF"),
      kDashes,
      sum_line("      5.50    3    2.50   1"),
      // Page 1 is full: 3 + 8 + 2 + 5 + 7 + 7 + 7 = 39 lines booked.
      "STATISTIK DER MESSLEISTUNG",
      "--------------------------",
      "",
      "(MESSLEISTUNGEN UND) STANDARDABW. DER INSTRUMENTENTYPEN",
      "",
      kColHead,
      pad("NI002", 8) + std::string(26, ' ') + "(   5.50    3    2.50   1)  0.91    3",
      kDashes,
      sum_line("      5.50    3    2.50   1"),
  };
  EXPECT_EQ(body(), want);
}

TEST_F(Feber, EmptyTablesAndRowsWithoutClientText) {
  // No section has a client: tables 1 and 2 print ENTFAELLT and no sum; table 3 holds all.
  keys({{0, "N.V."}, {7, "AMT SIEBEN"}}, {{3, "MEIER"}, {4, "SCHULZE"}}, {{1, "NI002"}, {2, "DINI"}});
  sec(0, 7, 3, 1010101, 1.0, 0.0);
  sec(0, 7, 4, 8010201, 2.0, 0.0);  // instrument 2, order 8
  sec(0, 9, 4, 8010201, 2.0, 0.0);  // office 9 is not in MEST: the observer row has no office text
  run();
  const std::vector<std::string> b = body();
  const std::string none = std::string(39, ' ') + "--- ENTFAELLT ---";
  std::vector<std::size_t> nones;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i] == none) nones.push_back(i);
  }
  ASSERT_EQ(nones.size(), 2u);
  EXPECT_EQ(b[nones[0] - 1], kColHead);  // table 1 ends right after
  EXPECT_EQ(b[nones[1] + 1], "");        // table 2: no sum line, table 3's head follows
  EXPECT_EQ(b[nones[1] + 2], "MESSLEISTUNGEN UND STANDARDABW. BEI ARBEITEN IN EIGENER REGIE");
  // Table 3: office 7 with one D and one E section; office 9 is no key of the set: no row.
  EXPECT_EQ(b[nones[1] + 5], pad("AMT SIEBEN", 32) + "      1.00    1    2.00   1   0.00    1");
  EXPECT_EQ(b[nones[1] + 7], sum_line("      1.00    1    2.00   1"));
  // Observer 4: only E sections, m1 0.00 from no D section; its last section's office 9 has no text.
  bool found = false;
  for (const std::string& l : b) {
    if (l.rfind("SCHULZE", 0) == 0) {
      EXPECT_EQ(l, pad("SCHULZE", 16) + std::string(18, ' ') + "(   0.00    0    4.00   2)  0.00    0");
      found = true;
    }
  }
  EXPECT_TRUE(found);
}

TEST_F(Feber, OfficeOfTwoClientsTakesTheLastSectionsClient) {
  keys({{1, "KUNDE EINS"}, {2, "KUNDE ZWEI"}, {0, "N.V."}, {50, "AMT"}}, {{3, "MEIER"}}, {{1, "NI"}});
  sec(2, 50, 3, 1010101, 1.0, 1.0);
  sec(1, 50, 3, 1010101, 1.0, 1.0);
  sec(0, 50, 3, 1010101, 1.0, 1.0);  // own work: not a section of table 2
  run();
  const std::vector<std::string> b = body();
  int rows = 0;
  for (const std::string& l : b) {
    if (l.rfind(pad("AMT", 32) + "  (", 0) == 0) {
      EXPECT_EQ(l, at80(pad("AMT", 32) + "  (   2.00    2    0.00   0)  0.50    2", "KUNDE EINS"));
      ++rows;
    }
  }
  EXPECT_EQ(rows, 1);
  // Table 1 has a row for each client key, none for key 0; the sum covers both.
  EXPECT_NE(std::find(b.begin(), b.end(), pad("KUNDE ZWEI", 32) + "      1.00    1    0.00   0      -    -"), b.end());
  EXPECT_EQ(std::count(b.begin(), b.end(), sum_line("      2.00    2    0.00   0")), 1);
}

TEST_F(Feber, OfficeRowWithoutClientTextEndsAfterItsNumbers) {
  keys({{2, "AMT"}}, {{3, "MEIER"}}, {{1, "NI"}});
  sec(77, 2, 3, 1010101, 1.0, 2.0);  // client 77 is no key of the set
  run();
  const std::vector<std::string> b = body();
  EXPECT_NE(std::find(b.begin(), b.end(), pad("AMT", 32) + "  (   1.00    1    0.00   0)  1.00    1"), b.end());
  // Table 1 has no row for it either: no key of the set is 77.
  EXPECT_EQ(std::count(b.begin(), b.end(), std::string(39, ' ') + "--- ENTFAELLT ---"), 1);
}

TEST_F(Feber, Message2056WhereASectionOfABadOrderIsFirstCounted) {
  keys({{1, "KUNDE"}, {2, "AMT"}}, {{3, "MEIER"}}, {{1, "NI"}});
  m->keys.CORD(4).blank();  // order 3 has no text in the key file
  sec(1, 2, 3, 1010101, 1.0, 1.0);
  sec(1, 2, 3, 3010101, 1.0, 1.0);  // section 2: order 3
  sec(1, 2, 3, 7010101, 1.0, 1.0);  // order 7 carries no limit by definition: a valid order
  sec(0, 2, 3, 1010101, 1.0, 1.0);
  sec(0, 2, 3, 3010101, 1.0, 1.0);  // section 5: order 3 and no client
  m->messl = MESSL{};
  run();
  const std::vector<std::string> b = body();
  const std::string msg = "**2056** FEHLERGRENZE FALSCH ANGEGEBEN          STRECKE NR.    2 SPALTEN 30-36: 3010101";
  const std::string msg5 = "**2056** FEHLERGRENZE FALSCH ANGEGEBEN          STRECKE NR.    5 SPALTEN 30-36: 3010101";
  std::vector<std::size_t> at;
  for (std::size_t i = 0; i < b.size(); ++i) {
    if (b[i].find("2056") != std::string::npos) at.push_back(i);
  }
  // Once per section, before the row of the first table that counts it.
  ASSERT_EQ(at.size(), 2u);
  EXPECT_EQ(b[at[0]], msg);
  EXPECT_EQ(b[at[1]], msg5);
  // Counted anyway; order 7 is below 8, so all three are D sections.
  EXPECT_EQ(b[at[0] + 1], pad("KUNDE", 32) + "      3.00    3    0.00   0      -    -");
  EXPECT_EQ(b[at[1] + 1], pad("AMT", 32) + "      2.00    2    0.00   0   0.50    2");  // sqrt(0.5 / 2)
  // The precision figures of a network without printed lines.
  EXPECT_EQ(b[3], "DIE STANDARDABWEICHUNG SS FUER DAS NETZ BETRAEGT      0.00 MM");
  EXPECT_EQ(b[4], "     (AUS     0 STRECKEN BERECHNET)");
  EXPECT_EQ(b[7], "     (AUS     0 LINIEN BERECHNET)");
}

TEST_F(Feber, OrderZeroIsADSectionEverywhere) {
  keys({{1, "KUNDE"}, {2, "AMT"}}, {{3, "MEIER"}}, {{1, "NI"}});
  sec(1, 2, 3, 10101, 2.0, 2.0);  // code 0 01 01 01
  sec(0, 2, 3, 10101, 2.0, 2.0);
  run();
  const std::vector<std::string> b = body();
  EXPECT_NE(std::find(b.begin(), b.end(), pad("KUNDE", 32) + "      2.00    1    0.00   0      -    -"), b.end());
  EXPECT_NE(std::find(b.begin(), b.end(), pad("AMT", 32) + "      2.00    1    0.00   0   0.71    1"), b.end());
  EXPECT_NE(std::find(b.begin(), b.end(), pad("NI", 8) + std::string(26, ' ') + "(   4.00    2    0.00   0)  0.71    2"),
            b.end());
  for (const std::string& l : b) EXPECT_EQ(l.find("2056"), std::string::npos);
}

// Sums and mean errors computed here from the sections of a random network, against the
// printed SUMME lines of tables 1, 3, 4 and 5 and the rows of table 5.
TEST_F(Feber, SumsAndMeanErrorsFromTheSections) {
  std::mt19937 rng(3);
  keys({{0, "N.V."}, {11, "EINS"}, {12, "ZWEI"}, {13, "DREI"}}, {{1, "B1"}, {2, "B2"}, {3, "B3"}},
       {{1, "I1"}, {2, "I2"}});
  struct S {
    int32_t client, office, observer, ins, order;
    double km, diff;
  };
  std::vector<S> secs;
  for (int L = 0; L < 120; ++L) {
    S x{static_cast<int32_t>(rng() % 2 == 0 ? 0 : 11 + rng() % 3), static_cast<int32_t>(11 + rng() % 3),
        static_cast<int32_t>(1 + rng() % 4), static_cast<int32_t>(1 + rng() % 3), static_cast<int32_t>(rng() % 10),
        0.05 + (rng() % 200) / 100.0, (static_cast<int>(rng() % 61) - 30) / 10.0};
    secs.push_back(x);
    sec(x.client, x.office, x.observer, x.order * 1000000 + 10000 + x.ins * 100 + 1, x.km, x.diff);
  }
  run();
  const std::vector<std::string> b = body();
  struct Acc {
    double dkm = 0, ekm = 0, q = 0;
    int nd = 0, ne = 0;
    void add(const S& x) {
      if (x.order < 8) {
        dkm += x.km;
        ++nd;
        q += x.diff * x.diff / x.km * 0.25;
      } else {
        ekm += x.km;
        ++ne;
      }
    }
    std::string numbers() const {
      char t[64];
      std::snprintf(t, sizeof t, "%10.2f%5d%8.2f%4d", dkm, nd, ekm, ne);
      return t;
    }
  };
  Acc t1, t3, t4, t5;
  std::map<int32_t, Acc> per_ins;
  for (const S& x : secs) {
    if (x.client != 0) t1.add(x);
    if (x.client == 0) t3.add(x);
    if (x.observer <= 3) t4.add(x);
    if (x.ins <= 2) {
      t5.add(x);
      per_ins[x.ins].add(x);
    }
  }
  std::vector<std::string> sums;
  for (const std::string& l : b) {
    if (l.rfind(std::string(27, ' ') + "SUMME", 0) == 0) sums.push_back(l);
  }
  ASSERT_EQ(sums.size(), 4u);
  EXPECT_EQ(sums[0], sum_line(t1.numbers()));
  EXPECT_EQ(sums[1], sum_line(t3.numbers()));
  EXPECT_EQ(sums[2], sum_line(t4.numbers()));
  EXPECT_EQ(sums[3], sum_line(t5.numbers()));
  for (const auto& [ins, a] : per_ins) {
    char t[96];
    std::snprintf(t, sizeof t, "(%7.2f%5d%8.2f%4d)%6.2f%5d", a.dkm, a.nd, a.ekm, a.ne, std::sqrt(a.q / a.nd), a.nd);
    const std::string row = pad("I" + std::to_string(ins), 8) + std::string(26, ' ') + t;
    EXPECT_NE(std::find(b.begin(), b.end(), row), b.end()) << row;
  }
}

// The chains per key give the listing of the scan over all sections for every key, record for
// record, also with keys that repeat in a set, keys no section uses and page breaks.
TEST_F(Feber, ChainsGiveTheSameListingAsTheScan) {
  std::mt19937 rng(7);
  std::vector<std::pair<int32_t, std::string>> mest, mbeo, mins;
  for (int i = 0; i < 30; ++i) mest.push_back({i == 0 ? 0 : 10 * i + static_cast<int>(rng() % 7), "STELLE " + std::to_string(i)});
  mest.push_back(mest[5]);  // a repeated key
  for (int i = 0; i < 12; ++i) mbeo.push_back({i + 1, "BEOB " + std::to_string(i)});
  for (int i = 0; i < 6; ++i) mins.push_back({i, "INS " + std::to_string(i)});
  keys(mest, mbeo, mins);
  m->keys.CORD(6).blank();
  for (int L = 0; L < 400; ++L) {
    const auto pick = [&](std::size_t n) { return static_cast<int32_t>(rng() % n); };
    const int32_t client = pick(3) == 0 ? 0 : mest[static_cast<std::size_t>(pick(mest.size()))].first;
    const int32_t office = mest[static_cast<std::size_t>(pick(mest.size()))].first + (pick(10) == 0 ? 1 : 0);
    const int32_t code = pick(10) * 1000000 + 10000 + pick(8) * 100 + 1;
    sec(client, office, 1 + pick(14), code, 0.1 + pick(300) / 100.0, pick(50) / 10.0 - 2.0);
  }
  m->messl = MESSL{0.87, 1.5, 400, 80};
  const SEIKON start = m->seikon;
  run();
  units.close(m->kanal.IOUT);
  const std::string fast = read_file(dir.file("list.txt"));
  ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("scan.txt"), OpenStatus::Either, true), 0);
  m->seikon = start;
  FEBER_by_scan(m->sec, m->keys, m->zaehl, m->schalt, m->messl, lst_);
  units.close(m->kanal.IOUT);
  const std::string scan = read_file(dir.file("scan.txt"));
  EXPECT_GT(std::count(scan.begin(), scan.end(), '\f'), 3);
  EXPECT_NE(scan.find("**2056**"), std::string::npos);
  EXPECT_EQ(fast, scan);
}

// Instrument keys of two digits (columns 33-34 of the code F AA II LL) have rows of their own,
// neither merged with the key of their last digit nor taken from the reading sequence AA.
TEST_F(Feber, TwoDigitInstrumentKeysHaveTheirOwnRows) {
  keys({{1, "AMT EINS"}}, {{3, "MEIER"}}, {{1, "NI001"}, {2, "NI002"}, {12, "NI012"}, {21, "NI021"}});
  sec(0, 1, 3, 1031207, 4.0, 4.0);  // instrument 12 (AA 03, LL 07); Q: 16 / 4 / 4 = 1
  sec(0, 1, 3, 1010201, 1.0, 2.0);  // instrument 2; Q: 4 / 1 / 4 = 1
  sec(0, 1, 3, 8452112, 2.5, 9.0);  // instrument 21 (AA 45, LL 12), order 8: an E section
  sec(0, 1, 3, 1120102, 0.5, 1.0);  // instrument 1 (AA 12); Q: 1 / 0.5 / 4 = 0.5
  const std::vector<std::string> want = {
      "(MESSLEISTUNGEN UND) STANDARDABW. DER INSTRUMENTENTYPEN",
      "",
      kColHead,
      pad("NI001", 8) + std::string(26, ' ') + "(   0.50    1    0.00   0)  0.71    1",
      pad("NI002", 8) + std::string(26, ' ') + "(   1.00    1    0.00   0)  1.00    1",
      pad("NI012", 8) + std::string(26, ' ') + "(   4.00    1    0.00   0)  1.00    1",
      pad("NI021", 8) + std::string(26, ' ') + "(   0.00    0    2.50   1)  0.00    0",
      kDashes,
      sum_line("      5.50    3    2.50   1"),
  };
  for (bool scan : {false, true}) {
    if (scan) {
      ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
      m->seikon = SEIKON{};
      FEBER_by_scan(m->sec, m->keys, m->zaehl, m->schalt, m->messl, lst_);
    } else {
      run();
    }
    const std::vector<std::string> b = body();
    const auto head = std::find(b.begin(), b.end(), want[0]);
    ASSERT_NE(head, b.end()) << scan;
    EXPECT_EQ(std::vector<std::string>(head, b.end()), want) << scan;
  }
}

}  // namespace
}  // namespace tarvo8
