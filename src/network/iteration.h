// Iteration of reduction and adjustment: new heights with the largest change of a pass, and
// the decision after each pass between another pass, the final pass and the end.
#pragma once

#include <cmath>
#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// HALT (the working height of point K) becomes HNEU; the largest change of pass ITNR is kept.
// Inline, as the line list calls it for every point of every pass.
inline void MAXDELH(double& HALT, double HNEU, int32_t K, ITERA& itera) {
  const int32_t n = itera.ITNR;
  // Strictly larger: of equal changes the first point handed in stays recorded.
  static_assert(decltype(itera.G10I)::capacity == decltype(itera.K10I)::capacity);
  if (n >= 1 && n <= decltype(itera.G10I)::capacity && std::fabs(HNEU - HALT) > std::fabs(itera.G10I(n))) {
    itera.G10I(n) = HNEU - HALT;
    itera.K10I(n) = K;
  }
  HALT = HNEU;
}

// Sets ITZUST to 0 (another pass), 1 (the final pass follows) or 2 (done); lists the
// iteration steps after the final pass of an iterating run.
void PRUDELH(const Points& pts, const SCHALT& schalt, ITERA& itera, Listing& lst);

}  // namespace tarvo8
