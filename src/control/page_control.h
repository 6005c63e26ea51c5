// Page control of the listing: page checks that start a new page with the page head
// (rule, title line with page number, rule and the caller's header lines) when the
// lines asked for do not fit on the current page.
#pragma once

#include <cstdint>
#include <string_view>

#include "model/blocks.h"
#include "util/text.h"
#include "util/units.h"

namespace tarvo8 {

// Where the listing goes and the page state it is written with.
struct Listing {
  UnitTable& units;
  const KANAL& kanal;
  SEIKON& seikon;
  const TITEL& titel;

  // One record, its first character being the carriage control.
  void write(std::string_view record) { units.write(kanal.IOUT, record); }
};

// Header lines of the callers are 132-column records with their own carriage control.
using HeadLine = Text<132>;

// Page check for N lines with NK header lines (0 to 7); books N lines.
void SEIWEC(Listing& lst, int32_t N, int32_t NK, const HeadLine* heads);
// Page check for N1 lines; books N2 lines.
void SEIWE2(Listing& lst, int32_t N1, int32_t N2, int32_t NK, const HeadLine* heads);
// Before each message of a message table: the table's header lines NKA..NK once (flag 0),
// then page checks that repeat the whole header on a new page (flag 1).
void SEIERG(Listing& lst, int32_t N1, int32_t N2, int32_t NK, const HeadLine* heads, int32_t NKA,
            int32_t& flag);

}  // namespace tarvo8
