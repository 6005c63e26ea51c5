#include "network/gravity_reduction.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "outside/coordinates.h"
#include "test_support.h"

namespace tarvo8 {
namespace {

using testing_support::read_lines;
using testing_support::ScratchDir;

// ---- independent evaluation of the two reductions -------------------------------------------

constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Normal gravity on the GRS80 ellipsoid at latitude phi (degrees), m/s^2.
double gamma0(double phi) {
  const double s2 = std::pow(std::sin(phi * kDeg), 2);
  return 9.7803267715 * (1.0 + 0.001931851353 * s2) / std::sqrt(1.0 - 0.0066943800229 * s2);
}

// Mean normal gravity between the ellipsoid and height h (m) at latitude phi.
double gamma_mean(double phi, double h) {
  const double a = 6378137.0, f = 0.00335281068118, m = 0.00344978600308;
  const double s2 = std::pow(std::sin(phi * kDeg), 2);
  return gamma0(phi) * (1.0 - (1.0 + f + m - 2.0 * f * s2) * h / a + (h / a) * (h / a));
}

// Normal-orthometric correction between latitudes phi1, phi2 at heights h1, h2.
double normal_ortho(double phi1, double phi2, double h1, double h2) {
  const double mean_h = (h1 + h2) / 2.0 + 1.5;
  return -0.00531 * mean_h * (std::pow(std::sin(phi2 * kDeg), 2) - std::pow(std::sin(phi1 * kDeg), 2));
}

// Normal-height reduction of a levelled difference dh with measured gravity g1, g2 (mGal).
double normal_heights(double phi1, double phi2, double h1, double h2, double g1, double g2, double dh) {
  const double g45 = gamma0(45.0);
  const double g = (g1 + g2) / 2.0 / 1e5;
  return dh * (g - g45) / g45 + h1 * (gamma_mean(phi1, h1) - g45) / g45 -
         h2 * (gamma_mean(phi2, h2) - g45) / g45;
}

// Points in Gauss-Krueger strip 3 (DHDN90) with their latitudes from PROJ's cs2cs
// (+proj=tmerc +lon_0=9 +k=1 +x_0=3500000 +ellps=bessel, inverse).
struct Pt {
  double id, y, x, lat, h, sw;
};
const Pt kA{350100012, 3512345.678, 5541234.567, 50.008459243550, 123.4567, 981012.345};
const Pt kB{350100345, 3518765.432, 5549876.543, 50.085994409361, 234.5678, 980987.654};
const Pt kC{350200001, 3500000.000, 5500000.000, 49.637816094108, 512.25, 980950.5};
const Pt kD{350300077, 3487654.321, 5462109.876, 49.296971849135, 87.125, 981080.25};

class GravityReduction : public ::testing::Test {
 protected:
  GravityReduction() {
    int32_t ist = -1;
    DEFSYSTEM(1, 1, 1, ist);
    EXPECT_EQ(ist, 0);
    m->titel.CARB.assign("19/07 SCHWEREREDUKTION");
    EXPECT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }

