#include "outside/coordinates.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numbers>
#include <random>
#include <string>
#include <utility>
#include <vector>

namespace tarvo8 {
namespace {

const int32_t kSys = 1;

// ---- ITSZAL ---------------------------------------------------------------------------------

int32_t classify(const std::string& s) {
  const int32_t n = static_cast<int32_t>(s.size());
  return ITSZAL(s.data(), n);
}

TEST(Itszal, ClassifiesFields) {
  const struct {
    const char* text;
    int32_t expected;  // 0 no number, 2 whole number, 1 number
  } cases[] = {
      // blanks only
      {"", 0}, {" ", 0}, {"            ", 0},
      // whole numbers, blanks around them
      {"0", 2}, {"7", 2}, {"  42", 2}, {"42  ", 2}, {" +7 ", 2}, {"-007", 2}, {"-0", 2},
      {"123456789012", 2}, {"99999999999999999999", 2},
      // numbers: a decimal point or an exponent
      {"1.5", 1}, {"-.5", 1}, {"5.", 1}, {"+5.", 1}, {"  -12.345  ", 1}, {"3500000.000", 1},
      {"1E5", 1}, {"1e-5", 1}, {"2.5D+03", 1}, {"1.d2", 1}, {".5E1", 1}, {"-7E+0", 1},
      // a sign or a point without a digit
      {"+", 0}, {"-", 0}, {".", 0}, {"+.", 0}, {" - ", 0}, {"-.E1", 0},
      // exponents without a mantissa or without digits
      {"E5", 0}, {"e", 0}, {"1E", 0}, {"1E+", 0}, {"1.5e-", 0}, {"1E5.0", 0}, {"1E2E3", 0},
      {"1EE2", 0}, {"1+2", 0},
      // blanks inside the number
      {"1 2", 0}, {"- 1", 0}, {"1. 5", 0}, {"1 .5", 0}, {"1E 5", 0}, {"1E- 5", 0},
      // more than one sign or point, signs in the wrong place
      {"1-2", 0}, {"1+", 0}, {"++1", 0}, {"+-1", 0}, {"1..2", 0}, {"1.2.3", 0}, {"..5", 0},
      // any other character
      {"1,5", 0}, {"\t1", 0}, {"1\t", 0}, {"0x1F", 0}, {"12A", 0}, {"A12", 0}, {"*", 0},
      {"1.5F", 0}, {"\xB2", 0}, {"1\xB2", 0}, {"#12", 0}, {"12/", 0},
  };
  for (const auto& c : cases) EXPECT_EQ(classify(c.text), c.expected) << '"' << c.text << '"';
}

TEST(Itszal, LooksAtExactlyNBytes) {
  const char text[] = "12x 1.5";
  EXPECT_EQ(ITSZAL(text, 2), 2);          // "12"
  EXPECT_EQ(ITSZAL(text, 3), 0);          // "12x"
  EXPECT_EQ(ITSZAL(text + 3, 2), 2);      // " 1"
  EXPECT_EQ(ITSZAL(text + 3, 4), 1);      // " 1.5"
  EXPECT_EQ(ITSZAL(text, 0), 0);
  EXPECT_EQ(ITSZAL(text, -5), 0);
  const char with_nul[] = {'1', '\0', '2'};
  EXPECT_EQ(ITSZAL(with_nul, 3), 0);
  EXPECT_EQ(ITSZAL(with_nul, 1), 2);
  // Asked twice, the same answer.
  EXPECT_EQ(ITSZAL(text + 3, 4), ITSZAL(text + 3, 4));
}

// ---- coordinate system ----------------------------------------------------------------------

void define(int32_t a, int32_t b) {
  int32_t ist = -1;
  DEFSYSTEM(kSys, a, b, ist);
  ASSERT_EQ(ist, 0) << a << "," << b;
}

// Longitude of a pair, with its status.
double longitude(double y, double x, int32_t& ist) {
  double b = 0, l = 0;
  GKOGEG(kSys, y, x, b, l, ist);
  return l;
}

TEST(CoordinateSystemDeathTest, IsGaussKruegerBeforeAnyDefinition) {
  // The child runs this test alone in a fresh process, so nothing has defined the system.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(
      {
        int32_t ist = -1;
        const double l = longitude(3500000.0, 5500000.0, ist);
        std::exit(ist == 0 && l == 9.0 ? 0 : 1);
      },
      testing::ExitedWithCode(0), "");
}

TEST(CoordinateSystem, CodePairsChooseTheSystem) {
  // 3500000 is on the 9-degree meridian as a Gauss-Krueger strip, but no UTM zone; 32500000
  // is on it as UTM zone 32, but no Gauss-Krueger strip.
  const struct {
    int32_t a, b, ist;
    bool gauss_krueger;
  } cases[] = {{1, 1, 0, true}, {4, 2, 0, false}, {1, 2, 1, false}, {0, 0, 1, false},
               {1, 1, 0, true}, {-4, 2, 1, false}};
  for (const auto& c : cases) {
    int32_t ist = -1;
    DEFSYSTEM(kSys, c.a, c.b, ist);
    EXPECT_EQ(ist, c.ist) << c.a << "," << c.b;
    int32_t gk = -1, utm = -1;
    const double lgk = longitude(3500000.0, 5500000.0, gk);
    const double lutm = longitude(32500000.0, 5500000.0, utm);
    EXPECT_EQ(gk == 0, c.gauss_krueger) << c.a << "," << c.b;
    EXPECT_EQ(utm == 0, !c.gauss_krueger) << c.a << "," << c.b;
    EXPECT_DOUBLE_EQ(c.gauss_krueger ? lgk : lutm, 9.0);
  }
  // Another system number changes nothing.
  define(1, 1);
  int32_t ist = -1;
  DEFSYSTEM(2, 4, 2, ist);
  EXPECT_NE(ist, 0);
  longitude(3500000.0, 5500000.0, ist);
  EXPECT_EQ(ist, 0);
}

// ---- PROJ as the independent oracle -----------------------------------------------------------

bool have_proj() {
  return std::system("command -v proj >/dev/null 2>&1 && command -v invproj >/dev/null 2>&1") == 0;
}

struct Pair {
  double a, b;
};

// Runs a PROJ tool on the pairs (one "a b" line each) and reads its two output columns.
std::vector<Pair> run_proj(const char* tool, const std::string& params,
                           const std::vector<Pair>& in) {
  std::string input;
  char line[128];
  for (const Pair& p : in) {
    std::snprintf(line, sizeof line, "%.12f %.12f\\n", p.a, p.b);
    input += line;
  }
  const std::string cmd = "printf '" + input + "' | " + tool + " -f %.10f " + params;
  std::vector<Pair> out;
  FILE* f = popen(cmd.c_str(), "r");
  if (f == nullptr) return out;
  Pair p{};
  while (std::fscanf(f, "%lf %lf", &p.a, &p.b) == 2) out.push_back(p);
  pclose(f);
  return out;
}

std::string gk_params(int strip) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(3 * strip) +
         " +k=1 +x_0=" + std::to_string(strip * 1000000 + 500000) +
         " +y_0=0 +ellps=bessel +units=m +no_defs";
}
std::string utm_params(int zone) {
  return "+proj=tmerc +lat_0=0 +lon_0=" + std::to_string(6 * zone - 183) +
         " +k=0.9996 +x_0=" + std::to_string(zone * 1000000 + 500000) +
         " +y_0=0 +ellps=GRS80 +units=m +no_defs";
}

