// Whole runs of the line list: the new height of every point against an independent least-squares
// solution, the printed list and its header, and the passes of the iteration.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "run/line_network.h"
#include "network/line_list.h"
#include "outside/misclosure.h"
#include "run/run_fixture.h"

namespace tarvo8 {
namespace {

using testing_support::LineNetwork;
using testing_support::rtrim;
using testing_support::section_record;

class LineListRun : public testing_support::OwnModelRun {};

const std::vector<std::pair<int, int>> kLines = {{1, 2}, {2, 3}, {3, 4}, {4, 5}, {5, 1}, {1, 3}, {2, 4}};

TEST_F(LineListRun, EveryPointTakesTheDenseLeastSquaresHeight) {
#ifndef TARVO8_HAVE_EIGEN
  GTEST_SKIP() << "Eigen is not installed: no independent least-squares solution";
#else
  for (unsigned seed : {1u, 2u, 3u, 4u}) {
    SCOPED_TRACE(seed);
    const LineNetwork net = LineNetwork::make(seed, 5, kLines, {1, 4});
    net.apply(*this);
    control = "K 40=3 3=0 2=0";  // individual connection weights 10^AP
    ASSERT_EQ(run_own(), 0) << meld1;
    const auto want = net.dense_solution();
    for (const auto& p : net.points) {
      const int32_t K = point(p.number);
      ASSERT_GT(K, 0) << p.number;
      EXPECT_NEAR(model->pts.HPON(K), want.at(p.number), 1e-7) << p.number;
    }
    // Spur sections were set aside and their dead ends computed all the same.
    EXPECT_GT(net.dead_ends(), 0);
    // The adjustment moved the new points away from their approximate heights.
    EXPECT_GT(std::fabs(model->itera.G10I(1)), 0.0);
  }
#endif
}


// A listing line built by its record columns (column 1 the carriage control, which the listing
// drops), blanks at the end trimmed.
struct Layout {
  std::string s = std::string(160, ' ');
  Layout& put(int col, const std::string& t) {
    s.replace(static_cast<std::size_t>(col - 1), t.size(), t);
    return *this;
  }
  std::string str() const { return rtrim(s.substr(1)); }
};

std::string fmt(const char* f, double v) {
  char b[64];
  std::snprintf(b, sizeof b, f, v);
  return b;
}

// The small network of the fixture with the weight 1 (AP 0) at both connection points, so that
// the two lines A-B-C (1.0 m over 3.5 km) and A-C (1.0008 m over 1.2 km, measured C to A) share
// the misclosure with the heights: x_A and x_C from the normal equations, worked out here.
class PrintedList : public LineListRun {
 protected:
  PrintedList() {
    points[0].AP = " 0";
    points[2].AP = " 0";
    const long double g = 1.0L, p1 = 1.0L / 3.5L, p2 = 1.0L / 1.2L;
    const long double n11 = g + p1 + p2, n12 = -(p1 + p2);
    const long double r1 = g * 100.0L - p1 * 1.0L - p2 * 1.0008L;
    const long double r2 = g * 101.0L + p1 * 1.0L + p2 * 1.0008L;
    const long double det = n11 * n11 - n12 * n12;
    xa = static_cast<double>((r1 * n11 - n12 * r2) / det);
    xc = static_cast<double>((n11 * r2 - n12 * r1) / det);
    w1 = xc - xa - 1.0;
    xb = xa + 0.5 + 1.5 / 3.5 * w1;
    w2 = xc - xa - 1.0008;
  }
  // The fields of a point record from the height on (R5 to R7).
  static Layout& point_fields(Layout& l, double h, int id, bool official, double dpho, const std::string& name,
                              double e, double n) {
    l.put(27, fmt("%8.3f", h)).put(36, fmt("%12.0f", 100000.0 + id));
    if (official) l.put(49, fmt("%5.0f", dpho)).put(55, "1998");
    else l.put(48, "      NEU   ");
    char nm[40];
    std::snprintf(nm, sizeof nm, "%-30s", name.c_str());
    return l.put(60, "VM").put(63, nm).put(94, fmt("%12.3f", e)).put(107, fmt("%11.3f", n));
  }
  int at(const std::vector<std::string>& lst, const std::string& line) const {
    const int i = find(lst, line);
    EXPECT_GE(i, 0) << "missing: " << line;
    return i;
  }
  int count(const std::vector<std::string>& lst, const std::string& line) const {
    int c = 0;
    for (const auto& l : lst) c += l == line ? 1 : 0;
    return c;
  }
  // A single line of n sections of 0.1 m over 0.2 km from A to C (height hc) through new points
  // without records; edit changes section record i.
  template <class Edit>
  void long_line(int n, double hc, Edit edit) {
    section_records.clear();
    points.resize(1);
    for (int i = 0; i < n; ++i) {
      std::string r = section_record(1, i == 0 ? 1 : 100 + i, 1, i == n - 1 ? 3 : 101 + i, 1000, 20);
      edit(i, r);
      section_records.push_back(r);
    }
    section_records.push_back(testing_support::end_record());
    testing_support::PRec c = points[0];
    c.id = "    1    3";
    c.H = fmt("%9.3f", hc);
    points.push_back(c);
  }
  // The final pass's line list once more, with the permissible limits of lib, into the file
  // `name` of the scratch folder; its lines.
  std::vector<std::string> list_again(const std::string& name, const MisclosureLib& lib) {
    Model& m = *model;
    const std::string path = dir.file(name);
    EXPECT_EQ(units.open(7, path, OpenStatus::Either, true), 0);
    Listing lst{units, m.kanal, m.seikon, m.titel};
    m.itera.ITZUST = 1;
    LVZ(m.pts, m.sec, m.nod, m.nm, m.keys, m.zaehl, m.kapaz, m.schalt, m.itera, m.hform, m.label, m.bezsys,
        m.fehlw, m.messl, lst, lib);
    // The node table it borrowed from LLU is zero again, as the next pass's LLU needs it.
    for (int32_t K = 1; K <= kMaxPkt; ++K) {
      if (m.pts.KPUN(K) == 0) continue;
      ADD_FAILURE() << "KPUN(" << K << ") = " << m.pts.KPUN(K) << " after the line list";
      break;
    }
    units.close(7);
    return testing_support::read_lines(path);
  }
  double xa = 0, xb = 0, xc = 0, w1 = 0, w2 = 0;
};

TEST_F(PrintedList, LineRecordsSummaryAndPrecisionFigures) {
  control = "K 40=3 3=0 2=0 8=1";
  section_records[1] = section_record(1, 2, 1, 3, 50000, 200, 400);  // 40 mm: outside its limit
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  // The line A-B-C: start node, its point, the points after each section, end node.
  const int r4 = at(lst, Layout().put(21, fmt("%16.5f", xa)).str());
  ASSERT_GE(r4, 0);
  Layout a;
  point_fields(a, xa, 1, true, 1000.0 * (xa - 100.0), "ANSCHLUSS A", 3500000.0, 5800000.0);
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 1)], a.str());
  double zl = 0, zu = 0;
  int32_t st = -1;
  const int32_t land = 0, order = 1;
  WSTR(land, order, 2.0, zl, zu, st);
  ASSERT_EQ(st, 0);
  ASSERT_GT(40.0, zu);  // the 40 mm of the second section are marked
  WSTR(land, order, 1.5, zl, zu, st);
  ASSERT_LT(0.3, zu);  // the 0.3 mm of the first are not
  Layout b;
  b.put(2, " 1.50").put(7, "   0.50000").put(17, "   0").put(22, "  3  ");
  point_fields(b, xb, 2, false, 0, "NEUPUNKT B", 3501000.0, 5801000.0);
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 2)], b.str());
  Layout c;
  c.put(2, " 2.00").put(7, "   0.50000").put(17, "   0").put(22, "400 *");
  point_fields(c, xc, 3, true, 1000.0 * (xc - 101.0), "ANSCHLUSS C", 3502000.0, 5800500.0);
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 3)], c.str());
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 4)], Layout().put(21, fmt("%16.5f", xc)).str());
  // Summary: S_L, H, SR and WS (0.3 + 40 mm = 403 in 0.1 mm), then V against ZH.
  const std::string rule = std::string(116, '-');
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 5)], rule);
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 6)],
            Layout().put(2, " 3.50").put(7, "   1.00000").put(17, "   0").put(21, " 403").put(45, "S  = MESSWEG IN KM")
                .put(83, "PKZ= PUNKTKENNZEICHEN").str());
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 7)],
            Layout().put(2, "T 0.00  0.00000 =SR").put(45, "H  = GEM. HOEHENUNTERSCHIED IN M")
                .put(83, "     (AMTL. NACHWEIS)").str());
  WDH(land, order, 3.5, zl, zu, st);
  ASSERT_EQ(st, 0);
  ASSERT_GT(w1, 0.0);
  ASSERT_LT(w1, zu / 1000.0);  // within the limit, on the positive side: ZU is shown
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 8)],
            Layout().put(2, " 3.50").put(7, fmt("%10.5f", w1)).put(17, " =V").put(23, "ZH(1) =")
                .put(30, fmt("%8.2f", zu)).put(38, " MM").put(45, "SR = SCHWEREREDUKTION    IN 1/100 MM")
                .put(83, "ABW= ABWEICHUNG VON DER").str());
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 10)],
            Layout().put(7, fmt("%10.5f", 1.0 + w1)).put(45, "NN = NEUE HOEHE UEBER NN IN M")
                .put(83, "JB = JAHR DER BERECHNUNG").str());
  // SS of the line from both sections: sqrt((0.03^2/1.5 + 4^2/2.0) / 4 / 2) in mm.
  const double ss1 = std::sqrt((0.3 * 0.3 / 1.5 * 0.25 + 40.0 * 40.0 / 2.0 * 0.25) / 2.0);
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 11)],
            Layout().put(2, "SS=").put(5, fmt("%5.2f", ss1)).put(10, " MM  (AUS    2 STRECKEN BERECHNET)")
                .put(45, "T  = STICHSTRECKE").put(83, "V  = AUSGLEICHUNGSVERBESSERUNG").str());
  EXPECT_EQ(lst[static_cast<std::size_t>(r4 + 13)], rule);
  // MESSL over both lines: three sections, and the lines' summed differences (the differences
  // are read through single precision).
  const MESSL& ms = model->messl;
  EXPECT_EQ(ms.NSS, 3);
  EXPECT_EQ(ms.NSL, 2);
  EXPECT_NEAR(ms.SS, std::sqrt((0.09 / 1.5 + 1600.0 / 2.0 + 0.09 / 1.2) * 0.25 / 3.0), 1e-6);
  EXPECT_NEAR(ms.SL, std::sqrt((40.3 * 40.3 / 3.5 + 0.09 / 1.2) * 0.25 / 2.0), 1e-6);
  // Height changes of the listed points; the new point carries the marker.
  EXPECT_NEAR(model->pts.DPHO(point(1)), 1000.0 * (xa - 100.0), 1e-9);
  EXPECT_NEAR(model->pts.DPHO(point(3)), 1000.0 * (xc - 101.0), 1e-9);
  EXPECT_EQ(model->pts.DPHO(point(2)), 1000000.0);
  EXPECT_NEAR(model->pts.HPON(point(2)), xb, 1e-9);
  // B takes the class of its line: 0.4 mm over 3.5 km is class 1, bounded by the end nodes.
  ASSERT_LT(1000.0 * std::fabs(w1), 2.0 * std::sqrt(3.5) + 2.0);
  const int32_t cls = std::max({1, model->pts.IPGA(point(1)), model->pts.IPGA(point(3))});
  EXPECT_EQ(model->pts.IPGA(point(2)), cls);
  EXPECT_EQ(model->pts.IPGS(point(2)), cls <= 2 ? 1100 : cls == 3 ? 1200 : cls == 4 ? 2100 : cls == 5 ? 2300 : 5000);
}

