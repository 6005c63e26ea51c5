// Normal equations of the node heights in column profile storage, and their solution in
// place: adjusted heights in the right-hand-side column, the inverse on the factor's pattern.
//
// Element (i,k), i <= k, of the bordered matrix of order NKNOT + 1 sits at AMA(K1I(k) + i);
// column NKNOT + 1 is the right-hand side with [pll] in its last row.
#pragma once

#include <cstdint>

#include "model/model.h"

namespace tarvo8 {

// Builds the system from the lines (PL, OEUL, LLU1 < LLU2) and the connection points (GAP,
// HPOE); sets LAU, PAPL, K1RS, KPLL and PLL.
void NORM(NormalMatrix& nm, Nodes& nod, const Lines& lin, ConnPoints& ap, const Points& pts, ZAEHL& zaehl,
          double& PLL);

// Reduces the n = NKNOT unknowns in place; IFSING 0, or -p when the pivot of unknown p falls to
// EPS of its unreduced value or to 0. Uses A1H and K1H as work storage; allocates nothing.
void INVPRO(NormalMatrix& nm, Nodes& nod, int32_t n, double EPS, int32_t IBW, int32_t& IFSING);

}  // namespace tarvo8
