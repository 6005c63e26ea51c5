// Conversions on fixed-width texts and bounded key sets.
//
// A text field is passed as a pointer to its first column together with an explicit width;
// columns are counted from 1 in the comments, the pointer addresses column 1. Blank is the
// space character; every other byte (the Latin-1 umlauts among them) is kept as it is. No
// routine here allocates, and each writes only into the field it is given.
#pragma once

#include <cstdint>

#include "util/units.h"

namespace tarvo8 {

// Value of LOGINT for a field that is not a whole number or whose width lies outside 1 to 49.
inline constexpr int32_t kLogintError = 1000000000;
// Value of RLOGR8 for a field that is not a number or whose width lies outside 1 to 49.
inline constexpr double kRlogr8Error = 1e38;

// Whole number from columns 1 to n of field (n from 1 to 49). Leading blanks are ignored,
// blanks after the first non-blank column read as zeros ('12  ' is 1200), a field of blanks
// reads as 0, a leading sign is accepted. Returns kLogintError for any other character, a
// lone sign, a value outside the 32-bit range, or n outside 1 to 49.
int32_t LOGINT(const char* field, int32_t n);

// Writes value right-justified into columns 1 to n of field; the columns left of the number
// get fill[0], or blanks when the number is negative (the sign stands directly left of the
// digits). A number that does not fit (a negative one needs a column for its sign) fills the
// field with '*'; so does the most negative 32-bit integer. With n < 1 nothing is written.
void INTLOG(int32_t value, char* field, int32_t n, const char* fill);

// Columns 1 to n of in, with 'a' to 'z' turned into 'A' to 'Z', into out. in and out may be
// the same field.
void UPPCAS(const char* in, char* out, int32_t n);

// Columns 1 to n of in into out, in ascending order; nothing for n < 1.
void COPYF(const char* in, char* out, int32_t n);

// Trims the blanks at both ends of columns 1 to n of in. len receives the trimmed length
// (1 for a blank field, whose result is a single blank); the trimmed text goes to columns 1
// to min(len, outw) of out, whose width is outw. Column 1 of out is blanked first; columns
// of out behind the text keep their content. With n < 1, len is 1 and out gets one blank.
void ELIBLA(const char* in, int32_t n, char* out, int32_t outw, int32_t& len);

// Shortens the path in columns 1 to P of path for display in columns 1 to W of disp.
// A path that fits is copied. Otherwise, for W >= 16: the first three columns, "...", and
// the last W - 6 characters; for 13 <= W <= 15: "..." and the file name (the part after the
// last blank, '\' or ':'), or "..." and the last W - 3 characters of a longer file name;
// for W <= 12: the file name if it fits, else a single '*'. Nothing happens for W < 1.
void STAUCH(const char* path, int32_t P, char* disp, int32_t W);

// pos = the position (from 1) of the first of keys(1) to keys(n) that equals key, or n when
// none does. keys points to element 1.
void ENTKEY(const int32_t* keys, int32_t n, int32_t key, int32_t& pos);

// Adds key to the duplicate-free set keys(1) to keys(k - 1) whose next free position is k
// and whose capacity is cap; keys points to element 1. An empty set (k = 1) always takes the
// key. Otherwise ierr = 1 and nothing changes when k < 1 or k > cap, tested before the
// search, so a full set reports every further key, also one it already holds; else ierr = 0.
void SETINT(int32_t key, int32_t* keys, int32_t& k, int32_t cap, int32_t& ierr);

// Number from columns 1 to n of field (n from 1 to 49), read as a fixed-point field without
// implied decimals: optional sign, digits with an optional decimal point, an optional
// exponent (E, D or Q with an optional sign, or a sign alone); blanks as for LOGINT.
// Returns kRlogr8Error for anything else, for a value beyond the range of double, or for n
// outside 1 to 49.
double RLOGR8(const char* field, int32_t n);

// Reads one logical record from the open text unit into rec (180 columns): the first record
// into columns 1 to 90; column 80 is a continuation mark. Mark 'A': the next record, which
// must begin with 'A', goes into columns 91 to 180 and its column 80 is the next mark.
// Mark 'B': the next record must begin with 'B'; it is read and dropped, and its column 80 is
// the next mark. Mark blank: the record is complete; columns 6 to 10 read as 0 skip it (the
// next one is read), as -99 give status -99, otherwise status 0. Any other mark returns with
// status unchanged. status: -99 at the end of the file, 1 for a read failure or a broken
// continuation. Columns of rec that no record reaches keep their content.
void PEIN(UnitTable& units, int32_t unit, char* rec, int32_t& status);

}  // namespace tarvo8
