// Input driver of the point files: header check of the primary and secondary point file, the
// reference systems, the point records of both files, completeness, connection points and the
// sorted input list (listing section 2).
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Reads the primary point file from unit IPKTD (lst.kanal) and, when switch 20 is not 0, the
// secondary point file from unit ISEKD. Afterwards IERR is 0 or 60 to 65.
void NIPLIS(int32_t& IERR, Cmeld& CMELD, int32_t ISEKD, Points& pts, ConnPoints& ap, ZAEHL& zaehl,
            SCHALT& schalt, BEZSYS& bezsys, LABEL& label, FEHLW& fehlw, PKOPF& pkopf, HFORM& hform,
            const KAPAZ& kapaz, PBAUM& pbaum, Listing& lst);

// Header check of the primary point file (unit `primary`) and, when switch 20 is not 0, of the
// secondary point file (unit `secondary`); listing section 2 A. Reads the four header records
// of each file. status: 0 sound; 1 / 2 primary / secondary file shorter than four lines; 3 / 4
// its record 1 is not the format keyword; 5 / 6 its records 2 to 4 lack their keywords. A
// failure of the secondary check replaces one of the primary check. Sets ZI11 to ZI14, the
// codes of BEZSYS, the labels of LABEL and the coordinate system (DEFSYSTEM) from the primary
// point file when its header is sound; message lines 1 and (status 3, 4) 2 on a failure.
void NIPLIV(int32_t primary, int32_t secondary, int32_t& status, Cmeld& CMELD, const SCHALT& schalt,
            BEZSYS& bezsys, LABEL& label, PKOPF& pkopf, Listing& lst);

}  // namespace tarvo8
