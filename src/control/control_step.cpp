#include "control/control_step.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdio>
#include <ctime>
#include <string>
#include <utility>

#include "control/control_line.h"
#include "control/error_codes.h"
#include "control/file_checks.h"
#include "control/ini_reader.h"
#include "control/messages.h"
#include "control/misclosure_adapter.h"
#include "control/page_control.h"
#include "control/title_page.h"
#include "outside/coordinates.h"
#include "util/conversions.h"
#include "util/record.h"

namespace tarvo8 {

RunClock system_clock_now() {
  RunClock c{};
  const std::time_t t = std::time(nullptr);
  std::tm tm{};
  localtime_r(&t, &tm);
  char buf[48];
  std::snprintf(buf, sizeof buf, "%04d%02d%02d", (tm.tm_year + 1900) % 10000, tm.tm_mon + 1, tm.tm_mday);
  std::copy_n(buf, 8, c.CDAT);
  std::snprintf(buf, sizeof buf, "%02d%02d%02d", tm.tm_hour, tm.tm_min, tm.tm_sec);
  std::copy_n(buf, 6, c.CZEIT);
  return c;
}

namespace {

constexpr const char* kSection = "Tarvo";
constexpr std::string_view kPrimaryKey = "NAME PRIM\xE4" "RE PUNKTDATEI";
constexpr std::string_view kSecondaryKey = "NAME SEKUND\xE4" "RE PUNKTDATEI";
constexpr const char* kMon = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// Switch value outside lo..hi (negative values count as outside) replaced by `to`.
void clamp_switch(SCHALT& s, int i, int lo, int hi, int to) {
  if (s.LOP(i) < lo || s.LOP(i) > hi) s.LOP(i) = to;
}

constexpr std::string_view kSectionsKey = "NAME STRECKENDATEI";

// A file name that part 9 reads: its INI key, where it goes, and whether the run opens the
// file by that name (a blank name opens none, whatever this says).
struct FileKey {
  std::string_view key;
  Text<256>* name;
  bool opened;
};

// A name with a control byte opens no file: line 4 names the key it came from.
void name_key_line(Cmeld& CMELD, const Text<256>& name, std::string_view key) {
  if (has_control_byte(name.view())) {
    set_meld(CMELD, 4, std::string(" *** STEUERZEICHEN IM DATEINAMEN (") + std::string(key) + ")");
  }
}

// The open-failure block: lines 1 to 3; line 4 for a name with a control byte.
void open_failure(Cmeld& CMELD, int32_t iostat, const Text<256>& name, std::string_view key) {
  set_meld(CMELD, 1, " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP");
  set_meld(CMELD, 2, Rec().A(" *** IOSTAT= ").I(iostat, 5).view());
  set_meld(CMELD, 3, " *** DATEINAME= " + name60(name));
  name_key_line(CMELD, name, key);
}

void read_key(UnitTable& u, int32_t IINI, std::string_view key, Text<256>& value) {
  GETPRO(u, IINI, kSection, key, value.data(), 256);
}

// Reads the next line of the sections file into a blank-filled field. False at the end of
// the file or on a read error.
template <int N>
bool read_sections_line(UnitTable& u, int32_t unit, Text<N>& field) {
  char buf[256];
  int len = 0;
  field.blank();
  if (u.read_line(unit, buf, 256, len) != kReadOk) return false;
  field.put(1, std::string_view(buf, static_cast<std::size_t>(len)));
  return true;
}

// The step's numbered parts, in their order. Each part that can fail returns false after it
// has set IERR and the message lines; the step then ends.
class ControlStep {
 public:
  ControlStep(int32_t& IERR, Cmeld& CMELD, int32_t ISEKD, int32_t IINI, ControlBlocks& b)
      : IERR_(IERR), CMELD_(CMELD), ISEKD_(ISEKD), IINI_(IINI), b_(b), u_(b.units), s_(b.schalt),
        CARB_(b.titel.CARB), lst_{b.units, b.kanal, b.seikon, b.titel} {}

