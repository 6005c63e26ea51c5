// Adjustment results and statistics of the final pass: residuals, s0, partial redundancies,
// normalised corrections, gross-error estimates, mean errors and accuracy classes of the
// nodes; listing blocks "1. LINIENLISTE", "2. KNOTEN UND ANSCHLUSSPUNKTE" and
// "3. STATISTISCHE ANGABEN".
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

void AGLERG(Points& pts, Lines& lin, const Nodes& nod, const NormalMatrix& nm, ConnPoints& ap,
            const ZAEHL& zaehl, AUSGL& ausgl, const SCHALT& schalt, HFORM& hform, const LABEL& label,
            const FEHLW& fehlw, double PLL, Listing& lst);

// Line results (block 1); SUMRJ = the sum of the lines' partial redundancies afterwards.
void AGLIST(const Points& pts, Lines& lin, const NormalMatrix& nm, const Nodes& nod, const ZAEHL& zaehl,
            AUSGL& ausgl, const SCHALT& schalt, Listing& lst);

// Accuracy class and code of a mean error MF in metres.
void GSTKNP(double MF, int32_t& IPGA, int32_t& IPGS);

}  // namespace tarvo8
