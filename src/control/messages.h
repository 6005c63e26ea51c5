// Message lines to the host and their copy in the listing.
#pragma once

#include <string_view>

#include "control/page_control.h"
#include "model/blocks.h"

namespace tarvo8 {

// Puts the success texts into lines 1 and 2 when line 1 is still blank.
void STOLIN(Cmeld& CMELD);

// Message line i (1 to 4) = text, blank-filled to 132 characters.
void set_meld(Cmeld& CMELD, int i, std::string_view text);

// Lines first to last of the message lines into the listing, each as one plain record of
// all its 132 characters, without a page check.
void list_meld(Listing& lst, const Cmeld& CMELD, int first, int last);

// A stop message of the run: line 1 = text; in the listing an empty line and line 1.
void stop_message(Cmeld& CMELD, Listing* lst, std::string_view text);

}  // namespace tarvo8
