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

// What a pass needs of the solution: the heights with the inverse on the factor's pattern, or
// the heights alone (the matrix part then holds the factor), or the factor with the reduced
// right-hand side, which complete_inverse() turns into heights and inverse later.
enum class Solution { WithInverse, HeightsOnly, FactorOnly };

// Reduces the n = NKNOT unknowns in place; IFSING 0, or -p when the pivot of unknown p falls to
// EPS of its unreduced value or to 0. The factor of the matrix is kept in nm.kept: a later call
// on the same matrix (a new right-hand side) takes it instead of factoring again, with the same
// results bit for bit. Uses A1H and K1H as work storage. Pivots that reach many columns share
// them out to a crew of threads (started only for such systems, at most loop_threads() with
// the caller's); the results do not depend on the number of threads.
void INVPRO(NormalMatrix& nm, Nodes& nod, int32_t n, double EPS, int32_t IBW, int32_t& IFSING,
            Solution want = Solution::WithInverse);

// The heights and the inverse from a factor that INVPRO left (Solution::FactorOnly): the same
// values as INVPRO with Solution::WithInverse. Touches AMA and the work vectors A1H, A1F and
// K1H, reads K1I: a step that touches none of them may run beside it. `others`: the threads
// kept busy beside it meanwhile (the caller of the thread that runs it, going on with its own
// steps), each of which leaves its crew a thread smaller.
void complete_inverse(NormalMatrix& nm, Nodes& nod, int32_t n, int32_t IBW, int32_t others = 0);

}  // namespace tarvo8