// A dozen places across Germany, longitude and latitude in degrees.
const std::vector<Pair> kPlaces = {
    {7.6, 47.6},  {11.6, 48.1}, {8.4, 49.0},  {8.7, 50.1},  {6.9, 50.9},  {12.4, 51.3},
    {13.4, 52.5}, {10.0, 53.55}, {10.1, 54.3}, {9.4, 54.8},  {14.9, 51.0}, {13.4, 48.6},
};

struct Grid {
  const char* name;
  int32_t a, b;                 // DEFSYSTEM codes
  std::vector<int32_t> strips;  // strips or zones tested
  double meridian0, meridian1;  // central meridian = meridian0 + meridian1 x strip
  std::string (*params)(int);
};
const Grid kGrids[] = {
    {"Gauss-Krueger", 1, 1, {2, 3, 4, 5}, 0.0, 3.0, gk_params},
    {"UTM", 4, 2, {32, 33}, -183.0, 6.0, utm_params},
};

// The places that a strip holds with its strip number intact (within 4.5 degrees of its
// central meridian, well inside 500 km).
std::vector<Pair> places_of(const Grid& g, int32_t strip) {
  std::vector<Pair> out;
  for (const Pair& p : kPlaces)
    if (std::abs(p.a - (g.meridian0 + g.meridian1 * strip)) <= 4.5) out.push_back(p);
  return out;
}