  void run(const Text<256>& CINI, const RunClock& clock) {
    start(clock);
    if (!open_ini(CINI) || !refuse_cut_names(CINI, &kSectionsKey, 1) || !open_sections() || !read_title_line() ||
        !read_control_line() || !check_update_with_diagnosis()) {
      return;
    }
    normalise_course_and_height_status();
    set_height_formats();
    read_file_names();
    if (!refuse_cut_names_of_opened_files(CINI) || !check_names_openable() ||
        !check_outputs_apart_from_inputs(CINI) || !check_update_file_free() || !open_listing_and_files(CINI)) {
      return;
    }
    print_title_page_and_first_switches();
    print_limits_and_middle_switches();
    if (!open_secondary()) return;
    print_last_switches_and_set_page_length();
  }

 private:
  void fail(int32_t code) {
    IERR_ = code;
    STOLIN(CMELD_);
  }

  // An open failure after the listing is open is also listed.
  void listed_failure(int32_t ios, const Text<256>& name, std::string_view key, int32_t code) {
    open_failure(CMELD_, ios, name, key);
    list_meld(lst_, CMELD_, 1, CMELD_(4).is_blank() ? 3 : 4);
    fail(code);
  }

  // 1. Title line date and time, page state, switches and file names.
  void start(const RunClock& clock) {
    CARB_.blank();
    const std::string_view CDAT(clock.CDAT, 8);
    const std::string_view CZEIT(clock.CZEIT, 6);
    int month = (CDAT[4] - '0') * 10 + (CDAT[5] - '0');
    if (month < 1 || month > 12) month = 1;
    std::string DATUM;
    DATUM += CDAT.substr(6, 2);
    DATUM += '-';
    DATUM += std::string_view(kMon).substr(static_cast<std::size_t>(3 * month - 3), 3);
    DATUM += '-';
    DATUM += CDAT.substr(2, 2);
    std::string ZEIT;
    ZEIT += CZEIT.substr(0, 2);
    ZEIT += ':';
    ZEIT += CZEIT.substr(2, 2);
    ZEIT += ':';
    ZEIT += CZEIT.substr(4, 2);
    CARB_.put(66, DATUM);
    CARB_.put(76, std::string_view(ZEIT).substr(0, 5));
    b_.seikon.NSEITE = 0;
    b_.seikon.LREST = 0;
    b_.seikon.LPAGE = 40;
    b_.seikon.IFORM = 1;
    b_.seikon.LPAGEV = 66;
    for (int i = 1; i <= 50; ++i) s_.LOP(i) = 0;
    f_ = RunFiles{};
  }

  // 2. INI file.
  bool open_ini(const Text<256>& CINI) {
    if (u_.open(IINI_, CINI.view(), OpenStatus::Existing) == 0) return true;
    set_meld(CMELD_, 1, " Fehler beim OPEN der *.INI-Datei!");
    fail(kIniOpen);
    return false;
  }

  // A file name that GETPRO would cut at column 256 names another file than the one meant:
  // the first of keys[0..n-1] whose line goes on beyond that column ends the run before the
  // file is opened. Their names only; every other value is read cut to its field.
  bool refuse_cut_names(const Text<256>& CINI, const std::string_view* keys, int32_t n) {
    const int32_t k = key_beyond_columns(u_, IINI_, kSection, keys, n);
    if (k < 0) return true;
    set_meld(CMELD_, 1, " *** WERT IN DER INI-DATEI LAENGER ALS 256 SPALTEN **STOP");
    set_meld(CMELD_, 2, std::string(" *** SCHLUESSEL= ") + std::string(keys[k]));
    set_meld(CMELD_, 3, " *** DATEINAME= " + name60(CINI));
    fail(kIniValueTooLong);
    return false;
  }

  // After 9: the names of the files that parts 10 and 20 open, before any output is touched.
  // A name cut to blanks counts too: the file it meant would be left out without a word.
  bool refuse_cut_names_of_opened_files(const Text<256>& CINI) {
    FileKey files[kMaxFileKeys];
    const int32_t n = file_keys(files);
    std::string_view keys[kMaxFileKeys];
    int32_t m = 0;
    for (int32_t i = 0; i < n; ++i) {
      if (files[i].opened) keys[m++] = files[i].key;
    }
    return refuse_cut_names(CINI, keys, m);
  }

  // 3. Sections file.
  bool open_sections() {
    read_key(u_, IINI_, kSectionsKey, f_.strd);
    const int32_t ios = u_.open(b_.kanal.ISTRD, f_.strd.view(), OpenStatus::Existing);
    if (ios == 0) return true;
    open_failure(CMELD_, ios, f_.strd, kSectionsKey);
    fail(kOpenSections);
    return false;
  }