TEST_F(PrintedList, HeaderBlockOfALine) {
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  const int h = at(lst, "LINIENVERZEICHNIS");
  ASSERT_GE(h, 0);
  const std::vector<std::string> want = {
      "LINIENVERZEICHNIS",
      "-----------------",
      "LINIE(DHHN)   000001",
      "",
      "AUFTRAGGEBER:                    VERMESSUNGSSTELLE:               BEOBACHTER:      ZUL. WIDERSPRUCH ZS: "
      "GEMESSEN BIS",
      // No key texts in the key file: N.V. for the keys, no order text; the run ends at the
      // line's second section.
      Layout().put(2, "N.V.").put(35, "N.V.").put(68, "N.V.").put(106, "STRECKE    2").str(),
      "",
      "MESSUNGEN BEGONNEN AM: 05.03.2019               BEENDET AM:   05.03.2019",
      // Reading sequence 01: the tens digit 0 is "UNBK", the units digit 1 "RVVR".
      Layout().put(2, "INSTRUMENT:").put(14, "N.V.").put(49, " ABLESEFOLGE:  UNBK RVVR").str(),
      Layout().put(2, "LATTEN:").put(14, "N.V.").put(49, " LATTENVERB.:").str(),
      "",
      rtrim(std::string("  S        H    SR   WS  ") + " NN" + "-HOEHE         PKZ   " +
            "ABW   JB FESTLEGUNG UND NAME DES NIVP" + std::string(12, ' ') + "RECHTS" + std::string(6, ' ') + "  HOCH"),
      std::string(116, '-'),
  };
  for (std::size_t i = 0; i < want.size(); ++i) EXPECT_EQ(lst[static_cast<std::size_t>(h) + i], want[i]) << i;
  // The block opens a page: the page head stands right before it.
  EXPECT_EQ(lst[static_cast<std::size_t>(h - 1)], std::string(123, '-'));
}

