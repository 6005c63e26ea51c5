// Run statistics (listing section 4), the derived switches 41 to 46, the choice of the common
// meridian strip or UTM zone, the conversion into it, and the extent of the coordinates.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Prints listing section 4, sets switches 41 to 46 and NMERZ (0 when no conversion is needed).
void KOOANA(const Points& pts, const Nodes& nod, const ZAEHL& zaehl, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const FEHLW& fehlw, int32_t& NMERZ, Listing& lst);

// Fills YPTR/XPTR for points 1 to NPKT: converted into NMERZ when switches 43 and 44 are 1
// (with the conversion protocol, in identifier order), copied otherwise.
void KOOUMF(Points& pts, const ZAEHL& zaehl, const SCHALT& schalt, const FEHLW& fehlw, int32_t NMERZ,
            Listing& lst);

// One coordinate pair for the line list (the identifier is not used).
void KOUML1(double PPKZ, double Y, double X, double& YOUT, double& XOUT, const BEZSYS& bezsys);

// Extent of the points with an easting in the common strip.
void RAND(const Points& pts, const ZAEHL& zaehl, const FEHLW& fehlw, RANDK& randk);

}  // namespace tarvo8
