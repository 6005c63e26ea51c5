// Checks of the run's files beyond their opens: no output may be another file of the run or
// a file another run holds, and a file that failed after its open (a line beyond the bound,
// a read error, a write, flush or close error, a register update file whose name was taken)
// ends the run with a code that names it.
#pragma once

#include <cstdint>
#include <string_view>

#include "control/page_control.h"
#include "model/blocks.h"
#include "util/text.h"
#include "util/units.h"

namespace tarvo8 {

// One file of the run as the INI file names it: its name and the key it comes from.
struct NamedFile {
  const Text<256>* name;
  std::string_view key;  // the INI key, or "INI-DATEI" for the INI file itself
};

// Compares every output with every input and with every other output (same regular file, or
// the same name in one folder for files not yet there). On the first match IERR is set to 93
// (an output is an input) or 94 (two outputs are one file), message lines 1 to 3 name both,
// and false is returned; nothing has been opened for writing then.
bool check_outputs_apart(int32_t& IERR, Cmeld& CMELD, const NamedFile* inputs, int n_inputs,
                         const NamedFile* outputs, int n_outputs);

// A file name shortened to 60 characters by STAUCH, control bytes shown as '?'.
std::string name60(const Text<256>& name);

// IERR = 93: the output `out` is the input `in`; message lines 1 to 3 name both.
void refuse_output_is_input(int32_t& IERR, Cmeld& CMELD, const NamedFile& out, const NamedFile& in);
// IERR = 94: the outputs `first` and `second` are one file; message lines 1 to 3 name both.
void refuse_outputs_one_file(int32_t& IERR, Cmeld& CMELD, const NamedFile& first, const NamedFile& second);
// IERR = 80: another run holds the output `out` locked; message lines 1 and 2 name it.
void refuse_output_locked(int32_t& IERR, Cmeld& CMELD, const NamedFile& out);
// IERR = 85: the output `out` is the file the program's standard output or error writes to;
// message lines 1 and 2 name it.
void refuse_output_is_standard_stream(int32_t& IERR, Cmeld& CMELD, const NamedFile& out);
// The three message lines of a register update file that cannot be created (code 48).
void update_file_message(Cmeld& CMELD);

// When the unit table remembers a failure not yet reported: IERR = 90 (line beyond the
// bound), 91 (read error) or 92 (write, flush or close error), message lines 1 to 3 name the
// file (and the line, for input), and the same lines go to the listing when lst is given and
// the listing is not the file that failed. A register update file whose name was taken while
// the run wrote it gives IERR = 48, its three lines, and line 4 naming the temporary file it
// stays in; any other result file whose name no longer holds what the run found there gives
// IERR = 84, the file in line 2 and the temporary file in line 3. Returns true when it set IERR.
bool end_on_file_failure(int32_t& IERR, Cmeld& CMELD, UnitTable& units, Listing* lst);

}  // namespace tarvo8
