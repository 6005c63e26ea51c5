// After both point files: the completeness check, which makes every point usable for the
// adjustment and builds the connection-point list (listing section 2 D), and the sorted list of
// all points as they stand before the adjustment (listing section 2 E).
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Walks the points in ascending identifier order. A point without a record, or without height
// information, becomes a height new point (IPST = IHST = 8, JANN = 0); two-digit years of points
// with a height are widened; a marking still "**" and a name "****" are blanked. Every point with a
// connection code and a height enters LAP/GAP (weight by switch 2: 10**LPAP, 1e-7 for 1, 1e4
// otherwise) while NAP <= MAXAP, and its degree KLJP is negated; a code without a height, or
// beyond MAXAP, is dropped (LPAP = -99). Counts NPSATZ(2). Expects NAP = 0; leaves NAP <= MAXAP.
// status: 1 when any point was reported, else 0.
void NIPLIP(Points& pts, ConnPoints& ap, ZAEHL& zaehl, SCHALT& schalt, const KAPAZ& kapaz,
            const FEHLW& fehlw, const LABEL& label, Listing& lst, int32_t& status);

// Section 2 E (switch 24 = 2): every point in ascending identifier order in point-file layout,
// heights in the format of HFORM (CHOEH holds the last height printed).
void NIPLIL(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, const LABEL& label, HFORM& hform,
            Listing& lst);

}  // namespace tarvo8
