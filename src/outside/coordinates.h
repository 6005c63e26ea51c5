// Coordinates: classification of numeric text fields, and conversions of plane coordinates of
// Gauss-Krueger strips (DHDN90) and UTM zones (ETRS89), all arguments by reference.
//
// Coordinate system 1 is the only one; DEFSYSTEM chooses what it is, and it stays so until the
// next DEFSYSTEM call (state of this layer, not safe for concurrent runs). Before any call it is
// DHDN90.
//
//   DHDN90: Gauss-Krueger 3-degree strips on the Bessel 1841 ellipsoid (a = 6377397.155 m,
//           1/f = 299.1528128), scale 1 on the central meridian 3 x strip degrees east.
//           Valid strips 1 to 5 (3 to 15 degrees east).
//   ETRS89: UTM on the GRS80 ellipsoid (a = 6378137 m, 1/f = 298.257222101), scale 0.9996 on the
//           central meridian 6 x zone - 183 degrees. Valid zones 31 to 35 (3 to 27 degrees east).
//
// Easting Y = strip x 1000000 + 500000 + y, with y the distance east of the central meridian;
// the strip (or zone) of an easting is floor(Y / 1000000), its integer part for every positive
// easting. Northing X = distance from the equator (times the scale). Both in metres.
//
// Status IST of the conversions:
//   0 converted
//   1 the strip or zone of the input easting is not valid for the system: Y was read as lying in
//     the nearest valid strip (same distance from the central meridian); the results are usable
//   2 GKOMER: the target strip M is not valid for the system; YOUT, XOUT are Y, X
//   3 GKOMER: MODE is neither 2 nor 3; YOUT, XOUT are Y, X
//   4 Y or X is not a finite number of magnitude below 1e15
//   5 ISYS is not 1
//   6 the projection failed
// Outputs that a failure (codes 2 to 6) leaves without a value are set to 0, except that GKOMER
// then returns the pair unchanged.
#pragma once

#include <cstdint>

namespace tarvo8 {

// Classifies the N bytes of TEXT (N <= 0: an empty field) as
//   0 no number: blanks only, or anything outside the forms below
//   2 a whole number: [blanks] [sign] digits [blanks]
//   1 a number with a fractional part or an exponent:
//     [blanks] [sign] mantissa [exponent] [blanks], mantissa = digits "." [digits] or
//     "." digits or digits; exponent = "E", "e", "D" or "d", [sign], digits (at least one).
// Only blanks may surround the number; a blank inside it (also after the sign) makes it no
// number. The result depends on the bytes alone.
int32_t ITSZAL(const char* TEXT, const int32_t& N);

// ISYS: 1 (in); (A, B): (1, 1) DHDN90, (4, 2) ETRS89, any other pair ETRS89 (in); IST: 0
// defined, 1 unknown pair (ETRS89 taken), 5 ISYS is not 1 and nothing changes (out).
void DEFSYSTEM(const int32_t& ISYS, const int32_t& A, const int32_t& B, int32_t& IST);

// Geographic coordinates of a pair. ISYS: 1 (in); Y, X: easting, northing, m (in); B, L:
// latitude and longitude, degrees, east positive (out); IST: status (out).
void GKOGEG(const int32_t& ISYS, const double& Y, const double& X, double& B, double& L,
            int32_t& IST);

// Converts a pair between strips. ISYS: 1 (in); Y, X: easting, northing, m (in); M: target
// strip or zone, read with MODE 3 only (in); YOUT, XOUT: easting, northing in the target, m
// (out); MODE: 3 into strip M, 2 into the strip of Y itself (in); IST: status (out). A pair that
// already lies in a valid target strip is returned exactly as given.
void GKOMER(const int32_t& ISYS, const double& Y, const double& X, const int32_t& M, double& YOUT,
            double& XOUT, const int32_t& MODE, int32_t& IST);

// The strip GKGGEG names for a pair, without converting it: floor(Y / 1000000) as it stands,
// also when not valid, 0 for a pair beyond use.
int32_t strip_of_pair(const double& Y, const double& X);

// Strip and geographic coordinates of a pair. ISYS: 1 (in); Y, X: easting, northing, m (in); M:
// floor(Y / 1000000), as it stands, also when not valid (out, 0 with status 4); B, L:
// latitude and longitude, degrees (out); MODE: not examined, callers pass -1 (in); IST: status
// (out).
void GKGGEG(const int32_t& ISYS, const double& Y, const double& X, int32_t& M, double& B,
            double& L, const int32_t& MODE, int32_t& IST);

}  // namespace tarvo8
