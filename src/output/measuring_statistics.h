// The statistics of measuring performance (FEBER): the precision figures SS and SL of the
// network, then five tables of the kilometres and numbers of sections measured for every
// client, every office working for a client, every office on its own account, every observer
// and every instrument type, with the mean error m1 of a levelling of 1 km from the
// forward/backward differences (sections of order below 8).
//
// A section whose error-limit order has no text in the key file or is not known to the
// misclosure layer for the state key of switch 19 gets message **2056** once, where it is
// first counted: in the table of clients when it has a client, else in the table of own work;
// it is counted in any case. Orders that the layer knows as carrying no limit (0 and 7) are
// valid orders.
#pragma once

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// One walk over the sections per table: each table's sections are chained per key (LSNX)
// and every row walks its chain.
void FEBER(Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const SCHALT& schalt, const MESSL& messl,
           Listing& lst);

// The same listing by a scan of all sections for every key (keys x sections). Kept as the
// yardstick of FEBER: both give the same records in the same order.
void FEBER_by_scan(const Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const SCHALT& schalt,
                   const MESSL& messl, Listing& lst);

}  // namespace tarvo8
