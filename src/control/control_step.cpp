#include "control/control_step.h"

#include <cstdio>
#include <ctime>
#include <string>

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
constexpr const char* kMon = "JANFEBMARAPRMAYJUNJULAUGSEPOCTNOVDEC";

// Switch value outside lo..hi (negative values count as outside) replaced by `to`.
void clamp_switch(SCHALT& s, int i, int lo, int hi, int to) {
  if (s.LOP(i) < lo || s.LOP(i) > hi) s.LOP(i) = to;
}

// The open-failure block: lines 1 to 3.
void open_failure(Cmeld& CMELD, int32_t iostat, const Text<256>& name) {
  set_meld(CMELD, 1, " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP");
  set_meld(CMELD, 2, Rec().A(" *** IOSTAT= ").I(iostat, 5).view());
  char disp[60];
  STAUCH(name.data(), 256, disp, 60);
  set_meld(CMELD, 3, std::string(" *** DATEINAME= ") + std::string(disp, 60));
}

void read_key(UnitTable& u, int32_t IINI, const char* key, Text<256>& value) {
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
    if (!open_ini(CINI) || !open_sections() || !read_title_line() || !read_control_line() ||
        !check_update_with_diagnosis()) {
      return;
    }
    normalise_course_and_height_status();
    set_height_formats();
    read_file_names();
    if (!check_outputs_apart_from_inputs(CINI) || !open_listing_and_files()) return;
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
  void listed_failure(int32_t ios, const Text<256>& name, int32_t code) {
    open_failure(CMELD_, ios, name);
    list_meld(lst_, CMELD_, 1, 3);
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

  // 3. Sections file.
  bool open_sections() {
    read_key(u_, IINI_, "NAME STRECKENDATEI", f_.strd);
    const int32_t ios = u_.open(b_.kanal.ISTRD, f_.strd.view(), OpenStatus::Existing);
    if (ios == 0) return true;
    open_failure(CMELD_, ios, f_.strd);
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

  // 9. The other file names. The secondary point file's name is read here already (it is
  // opened in part 20), so that the check before part 10 knows every input.
  void read_file_names() {
    read_key(u_, IINI_, "NAME SCHLUESSELDATEI", f_.schl);
    read_key(u_, IINI_, "NAME SCHLUESSELDATEITITEL", f_.schlt);
    GETPRO(u_, IINI_, kSection, "DATUM SCHLUESSELDATEITITEL", f_.schld.data(), 19);
    read_key(u_, IINI_, "NAME PRIM\xE4" "RE PUNKTDATEI", f_.pktd);
    read_key(u_, IINI_, "NAME ERGEBNIS BER", f_.ber);
    if (s_.LOP(7) == 1) read_key(u_, IINI_, "NAME ERGEBNIS ALT", f_.datn);
    if (s_.LOP(7) == 2) read_key(u_, IINI_, "NAME ERGEBNIS NEU", f_.datn);
    if (s_.LOP(7) == 3) read_key(u_, IINI_, "NAME ERGEBNIS UPR", f_.datu);
    if (s_.LOP(9) != 0 || s_.LOP(10) == 3) read_key(u_, IINI_, "NAME ERGEBNIS ZEI", f_.datz);
    if (s_.LOP(3) == 2) read_key(u_, IINI_, "NAME ERGEBNIS SWE", f_.datl);
    if (s_.LOP(20) != 0) read_key(u_, IINI_, "NAME SEKUND\xE4" "RE PUNKTDATEI", f_.sekd);
  }

  bool procedure_file_wanted() const { return f_.datn(1) != ' ' && !(s_.LOP(2) == 1 && s_.LOP(7) == 2); }

  // Before part 10: no output may overwrite an input or another output of the run (a listing
  // named like the register update file would empty it before its own check refuses it).
  bool check_outputs_apart_from_inputs(const Text<256>& CINI) {
    const Text<256> none;
    const NamedFile inputs[] = {
        {&CINI, "INI-DATEI"},
        {&f_.strd, "NAME STRECKENDATEI"},
        {&f_.pktd, "NAME PRIM\xE4" "RE PUNKTDATEI"},
        {&f_.schl, "NAME SCHLUESSELDATEI"},
        {s_.LOP(20) != 0 ? &f_.sekd : &none, "NAME SEKUND\xE4" "RE PUNKTDATEI"},
    };
    const NamedFile outputs[] = {
        {&f_.ber, "NAME ERGEBNIS BER"},
        {f_.datu(1) != ' ' ? &f_.datu : &none, "NAME ERGEBNIS UPR"},
        {procedure_file_wanted() ? &f_.datn : &none, s_.LOP(7) == 1 ? "NAME ERGEBNIS ALT" : "NAME ERGEBNIS NEU"},
        {f_.datz(1) != ' ' ? &f_.datz : &none, "NAME ERGEBNIS ZEI"},
        {f_.datl(1) != ' ' ? &f_.datl : &none, "NAME ERGEBNIS SWE"},
    };
    return check_outputs_apart(IERR_, CMELD_, inputs, 5, outputs, 5);
  }

  // 10. Listing, input and result files; then the weights and the weight mode.
  bool open_listing_and_files() {
    if (const int32_t ios = u_.open(b_.kanal.IOUT, f_.ber.view(), OpenStatus::Either, true); ios != 0) {
      open_failure(CMELD_, ios, f_.ber);
      fail(kOpenListing);
      return false;
    }
    if (const int32_t ios = u_.open(b_.kanal.IPKTD, f_.pktd.view(), OpenStatus::Existing); ios != 0) {
      listed_failure(ios, f_.pktd, kOpenPrimary);
      return false;
    }
    if (const int32_t ios = u_.open(b_.kanal.ISCHD, f_.schl.view(), OpenStatus::Existing); ios != 0) {
      listed_failure(ios, f_.schl, kOpenKeyFile);
      return false;
    }
    // The register update file is never overwritten.
    if (f_.datu(1) != ' ' && u_.open(b_.kanal.IDATU, f_.datu.view(), OpenStatus::New) != 0) {
      set_meld(CMELD_, 1, " Die \xDC" "bernahmedatei existiert bereits!");
      set_meld(CMELD_, 2, " Sie wird aus Sicherheitsgr\xFC" "nden von");
      set_meld(CMELD_, 3, " TARVO nicht \xFC" "berschrieben! (Modul STEUER)");
      fail(kOpenUpdateFile);
      return false;
    }
    if (procedure_file_wanted()) {
      if (const int32_t ios = u_.open(b_.kanal.IDATN, f_.datn.view(), OpenStatus::Either); ios != 0) {
        listed_failure(ios, f_.datn, kOpenProcedureFile);
        return false;
      }
    }
    if (f_.datz(1) != ' ') {
      if (const int32_t ios = u_.open(b_.kanal.IDATZ, f_.datz.view(), OpenStatus::Either); ios != 0) {
        listed_failure(ios, f_.datz, kOpenNetMap);
        return false;
      }
    }
    if (f_.datl(1) != ' ') {
      if (const int32_t ios = u_.open(b_.kanal.IDATL, f_.datl.view(), OpenStatus::Either); ios != 0) {
        listed_failure(ios, f_.datl, kOpenGravityFile);
        return false;
      }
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

  // 20. Secondary point file.
  bool open_secondary() {
    if (s_.LOP(20) == 0 || u_.open(ISEKD_, f_.sekd.view(), OpenStatus::Existing) == 0) return true;
    set_meld(CMELD_, 1, " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP");
    set_meld(CMELD_, 2, std::string(" *** DATEINAME= ") + std::string(Text<60>("NACHWEISDATEI").view()));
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
  bool repaired_ = false;
};

}  // namespace

void STEUER(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, int32_t ISEKD, int32_t IINI,
            ControlBlocks& b, const RunClock& clock) {
  ControlStep(IERR, CMELD, ISEKD, IINI, b).run(CINI, clock);
}

}  // namespace tarvo8