// Ground distance in metres of two nearby geographic positions (degrees), to well within a
// per cent, which is all a tolerance needs.
double ground_distance(double lat1, double lon1, double lat2, double lon2) {
  const double m_per_deg = 111200.0;
  const double dn = (lat1 - lat2) * m_per_deg;
  const double de = (lon1 - lon2) * m_per_deg * std::cos(lat1 * std::numbers::pi / 180.0);
  return std::hypot(dn, de);
}

TEST(Coordinates, GeographicPositionsAgreeWithProj) {
  if (!have_proj()) GTEST_SKIP() << "PROJ command-line tools (proj, invproj) not installed";
  int checked = 0;
  for (const Grid& g : kGrids) {
    define(g.a, g.b);
    for (int32_t strip : g.strips) {
      const std::vector<Pair> places = places_of(g, strip);
      const std::vector<Pair> plane = run_proj("proj", g.params(strip), places);
      ASSERT_EQ(plane.size(), places.size()) << g.name << " " << strip;
      // And back through invproj, from the plane pair rounded as PROJ printed it.
      const std::vector<Pair> back = run_proj("invproj", g.params(strip), plane);
      ASSERT_EQ(back.size(), places.size());
      for (std::size_t i = 0; i < places.size(); ++i) {
        const double y = plane[i].a, x = plane[i].b;
        ASSERT_EQ(static_cast<int32_t>(y / 1e6), strip);
        double b = 0, l = 0;
        int32_t ist = -1;
        GKOGEG(kSys, y, x, b, l, ist);
        EXPECT_EQ(ist, 0);
        EXPECT_LT(ground_distance(b, l, places[i].b, places[i].a), 1e-3)
            << g.name << " " << strip << " at " << places[i].a << "," << places[i].b;
        EXPECT_LT(ground_distance(b, l, back[i].b, back[i].a), 1e-3)
            << g.name << " " << strip << " at " << places[i].a << "," << places[i].b;
        int32_t m = -1;
        double b2 = 0, l2 = 0;
        GKGGEG(kSys, y, x, m, b2, l2, -1, ist);
        EXPECT_EQ(ist, 0);
        EXPECT_EQ(m, strip);
        EXPECT_EQ(b2, b);
        EXPECT_EQ(l2, l);
        ++checked;
      }
    }
  }
  EXPECT_GE(checked, 30);
}

