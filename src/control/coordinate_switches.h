// Whether the switches ask for position coordinates, and the message lines that say which.
#pragma once

#include <cstdint>

#include "model/blocks.h"

namespace tarvo8 {

// Checks whether the switches ask for position coordinates. IERR = 0 when none does (the
// message lines are left alone); otherwise IERR is the code of the first switch that does
// (29 to 35), and message lines 1 and 2 name it, or, when further switches need them too,
// say that several functions need them, starting with that switch.
void ANALOP(int32_t& IERR, Cmeld& CMELD, const SCHALT& schalt);

}  // namespace tarvo8
