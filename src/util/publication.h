// Publication of result files.
//
// A result file is bound for a name. When its output is opened, the name is claimed: what
// stands there is noted, either nothing or a regular file, which is then held locked for the
// rest of the run (another run finds the lock and refuses). The new file is written under a
// temporary name "NAME.tarvo8-PID-N.tmp" in the folder of the file it is bound for, locked as
// well, with the permission bits and, where the running user may, the group of the file it
// will replace.
//
// A run that succeeded gives its result files their names together, and only where each name
// still holds what the run found there: a name that was free is given without replacing
// anything (so that of two runs naming one new file at most one succeeds), a name that held
// a file is given only while it holds that very file. The free names go first, then the
// replacements; a naming that fails takes back the names given in the same step, so that the
// files get their names all or none (where the file system cannot swap two names at once,
// replacements already made stay). Then the folders are synced, so that the names survive a
// power loss.
//
// A run that failed leaves an empty file under each name that held one, and nothing under a
// name that was free; it never leaves an earlier run's result under the name. The refusals
// that touch nothing release their claims and remove their temporary files.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <string>

#include "util/file_identity.h"

namespace tarvo8 {

struct Claim {
  bool never_replace = false;  // the name must be free, now and when it is given
  bool given = false;          // the name was given in the current step
  bool swapped = false;        // given by swapping: the temporary name holds the old file
  int held_fd = -1;            // the file found under the name, locked; -1 when it was free
  FileIdentity found;          // that file
  FileIdentity temp_id;        // the temporary file
  mode_t mode = 0;             // permission bits of the file found
  gid_t gid = 0;               // its group
  std::string name;            // the name as the run spells it
  std::string target;          // absolute name the file gets, links followed
  std::string temp;            // absolute temporary name, empty while there is none
  std::string temp_shown;      // the temporary name as messages show it

  bool active() const { return !target.empty(); }
};

// Looks at the name: for never_replace a name that exists (a dangling link too) gives EEXIST;
// otherwise its links are followed, an existing regular file is opened for writing (so that
// one the run may not write is refused as before) and noted, and the absolute target name is
// set. 0 or an error number; the claim is then inactive.
int32_t claim_name(Claim& c, const char* path, bool never_replace);

// Locks the file found under the name: 0, kOpenLocked or an error number.
int32_t hold_claim(Claim& c);

// Makes the temporary file: a name that is neither the target of this claim nor of any of
// `others`, created exclusively and locked. The descriptor, or -1 with *err set.
int make_temporary(Claim& c, const Claim* const* others, int n_others, int32_t* err);

// Whether the name still holds what the claim found, and the temporary file is still the
// run's own. False when another file has taken the name or the temporary name meanwhile.
bool claim_holds(const Claim& c);

// Gives the claims their names together. 0, or the error of the naming that failed, whose
// index goes to *failed; the names given before it are taken back and every temporary file
// stays. On success the folders are synced and the claims released.
int32_t give_names(Claim* const* cs, int n, int* failed);

// A failed run: an empty file under a name that held one (if it still does), nothing under a
// name that was free. The claim is released.
void empty_name(Claim& c);

// Releases the claim: the temporary file is removed (keep_temporary: left where it is) and
// the held file's lock let go.
void release_claim(Claim& c, bool keep_temporary = false);

}  // namespace tarvo8
