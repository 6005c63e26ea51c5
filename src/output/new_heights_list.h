// Listing section 11 (NIPPRI): every point of the procedure in ascending identifier order with
// its new height, in a column layout close to the point-file layout, after a legend of the
// abbreviations. A diagnosis computation has no new heights and prints at most a note.
#pragma once

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

void NIPPRI(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
            const LABEL& label, HFORM& hform, const FEHLW& fehlw, Listing& lst);

}  // namespace tarvo8
