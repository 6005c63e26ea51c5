// The net-map file (PAINT): the input of a separate plotting of the network map. Part A holds
// one line per point (identifier, coordinates in the common strip, new height, change of
// height or "NEU", weight code of a connection point, mean error of the height), part B one
// line per section (its two identifiers and its kind of measurement).
#pragma once

#include "model/model.h"
#include "util/units.h"

namespace tarvo8 {

// Writes the file on unit IDATZ when switch 42 = 1 (every point has coordinates); otherwise
// the file stays empty. Switch 10 = 3 writes the points without adjusted values.
void PAINT(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
           HFORM& hform, const TITEL& titel, UnitTable& units, const KANAL& kanal);

}  // namespace tarvo8