TEST(Coordinates, StripConversionsAgreeWithProj) {
  if (!have_proj()) GTEST_SKIP() << "PROJ command-line tools (proj, invproj) not installed";
  int checked = 0;
  for (const Grid& g : kGrids) {
    define(g.a, g.b);
    for (int32_t from : g.strips) {
      for (int32_t to : g.strips) {
        if (from == to) continue;
        // Places that both strips hold.
        std::vector<Pair> places;
        for (const Pair& p : places_of(g, from))
          for (const Pair& q : places_of(g, to))
            if (p.a == q.a && p.b == q.b) places.push_back(p);
        if (places.empty()) continue;
        const std::vector<Pair> in = run_proj("proj", g.params(from), places);
        const std::vector<Pair> out = run_proj("proj", g.params(to), places);
        ASSERT_EQ(in.size(), places.size());
        ASSERT_EQ(out.size(), places.size());
        for (std::size_t i = 0; i < places.size(); ++i) {
          double y = 0, x = 0;
          int32_t ist = -1;
          GKOMER(kSys, in[i].a, in[i].b, to, y, x, 3, ist);
          EXPECT_EQ(ist, 0);
          EXPECT_NEAR(y, out[i].a, 1e-3) << g.name << " " << from << "->" << to;
          EXPECT_NEAR(x, out[i].b, 1e-3) << g.name << " " << from << "->" << to;
          ++checked;
        }
      }
    }
  }
  EXPECT_GE(checked, 20);
}

// ---- strip conversion without an oracle ---------------------------------------------------------

TEST(Coordinates, StripRoundTripsReturnTheStartingPair) {
  // Offsets from the central meridian of the first strip, m. Six degrees apart (two
  // Gauss-Krueger strips, or two UTM zones), only those towards the second meridian keep
  // within 500 km of it.
  const std::vector<double> near = {-220000.0, -95000.5, 0.0, 130000.25, 240000.0};
  const std::vector<double> east = {0.0, 130000.25, 240000.0};
  const std::vector<double> west = {-220000.0, -95000.5, 0.0};
  const struct {
    int32_t a, b, from, to;
    const std::vector<double>& dys;
  } cases[] = {{1, 1, 3, 2, near}, {1, 1, 3, 4, near}, {1, 1, 2, 4, east}, {1, 1, 4, 5, near},
               {1, 1, 5, 3, west}, {4, 2, 32, 33, east}, {4, 2, 33, 32, west}};
  for (const auto& c : cases) {
    define(c.a, c.b);
    for (double dy : c.dys) {
      for (double x : {5270000.0, 5612345.678, 6080000.0}) {
        const double y = c.from * 1e6 + 500000.0 + dy;
        double y1 = 0, x1 = 0, y2 = 0, x2 = 0;
        int32_t ist = -1;
        GKOMER(kSys, y, x, c.to, y1, x1, 3, ist);
        ASSERT_EQ(ist, 0);
        EXPECT_EQ(static_cast<int32_t>(y1 / 1e6), c.to) << y << " " << x;
        GKOMER(kSys, y1, x1, c.from, y2, x2, 3, ist);
        ASSERT_EQ(ist, 0);
        EXPECT_NEAR(y2, y, 1e-4) << c.from << "->" << c.to << " " << y << " " << x;
        EXPECT_NEAR(x2, x, 1e-4) << c.from << "->" << c.to << " " << y << " " << x;
      }
    }
  }
}