  int32_t point(const Pt& p) {
    const int32_t k = ++m->zaehl.NPKT;
    m->pts.PPKZ(k) = p.id;
    m->pts.YPTR(k) = p.y;
    m->pts.XPTR(k) = p.x;
    m->pts.HPON(k) = p.h;
    m->pts.SW(k) = p.sw;
    return k;
  }
  int32_t section(int32_t from, int32_t to, double dh) {
    const int32_t s = ++m->zaehl.NSTR;
    m->sec.LSP1(s) = from;
    m->sec.LSP2(s) = to;
    m->sec.OEUS(s) = dh;
    m->sec.OK(s) = 99.0;  // whatever the last pass left
    return s;
  }
  // Switch 3, derived switch 45, switch 25 and the pass state.
  void set(int32_t s3, int32_t s45, int32_t s25 = 0, int32_t itzust = 0) {
    m->schalt.LOP(3) = s3;
    m->schalt.LOP(45) = s45;
    m->schalt.LOP(25) = s25;
    m->itera.ITZUST = itzust;
  }
  // Empty network, fresh page state and height format, empty listing: one more case.
  void restart() {
    m->zaehl.NPKT = 0;
    m->zaehl.NSTR = 0;
    m->seikon = SEIKON{};
    m->hform = HFORM{};
    units.close(m->kanal.IOUT);
    ASSERT_EQ(units.open(m->kanal.IOUT, dir.file("list.txt"), OpenStatus::Either, true), 0);
  }
  void run() { NORKOR(m->pts, m->sec, m->zaehl, m->schalt, m->itera, m->hform, lst); }
  double ok(int32_t s) const { return m->sec.OK(s); }
  std::vector<std::string> listing() {
    units.close(m->kanal.IOUT);
    return read_lines(dir.file("list.txt"));
  }
  // Page head as the listing shows it, without the caller's header lines.
  std::vector<std::string> page_head(int page) const {
    const std::string rule(123, '-');
    char num[8];
    std::snprintf(num, sizeof num, "%5d", page);
    return {"\f", rule, std::string(m->titel.CARB.view()) + std::string(12, ' ') + "SEITE:" + num, rule};
  }