struct VariantCase {
  const char* name;
  const char* control;
  double blunder_m;  // added to the first section
  int variant;       // 0 no limit, 1 within, 2 exceeded
};

class SummaryVariants : public PrintedList, public ::testing::WithParamInterface<VariantCase> {};

TEST_P(SummaryVariants, LimitTextAndMark) {
  const VariantCase& v = GetParam();
  control = v.control;
  section_records[0] = section_record(1, 1, 1, 2, 50000 + std::llround(v.blunder_m * 1e5), 150);
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  // The first line's summary: V of the line A-B-C from the run's own heights.
  const int32_t A = point(1), C = point(3);
  const double w = model->pts.HPON(C) - model->pts.HPON(A) - (1.0 + v.blunder_m);
  Layout s3;
  s3.put(2, " 3.50").put(7, fmt("%10.5f", w)).put(17, " =V");
  double zl = 0, zu = 0;
  int32_t st = -1;
  const int32_t land = 0, order = 1;
  WDH(land, order, 3.5, zl, zu, st);
  if (v.variant == 0) {
    s3.put(25, "KEINE FEHLERGRENZE");
  } else {
    const bool exceeded = w < zl / 1000.0 || w > zu / 1000.0;
    ASSERT_EQ(exceeded, v.variant == 2);
    s3.put(23, "ZH(1) =").put(30, fmt("%8.2f", w < 0.0 ? zl : zu)).put(38, " MM");
  }
  s3.put(45, "SR = SCHWEREREDUKTION    IN 1/100 MM").put(83, "ABW= ABWEICHUNG VON DER");
  const int i = at(lst, s3.str());
  ASSERT_GE(i, 0);
  Layout s5;
  s5.put(7, fmt("%10.5f", 1.0 + v.blunder_m + w));
  if (v.variant == 2) s5.put(25, "** V ZU GROSS **");
  s5.put(45, "NN = NEUE HOEHE UEBER NN IN M").put(83, "JB = JAHR DER BERECHNUNG");
  EXPECT_EQ(lst[static_cast<std::size_t>(i + 2)], s5.str());
}

