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

// For tests only (no input reaches it): a hook that the run calls right after each of these
// steps, so that a test can make the run fail there as a machine failure would, by throwing.
enum class RunStep {
  STEUER,  // the listing open, its title page and switch listing written
  BEOLIS,  // the sections read
  INVPRO,  // in the final pass, the inverse being computed beside the loop steps
  NIPPFI,  // the register update file written, the procedure point file not yet
  CLOSING, // the result files written and finished, the closing block not yet
};
using RunHook = void (*)(RunStep);
// Sets the hook (nullptr: none); returns the one set before.
RunHook set_run_hook(RunHook hook);

}  // namespace tarvo8
