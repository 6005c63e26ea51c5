// Line-list header: the walk over one line's entries that gives the line list its start and
// end point, length and measured height difference, and, when the line is printed, the header
// block of the line (designations, runs of client, office, observer and order, dates,
// instruments, reading sequences, rods and rod corrections) on a new page.
#pragma once

#include <cstdint>

#include "control/page_control.h"
#include "model/model.h"

namespace tarvo8 {

// What the walk over one line gives back.
struct LineValues {
  int32_t LA = 0;     // start point
  int32_t LE = 0;     // end point
  int32_t NENT = 0;   // entries of the line, spur entries included
  double SL = 0.0;    // length of the entries that are not spur sections, km
  double HL = 0.0;    // their measured height difference with reduction, direction applied, m
};

// Walks the line whose first entry of LISQ is at position JS (as GIBSTR leaves it after
// fetching that entry). With `print` the header block is printed.
void LVZK(const Sections& sec, const KeySets& keys, const ZAEHL& zaehl, const KAPAZ& kapaz, int32_t JS,
          bool print, LineValues& out, Listing& lst);

// Per-line collections of the header block (N is each one's next free position).
inline constexpr int32_t kHeadCap = 10;
struct LineHeadSets {
  Text<12> CKBEZ[kHeadCap];
  Text<12> CKBZA[kHeadCap];
  int32_t NBEZ = 1;
  int32_t KAUFT[kHeadCap] = {}, KVERM[kHeadCap] = {}, KBEOB[kHeadCap] = {}, KFEHL[kHeadCap] = {},
          KBELZ[kHeadCap] = {};
  int32_t NBEO = 1;
  int32_t KABLE[kHeadCap] = {};
  int32_t NABL = 1;
  int32_t KINST[kHeadCap] = {};
  int32_t NINST = 1;
  int32_t ILATT[kHeadCap] = {};
  int32_t NLATT = 1;
  Text<1> CORRZ[kHeadCap];
  int32_t NKOR = 1;
};

// Distinct designations (characters 7 to 12 compared); IERR 1 when full.
void SETBEZ(const Text<12>& CBEZ, const Text<12>& CBEZA, Text<12>* CKBEZ, Text<12>* CKBZA, int32_t& N,
            int32_t cap, int32_t& IERR);
// Runs of observer and order over the line; p the position of section L in the line.
void SETBEO(const Sections& sec, int32_t L, int32_t* KAUFT, int32_t* KVERM, int32_t* KBEOB, int32_t* KFEHL,
            int32_t* KBELZ, int32_t p, int32_t& N, int32_t cap, int32_t& IERR);
// Distinct rod-correction codes.
void SETKOR(const Sections& sec, int32_t L, Text<1>* CORRZ, int32_t& N, int32_t cap, int32_t& IERR);

// Text of a rod-correction code (blank for an unknown code), 12 characters.
Text<12> rod_correction_text(char code);
// Text of a reading-sequence code AA: the texts of its tens and units digit, 8 characters.
Text<8> reading_sequence_text(int32_t code);

}  // namespace tarvo8