  // 4. Title line; a line not in the form "JJ/" moves right behind "00/00 ".
  bool read_title_line() {
    Text<256> first;
    if (!read_sections_line(u_, b_.kanal.ISTRD, first)) {
      set_meld(CMELD_, 1, " **** STRECKENDATEI ENDET VOR DER TITELZEILE ****");
      fail(kNoTitleLine);
      return false;
    }
    CARB_.put(1, first.sub(1, 56));
    int32_t year = 0;
    const bool whole = ITSZAL(CARB_.data(), 2) == 2 && read_I(CARB_.sub(1, 2), year) == 0;
    if (!(whole && year >= 0 && CARB_(3) == '/')) {
      const Text<30> CHIL(CARB_.sub(1, 30));
      CARB_.put(1, "00/00 ");
      CARB_.put(7, CHIL.view());
      CARB_(37) = ' ';
      repaired_ = true;
    }
    return true;
  }

  // 5. Control line, after any comment lines.
  bool read_control_line() {
    Text<256> CWORK;
    for (;;) {
      Text<80> line;
      if (!read_sections_line(u_, b_.kanal.ISTRD, line)) {
        set_meld(CMELD_, 1, " **** STRECKENDATEI ENDET VOR DER STEUERZEILE ****");
        fail(kNoControlLine);
        return false;
      }
      CWORK.blank();
      CWORK.put(1, line.view());
      STALIN(1, CWORK.data(), s_);
      const char c1 = CWORK(1);
      if (c1 == 'K' || c1 == 'k') {
        STALIN(2, CWORK.data(), s_);
        return true;
      }
      if (c1 == 'C' || c1 == 'c') continue;
      return read_fixed_form(CWORK);
    }
  }

  // The 40 two-column fields of the fixed form; switches 41 to 50 keep 0.
  bool read_fixed_form(const Text<256>& CWORK) {
    for (int i = 1; i <= 40; ++i) {
      int32_t v = 0;
      if (read_I(CWORK.sub(2 * i - 1, 2 * i), v) != 0) {
        set_meld(CMELD_, 1, Rec().A(" **** STEUERZEILE FEHLERHAFT: SPALTEN ").I(2 * i - 1, 2).A("-").I(2 * i, 2)
                                .A(" (STEUERPARAMETER ").I(i, 2).A(") SIND KEINE GANZE ZAHL ****").view());
        fail(kBadControlField);
        return false;
      }
      s_.LOP(i) = v;
    }
    for (int i = 41; i <= 50; ++i) s_.LOP(i) = 0;
    return true;
  }

  // 6. Result files, and the diagnosis computation that may not update the record.
  bool check_update_with_diagnosis() {
    if (s_.LOP(7) != 0 && s_.LOP(7) != 1 && s_.LOP(7) != 2) s_.LOP(7) = 3;
    if (!(s_.LOP(7) == 3 && s_.LOP(2) == 1)) return true;
    set_meld(CMELD_, 1, " Datei zur Fortfuehrung des Nachweises nicht");
    set_meld(CMELD_, 2, " bei Diagnoseausgleichung erlaubt!");
    set_meld(CMELD_, 3, "(Schalter 2 auf 1 und Schalter 7 auf 3 ist nicht erlaubt)");
    fail(kDiagnosisWithUpdate);
    return false;
  }

  // 7. Switches 9, 10, 40 and the height status, which sets the gravity reduction.
  void normalise_course_and_height_status() {
    if (s_.LOP(9) != 1) s_.LOP(9) = 1;
    clamp_switch(s_, 10, 0, 3, 0);
    clamp_switch(s_, 40, 0, 4, 2);
    switch (s_.LOP(40)) {
      case 0: CARB_.put(82, "HOEHENSTATUS 100 "); s_.LOP(3) = 1; break;
      case 1: CARB_.put(82, "HOEHENSTATUS 140 "); s_.LOP(3) = 1; break;
      case 2: CARB_.put(82, "HOEHENSTATUS 160 "); s_.LOP(3) = 2; break;
      case 3: CARB_.put(82, "EIGENER STATUS   "); break;
      default: CARB_.put(82, "HOEHENSTATUS 170 "); s_.LOP(3) = 2; break;
    }
    clamp_switch(s_, 3, 0, 2, 1);
  }

