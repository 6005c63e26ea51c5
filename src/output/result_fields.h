// Fields that the result files and the final listings share: the century of the procedure
// year and the nine-column height texts; the walk over the points by identifier
// comes with data/sorted_walk.h.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "data/point_file_writers.h"
#include "data/sorted_walk.h"
#include "model/model.h"
#include "util/record.h"

namespace tarvo8 {

// Century of the procedure year, 19 or 20. The year itself (procedure_year) is the point-file
// writers' own; one rule serves every file that writes it.
inline int32_t procedure_century(const TITEL& titel) { return procedure_year(titel) / 100; }

// h in the height format FMTH: F(FMTH_W, FMTH_D) followed by blanks to nine columns.
inline void height_text(double h, const HFORM& hform, Text<9>& out) {
  out.blank();
  edit_F(h, std::clamp<int>(hform.FMTH_W, 1, Text<9>::size), hform.FMTH_D, out.data());
}

// h (m) times the factor HFAK rounded to a whole number (halves away from zero), in the
// integer-height format FMTI: I(FMTI_W) followed by blanks to nine columns. A value beyond
// the field prints as asterisks.
inline void integer_height_text(double h, double HFAK, const HFORM& hform, Text<9>& out) {
  out.blank();
  const int w = std::clamp<int>(hform.FMTI_W, 1, Text<9>::size);
  const double v = std::round(h * HFAK);
  // Beyond 1e12 no nine-column field holds the value; the clamp keeps the conversion defined.
  const double clamped = std::isfinite(v) ? std::clamp(v, -1e12, 1e12) : 1e12;
  edit_I(static_cast<long long>(clamped), w, -1, out.data());
}

// Identifier of point p; a section end is negative only while the line assembly marks it.
inline double identifier(const Points& pts, int32_t p) {
  if (p < 0) p = -p;
  return p >= 1 && p <= kMaxPkt ? pts.PPKZ(p) : 0.0;
}

}  // namespace tarvo8