INSTANTIATE_TEST_SUITE_P(Table, SummaryVariants,
                         ::testing::Values(VariantCase{"NoLimit", "K 40=3 3=0 2=0 8=0", 0.0, 0},
                                           VariantCase{"WithinNegative", "K 40=3 3=0 2=0 8=1", 0.0, 1},
                                           VariantCase{"WithinPositive", "K 40=3 3=0 2=0 8=1", -0.0016, 1},
                                           VariantCase{"ExceededNegative", "K 40=3 3=0 2=0 8=1", 0.05, 2},
                                           VariantCase{"ExceededPositive", "K 40=3 3=0 2=0 8=1", -0.05, 2}),
                         [](const auto& info) { return std::string(info.param.name); });

// An outside layer that knows no limit for the line.
void WDHUnknown(const int32_t&, const int32_t&, const double&, double& ZL, double& ZU, int32_t& IST) {
  ZL = ZU = 0.0;
  IST = 1;
}

TEST_F(PrintedList, UnknownLineLimitVariant) {
  control = "K 40=3 3=0 2=0 8=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  // The final pass once more, with limits that the outside layer does not know.
  MisclosureLib lib = misclosure_library();
  lib.WDH = WDHUnknown;
  ASSERT_EQ(units.open(7, dir.file("again.ber"), OpenStatus::Either, true), 0);
  Listing lst{units, model->kanal, model->seikon, model->titel};
  model->itera.ITZUST = 1;
  Model& m = *model;
  LVZ(m.pts, m.sec, m.nod, m.nm, m.keys, m.zaehl, m.kapaz, m.schalt, m.itera, m.hform, m.label, m.bezsys, m.fehlw,
      m.messl, lst, lib);
  units.close(7);
  const auto again = testing_support::read_lines(dir.file("again.ber"));
  const double w = m.pts.HPON(point(3)) - m.pts.HPON(point(1)) - 1.0;
  EXPECT_GE(at(again, Layout().put(2, " 3.50").put(7, fmt("%10.5f", w)).put(17, " =V * ZH(1) NICHT BEKANNT *")
                          .put(45, "SR = SCHWEREREDUKTION    IN 1/100 MM").put(83, "ABW= ABWEICHUNG VON DER").str()),
            0);
}

