// The switch table of a run: its defaults and the keyword form of the control line.
//
// Keyword form: 'K' or 'k' in column 1, then, in columns 2 to 80, key tokens (a switch
// number from 1 to 49) and value tokens ('=' directly followed by the value and ended by a
// blank), separated by blanks; '3=1 ' and '3 =1 ' both give switch 3 the value 1. The fixed
// form (forty two-column fields) is read by the control step.
#pragma once

#include <cstdint>

#include "model/blocks.h"

namespace tarvo8 {

// Mode 1: sets switches 1 to 50 to 0 and then the defaults (2 = 2, 3 = 1, 6 = 30, 8 = 1,
// 12 = 82, 23 = 1, 24 = 2, 38 = 1). Any other mode: applies the keyword form of line
// (columns 1 to 80 are read, so line must hold at least 80 characters) when its column 1 is
// 'K' or 'k', else does nothing. A key token resets its switch to its default (0 when it has
// none); a following value from -9 to 998 sets it. Key tokens outside 1 to 49 make the
// values behind them ignored; other values, and a value not ended by a blank within column
// 80, are ignored too.
void STALIN(int32_t mode, const char* line, SCHALT& schalt);

// Finds the next token of line in columns s to e. seps[0] starts a value, seps[1] ends it
// (the control line uses '=' and blank). Blanks are skipped first.
//   status 0:  a key token in columns first to after - 1 (it ends at a blank, at seps[0] or
//              behind column e);
//   status 1:  a value token: seps[0] in column first, the value in first + 1 to after - 2,
//              the ending seps[1] in column after - 1;
//   status -1: seps[0] in column first but no ending seps[1] up to column e (after = e + 1);
//   status -9: only blanks in s to e (first = after = the column reached, e + 1, or s when
//              s > e).
void SATZIP(const char* line, const char* seps, int32_t s, int32_t e, int32_t& first,
            int32_t& after, int32_t& status);

}  // namespace tarvo8
