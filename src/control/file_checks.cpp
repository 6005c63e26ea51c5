/*
 * Turns trouble with the run's files into an error code and message lines. Before anything is
 * opened for writing, check_outputs_apart compares the file names; after opens,
 * end_on_file_failure reads the failure the unit table remembers and picks the code by its kind.
 * Apart from the update file's name being taken, each report goes through refuse, which fills
 * CMELD and sets IERR together.
 */
#include "control/file_checks.h"

#include <string>

#include "control/error_codes.h"
#include "control/messages.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Dereferences f.name, so the caller must pass an entry that has one. Key INI-DATEI with EINGABE
// gives " *** EINGABE (INI-DATEI)= " and then the 60 columns of name60.
std::string named(std::string_view what, const NamedFile& f) {
  return std::string(" *** ") + std::string(what) + " (" + std::string(f.key) + ")= " + name60(*f.name);
}

bool given(const NamedFile& f) { return f.name != nullptr && !f.name->is_blank(); }

// Blanks CMELD first so that no line of an earlier message stays beside the new ones; STOLIN comes
// last, once all three lines are set.
void refuse(int32_t& IERR, Cmeld& CMELD, int32_t code, std::string_view head, const std::string& l2,
            const std::string& l3) {
  CMELD.blank();
  set_meld(CMELD, 1, head);
  set_meld(CMELD, 2, l2);
  set_meld(CMELD, 3, l3);
  IERR = code;
  STOLIN(CMELD);
}

}  // namespace

std::string name60(const Text<256>& name) {
  char disp[60];
  STAUCH(name.data(), 256, disp, 60);
  // The cast matters where char is signed: an umlaut byte such as 0xDC would be negative there,
  // fall below 0x20 and turn into '?'.
  for (char& c : disp) {
    if (static_cast<unsigned char>(c) < 0x20) c = '?';
  }
  return std::string(disp, 60);
}

void refuse_output_is_input(int32_t& IERR, Cmeld& CMELD, const NamedFile& out, const NamedFile& in) {
  refuse(IERR, CMELD, kOutputIsInput,
         " *** AUSGABEDATEI IST ZUGLEICH EINGABEDATEI: ES WIRD NICHTS GESCHRIEBEN **STOP", named("AUSGABE", out),
         named("EINGABE", in));
}

void refuse_outputs_one_file(int32_t& IERR, Cmeld& CMELD, const NamedFile& first, const NamedFile& second) {
  refuse(IERR, CMELD, kOutputsOneFile,
         " *** ZWEI AUSGABEDATEIEN SIND DIESELBE DATEI: ES WIRD NICHTS GESCHRIEBEN **STOP", named("AUSGABE", first),
         named("AUSGABE", second));
}

void refuse_output_locked(int32_t& IERR, Cmeld& CMELD, const NamedFile& out) {
  refuse(IERR, CMELD, kOutputLocked,
         " *** AUSGABEDATEI IST VON EINEM ANDEREN LAUF GESPERRT: ES WIRD NICHTS GESCHRIEBEN **STOP",
         named("AUSGABE", out), "");
}

void refuse_output_is_standard_stream(int32_t& IERR, Cmeld& CMELD, const NamedFile& out) {
  refuse(IERR, CMELD, kOutputIsStandardStream,
         " *** AUSGABEDATEI IST DIE STANDARDAUSGABE DES PROGRAMMS: ES WIRD NICHTS GESCHRIEBEN **STOP",
         named("AUSGABE", out), "");
}

void update_file_message(Cmeld& CMELD) {
  // The literal is split after \xDC because a hex escape takes in every hex digit that follows,
  // and the 'b' and 'e' of the word are such digits.
  set_meld(CMELD, 1, " Die \xDC" "bernahmedatei existiert bereits!");
  set_meld(CMELD, 2, " Sie wird aus Sicherheitsgr\xFC" "nden von");
  set_meld(CMELD, 3, " TARVO nicht \xFC" "berschrieben! (Modul STEUER)");
}

