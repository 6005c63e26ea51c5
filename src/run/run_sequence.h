// The run sequence behind the entry routine: one call of `run` is one complete run on the
// given model and unit table.
#pragma once

#include <cstdint>

#include "model/blocks.h"
#include "model/model.h"
#include "util/text.h"
#include "util/units.h"

namespace tarvo8 {

// Unit numbers the run holds itself.
inline constexpr int32_t kUnitIni = 13;
inline constexpr int32_t kUnitSecondary = 14;

// Largest number of unknowns whose dense bordered triangle, (n + 1)(n + 2) / 2 values,
// fits into MAXA values.
int32_t max_unknowns(int32_t MAXA);

// Whether the run compares the measured paths with the air lines (listing section 5): only when
// switch 4 asks for it (0) and the derived switch 41 says every point has coordinates (2).
bool compares_path_and_air_line(const SCHALT& schalt);

void run(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units);

}  // namespace tarvo8
