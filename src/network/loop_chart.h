// Character chart of the loop misclosures: points '.', nodes 'X', the misclosure of every
// inner loop in signed whole millimetres ending at its centroid's column, those of the
// perimeter loops in the bottom border; framed, with the extent and the two scales.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Prints the chart from the loop table (NSCHL loops, the last NUMF of them perimeter loops)
// over the extent RANDK, sized by IFORM; fills KARTE with the label ends. Leaves the chart out
// with a message when the extent is implausibly small (**2029**) or has no width or height.
void SLUEB(const Points& pts, const Nodes& nod, Loops& loops, const ZAEHL& zaehl, const RANDK& randk,
           const FEHLW& fehlw, int32_t NUMF, Listing& lst);

}  // namespace tarvo8
