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
 * Latin-1, blank-filled. CINI: path of the INI file, 256 bytes blank-padded. The two
 * lengths are accepted and not used. */
TARVO8_EXPORT void T8GROS(int32_t* IERR, char* CMELD, const int32_t* LCMELD, const char* CINI,
                          const int32_t* LCINI);

#ifdef __cplusplus
}
#endif

#endif