  std::unique_ptr<Model> m = std::make_unique<Model>();
  ScratchDir dir;
  UnitTable units;
  Listing lst{units, m->kanal, m->seikon, m->titel};
};

const std::string kHead3Ortho =
    "  LFD-         PKZ_A          PKZ_E BREITE_A   HOEHE_A BREITE_E   HOEHE_E   HOEHENUNTER-  "
    "NORMALORTHO-  HOEHENUNTER-";
const std::string kHead3Normal =
    "  LFD-         PKZ_A          PKZ_E BREITE_A   HOEHE_A BREITE_E   HOEHE_E   HOEHENUNTER- "
    "NORMALHOEHEN-  HOEHENUNTER-";

// The seven header lines of the protocol, as the listing shows them (trailing blanks trimmed).
std::vector<std::string> protocol_head(bool ortho) {
  if (ortho) {
    return {"REDUKTION DER HOEHENUNTERSCHIEDE",
            std::string(32, '-'),
            kHead3Ortho,
            "  NR." + std::string(76, ' ') + "SCHIED     METRISCHE        SCHIED",
            std::string(79, ' ') + "GEMESSEN     REDUKTION     REDUZIERT",
            std::string(38, ' ') + "(GRAD)       (M)   (GRAD)       (M)           (M)           (M)           (M)",
            ""};
  }
  return {"REDUKTION DER HOEHENUNTERSCHIEDE",
          std::string(32, '-'),
          kHead3Normal,
          "  NR." + std::string(33, ' ') + "(GRAD)       (M)   (GRAD)       (M)        SCHIED     REDUKTION        SCHIED",
          std::string(41, ' ') + "SCHWERE_A          SCHWERE_E          GEMESSEN                   REDUZIERT",
          std::string(42, ' ') + "(M/S**2)           (M/S**2)               (M)           (M)           (M)",
          ""};
}

// ---- the reductions against the formulas ------------------------------------------------------

TEST_F(GravityReduction, NormalOrthometricCorrectionMatchesFormula) {
  const int32_t a = point(kA), b = point(kB), c = point(kC), d = point(kD);
  const int32_t s1 = section(a, b, 111.1111);  // northwards, uphill
  const int32_t s2 = section(b, c, 277.6822);  // southwards
  const int32_t s3 = section(c, d, -425.125);
  const int32_t s4 = section(d, a, 36.3317);
  // Sections that do not follow on from the one before, and one back and forth.
  const int32_t s5 = section(b, d, 12.5);
  const int32_t s6 = section(a, c, -7.25);
  const int32_t s7 = section(c, a, 7.25);
  set(1, 3);
  run();
  EXPECT_NEAR(ok(s1), normal_ortho(kA.lat, kB.lat, kA.h, kB.h), 1e-12);
  EXPECT_NEAR(ok(s2), normal_ortho(kB.lat, kC.lat, kB.h, kC.h), 1e-12);
  EXPECT_NEAR(ok(s3), normal_ortho(kC.lat, kD.lat, kC.h, kD.h), 1e-12);
  EXPECT_NEAR(ok(s4), normal_ortho(kD.lat, kA.lat, kD.h, kA.h), 1e-12);
  EXPECT_NEAR(ok(s5), normal_ortho(kB.lat, kD.lat, kB.h, kD.h), 1e-12);
  EXPECT_NEAR(ok(s6), normal_ortho(kA.lat, kC.lat, kA.h, kC.h), 1e-12);
  EXPECT_NEAR(ok(s7), normal_ortho(kC.lat, kA.lat, kC.h, kA.h), 1e-12);
  // Going north at positive heights the correction is negative, going south positive, and a few
  // millimetres over these distances.
  EXPECT_LT(ok(s1), -0.0005);
  EXPECT_GT(ok(s2), 0.0005);
  EXPECT_LT(std::fabs(ok(s3)), 0.02);
}

TEST_F(GravityReduction, NormalHeightsMatchFormula) {
  // The reference gravity of the oracle is the documented value.
  EXPECT_NEAR(gamma0(45.0), 9.80619920, 5e-9);

  const int32_t a = point(kA), b = point(kB), c = point(kC), d = point(kD);
  const int32_t s1 = section(a, b, 111.1111);
  const int32_t s2 = section(b, c, 277.6822);
  const int32_t s3 = section(c, d, -425.125);
  const int32_t s4 = section(d, a, 36.3317);
  set(2, 3);
  run();
  EXPECT_NEAR(ok(s1), normal_heights(kA.lat, kB.lat, kA.h, kB.h, kA.sw, kB.sw, 111.1111), 1e-12);
  EXPECT_NEAR(ok(s2), normal_heights(kB.lat, kC.lat, kB.h, kC.h, kB.sw, kC.sw, 277.6822), 1e-12);
  EXPECT_NEAR(ok(s3), normal_heights(kC.lat, kD.lat, kC.h, kD.h, kC.sw, kD.sw, -425.125), 1e-12);
  EXPECT_NEAR(ok(s4), normal_heights(kD.lat, kA.lat, kD.h, kA.h, kD.sw, kA.sw, 36.3317), 1e-12);
  // Not the normal-orthometric value: the two reductions differ here by millimetres.
  EXPECT_GT(std::fabs(ok(s1) - normal_ortho(kA.lat, kB.lat, kA.h, kB.h)), 1e-4);
}

// ---- cases that give no reduction ---------------------------------------------------------------

TEST_F(GravityReduction, SwitchThreeZeroWritesZerosAndNothingElse) {
  const int32_t a = point(kA), b = point(kB);
  const int32_t s1 = section(a, b, 111.1111);
  const int32_t s2 = section(b, a, -111.1111);
  set(0, 3, 1, 1);  // protocol asked for, final pass
  m->seikon.LREST = 17;
  run();
  EXPECT_EQ(ok(s1), 0.0);
  EXPECT_EQ(ok(s2), 0.0);
  EXPECT_EQ(m->seikon.LREST, 17);  // no page break asked for
  EXPECT_TRUE(listing().empty());
}

TEST_F(GravityReduction, EqualLatitudesGiveNoNormalOrthometricCorrection) {
  Pt twin = kA;  // another point on the same parallel: same northing and easting
  twin.id = 350100013;
  twin.h = 812.5;
  const int32_t a = point(kA), t = point(twin);
  const int32_t s = section(a, t, 689.0433);
  set(1, 2);
  run();
  EXPECT_EQ(ok(s), 0.0);
}

TEST_F(GravityReduction, HeightsOfMinusOnePointFiveGiveNoNormalOrthometricCorrection) {
  Pt a = kA, b = kB;
  a.h = -1.5;
  b.h = -1.5;
  const int32_t s = section(point(a), point(b), 0.0);
  // A millimetre above that, the correction is there (the 1.5 m is added to the mean height).
  Pt c = kA, d = kB;
  c.h = -1.499;
  d.h = -1.499;
  const int32_t s2 = section(point(c), point(d), 0.0);
  set(1, 3);
  run();
  EXPECT_EQ(ok(s), 0.0);
  EXPECT_NE(ok(s2), 0.0);
  EXPECT_NEAR(ok(s2), normal_ortho(kA.lat, kB.lat, -1.499, -1.499), 1e-15);
}

TEST_F(GravityReduction, NormalHeightsAtZeroHeightWithReferenceGravityGiveNoReduction) {
  Pt a = kA, b = kD;
  a.h = 0.0;
  b.h = 0.0;
  a.sw = gamma0(45.0) * 1e5;
  b.sw = a.sw;
  const int32_t s = section(point(a), point(b), 1.234);
  set(2, 3);
  run();
  EXPECT_NEAR(ok(s), 0.0, 1e-15);
}

// ---- the branch table ---------------------------------------------------------------------------

TEST_F(GravityReduction, SwitchesThreeAndFortyFiveChooseTheBranch) {
  enum Kind { kNone, kOrtho, kNormal };
  struct Case {
    int32_t s3, s45;
    Kind kind;
  };
  const Case cases[] = {
      {1, 2, kOrtho},  {1, 3, kOrtho},  {2, 2, kOrtho},  {2, 3, kNormal}, {0, 0, kNone},
      {0, 2, kNone},   {0, 3, kNone},   {1, 0, kNone},   {1, 1, kNone},   {2, 1, kNone},
  };
  const double ortho = normal_ortho(kA.lat, kB.lat, kA.h, kB.h);
  const double normal = normal_heights(kA.lat, kB.lat, kA.h, kB.h, kA.sw, kB.sw, 111.1111);
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch 3 = " << c.s3 << ", switch 45 = " << c.s45);
    restart();
    const int32_t a = point(kA), b = point(kB);
    const int32_t s = section(a, b, 111.1111);
    set(c.s3, c.s45, 1, 1);
    m->seikon.LREST = 25;
    run();
    const std::vector<std::string> out = listing();
    switch (c.kind) {
      case kNone:
        EXPECT_EQ(ok(s), 0.0);
        EXPECT_TRUE(out.empty());
        EXPECT_EQ(m->seikon.LREST, 25);
        break;
      case kOrtho:
        EXPECT_NEAR(ok(s), ortho, 1e-12);
        ASSERT_EQ(out.size(), 4u + 7u + 1u);
        EXPECT_EQ(out[6], kHead3Ortho);
        break;
      case kNormal:
        EXPECT_NEAR(ok(s), normal, 1e-12);
        ASSERT_EQ(out.size(), 4u + 7u + 2u);
        EXPECT_EQ(out[6], kHead3Normal);
        break;
    }
  }
}

// ---- the protocol -------------------------------------------------------------------------------

TEST_F(GravityReduction, ProtocolOnlyInTheFinalPassButNewPageInEveryPass) {
  const int32_t a = point(kA), b = point(kB);
  const int32_t s = section(a, b, 111.1111);
  struct Case {
    int32_t s25, itzust;
    bool printed;
  };
  const Case cases[] = {{1, 0, false}, {0, 1, false}, {3, 0, false}, {1, 1, true}, {-1, 1, true}};
  std::size_t expected_lines = 0;
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "switch 25 = " << c.s25 << ", ITZUST = " << c.itzust);
    set(1, 3, c.s25, c.itzust);
    m->seikon.LREST = 25;
    m->sec.OK(s) = 99.0;
    run();
    EXPECT_NEAR(ok(s), normal_ortho(kA.lat, kB.lat, kA.h, kB.h), 1e-12);
    if (c.printed) {
      expected_lines += 4 + 7 + 1;  // page head, header lines, one entry
      EXPECT_EQ(m->seikon.LREST, 40 - (7 + 1 + 3));
    } else {
      EXPECT_EQ(m->seikon.LREST, 0);  // the next listing starts a new page all the same
    }
  }
  EXPECT_EQ(listing().size(), expected_lines);
}

