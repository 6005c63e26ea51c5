// Loop tracing: the faces of the plane network walked through the rotation system IRIS,
// with misclosure, length, break-angle sum and centroid of every loop, the misclosure checked
// against the permissible limit, the loop protocol (switch 31 = 0) and the loop table.
//
// In every connected part the first loop is the perimeter loop, run counter-clockwise around
// the part; all further loops are inner loops, each run clockwise around one mesh. Pieces of a
// part that share a single node are one part: one perimeter loop runs around all of them and
// passes that node twice. Afterwards loop table entries 1 to NSCHL - NUMF hold the inner loops
// in the order traced and the last NUMF entries the perimeter loops, the last part's first.
//
// The perimeter loop is the walk that passes the part's northernmost line point (node or
// intermediate point) with the outside, north of that point, on its right. It leaves the
// part's northernmost node along the line of largest bearing there whenever that walk is this
// one, as it always is when nothing of the part lies north of that node. When a line runs
// north round that node, or passes north of it, and closes a mesh over it, the walk from there
// is that mesh, and the perimeter loop starts instead at the end of the line through the
// northernmost point from which the line passes that point westward.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"
#include "outside/misclosure.h"

namespace tarvo8 {

// Driver: the parts LUN of the nodes and the loops of every part. NUMF out: perimeter loops.
// IERR 37 (message lines 1 and 2 and the listing) when there are more than MAXSCHL loops.
// The sections give the lines' intermediate points.
void SLKORG(const Points& pts, const Sections& sec, const Lines& lin, Nodes& nod, Loops& loops, ZAEHL& zaehl,
            const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR, Cmeld& CMELD, Listing& lst,
            const MisclosureLib& lib = misclosure_library());

// The same, with every loop ended at the first return to its start node: the loops of SLKORG
// wherever no loop passes a node twice, for cross-checks.
void SLKORG_FIRST_RETURN(const Points& pts, const Sections& sec, const Lines& lin, Nodes& nod, Loops& loops,
                         ZAEHL& zaehl, const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR,
                         Cmeld& CMELD, Listing& lst, const MisclosureLib& lib = misclosure_library());

// The same, with every part started at its northernmost node along the line of largest bearing
// there, whatever lies north of that node: the loops of SLKORG, byte for byte, wherever a
// part's northernmost line point is a node, for cross-checks.
void SLKORG_NODE_START(const Points& pts, const Lines& lin, Nodes& nod, Loops& loops, ZAEHL& zaehl,
                       const KAPAZ& kapaz, const SCHALT& schalt, int32_t& NUMF, int32_t& IERR, Cmeld& CMELD,
                       Listing& lst, const MisclosureLib& lib = misclosure_library());

// Break angle W (gon, 0 to below 400) at point 2, turned clockwise from the direction 2->1 to
// the direction 2->3; 0 when points 1 and 2 are less than 1 mm apart.
void SLWINK(double Y1, double X1, double Y2, double X2, double Y3, double X3, double& W);

// Averages lines with the same first and last point into the first of them (mean height
// difference and length, summed weight), prints the groups, and closes up the line table over
// the lines merged away (NLIN and NLINM lowered). No step of a run calls it.
void SLKOVZ(const Points& pts, Lines& lin, ZAEHL& zaehl, const SCHALT& schalt, Listing& lst,
            const MisclosureLib& lib = misclosure_library());

// Sign of A(I) against A(J) (IS = +1 when A(I) >= A(J), else -1), recorded in B(J): a first
// sign is stored and IS returned as 0; the same sign again keeps IS; the other sign clears
// B(J) and returns 0. A and B are 1-based arrays of N elements. No step of a run calls it.
void STRUK(const double* A, int32_t* B, int32_t N, int32_t I, int32_t J, int32_t& IS);

}  // namespace tarvo8