TEST(Coordinates, PairAlreadyInTheTargetStripIsReturnedAsGiven) {
  define(1, 1);
  double y = 0, x = 0;
  int32_t ist = -1;
  GKOMER(kSys, 3612345.678, 5712345.678, 3, y, x, 3, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(y, 3612345.678);
  EXPECT_EQ(x, 5712345.678);
}

TEST(Coordinates, ModeTwoKeepsTheStripOfTheEastingAndIgnoresM) {
  define(1, 1);
  for (int32_t m : {INT_MIN, -1, 0, 2, 4, 33, INT_MAX}) {
    double y = 0, x = 0;
    int32_t ist = -1;
    GKOMER(kSys, 4387654.321, 5500000.5, m, y, x, 2, ist);
    EXPECT_EQ(ist, 0) << m;
    EXPECT_EQ(y, 4387654.321) << m;
    EXPECT_EQ(x, 5500000.5) << m;
  }
  define(4, 2);
  double y = 0, x = 0;
  int32_t ist = -1;
  GKOMER(kSys, 33412345.0, 5900000.0, 32, y, x, 2, ist);
  EXPECT_EQ(ist, 0);
  EXPECT_EQ(y, 33412345.0);
}

TEST(Coordinates, DamagedStripNumberIsReadAsTheNearestValidStrip) {
  // Status 1, and the pair converted as if its strip number were the nearest valid one.
  const struct {
    int32_t a, b;
    double y;         // easting with a strip number outside the system
    double repaired;  // the same easting in the nearest valid strip
    int32_t target;
  } cases[] = {
      {1, 1, 7400000.0, 5400000.0, 4},    {1, 1, 612345.5, 1612345.5, 2},
      {1, 1, 23450000.0, 5450000.0, 3},   {1, 1, -400000.0, 1600000.0, 2},
      {4, 2, 3500000.0, 31500000.0, 32},  {4, 2, 60450000.0, 35450000.0, 33},
  };
  for (const auto& c : cases) {
    define(c.a, c.b);
    const double x = 5600000.0;
    double y3 = 0, x3 = 0, yr = 0, xr = 0, y2 = 0, x2 = 0;
    int32_t ist = -1, ist_r = -1;
    GKOMER(kSys, c.y, x, c.target, y3, x3, 3, ist);
    GKOMER(kSys, c.repaired, x, c.target, yr, xr, 3, ist_r);
    EXPECT_EQ(ist, 1) << c.y;
    EXPECT_EQ(ist_r, 0) << c.repaired;
    EXPECT_EQ(y3, yr) << c.y;
    EXPECT_EQ(x3, xr) << c.y;
    // Mode 2 gives the pair in the nearest valid strip.
    GKOMER(kSys, c.y, x, 0, y2, x2, 2, ist);
    EXPECT_EQ(ist, 1) << c.y;
    EXPECT_NEAR(y2, c.repaired, 1e-6) << c.y;
    EXPECT_NEAR(x2, x, 1e-6) << c.y;
    // GKOGEG and GKGGEG read it the same way; GKGGEG still names the strip as it stands.
    double b = 0, l = 0, br = 0, lr = 0;
    GKOGEG(kSys, c.y, x, b, l, ist);
    GKOGEG(kSys, c.repaired, x, br, lr, ist_r);
    EXPECT_EQ(ist, 1);
    EXPECT_EQ(b, br);
    EXPECT_EQ(l, lr);
    int32_t m = 0;
    GKGGEG(kSys, c.y, x, m, b, l, -1, ist);
    EXPECT_EQ(ist, 1);
    EXPECT_EQ(m, static_cast<int32_t>(std::floor(c.y / 1e6))) << c.y;
  }
}

TEST(Coordinates, StripNumberOfAnEasting) {
  const struct {
    int32_t a, b;
    double y;
    int32_t m;
  } cases[] = {
      {1, 1, 2000000.0, 2},   {1, 1, 2999999.999, 2}, {1, 1, 3000000.0, 3},
      {1, 1, 5999999.9, 5},   {1, 1, 2999999.9999999995, 2},
      {4, 2, 32000000.0, 32}, {4, 2, 32999999.99, 32}, {4, 2, 33000000.0, 33},
      {4, 2, 33999999.99, 33},
  };
  for (const auto& c : cases) {
    define(c.a, c.b);
    int32_t m = -1, ist = -1;
    double b = 0, l = 0;
    GKGGEG(kSys, c.y, 5500000.0, m, b, l, -1, ist);
    EXPECT_EQ(ist, 0) << c.y;
    EXPECT_EQ(m, c.m) << std::to_string(c.y);
    EXPECT_EQ(strip_of_pair(c.y, 5500000.0), c.m) << std::to_string(c.y);
  }
}

// The strip alone is floor(Y / 1000000) for a pair within 1e15 m, else 0, and is the strip
// GKGGEG names beside its conversion, for every kind of pair: valid and invalid strips,
// boundaries, negative, huge and non-finite values.
TEST(Coordinates, StripOfPairIsTheStripOfTheFullConversion) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  std::vector<std::pair<double, double>> pairs = {
      {3500000.0, 5800000.0}, {2999999.9999999995, 5500000.0}, {3000000.0, 5500000.0},
      {-1.0, 5500000.0},      {-2500000.0, 5500000.0},          {9500000.0, 5500000.0},
      {99999999.0, 5500000.0}, {9.99e14, 5500000.0},           {1e15, 5500000.0},
      {3500000.0, 1e15},      {nan, 5500000.0},                 {3500000.0, nan},
      {inf, 5500000.0},       {-inf, 5500000.0},                {32500000.0, 5500000.0},
      {4e14, -3e14},          {-9.999e14, 0.0},
  };
  std::mt19937_64 gen(11);
  std::uniform_real_distribution<double> east(-1e8, 1e8), north(-1e7, 1e7);
  for (int i = 0; i < 2000; ++i) pairs.emplace_back(east(gen), north(gen));
  for (int32_t sys : {1, 2}) {
    define(sys == 1 ? 1 : 4, sys == 1 ? 1 : 2);
    for (const auto& [y, x] : pairs) {
      int32_t m = -12345, ist = 0;
      double b = 0, l = 0;
      GKGGEG(kSys, y, x, m, b, l, -1, ist);
      const bool within = std::fabs(y) < 1e15 && std::fabs(x) < 1e15;
      const int32_t expected = within ? static_cast<int32_t>(std::floor(y / 1e6)) : 0;
      EXPECT_EQ(strip_of_pair(y, x), expected) << y << " " << x;
      EXPECT_EQ(m, expected) << y << " " << x;
    }
  }
}