TEST_F(GravityReduction, ProtocolLinesFollowTheLayout) {
  // Section 3 of the network, from point A to point B: latitudes 50.0085 and 50.0860 (cs2cs),
  // OK = -0.00128 m from the formula, so OEUS + OK = 111.10982.
  struct Case {
    int32_t w, d;
    std::string h1, h2;  // the two heights in the height format
  };
  const Case cases[] = {{8, 3, " 123.457 ", " 234.568 "}, {9, 4, " 123.4567", " 234.5678"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.w);
    restart();
    m->hform.FMTH_W = c.w;
    m->hform.FMTH_D = c.d;
    const int32_t a = point(kA), b = point(kB);
    section(b, a, -111.1111);
    section(b, a, -111.1111);
    const int32_t s = section(a, b, 111.1111);
    set(1, 3, 1, 1);
    run();
    const std::vector<std::string> out = listing();
    ASSERT_EQ(out.size(), 4u + 7u + 3u);
    const std::string line =
        std::string("     3")      // I6, columns 2-7
        + "     350100012"         // F15.0, columns 8-21 (its point at 22 overwritten)
        + "      350100345"        // F16.0 from column 22, columns 22-36 (its point overwritten)
        + "  50.0085" + " " + c.h1 // F9.4 from column 37, 1X, A9
        + "  50.0860" + " " + c.h2 // F9.4, 1X, A9
        + "     111.11110"         // F14.5 measured
        + "      -0.00128"         // F14.5 reduction
        + "     111.10982";        // F14.5 reduced
    EXPECT_EQ(out[13], line);
    EXPECT_NEAR(ok(s), -0.0012770319569, 1e-12);
    EXPECT_EQ(m->hform.CHOEH, c.h2);  // the height format's text holds the last height printed
  }
}

