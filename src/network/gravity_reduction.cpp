#include "network/gravity_reduction.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "outside/coordinates.h"
#include "util/parallel.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Degrees per radian.
constexpr double kRho = 57.29577951308232;

// Normal-orthometric correction: factor of the latitude term and the height added to the mean.
constexpr double kNoFactor = 0.00531;
constexpr double kNoHeight = 1.5;

// GRS80: semi-major axis (m), first eccentricity squared, flattening, m = w^2 a^2 b / GM,
// normal-gravity constant k of Somigliana's formula, equatorial normal gravity (m/s^2).
constexpr double kA = 6378137.0;
constexpr double kE2 = 0.0066943800229;
constexpr double kF = 0.00335281068118;
constexpr double kM = 0.00344978600308;
constexpr double kK = 0.001931851353;
constexpr double kGammaE = 9.7803267715;
// Latitude (degrees) of the normal gravity that the reduced heights refer to.
constexpr double kRefLat = 45.0;

enum class Branch { None, NormalOrtho, NormalHeights };

// Switch 45 (derived from the data) says whether heights, coordinates and gravity are complete
// enough: below 2 nothing may be reduced, 2 lacks gravity, 3 has it all.
Branch choose_branch(int32_t s3, int32_t s45) {
  if (s3 == 1 && (s45 == 2 || s45 == 3)) return Branch::NormalOrtho;
  if (s3 == 2 && s45 == 2) return Branch::NormalOrtho;  // gravity incomplete: fall back
  if (s3 == 2 && s45 == 3) return Branch::NormalHeights;
  return Branch::None;
}

// Geographic latitude (degrees) of a point in the common strip; the status is of no interest,
// the latitude returned is used as it stands.
double latitude(const Points& pts, int32_t k) {
  const int32_t isys = 1;
  double b = 0.0, l = 0.0;
  int32_t ist = 0;
  GKOGEG(isys, pts.YPTR(k), pts.XPTR(k), b, l, ist);
  return b;
}

// Normal gravity on the ellipsoid (Somigliana) for the sine s of the latitude, m/s^2.
double normal_gravity(double s) {
  return kGammaE * (1.0 + kK * s * s) / std::sqrt(1.0 - kE2 * s * s);
}

// Mean normal gravity along the plumb line from the ellipsoid up to height h, m/s^2.
double mean_normal_gravity(double s, double h) {
  const double gamma = normal_gravity(s);
  const double q = (1.0 + kF + kM - 2.0 * kF * s * s) * h / kA;
  return gamma * (1.0 - q + h * h / kA / kA);
}

// The height format of the listings: F(W,D) followed by 9 - W blanks.
void format_height(HFORM& hform, double h) {
  hform.CHOEH.blank();
  const int w = std::clamp<int>(hform.FMTH_W, 1, Text<9>::size);
  edit_F(h, w, hform.FMTH_D, hform.CHOEH.data());
}

void fill_heads(HeadLine* heads, Branch br) {
  heads[0].assign(" REDUKTION DER HOEHENUNTERSCHIEDE");
  heads[1].assign(" " + std::string(32, '-'));
  if (br == Branch::NormalOrtho) {
    heads[2].assign(
        "   LFD-         PKZ_A          PKZ_E BREITE_A   HOEHE_A BREITE_E   HOEHE_E   "
        "HOEHENUNTER-  NORMALORTHO-  HOEHENUNTER-");
    heads[3].assign("   NR." + std::string(76, ' ') + "SCHIED     METRISCHE        SCHIED ");
    heads[4].assign(std::string(80, ' ') + "GEMESSEN     REDUKTION     REDUZIERT ");
    heads[5].assign(
        "                                       (GRAD)       (M)   (GRAD)       (M)           "
        "(M)           (M)           (M) ");
  } else {
    heads[2].assign(
        "   LFD-         PKZ_A          PKZ_E BREITE_A   HOEHE_A BREITE_E   HOEHE_E   "
        "HOEHENUNTER- NORMALHOEHEN-  HOEHENUNTER-");
    heads[3].assign(
        "   NR.                                 (GRAD)       (M)   (GRAD)       (M)        "
        "SCHIED     REDUKTION        SCHIED ");
    heads[4].assign(
        "                                          SCHWERE_A          SCHWERE_E          "
        "GEMESSEN                   REDUZIERT ");
    heads[5].assign(
        "                                           (M/S**2)           (M/S**2)               "
        "(M)           (M)           (M) ");
  }
  heads[6].assign(" ");
}

}  // namespace