  // 8. Height formats and the factor of the integer heights.
  void set_height_formats() {
    const bool four = s_.LOP(34) == 4;
    b_.hform.FMTH_W = four ? 9 : 8;
    b_.hform.FMTH_D = four ? 4 : 3;
    b_.hform.FMTI_W = four ? 9 : 8;
    b_.hfakt.HFAK = four ? 10000.0 : 1000.0;
  }

  // A diagnosis computation writes no new heights: the procedure point file of switch 7 = 2
  // is not opened, although its name is read.
  bool new_heights_barred() const { return s_.LOP(2) == 1 && s_.LOP(7) == 2; }

  static constexpr int32_t kMaxFileKeys = 8;

  // The file names that part 9 reads, as the switches ask for them, in its order. The
  // secondary point file's name is among them (it is opened in part 20), so that the checks
  // before part 10 know every input.
  int32_t file_keys(FileKey (&files)[kMaxFileKeys]) {
    int32_t n = 0;
    auto add = [&](std::string_view key, Text<256>& name, bool opened) { files[n++] = {key, &name, opened}; };
    add("NAME SCHLUESSELDATEI", f_.schl, true);
    add(kPrimaryKey, f_.pktd, true);
    add("NAME ERGEBNIS BER", f_.ber, true);
    if (s_.LOP(7) == 1) add("NAME ERGEBNIS ALT", f_.datn, true);
    if (s_.LOP(7) == 2) add("NAME ERGEBNIS NEU", f_.datn, !new_heights_barred());
    if (s_.LOP(7) == 3) add("NAME ERGEBNIS UPR", f_.datu, true);
    if (s_.LOP(9) != 0 || s_.LOP(10) == 3) add("NAME ERGEBNIS ZEI", f_.datz, true);
    if (s_.LOP(3) == 2) add("NAME ERGEBNIS SWE", f_.datl, true);
    if (s_.LOP(20) != 0) add(kSecondaryKey, f_.sekd, true);
    return n;
  }

  // 9. The other file names, and the key-data title and date shown on the title page.
  void read_file_names() {
    FileKey files[kMaxFileKeys];
    const int32_t n = file_keys(files);
    for (int32_t i = 0; i < n; ++i) read_key(u_, IINI_, files[i].key, *files[i].name);
    read_key(u_, IINI_, "NAME SCHLUESSELDATEITITEL", f_.schlt);
    GETPRO(u_, IINI_, kSection, "DATUM SCHLUESSELDATEITITEL", f_.schld.data(), 19);
  }

  bool procedure_file_wanted() const { return f_.datn(1) != ' ' && !new_heights_barred(); }

  // The inputs and the outputs of the run by their names; a file the run does not open has a
  // blank name here. The outputs stand in the order of their opens.
  std::array<NamedFile, 5> input_files(const Text<256>& CINI) const {
    return {{{&CINI, "INI-DATEI"},
             {&f_.strd, kSectionsKey},
             {&f_.pktd, kPrimaryKey},
             {&f_.schl, "NAME SCHLUESSELDATEI"},
             {s_.LOP(20) != 0 ? &f_.sekd : &none_, kSecondaryKey}}};
  }
  std::array<NamedFile, 5> output_files() const {
    return {{{&f_.ber, "NAME ERGEBNIS BER"},
             {f_.datu(1) != ' ' ? &f_.datu : &none_, "NAME ERGEBNIS UPR"},
             {procedure_file_wanted() ? &f_.datn : &none_, s_.LOP(7) == 1 ? "NAME ERGEBNIS ALT" : "NAME ERGEBNIS NEU"},
             {f_.datz(1) != ' ' ? &f_.datz : &none_, "NAME ERGEBNIS ZEI"},
             {f_.datl(1) != ' ' ? &f_.datl : &none_, "NAME ERGEBNIS SWE"}}};
  }

  // After 9: a name with a control byte (a NUL would end it early) opens no file; it ends the
  // run with the code of its file before any output is touched, its key in line 4.
  bool check_names_openable() {
    const std::array<NamedFile, 5> out = output_files();
    const std::array<NamedFile, 5> in = input_files(none_);
    // The files of part 10 in their order, and the secondary point file.
    const std::pair<NamedFile, int32_t> files[] = {
        {out[0], kOpenListing},     {in[2], kOpenPrimary}, {in[3], kOpenKeyFile}, {out[1], kOpenUpdateFile},
        {out[2], kOpenProcedureFile}, {out[3], kOpenNetMap}, {out[4], kOpenGravityFile}, {in[4], kOpenSecondary},
    };
    for (const auto& [f, code] : files) {
      if (!has_control_byte(f.name->view())) continue;
      if (code == kOpenUpdateFile) {
        update_file_message(CMELD_);
      } else if (code == kOpenSecondary) {
        secondary_failure_lines();
      } else {
        open_failure(CMELD_, EINVAL, *f.name, f.key);
      }
      name_key_line(CMELD_, *f.name, f.key);
      fail(code);
      return false;
    }
    return true;
  }

