// Network topology: spur sections set aside, nodes collected and sorted, sections joined into
// lines from node to node in the line sequence LISQ, and the iterator over that sequence.
//
// LISQ entry e for section L: |e| = L an ordinary section, MAXSTR + L a spur section set aside
// (inserted at its foot, directed from the foot to the side point), 2 MAXSTR + L the last
// section of its line. The sign is the walking direction (+ from LSP1 to LSP2).
#pragma once

#include <cstdint>
#include <cstdlib>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// Sets the spur sections aside (a single section between a dead end and a point with exactly
// three section ends) and prints listing section 3. NSTICH out.
void LINZST(Points& pts, Sections& sec, const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t& NSTICH,
            Listing& lst);

// Collects the nodes into LUP and NKNOT. IERR 12 (**2021**) for more than MAXKNOT nodes.
void KNOT(int32_t& IERR, Cmeld& CMELD, const Points& pts, Nodes& nod, ZAEHL& zaehl, const KAPAZ& kapaz,
          Listing& lst);

// Sort LUP(1..NKNOT), and LAP(1..NAP) with GAP, ascending by identifier.
void SORTS(Nodes& nod, const Points& pts, const ZAEHL& zaehl);
void SORTGA(ConnPoints& ap, const Points& pts, const ZAEHL& zaehl);

// Joins the sections into lines, fills LISQ and NLIN, and puts the parked spurs back into
// their lines. On failure IERR and CMELD line 1 are set (22, 23, 75 to 79).
void LINZUS(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, const Nodes& nod, ZAEHL& zaehl,
            const KAPAZ& kapaz, int32_t NSTICH, Listing& lst);

// From point K over its next free section: K becomes the section's other end, LS the section
// (0 when none is left), IR 1 when entered at LSP1, 2 at LSP2. IERR set for **2022**/**2023**.
void FPS(int32_t& IERR, Cmeld& CMELD, const Points& pts, const Sections& sec, int32_t& K, int32_t& LS,
         int32_t& IR, Listing& lst);

// Appends the parked spur whose foot is K at position J + 1 of LISQ (J in and out).
void LINZSQ(int32_t& IERR, Cmeld& CMELD, Points& pts, Sections& sec, const KAPAZ& kapaz, int32_t K,
            int32_t& J, int32_t NSTICH, Listing& lst);

// Next entry of the line sequence; start with JS = 0, call until NS = 0, leaving JS and NS
// alone in between. LS the section, ISP 1 for a spur entry, IR +1/-1, KA/KE entry and exit
// points, NS the position in the line from 1, negated for the last entry of a line. Inline, as
// the walks over the sequence call it once per entry.
inline void GIBSTR(const Sections& sec, const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t& JS, int32_t& IR,
                   int32_t& NS, int32_t& KA, int32_t& KE, int32_t& LS, int32_t& ISP) {
  const int32_t MAXSTR = kapaz.MAXSTR;
  if (JS < 0 || JS >= zaehl.NSTR) {
    NS = 0;
    return;
  }
  if (JS == 0 || std::abs(sec.LISQ(JS)) > 2 * MAXSTR) {
    NS = 1;  // the first entry, or the previous entry ended its line
  } else {
    NS += 1;
  }
  JS += 1;
  const int32_t e = sec.LISQ(JS);
  LS = std::abs(e);
  if (LS > 2 * MAXSTR) {
    LS -= 2 * MAXSTR;
    NS = -NS;
  }
  if (LS > MAXSTR) {
    LS -= MAXSTR;
    ISP = 1;
  } else {
    ISP = 0;
  }
  if (e > 0) {
    IR = 1;
    KA = sec.LSP1(LS);
    KE = sec.LSP2(LS);
  } else {
    IR = -1;
    KA = sec.LSP2(LS);
    KE = sec.LSP1(LS);
  }
}

}  // namespace tarvo8
