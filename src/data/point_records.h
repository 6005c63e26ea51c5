// Readers of the point records of the primary and the secondary point file: each record is
// found in the point tree, its fields are checked, faulty fields are marked in an echo of the
// record (listing sections 2 B and 2 C), and the values of a sound record are stored.
//
// Both readers start behind the four header records, which the header check has consumed, and
// read to the end mark ("-99" in columns 8-10) or the end of the file; a read failure counts as
// the end of the file. Neither stops the run: status is 1 once a record had a formal or a
// content error, else 0.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "data/point_file_format.h"
#include "model/model.h"
#include "util/record.h"

namespace tarvo8 {

// Column header of the point lists of section 2, standing over the fields of the echoed records:
// `counter` ("   SATZ" or "   LFNR"), then the labels; `sorted` gives the wording of the sorted
// input list (section 2 E).
HeadLine point_list_header(std::string_view counter, const LABEL& label, bool sorted);

// One line of a point list: a blank, n as I6, ":  " and the 114 columns of the record.
Rec point_list_line(int32_t n, const PointRecord& r);

// Primary point file, unit IPKTD of lst.kanal. Stores everything a record states; a second
// record for a point is reported and replaces the earlier values except the connection code.
// Reads switch 24 and ILSYS; counts into NPSATZ(3).
void NIPLI1(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const LABEL& label, const FEHLW& fehlw, Listing& lst, int32_t& status);

// Secondary point file, unit ISEKD. Fills only attributes that are still missing; reads no
// connection code and makes no duplicate checks. Counts into NPSATZ(4).
void NIPLI2(Points& pts, ZAEHL& zaehl, PBAUM& pbaum, const KAPAZ& kapaz, SCHALT& schalt,
            const BEZSYS& bezsys, const LABEL& label, const FEHLW& fehlw, int32_t ISEKD, Listing& lst,
            int32_t& status);

}  // namespace tarvo8