  // Before part 10: no output may overwrite an input or another output of the run (a listing
  // named like the register update file would empty it before its own check refuses it).
  bool check_outputs_apart_from_inputs(const Text<256>& CINI) {
    const std::array<NamedFile, 5> in = input_files(CINI);
    const std::array<NamedFile, 5> out = output_files();
    return check_outputs_apart(IERR_, CMELD_, in.data(), 5, out.data(), 5);
  }

  // Before part 10: the register update file is never overwritten, and an existing one ends
  // the run before the listing of the run that wrote it is touched.
  bool check_update_file_free() {
    if (f_.datu(1) == ' ' || !name_taken(f_.datu.view())) return true;
    update_file_message(CMELD_);
    fail(kOpenUpdateFile);
    return false;
  }

  // 10. Listing, input and result files; then the weights and the weight mode. Every output is
  // opened, compared with the files of the run by the file it reaches, and locked before any
  // of them loses a byte: the listing keeps its bytes until its first record, and the result
  // files are written under temporary names. A clash or a lock ends the run at once; the
  // other failures keep their order: listing, primary point file, key file, result files.
  bool open_listing_and_files(const Text<256>& CINI) {
    const KANAL& k = b_.kanal;
    const std::array<NamedFile, 5> in = input_files(CINI);
    const FileIdentity ids[5] = {u_.identity(IINI_), u_.identity(k.ISTRD), file_identity(f_.pktd.view()),
                                 file_identity(f_.schl.view()),
                                 s_.LOP(20) != 0 ? file_identity(f_.sekd.view()) : FileIdentity{}};
    const std::array<NamedFile, 5> out = output_files();
    const int32_t unit[5] = {k.IOUT, k.IDATU, k.IDATN, k.IDATZ, k.IDATL};
    const OpenStatus status[5] = {OpenStatus::InPlace, OpenStatus::NewResult, OpenStatus::Result, OpenStatus::Result,
                                  OpenStatus::Result};
    const int32_t code[5] = {kOpenListing, kOpenUpdateFile, kOpenProcedureFile, kOpenNetMap, kOpenGravityFile};
    int32_t ios[5] = {0, 0, 0, 0, 0};
    // A refusal touches nothing: the outputs opened before it are closed as they were found
    // (a listing this run created goes again, no name loses its file).
    auto withdraw = [&] {
      for (const int32_t u : unit) u_.close(u);
      return false;
    };
    for (int i = 0; i < 5; ++i) {
      if (i > 0 && out[i].name->is_blank()) continue;
      OutputGuard guard{ids, 5};
      ios[i] = u_.open(unit[i], out[i].name->view(), status[i], i == 0, &guard);
      if (ios[i] == kOpenLocked) {
        refuse_output_locked(IERR_, CMELD_, out[i]);
        return withdraw();
      }
      if (ios[i] == kOpenStandard) {
        refuse_output_is_standard_stream(IERR_, CMELD_, out[i]);
        return withdraw();
      }
      if (ios[i] == kOpenClash && guard.clash_input >= 0) {
        refuse_output_is_input(IERR_, CMELD_, out[i], in[static_cast<std::size_t>(guard.clash_input)]);
        return withdraw();
      }
      if (ios[i] == kOpenClash) {
        const int j = static_cast<int>(std::find(unit, unit + 5, guard.clash_unit) - unit);
        refuse_outputs_one_file(IERR_, CMELD_, out[static_cast<std::size_t>(j < 5 ? j : 0)], out[i]);
        return withdraw();
      }
      if (i == 0 && ios[i] != 0) {
        open_failure(CMELD_, ios[i], f_.ber, out[0].key);
        fail(kOpenListing);
        return false;
      }
    }
    if (const int32_t e = u_.open(k.IPKTD, f_.pktd.view(), OpenStatus::Existing); e != 0) {
      listed_failure(e, f_.pktd, kPrimaryKey, kOpenPrimary);
      return false;
    }
    if (const int32_t e = u_.open(k.ISCHD, f_.schl.view(), OpenStatus::Existing); e != 0) {
      listed_failure(e, f_.schl, "NAME SCHLUESSELDATEI", kOpenKeyFile);
      return false;
    }
    for (int i = 1; i < 5; ++i) {
      if (ios[i] == 0) continue;
      if (code[i] == kOpenUpdateFile) {  // not listed: the listing keeps what it held
        update_file_message(CMELD_);
        fail(kOpenUpdateFile);
        return withdraw();
      } else {
        listed_failure(ios[i], *out[i].name, out[i].key, code[i]);
      }
      return false;
    }
    b_.ausgl.GEWF = s_.LOP(1) != 0 ? 10.0 : 1.0;
    CARB_.put(60, s_.LOP(2) == 0 ? "INDV" : s_.LOP(2) == 1 ? "DIAG" : "ZWNG");
    return true;
  }

