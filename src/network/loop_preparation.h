// Preparation of the geometric loop computation: bearings and centroids of the lines
// (SCHLVR with the bearing rule RIW), the planarity check of the section geometry (SCHLPR),
// and the rotation system IRIS, every node's lines in clockwise order of their bearings after
// the dangling lines are removed (SLKOVR).
//
// Coordinates are the easting YPTR and northing XPTR in the common strip, m. Bearings are in
// gon, clockwise from north (north 0, east 100, south 200, west 300).
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Bearing T (gon, 0 to below 400) of the direction with easting difference DY and northing
// difference DX (m). Differences below 1e-6 m count as zero: an axis direction, 100 when both
// are zero.
void RIW(double DY, double DX, double& T);

// ANGL, YLSP, XLSP, KLSP of lines 1 to NLIN and LSLI of every section of LISQ (the line
// number, negated for a spur section); geometrically identical lines get bearings moved by
// millionths of a gon so that the rotation system can order them.
void SCHLVR(Sections& sec, const Points& pts, Lines& lin, const ZAEHL& zaehl, const KAPAZ& kapaz);

// The step of SCHLVR for identical lines (same end points, in either direction, and centroids
// within 1 mm): the j-th later twin of line i moves its bearings by n millionths of a gon, n
// counting i's twins up to j, start bearing up and end bearing down (modulo 400). Lines 1 to
// NLIN, every pair i < j in ascending order.
void separate_twin_lines(Lines& lin, int32_t NLIN);

// Planarity check. IFSCHL 0: the loops may be traced; 1: a zero-length section, coincident
// points of two sections, or crossing sections of lines without a common end point were
// reported in the listing. Crossing sections of lines with a common end point exchange the two
// lines' bearings at that point. The candidate pairs come from a grid over the sections'
// bounding boxes, in ascending order, so messages and exchanges are those of SCHLPR_SCAN.
void SCHLPR(const Points& pts, Sections& sec, Lines& lin, const ZAEHL& zaehl, int32_t& IFSCHL,
            Listing& lst);

// The same check comparing every pair of sections (i, j), i < j, in ascending order.
void SCHLPR_SCAN(const Points& pts, const Sections& sec, Lines& lin, const ZAEHL& zaehl, int32_t& IFSCHL,
                 Listing& lst);

// Rotation system IRIS (must be all zero on entry). IFSCHL 1, with messages, for a line that
// closes on itself and for a node with more lines than IRIS holds (9); in the latter case
// IRIS stays empty.
void SLKOVR(const Points& pts, const Lines& lin, Nodes& nod, const ZAEHL& zaehl, int32_t& IFSCHL,
            Listing& lst);

}  // namespace tarvo8