TEST_F(GravityReduction, NormalHeightProtocolHasGravityLine) {
  const int32_t a = point(kA), b = point(kB);
  section(a, b, 111.1111);
  set(2, 3, 1, 1);
  run();
  const std::vector<std::string> out = listing();
  std::vector<std::string> expected = page_head(1);
  for (const std::string& h : protocol_head(false)) expected.push_back(h);
  // OK = -0.00345 m from the formula; gravity in m/s^2 in two F11.8 fields.
  expected.push_back("     1     350100012      350100345  50.0085  123.457   50.0860  234.568 "
                     "     111.11110      -0.00345     111.10765");
  expected.push_back(std::string(39, ' ') + " 9.81012345" + std::string(8, ' ') + " 9.80987654");
  EXPECT_EQ(out, expected);
}

TEST_F(GravityReduction, ProtocolRepeatsHeaderAfterEveryPageBreak) {
  // 40-line pages: the head takes 3 lines and the header 7, so a page holds 30 one-line entries
  // or 15 two-line entries.
  struct Case {
    int32_t s3;
    int per_entry, per_page;
  };
  const Case cases[] = {{1, 1, 30}, {2, 2, 15}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.s3);
    restart();
    const int32_t a = point(kA), b = point(kB);
    const int n = 2 * c.per_page + 5;
    for (int i = 0; i < n; ++i) section(a, b, 111.1111);
    set(c.s3, 3, 1, 1);
    run();
    const std::vector<std::string> out = listing();

    std::size_t pos = 0;
    int next_section = 1;
    for (int page = 1; page <= 3; ++page) {
      SCOPED_TRACE(page);
      std::vector<std::string> head = page_head(page);
      for (const std::string& h : protocol_head(c.s3 == 1)) head.push_back(h);
      ASSERT_LE(pos + head.size(), out.size());
      for (const std::string& h : head) EXPECT_EQ(out[pos++], h);
      const int entries = page < 3 ? c.per_page : 5;
      for (int e = 0; e < entries; ++e, ++next_section) {
        ASSERT_LT(pos, out.size());
        char num[8];
        std::snprintf(num, sizeof num, "%6d", next_section);
        EXPECT_EQ(out[pos].substr(0, 6), num);
        pos += static_cast<std::size_t>(c.per_entry);
      }
    }
    EXPECT_EQ(pos, out.size());
    EXPECT_EQ(m->seikon.NSEITE, 3);
  }
}

}  // namespace
}  // namespace tarvo8
