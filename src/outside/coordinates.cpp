#include "outside/coordinates.h"

#include <GeographicLib/TransverseMercator.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

// The projection is GeographicLib's transverse Mercator (Krueger's series to sixth order in n,
// after Karney, J. Geodesy 85 (2011) 475-485), accurate to a few nanometres within 3900 km of
// the central meridian, far beyond what a strip or zone spans. Its UTM helpers are tied to
// WGS84, so both grids here are built from the ellipsoid and the scale directly.

namespace tarvo8 {
namespace {

constexpr double kStripWidth = 1000000.0;  // metres per strip number in the easting
constexpr double kFalseEasting = 500000.0;

struct Grid {
  const GeographicLib::TransverseMercator& tm;
  int32_t first, last;         // valid strip or zone numbers
  double meridian0, meridian1;  // central meridian = meridian0 + meridian1 x strip, degrees
};

const Grid& gauss_krueger() {
  static const GeographicLib::TransverseMercator tm(6377397.155, 1.0 / 299.1528128, 1.0);
  static const Grid grid{tm, 1, 5, 0.0, 3.0};
  return grid;
}

const Grid& utm() {
  static const GeographicLib::TransverseMercator tm(6378137.0, 1.0 / 298.257222101, 0.9996);
  static const Grid grid{tm, 31, 35, -183.0, 6.0};
  return grid;
}

enum class System { DHDN90, ETRS89 };
System g_system = System::DHDN90;

const Grid& current_grid() { return g_system == System::DHDN90 ? gauss_krueger() : utm(); }

double central_meridian(const Grid& g, int32_t strip) {
  return g.meridian0 + g.meridian1 * strip;
}

// An easting split into its strip and the distance from that strip's central meridian.
struct Split {
  double raw;     // floor(Y / 1000000), possibly far outside any strip
  int32_t strip;  // raw, or the nearest valid strip when raw is not valid
  bool valid;     // raw is a valid strip
  double y;       // metres east of the central meridian
};

// floor(Y / 1000000). The rounded quotient of an easting just below a strip boundary stays
// below the boundary, so the strip number comes out exact.
double strip_of(double Y) { return std::floor(Y / kStripWidth); }

Split split(const Grid& g, double Y) {
  Split s{};
  s.raw = strip_of(Y);
  s.valid = s.raw >= g.first && s.raw <= g.last;
  s.strip = static_cast<int32_t>(std::clamp(s.raw, static_cast<double>(g.first),
                                            static_cast<double>(g.last)));
  s.y = (Y - s.raw * kStripWidth) - kFalseEasting;
  return s;
}

// The strip number as an integer, for any easting accepted here.
int32_t strip_number(double raw) {
  constexpr double lo = std::numeric_limits<int32_t>::min();
  constexpr double hi = std::numeric_limits<int32_t>::max();
  return static_cast<int32_t>(std::clamp(raw, lo, hi));
}

// Beyond 1e15 m a double no longer holds the metres of an easting next to its strip number.
constexpr double kLargest = 1e15;

bool usable(double Y, double X) { return std::abs(Y) < kLargest && std::abs(X) < kLargest; }

// Latitude and longitude of a split easting and a northing.
void to_geographic(const Grid& g, const Split& s, double X, double& lat, double& lon) {
  g.tm.Reverse(central_meridian(g, s.strip), s.y, X, lat, lon);
}

// ---- number classification ----

bool is_digit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

int32_t ITSZAL(const char* TEXT, const int32_t& N) {
  if (N <= 0) return 0;
  const char* p = TEXT;
  const char* end = TEXT + N;
  while (p < end && *p == ' ') ++p;
  while (end > p && end[-1] == ' ') --end;
  if (p == end) return 0;  // blanks only

  if (*p == '+' || *p == '-') ++p;
  int digits = 0;
  while (p < end && is_digit(*p)) ++p, ++digits;
  bool whole = true;
  if (p < end && *p == '.') {
    whole = false;
    ++p;
    while (p < end && is_digit(*p)) ++p, ++digits;
  }
  if (digits == 0) return 0;  // a sign or a point without a digit
  if (p < end && (*p == 'E' || *p == 'e' || *p == 'D' || *p == 'd')) {
    whole = false;
    ++p;
    if (p < end && (*p == '+' || *p == '-')) ++p;
    int exponent_digits = 0;
    while (p < end && is_digit(*p)) ++p, ++exponent_digits;
    if (exponent_digits == 0) return 0;
  }
  if (p != end) return 0;  // anything left over, an inner blank included
  return whole ? 2 : 1;
}

void DEFSYSTEM(const int32_t& ISYS, const int32_t& A, const int32_t& B, int32_t& IST) {
  if (ISYS != 1) {
    IST = 5;
    return;
  }
  if (A == 1 && B == 1) {
    g_system = System::DHDN90;
    IST = 0;
  } else {
    // (4, 2) and every pair not known here: the point files name ETRS89 or nothing usable.
    g_system = System::ETRS89;
    IST = A == 4 && B == 2 ? 0 : 1;
  }
}

void GKOGEG(const int32_t& ISYS, const double& Y, const double& X, double& B, double& L,
            int32_t& IST) {
  B = 0.0;
  L = 0.0;
  if (!usable(Y, X)) {
    IST = 4;
    return;
  }
  if (ISYS != 1) {
    IST = 5;
    return;
  }
  try {
    const Grid& g = current_grid();
    const Split s = split(g, Y);
    double lat = 0.0, lon = 0.0;
    to_geographic(g, s, X, lat, lon);
    B = lat;
    L = lon;
    IST = s.valid ? 0 : 1;
  } catch (...) {
    B = 0.0;
    L = 0.0;
    IST = 6;
  }
}

void GKOMER(const int32_t& ISYS, const double& Y, const double& X, const int32_t& M, double& YOUT,
            double& XOUT, const int32_t& MODE, int32_t& IST) {
  YOUT = Y;
  XOUT = X;
  if (!usable(Y, X)) {
    IST = 4;
    return;
  }
  if (ISYS != 1) {
    IST = 5;
    return;
  }
  if (MODE != 2 && MODE != 3) {
    IST = 3;
    return;
  }
  try {
    const Grid& g = current_grid();
    const Split s = split(g, Y);
    // Mode 2 takes the strip from the easting itself; M is not even looked at.
    int32_t target = s.strip;
    if (MODE == 3) {
      if (M < g.first || M > g.last) {
        IST = 2;
        return;
      }
      target = M;
    }
    IST = s.valid ? 0 : 1;
    if (s.valid && target == s.strip) return;  // already there: exactly as given

    double lat = 0.0, lon = 0.0;
    to_geographic(g, s, X, lat, lon);
    double y = 0.0, x = 0.0;
    g.tm.Forward(central_meridian(g, target), lat, lon, y, x);
    YOUT = target * kStripWidth + kFalseEasting + y;
    XOUT = x;
  } catch (...) {
    YOUT = Y;
    XOUT = X;
    IST = 6;
  }
}

int32_t strip_of_pair(const double& Y, const double& X) {
  // The strip needs no system, only the easting.
  return usable(Y, X) ? strip_number(strip_of(Y)) : 0;
}

void GKGGEG(const int32_t& ISYS, const double& Y, const double& X, int32_t& M, double& B,
            double& L, const int32_t& /*MODE*/, int32_t& IST) {
  M = strip_of_pair(Y, X);
  GKOGEG(ISYS, Y, X, B, L, IST);
}

}  // namespace tarvo8