TEST(Coordinates, RequestsThatCannotBeMetLeaveThePairAsGiven) {
  define(1, 1);
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const double inf = std::numeric_limits<double>::infinity();
  const struct {
    int32_t sys;
    double y, x;
    int32_t m, mode, ist;
  } cases[] = {
      {1, 3500000.0, 5500000.0, 0, 3, 2},  {1, 3500000.0, 5500000.0, 6, 3, 2},
      {1, 3500000.0, 5500000.0, 32, 3, 2}, {1, 3500000.0, 5500000.0, 4, 1, 3},
      {1, 3500000.0, 5500000.0, 4, 0, 3},  {1, 3500000.0, 5500000.0, 4, -1, 3},
      {1, nan, 5500000.0, 4, 3, 4},        {1, 3500000.0, inf, 4, 3, 4},
      {1, 1e15, 5500000.0, 4, 3, 4},       {2, 3500000.0, 5500000.0, 4, 3, 5},
      {0, 3500000.0, 5500000.0, 4, 2, 5},
  };
  for (const auto& c : cases) {
    double y = 0, x = 0;
    int32_t ist = -1;
    GKOMER(c.sys, c.y, c.x, c.m, y, x, c.mode, ist);
    EXPECT_EQ(ist, c.ist) << c.m << " " << c.mode;
    EXPECT_TRUE(y == c.y || (std::isnan(y) && std::isnan(c.y)));
    EXPECT_TRUE(x == c.x || (std::isnan(x) && std::isnan(c.x)));
  }
  define(4, 2);
  double y = 0, x = 0;
  int32_t ist = -1;
  GKOMER(kSys, 32500000.0, 5500000.0, 3, y, x, 3, ist);  // a strip number, no zone
  EXPECT_EQ(ist, 2);
  EXPECT_EQ(y, 32500000.0);

  double b = 1, l = 1;
  GKOGEG(kSys, nan, 5500000.0, b, l, ist);
  EXPECT_EQ(ist, 4);
  GKOGEG(3, 32500000.0, 5500000.0, b, l, ist);
  EXPECT_EQ(ist, 5);
  int32_t m = 9;
  GKGGEG(kSys, -inf, 5500000.0, m, b, l, -1, ist);
  EXPECT_EQ(ist, 4);
  EXPECT_EQ(m, 0);
}

}  // namespace
}  // namespace tarvo8
