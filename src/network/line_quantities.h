// Line quantities from the line sequence: end points, lengths, weighting lengths and weights,
// end nodes, the profile of the normal matrix, and the line height differences of a pass.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// LLP1, LLP2, WEGL, WEGLP, PL of every line; IERR 20 or 21 (**2052**) when the line sequence
// does not agree with NLIN.
void LINMAC(int32_t& IERR, Cmeld& CMELD, const Sections& sec, Lines& lin, ZAEHL& zaehl, const KAPAZ& kapaz,
            const AUSGL& ausgl, Listing& lst);

// LLU1, LLU2: the unknown numbers (positions in LUP) of the line ends; an end whose point
// is no node keeps its value, and of two positions holding the same point the later counts.
// KPUN (point-indexed, zero on entry) maps each node point to its unknown number for the
// time of the call, so the step costs NKNOT + NLIN, and is zero again on return.
void LLU(Lines& lin, const Nodes& nod, const ZAEHL& zaehl, Array1<int32_t, kMaxPkt>& KPUN);

// The same by comparing every line end with every node (NLIN x NKNOT), for cross-checks.
void LLU_by_search(Lines& lin, const Nodes& nod, const ZAEHL& zaehl);

// Profile K1N, K1I of the bordered normal matrix and the bandwidth IBW.
void NPR(Nodes& nod, const Lines& lin, const ZAEHL& zaehl, int32_t& IBW);

// OEUL of every line from OEUS + OK of its ordinary sections, signed by walking direction.
void ADDNOK(const Sections& sec, Lines& lin, const ZAEHL& zaehl, const KAPAZ& kapaz);

}  // namespace tarvo8