TEST_F(PrintedList, SingleSectionLinesBySwitch37) {
  for (int sw : {0, 1}) {
    control = "K 40=3 3=0 2=0 37=" + std::to_string(sw);
    ASSERT_EQ(run_own(), 0) << meld1;
    const auto lst = listing();
    // Line A-C has one section: listed only with switch 37 = 0.
    EXPECT_EQ(count(lst, "LINIENVERZEICHNIS"), sw == 0 ? 2 : 1) << sw;
    EXPECT_EQ(model->messl.NSS, sw == 0 ? 3 : 2);
    EXPECT_EQ(model->messl.NSL, sw == 0 ? 2 : 1);
    // Its heights are stored all the same.
    EXPECT_NEAR(model->pts.HPON(point(3)), xc, 1e-9);
    EXPECT_NEAR(model->pts.HPON(point(2)), xb, 1e-9);
  }
}

TEST_F(PrintedList, DestroyedPointIsMarkedBySwitch39) {
  points[1].P = "1";  // B destroyed, with a provisional height of its own
  points[1].A = "0";
  points[1].H = "  100.480";
  const std::string r8 = Layout().put(57, "VORSTEHENDER PUNKT IST ZERSTOERT UND WIRD NEUBERECHNET").str();
  for (int sw : {0, 1}) {
    control = "K 40=3 3=0 2=0 39=" + std::to_string(sw);
    ASSERT_EQ(run_own(), 0) << meld1;
    const auto lst = listing();
    const int i = find(lst, r8);
    if (sw == 0) {
      ASSERT_GT(i, 0);
      EXPECT_NE(lst[static_cast<std::size_t>(i - 1)].find("NEUPUNKT B"), std::string::npos);
    } else {
      EXPECT_EQ(i, -1);
    }
    EXPECT_EQ(model->pts.DPHO(point(2)), 1000000.0);  // kind of height 0: no official height
  }
}

TEST_F(PrintedList, DiagnosisPrintsNoHeights) {
  control = "K 40=3 3=0 2=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  const std::string r4d = Layout().put(21, " DIAGNOSEBERECHNUNG").str();
  EXPECT_EQ(count(lst, r4d), 4);  // start and end of both lines
  const int i = at(lst, r4d);
  ASSERT_GE(i, 0);
  EXPECT_EQ(lst[static_cast<std::size_t>(i + 1)].substr(25, 22), "  DIAG         100001 ");
}

