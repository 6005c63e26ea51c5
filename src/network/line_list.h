// Line list: the new height of every point of every line in every pass, carried along the
// measured differences with the line's misclosure spread in proportion to distance; the
// accuracy classes of the points between the nodes; and, in the final pass, the printed line
// list with the height changes, the section limit checks and the precision figures MESSL.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"
#include "outside/misclosure.h"

namespace tarvo8 {

// One pass. Writes HPON (through MAXDELH), IPGA/IPGS of the line points; in the final pass
// (ITZUST = 1) with switch 10 = 0 also DPHO, MESSL and the listing; KPUN of pts serves as work
// table and is zero again on return.
void LVZ(Points& pts, const Sections& sec, const Nodes& nod, const NormalMatrix& nm, const KeySets& keys,
         const ZAEHL& zaehl, const KAPAZ& kapaz, const SCHALT& schalt, ITERA& itera, HFORM& hform,
         const LABEL& label, const BEZSYS& bezsys, const FEHLW& fehlw, MESSL& messl, Listing& lst,
         const MisclosureLib& lib = misclosure_library());

// Accuracy class (1 best to 6) and code of a levelled height difference D (m) over L (km);
// the class is no better than KA and KB. The magnitude of D is classified.
void GSTLIP(double D, double L, int32_t KA, int32_t KB, int32_t& IPGA, int32_t& IPGS);

}  // namespace tarvo8