void NORKOR(Points& pts, Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt, const ITERA& itera,
            HFORM& hform, Listing& lst) {
  const int32_t nstr = std::clamp<int32_t>(zaehl.NSTR, 0, kMaxStr);
  const int32_t npkt = std::clamp<int32_t>(zaehl.NPKT, 0, kMaxPkt);
  const Branch br = choose_branch(schalt.LOP(3), schalt.LOP(45));

  if (br == Branch::None) {
    for (int32_t l = 1; l <= nstr; ++l) sec.OK(l) = 0.0;
    return;
  }

  HeadLine heads[7];
  fill_heads(heads, br);
  // Whatever the pass prints next starts on a new page, protocol or not.
  lst.seikon.LREST = 0;
  const bool protocol = itera.ITZUST == 1 && schalt.LOP(25) != 0;
  const int32_t entry_lines = br == Branch::NormalOrtho ? 1 : 2;

  // Every point is the end of some section: its latitude once, not once per section end. The
  // coordinates stay as they are from one pass to the next, so the first pass of a run (ITNR
  // 1) converts them and the later passes take the latitudes it left.
  if (itera.ITNR <= 1) {
    // Each point's latitude is its own: the conversions share the machine's threads.
    parallel_blocks(1, npkt, 2048, [&pts](int32_t lo, int32_t hi) {
      for (int32_t k = lo; k <= hi; ++k) pts.BPKT(k) = latitude(pts, k);
    });
  }

  const double s45 = std::sin(kRefLat / kRho);
  const double gamma45 = normal_gravity(s45);

  // Sine of a point's latitude. The sections of a line follow each other, the end of one the
  // start of the next, so the last point's sine is kept for the next section.
  int32_t last_point = 0;
  double last_sine = 0.0;
  auto sine = [&](int32_t p) {
    if (p != last_point) {
      last_point = p;
      last_sine = std::sin(pts.BPKT(p) / kRho);
    }
    return last_sine;
  };

  for (int32_t l = 1; l <= nstr; ++l) {
    const int32_t p1 = sec.LSP1(l);
    const int32_t p2 = sec.LSP2(l);
    // A section without two known points carries no reduction (cannot happen after the
    // analysis steps, which leave every section with both points).
    if (p1 < 1 || p1 > npkt || p2 < 1 || p2 > npkt) {
      sec.OK(l) = 0.0;
      continue;
    }
    const double b1 = pts.BPKT(p1);
    const double b2 = pts.BPKT(p2);
    const double s1 = sine(p1);
    const double s2 = sine(p2);
    const double h1 = pts.HPON(p1);
    const double h2 = pts.HPON(p2);

    if (br == Branch::NormalOrtho) {
      const double h = 0.5 * (h1 + h2) + kNoHeight;
      sec.OK(l) = -(kNoFactor * (s2 * s2 - s1 * s1) * h);
    } else {
      // Mean measured gravity of the section against the reference gravity, then the change of
      // mean normal gravity along the plumb lines of the two end points.
      const double g = (pts.SW(p1) + pts.SW(p2)) * 1e-5 * 0.5;
      const double t1 = (g - gamma45) * sec.OEUS(l) / gamma45;
      const double t2 = (mean_normal_gravity(s1, h1) - gamma45) * h1 / gamma45;
      const double t3 = -((mean_normal_gravity(s2, h2) - gamma45) * h2 / gamma45);
      sec.OK(l) = t1 + t2 + t3;
    }

    if (!protocol) continue;
    SEIWEC(lst, entry_lines, 7, heads);
    Rec rec;
    // The identifiers are F15.0/F16.0 fields whose decimal points the next field overwrites.
    rec.A(" ").I(l, 6).F(pts.PPKZ(p1), 15, 0).T(22).F(pts.PPKZ(p2), 16, 0).T(37);
    format_height(hform, h1);
    rec.F(b1, 9, 4).X(1).A(hform.CHOEH.view(), 9);
    format_height(hform, h2);
    rec.F(b2, 9, 4).X(1).A(hform.CHOEH.view(), 9);
    rec.F(sec.OEUS(l), 14, 5).F(sec.OK(l), 14, 5).F(sec.OEUS(l) + sec.OK(l), 14, 5);
    lst.write(rec.view());
    if (br == Branch::NormalHeights) {
      lst.write(Rec().A(" ").X(39).F(pts.SW(p1) * 1e-5, 11, 8).X(8).F(pts.SW(p2) * 1e-5, 11, 8).view());
    }
  }
}

}  // namespace tarvo8