TEST_F(PrintedList, HeaderCollectionsOverflow) {
  // One line of twelve sections from A to C, each with its own designation and, turn about,
  // observer 3 or 4: more than ten designations and runs.
  long_line(12, 101.0, [](int i, std::string& r) {
    r.replace(6, 11, "3628100" + std::to_string(1000 + i));
    r.replace(25, 4, i % 2 == 0 ? "   3" : "   4");
  });
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  EXPECT_EQ(count(lst, "**** MEHR ALS 10 LINIENUMMERN PRO LINIE. ****"), 1);
  EXPECT_EQ(count(lst, "**** MEHR ALS 10 BEOBACHTER PRO LINIE. ****"), 1);
  EXPECT_EQ(count(lst, "**** MEHR ALS 10 ABLESEFOLGEN PRO LINIE. ****"), 0);
  int designations = 0, runs = 0;
  for (const auto& l : lst) {
    designations += l.rfind("LINIE(DHHN)", 0) == 0 ? 1 : 0;
    runs += l.find("STRECKE ") != std::string::npos && l.rfind("N.V.", 0) == 0 ? 1 : 0;
  }
  EXPECT_EQ(designations, 10);
  EXPECT_EQ(runs, 10);
}

TEST_F(PrintedList, ContinuationPagesRepeatTheColumnHeader) {
  // A line of 60 sections does not fit one page of 40 lines.
  long_line(60, 100.6, [](int, std::string&) {});
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  const int f = at(lst, "FORTSETZUNG DES LINIENVERZEICHNIS");
  ASSERT_GT(f, 4);
  // Page head (rule, title, rule), then the header lines R1, R2, R3, then the next point.
  EXPECT_EQ(lst[static_cast<std::size_t>(f - 2)].substr(0, 5), "  S  ");
  EXPECT_EQ(lst[static_cast<std::size_t>(f - 1)], std::string(116, '-'));
  EXPECT_EQ(lst[static_cast<std::size_t>(f - 3)], std::string(123, '-'));
  EXPECT_EQ(lst[static_cast<std::size_t>(f + 1)].substr(0, 16), " 0.20   0.01000 ");
}


TEST_F(PrintedList, SpurSectionHangsOffItsFoot) {
  // E (100005) on a spur section from B: B keeps the line's heights, E takes B's height plus the
  // spur's own difference; the spur's length shows apart (T) and in the total.
  section_records.insert(section_records.end() - 1, section_record(1, 2, 1, 5, 20000, 40, 5));
  testing_support::PRec e = points[1];
  e.id = "    1    5";
  e.name = "STICHPUNKT E";
  e.E = "  3501500.00";
  points.push_back(e);
  control = "K 40=3 3=0 2=0 8=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  EXPECT_NEAR(model->pts.HPON(point(2)), xb, 1e-9);
  EXPECT_NEAR(model->pts.HPON(point(5)), xb + 0.2, 1e-9);
  const auto lst = listing();
  Layout r7;
  r7.put(2, "T").put(3, " 0.40").put(8, "   0.20000").put(18, "   0").put(22, "  5  ");
  point_fields(r7, xb + 0.2, 5, false, 0, "STICHPUNKT E", 3501500.0, 5801000.0);
  const int i = at(lst, r7.str());
  ASSERT_GT(i, 0);
  EXPECT_NE(lst[static_cast<std::size_t>(i - 1)].find("NEUPUNKT B"), std::string::npos);
  // Summary: S_L 3.50 without the spur, WS 3 + 5 + 3, T 0.40, total 3.90.
  const int s1 = at(lst, Layout().put(2, " 3.50").put(7, "   1.00000").put(17, "   0").put(21, "  11")
                             .put(45, "S  = MESSWEG IN KM").put(83, "PKZ= PUNKTKENNZEICHEN").str());
  ASSERT_GT(s1, 0);
  EXPECT_EQ(lst[static_cast<std::size_t>(s1 + 1)].substr(0, 19), "T 0.40  0.00000 =SR");
  EXPECT_EQ(lst[static_cast<std::size_t>(s1 + 2)].substr(0, 18), fmt(" 3.90%10.5f", w1) + " =V");
  EXPECT_NE(lst[static_cast<std::size_t>(s1 + 5)].find("(AUS    3 STRECKEN"), std::string::npos);
}


