// Adapter to the misclosure layer: key lookup with fallback, and formula texts with
// fallback texts, as blank-filled 256-character texts.
#pragma once

#include <cstdint>

#include "outside/misclosure.h"
#include "util/text.h"

namespace tarvo8 {

// KIND 1 section difference, 2 loop misclosure, 3 line deviation. IST 0: the library gave
// the formula; 1: CORD holds a fallback text.
void WEXALORD(int32_t LAND, int32_t ORD, int32_t KIND, Text<256>& CORD, int32_t& IST,
              const MisclosureLib& lib = misclosure_library());

// IST 0: LAND is listed, CLAN its name; 1: not listed, LAND replaced by the fallback key;
// 2: more than 100 keys, LAND unchanged and CLAN blank; 3: the library lists no key.
void WEXALLAND(int32_t& LAND, Text<256>& CLAN, int32_t& IST,
               const MisclosureLib& lib = misclosure_library());

}  // namespace tarvo8
