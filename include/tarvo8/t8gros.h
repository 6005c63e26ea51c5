/* Entry routine of the leveling-network computation: one call is one complete run. */
#ifndef TARVO8_T8GROS_H
#define TARVO8_T8GROS_H

#include <stdint.h>

#if defined(__GNUC__)
#define TARVO8_EXPORT __attribute__((visibility("default")))
#else
#define TARVO8_EXPORT
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* IERR: error code of the run (0 success). CMELD: 4 message lines of 132 bytes each,
 * Latin-1, blank-filled. CINI: path of the INI file, 256 bytes blank-padded.
 * LCINI: bytes of CINI that are read, at most 256 (a shorter path is taken as padded with
 * blanks). LCMELD: below 132, CMELD is 4 lines of LCMELD bytes each, every message line cut
 * to that length; 132 or more keeps 4 x 132 bytes. A null length counts as the full size.
 * Calls are served one at a time: a call made while another one runs (on another thread)
 * waits until that one has returned. No exception leaves the routine: a run that runs out of
 * memory ends with IERR 82, one stopped by any other internal failure with 83, its message in
 * line 1 and every file closed. Result files get their names only when the run succeeds.
 * A program that lets a run write into a pipe or under a file-size limit should ignore
 * SIGPIPE and SIGXFSZ, as the host program tarvo8 does: the run then ends with IERR 92
 * instead of the signal ending the program half-way. */
TARVO8_EXPORT void T8GROS(int32_t* IERR, char* CMELD, const int32_t* LCMELD, const char* CINI,
                          const int32_t* LCINI);

#ifdef __cplusplus
}
#endif

#endif