  // 11 to 15. Title page, repair warning, switches 1 to 9 with the gross-error reference
  // value and the order of the limits.
  void print_title_page_and_first_switches() {
    print_title_page(lst_, f_);
    if (repaired_) print_repair_warning(lst_);
    print_switches_1_to_5(lst_, s_);
    b_.ausgl.GFSUCH = 0.0001 * s_.LOP(6);
    if (b_.ausgl.GFSUCH < 0.00001) b_.ausgl.GFSUCH = 0.001;
    clamp_switch(s_, 8, 0, 9, 1);
    print_switches_6_to_9(lst_, s_, b_.ausgl.GFSUCH);
  }

  // 16 to 19. Key of the permissible limits and its formula texts; order 7 has no limits
  // for the run.
  void print_limits_and_middle_switches() {
    const int32_t land_before = s_.LOP(19);
    Text<256> CLAN;
    int32_t ist_land = 0;
    WEXALLAND(s_.LOP(19), CLAN, ist_land);
    Text<256> loop_formula;
    Text<256> line_formula;
    int32_t ist = 0;
    WEXALORD(s_.LOP(19), s_.LOP(8), 2, loop_formula, ist);
    WEXALORD(s_.LOP(19), s_.LOP(8), 3, line_formula, ist);
    const KeyLines keys = build_key_lines(s_, ist_land, land_before, CLAN, loop_formula, line_formula);
    if (s_.LOP(8) == 7) s_.LOP(8) = 0;
    print_switch_10(lst_, s_, keys);
    print_switches_20_21(lst_, s_);
  }

  // The two lines of a secondary point file that cannot be opened.
  void secondary_failure_lines() {
    set_meld(CMELD_, 1, " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP");
    set_meld(CMELD_, 2, std::string(" *** DATEINAME= ") + std::string(Text<60>("NACHWEISDATEI").view()));
  }

  // 20. Secondary point file.
  bool open_secondary() {
    if (s_.LOP(20) == 0 || u_.open(ISEKD_, f_.sekd.view(), OpenStatus::Existing) == 0) return true;
    secondary_failure_lines();
    list_meld(lst_, CMELD_, 1, 2);
    fail(kOpenSecondary);
    return false;
  }

  // 21 to 23. The rest of the switch listing; the page length counts from here on.
  void print_last_switches_and_set_page_length() {
    print_switches_22_to_40(lst_, s_);
    if (s_.LOP(40) == 3) print_own_status(lst_, s_);
    const bool long_pages = s_.LOP(38) == 0;
    b_.seikon.LPAGE = long_pages ? 66 : 40;
    b_.seikon.IFORM = long_pages ? 0 : 1;
  }

  int32_t& IERR_;
  Cmeld& CMELD_;
  const int32_t ISEKD_;
  const int32_t IINI_;
  ControlBlocks& b_;
  UnitTable& u_;
  SCHALT& s_;
  Text<100>& CARB_;
  Listing lst_;
  RunFiles f_;
  const Text<256> none_;  // the name of a file the run does not open
  bool repaired_ = false;
};

}  // namespace

void STEUER(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, int32_t ISEKD, int32_t IINI,
            ControlBlocks& b, const RunClock& clock) {
  ControlStep(IERR, CMELD, ISEKD, IINI, b).run(CINI, clock);
}

}  // namespace tarvo8
