// Listing section 6 (PUEB): a character chart of the point positions in the common strip.
// The extent is divided into a grid of cells; every cell shows how many points fall into it
// (a digit, '*' for ten or more), inside a border with the northings of the top and bottom
// edge, the eastings of the left and right edge and the two scale numbers.
#pragma once

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Prints the chart (the page format IFORM sets its size: 31 x 100 cells on 40-line pages,
// 57 x 117 on 66-line pages). An extent not yet set is computed here and kept in RANDK.
//
// Points all on one northing or one easting give an extent of zero height or width. The
// points are then placed on square cells of the other axis's cell size around the common
// value, so they stand in the middle row or column; points all at one place get cells of 1 m.
// The chart's edge values and scale numbers stay those of the points' own extent (RANDK), so
// a zero height or width prints equal edges and a scale number of 0.
void PUEB(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, RANDK& randk, Listing& lst);

}  // namespace tarvo8
