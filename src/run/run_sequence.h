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

void run(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, Model& m, UnitTable& units);

}  // namespace tarvo8
