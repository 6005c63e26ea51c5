// Reader of the INI file that names the files of a run.
//
// The file is read as lines of 256 columns (shorter lines padded with blanks, the rest of a
// longer line ignored). A line with '[' in column 1 starts a section named by the text up to
// the first ']' (a line without ']' names no section). Any other line with '=' is a key line:
// key and value are the texts before and after the first '=', blanks at both ends removed;
// the key is compared after turning 'a' to 'z' into upper case (Latin-1 umlauts stay as they
// are). Every other line is ignored, so a comment line simply matches no key.
#pragma once

#include <cstdint>
#include <string_view>

#include "util/units.h"

namespace tarvo8 {

// Looks up key in the first section named `section` of the INI file open on `unit` and
// writes its value, cut to width and blank-padded, into columns 1 to width of value. The
// last key line of the section with that key wins. A missing section, a missing key and an
// empty value all give blanks. The section name is compared with its letter case, the key
// as given (callers pass upper-case keys); trailing blanks never matter. Each call rewinds
// the unit and scans from the start; the unit stays open.
void GETPRO(UnitTable& units, int32_t unit, std::string_view section, std::string_view key,
            char* value, int32_t width);

// Of keys[0..n_keys-1], the index of the first whose value GETPRO would take from a line that
// has text other than blanks beyond column 256 (GETPRO would cut it to another name), or -1.
// The line looked at is GETPRO's: the last of the key's lines in the first section named
// `section`. Reads the file once; the unit stays open.
int32_t key_beyond_columns(UnitTable& units, int32_t unit, std::string_view section, const std::string_view* keys,
                           int32_t n_keys);

}  // namespace tarvo8