TEST_F(PrintedList, SectionOfOrder8HasNoCheckAndNoShareInSS) {
  // B-C of order 8: its difference column stays blank and it does not count for SS, but its
  // difference enters the line's WS sum.
  section_records[1] = section_record(1, 2, 1, 3, 50000, 200, 7);
  section_records[1].replace(29, 7, "8010101");
  control = "K 40=3 3=0 2=0 8=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  int c = -1;
  for (int i = at(lst, "LINIENVERZEICHNIS") + 1; c < 0 && i < static_cast<int>(lst.size()); ++i) {
    const auto& prev = lst[static_cast<std::size_t>(i - 1)];
    if (lst[static_cast<std::size_t>(i)].find("ANSCHLUSS C") != std::string::npos &&
        prev.find("NEUPUNKT B") != std::string::npos) {
      c = i;
    }
  }
  ASSERT_GT(c, 0);
  EXPECT_EQ(lst[static_cast<std::size_t>(c)].substr(0, 25), " 2.00   0.50000   0      ");
  EXPECT_EQ(lst[static_cast<std::size_t>(c - 1)].substr(20, 5), "  3  ");
  EXPECT_EQ(model->messl.NSS, 2);  // A-B and C-A
  EXPECT_EQ(model->messl.NSL, 2);
  // WS of the line A-B-C: 3 + 7 in 0.1 mm; SL from it over 3.5 km and from C-A.
  EXPECT_NEAR(model->messl.SL, std::sqrt((1.0 * 1.0 / 3.5 + 0.09 / 1.2) * 0.25 / 2.0), 1e-6);
  EXPECT_NEAR(model->messl.SS, std::sqrt((0.09 / 1.5 + 0.09 / 1.2) * 0.25 / 2.0), 1e-6);
}


TEST_F(PrintedList, PointWithoutCoordinatesShowsAsterisks) {
  points[1].E = "";  // B without coordinates: nothing to convert, the fields overflow
  points[1].N = "";
  control = "K 40=3 3=0 2=0";
  ASSERT_EQ(run_own(), 0) << meld1;
  const auto lst = listing();
  Layout b;
  b.put(2, " 1.50").put(7, "   0.50000").put(17, "   0").put(22, "  3  ");
  point_fields(b, xb, 2, false, 0, "NEUPUNKT B", 0.0, 0.0);
  b.put(94, std::string(12, '*')).put(107, std::string(11, '*'));
  EXPECT_GE(at(lst, b.str()), 0);
}


// Limits of the line A-B-C set by the test: the misclosure lies exactly on one of them, or just
// beyond it.
double g_zl = -1.0, g_zu = 1.0;
void WDHSet(const int32_t&, const int32_t&, const double&, double& ZL, double& ZU, int32_t& IST) {
  ZL = g_zl;
  ZU = g_zu;
  IST = 0;
}

TEST_F(PrintedList, MisclosureExactlyOnTheLimitIsNotMarked) {
  control = "K 40=3 3=0 2=0 8=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  Model& m = *model;
  int32_t ja = 0, jc = 0;
  for (int32_t j = 1; j <= m.zaehl.NKNOT; ++j) {
    if (m.nod.LUP(j) == point(1)) ja = j;
    if (m.nod.LUP(j) == point(3)) jc = j;
  }
  ASSERT_GT(ja, 0);
  ASSERT_GT(jc, 0);
  // W of the line as the pass forms it: x_C - x_A - (0.5 + 0.5).
  const double w = m.nm.AMA(m.zaehl.K1RS + jc) - m.nm.AMA(m.zaehl.K1RS + ja) - 1.0;
  ASSERT_NE(w, 0.0);
  // A limit in mm whose thousandth is exactly w, and the next one towards zero.
  const double inf = std::numeric_limits<double>::infinity();
  double on = w * 1000.0;
  for (int k = 0; k < 8 && on / 1000.0 != w; ++k) on = std::nextafter(on, on / 1000.0 < w ? inf : -inf);
  ASSERT_EQ(on / 1000.0, w);
  const double wider = std::nextafter(on, 2.0 * on);
  const double beyond = std::nextafter(on, 0.0);
  ASSERT_NE(beyond / 1000.0, w);
  MisclosureLib lib = misclosure_library();
  lib.WDH = WDHSet;
  int n = 0;
  for (double limit : {on, wider, beyond}) {
    (w > 0 ? g_zu : g_zl) = limit;
    (w > 0 ? g_zl : g_zu) = -limit;
    const auto again = list_again("again" + std::to_string(++n) + ".ber", lib);
    int marks = 0;
    for (const auto& l : again) marks += l.find("** V ZU GROSS **") != std::string::npos ? 1 : 0;
    // Only the limit just short of the misclosure marks the line A-B-C; the line A-C is marked
    // by the same limits when its own misclosure lies beyond them.
    const double w2 = m.nm.AMA(m.zaehl.K1RS + jc) - m.nm.AMA(m.zaehl.K1RS + ja) - 1.0008;
    const int other = w2 < -std::fabs(limit) / 1000.0 || w2 > std::fabs(limit) / 1000.0 ? 1 : 0;
    EXPECT_EQ(marks, (limit == beyond ? 1 : 0) + other) << n;
  }
}

