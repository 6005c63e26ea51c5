// The control step: opens the INI file and the files it names, reads the title line and
// the control line of the sections file, normalises the switches, completes the title
// line, sets the shared formats and weights, and prints the title page and switch listing.
#pragma once

#include <cstdint>

#include "model/blocks.h"
#include "util/text.h"
#include "util/units.h"

namespace tarvo8 {

// The blocks the control step sets, and what it reads them with.
struct ControlBlocks {
  UnitTable& units;
  const KANAL& kanal;
  TITEL& titel;
  SCHALT& schalt;
  HFORM& hform;
  HFAKT& hfakt;
  AUSGL& ausgl;
  SEIKON& seikon;
};

// Run date and time as the system clock gives them: "CCYYMMDD" and "HHMMSS".
struct RunClock {
  char CDAT[8];
  char CZEIT[6];
};
RunClock system_clock_now();

// On success IERR stays 0 and CMELD is untouched; on failure IERR holds the code and
// CMELD its message lines. `clock` gives the run date and time.
void STEUER(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, int32_t ISEKD, int32_t IINI,
            ControlBlocks& b, const RunClock& clock);

}  // namespace tarvo8
