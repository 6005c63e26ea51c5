// Listing section 5 (SERPEN): the measured path of every section against the air line between
// its two points in the common strip. A path clearly shorter than the air line points to a
// wrong distance or wrong coordinates (**2024**, graded by stars); one much longer is flagged
// "SERPENTINE ?" (**2025**). Both are warnings.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Kind of finding for a measured path W and an air line S (km): 2024 with a mark of one to
// four stars, 2025, or 0 for none. The thresholds are the single-precision values widened.
struct PathFinding {
  int32_t kind = 0;
  int32_t stars = 0;  // 1 to 4 for kind 2024
};
PathFinding path_finding(double W, double S);

void SERPEN(const Points& pts, const Sections& sec, const ZAEHL& zaehl, Listing& lst);

}  // namespace tarvo8
