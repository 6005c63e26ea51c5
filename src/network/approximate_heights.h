// Approximate heights carried along the measured height differences from every point with a
// known height, and the list of points left without one.
#pragma once

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

void NAEHOE(const Sections& sec, Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, Listing& lst);

}  // namespace tarvo8
