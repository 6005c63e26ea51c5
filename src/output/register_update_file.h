// The register update file (NIPPFI): the new heights and the connection heights of the
// procedure by point class, for updating the official height record; and the designation,
// latest date (BEZIID) and office code (MESSTELLE) of a point, from the sections at it.
#pragma once

#include <cstdint>

#include "model/model.h"
#include "util/units.h"

namespace tarvo8 {

// The letters of designations: the blank is letter 0.
inline constexpr char kCA2T[] = " ABCDEFGHIJKLMNOPQRST";

// Class 1 to 5 of an identifier by its district digit and sub-kind digit, 0 for none.
int32_t point_class(double PPKZ);

// Designation CJJ (12 characters: columns 1 to 5 of the title line, then the smallest
// designation of the sections at point K) and the latest measuring date (YYYYMMDD, 0 when no
// section gives one). A point without sections keeps columns 6 to 12 blank.
void BEZIID(const Sections& sec, const Points& pts, int32_t K, const TITEL& titel, int32_t& date,
            Text<12>& CJJ);

// Office code (left-aligned, blank-filled) of a deciding key; four blanks for a key in no row.
Text<4> office_code(int32_t key);

// Office code of point K: the smallest client key of its sections decides, else the smallest
// office key (a key 0 counting as 9999). A point whose deciding key lies in no row of the table
// gets four blanks.
void MESSTELLE(const Sections& sec, const Points& pts, int32_t K, Text<4>& CMS);

// Writes the register update file on unit IDATU when switch 7 = 3; otherwise nothing.
void NIPPFI(const Points& pts, const Sections& sec, const ZAEHL& zaehl, const SCHALT& schalt,
            const HFAKT& hfakt, HFORM& hform, const TITEL& titel, UnitTable& units, const KANAL& kanal);

}  // namespace tarvo8
