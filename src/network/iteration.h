// Iteration of reduction and adjustment: new heights with the largest change of a pass, and
// the decision after each pass between another pass, the final pass and the end.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// HALT (the working height of point K) becomes HNEU; the largest change of pass ITNR is kept.
void MAXDELH(double& HALT, double HNEU, int32_t K, ITERA& itera);

// Sets ITZUST to 0 (another pass), 1 (the final pass follows) or 2 (done); lists the
// iteration steps after the final pass of an iterating run.
void PRUDELH(const Points& pts, const SCHALT& schalt, ITERA& itera, Listing& lst);

}  // namespace tarvo8