// Leaves IERR and CMELD untouched when it returns true. Entries without a name or with a blank one
// are skipped.
bool check_outputs_apart(int32_t& IERR, Cmeld& CMELD, const NamedFile* inputs, int n_inputs,
                         const NamedFile* outputs, int n_outputs) {
  for (int i = 0; i < n_outputs; ++i) {
    const NamedFile& out = outputs[i];
    if (!given(out)) continue;
    for (int j = 0; j < n_inputs; ++j) {
      if (!given(inputs[j]) || !same_file(out.name->view(), inputs[j].name->view())) continue;
      refuse_output_is_input(IERR, CMELD, out, inputs[j]);
      return false;
    }
    // Starting at i + 1 compares each pair once and never an output with itself: three outputs
    // give 0-1, 0-2 and 1-2.
    for (int j = i + 1; j < n_outputs; ++j) {
      if (!given(outputs[j]) || !same_file(out.name->view(), outputs[j].name->view())) continue;
      refuse_outputs_one_file(IERR, CMELD, out, outputs[j]);
      return false;
    }
  }
  return true;
}

bool end_on_file_failure(int32_t& IERR, Cmeld& CMELD, UnitTable& units, Listing* lst) {
  const UnitFailure& f = units.failure();
  if (f.kind == UnitFailure::None) return false;
  // These codes mean the failure has already been turned into a message. Any other code is
  // overwritten: a run that ends with 60 while a read error is remembered returns 91.
  if (IERR == kLineTooLong || IERR == kReadError || IERR == kWriteError || IERR == kNameTakenMeanwhile) {
    return false;  // reported
  }
  // Code 48 counts as reported only together with NameTaken; a write error remembered beside it
  // still replaces it with 92.
  if (IERR == kOpenUpdateFile && f.kind == UnitFailure::NameTaken) return false;
  const std::string file = " *** DATEINAME= " + name60(f.name);
  int last = 3;  // the last message line that goes to the listing
  switch (f.kind) {
    case UnitFailure::LongLine:
      refuse(IERR, CMELD, kLineTooLong, " *** ZEILE LAENGER ALS 65536 BYTES IN EINGABEDATEI **STOP", file,
             std::string(Rec().A(" *** ZEILE= ").I(f.line, 12).view()));
      break;
    case UnitFailure::ReadError:
      refuse(IERR, CMELD, kReadError, " *** LESEFEHLER IN EINGABEDATEI **STOP", file,
             std::string(Rec().A(" *** ZEILE= ").I(f.line, 12).A("   IOSTAT= ").I(f.err, 5).view()));
      break;
    case UnitFailure::NameLost:
      refuse(IERR, CMELD, kNameTakenMeanwhile,
             " *** NAME DER ERGEBNISDATEI INZWISCHEN ANDERWEITIG BELEGT: NICHTS ERSETZT **STOP", file,
             " *** ERGEBNIS BLEIBT IN DATEI= " + name60(f.kept_in));
      break;
    case UnitFailure::NameTaken:  // a file has appeared under the register update file's name
      // Does the work of refuse by hand, because this message has a fourth line that must be in
      // place before STOLIN runs.
      CMELD.blank();
      update_file_message(CMELD);
      set_meld(CMELD, 4, " *** ERGEBNIS BLEIBT IN DATEI= " + name60(f.kept_in));
      IERR = kOpenUpdateFile;
      STOLIN(CMELD);
      last = 4;
      break;
    default:
      refuse(IERR, CMELD, kWriteError, " *** SCHREIBFEHLER IN AUSGABEDATEI, DATEI UNVOLLSTAENDIG **STOP", file,
             std::string(Rec().A(" *** IOSTAT= ").I(f.err, 5).view()));
      break;
  }
  // The listing takes the lines unless it is the file that failed.
  if (lst != nullptr && f.unit != lst->kanal.IOUT && units.is_output(lst->kanal.IOUT) &&
      units.error(lst->kanal.IOUT) == 0) {
    lst->write(" ");
    list_meld(*lst, CMELD, 1, last);
  }
  return true;
}

}  // namespace tarvo8
