// Reader of the key file: the texts of the keys that the sections file uses, the listing block
// "ZU 1. ABSCHNITT" with the keys that occur, the legends of the codes and the formula texts
// of the permissible section misclosure per error-limit order. Closes the key file.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Reads unit ISCHD (lst.kanal). Reads switch 19. Has no error code.
void KEYLIS(KeySets& keys, ZAEHL& zaehl, const SCHALT& schalt, Listing& lst);

}  // namespace tarvo8
