// Gravity reduction OK of every section (normal-orthometric correction, or normal heights from
// measured gravity) with the working heights of the previous pass, and its protocol.
#pragma once

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// The latitudes of the points go through the work table BPKT of Points, one conversion per
// point and pass.
void NORKOR(Points& pts, Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt, const ITERA& itera,
            HFORM& hform, Listing& lst);

}  // namespace tarvo8
