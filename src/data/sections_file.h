// Reader of the sections file: section records into the section table, every point they name
// into the point table, the per-point section lists, the key sets, check sums, and listing
// section 1.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Reads from unit ISTRD, after the control line, up to the end record. Switches 21, 22 and 23
// are read. On failure IERR holds the code and CMELD line 1 the message.
void BEOLIS(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, KeySets& keys, ZAEHL& zaehl,
            SCHALT& schalt, PBAUM& pbaum, const KAPAZ& kapaz, Listing& lst);

// Appends section L to point K's section list (direction 1: K is its start point, 2: its end
// point). Does nothing while the list is empty.
void LSS(Array1<int32_t, kMaxStr>& LSS1, Array1<int32_t, kMaxStr>& LSS2, const Array1<int32_t, kMaxPkt>& LPS,
         int32_t K, int32_t L, int32_t direction);

}  // namespace tarvo8
