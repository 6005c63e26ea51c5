// The title page that names every file of the run, and the switch listing, printed by the
// control step in blocks between its last switch normalisations.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/blocks.h"
#include "util/text.h"

namespace tarvo8 {

// The names of the run's files as read from the INI file (blank when not read).
struct RunFiles {
  Text<256> strd;   // sections file
  Text<256> schl;   // key file
  Text<256> schlt;  // key-data title
  Text<19> schld;   // key-data date
  Text<256> pktd;   // primary point file
  Text<256> ber;    // listing
  Text<256> datn;   // procedure point file
  Text<256> datu;   // register update file
  Text<256> datz;   // net-map file
  Text<256> datl;   // gravity-interpolation file
  Text<256> sekd;   // secondary point file
};

// The key lines of the misclosure key: 7 when the key was found, 8 otherwise.
struct KeyLines {
  Text<57> line[8];
  int count = 0;
};

inline constexpr const char* kVersionText = "Feb 2019";

void print_title_page(Listing& lst, const RunFiles& f);
void print_repair_warning(Listing& lst);
void print_switches_1_to_5(Listing& lst, const SCHALT& s);
void print_switches_6_to_9(Listing& lst, const SCHALT& s, double GFSUCH);
// IST is the adapter's status; LAND_before the key asked for, switch 19 the key set.
KeyLines build_key_lines(const SCHALT& s, int32_t IST, int32_t LAND_before, const Text<256>& CLAN,
                         const Text<256>& loop_formula, const Text<256>& line_formula);
void print_switch_10(Listing& lst, const SCHALT& s, const KeyLines& keys);
void print_switches_20_21(Listing& lst, const SCHALT& s);
void print_switches_22_to_40(Listing& lst, const SCHALT& s);
void print_own_status(Listing& lst, const SCHALT& s);

}  // namespace tarvo8
