// Point-file writers: the procedure point file with the old or the new heights of all points,
// and the file of the leveling points for an outside gravity interpolation; both in the
// point-file format, one record per point in ascending identifier order.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Writes unit IDATN for switch 7 = 1 (old heights) or 7 = 2 (new heights, not in a diagnosis
// computation); otherwise nothing.
void NIPZUS(const Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const BEZSYS& bezsys,
            const HFORM& hform, const FEHLW& fehlw, const TITEL& titel, const KANAL& kanal, UnitTable& units);

// Writes unit IDATL: the primary point file's header records trimmed, then every point with its
// new height; lists the file in the listing.
void NIPSWE(const Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const HFORM& hform,
            const FEHLW& fehlw, const TITEL& titel, const LABEL& label, const PKOPF& pkopf, Listing& lst);

// The year of the procedure from columns 1-2 of the title line, widened to four digits.
int32_t procedure_year(const TITEL& titel);

}  // namespace tarvo8