// Limits of the section differences set by the test, by section length.
std::map<double, std::pair<double, double>> g_section_limits;
void WSTRSet(const int32_t&, const int32_t&, const double& S, double& ZL, double& ZU, int32_t& IST) {
  const auto it = g_section_limits.find(S);
  IST = it == g_section_limits.end() ? 1 : 0;
  ZL = IST == 0 ? it->second.first : 0.0;
  ZU = IST == 0 ? it->second.second : 0.0;
}

TEST_F(PrintedList, SectionDifferenceExactlyOnItsLimitIsNotMarked) {
  // Forward/backward differences A-B +0.3 mm, B-C -0.7 mm, C-A +0.5 mm.
  section_records[0] = section_record(1, 1, 1, 2, 50000, 150, 3);
  section_records[1] = section_record(1, 2, 1, 3, 50000, 200, -7);
  section_records[2] = section_record(1, 3, 1, 1, -100080, 120, 5);
  control = "K 40=3 3=0 2=0 8=1";
  ASSERT_EQ(run_own(), 0) << meld1;
  Model& m = *model;
  // The differences as the reader forms them: WS / 10 in single precision, widened.
  const double ab = static_cast<double>(3.0f / 10.0f), bc = static_cast<double>(-7.0f / 10.0f);
  ASSERT_EQ(m.sec.DIFF(1), ab);
  ASSERT_EQ(m.sec.DIFF(2), bc);
  const double ab_inside = std::nextafter(ab, 0.0), bc_inside = std::nextafter(bc, 0.0);
  MisclosureLib lib = misclosure_library();
  lib.WSTR = WSTRSet;
  const struct {
    double ab_upper, bc_lower;  // A-B against its upper limit, B-C against its lower one
    const char* ab_text;
    const char* bc_text;
  } cases[] = {{ab, bc, "  3  ", " -7  "},
               {ab_inside, bc, "  3 *", " -7  "},
               {ab, bc_inside, "  3  ", " -7 *"},
               {ab_inside, bc_inside, "  3 *", " -7 *"}};
  int n = 0;
  for (const auto& c : cases) {
    SCOPED_TRACE(n);
    g_section_limits.clear();
    g_section_limits[m.sec.WEGS(1)] = {-1.0, c.ab_upper};
    g_section_limits[m.sec.WEGS(2)] = {c.bc_lower, 1.0};
    g_section_limits[m.sec.WEGS(3)] = {-1.0, 1.0};  // C-A well inside
    // The difference column (record columns 22-26) of the point records behind the sections.
    std::map<std::string, std::string> cff;
    for (const auto& l : list_again("sections" + std::to_string(++n) + ".ber", lib)) {
      if (l.size() < 25 || (l.find("ANSCHLUSS") == std::string::npos && l.find("NEUPUNKT") == std::string::npos)) continue;
      const std::string t = l.substr(20, 5);
      if (t != std::string(5, ' ')) {
        EXPECT_TRUE(cff.emplace(t.substr(0, 3), t).second) << l;
      }
    }
    const std::map<std::string, std::string> want = {{"  3", c.ab_text}, {" -7", c.bc_text}, {"  5", "  5  "}};
    EXPECT_EQ(cff, want);
  }
}

}  // namespace
}  // namespace tarvo8
