#include "control/control_step.h"

#include <cstdio>
#include <ctime>
#include <string>

#include "control/control_line.h"
#include "control/error_codes.h"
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

}  // namespace

void STEUER(int32_t& IERR, Cmeld& CMELD, const Text<256>& CINI, int32_t ISEKD, int32_t IINI,
            ControlBlocks& b, const RunClock& clock) {
  UnitTable& u = b.units;
  SCHALT& s = b.schalt;
  Text<100>& CARB = b.titel.CARB;
  Listing lst{u, b.kanal, b.seikon, b.titel};

  auto fail = [&](int32_t code) {
    IERR = code;
    STOLIN(CMELD);
  };

  // 1. Title line date and time, page state, switches and file names.
  CARB.blank();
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
  CARB.put(66, DATUM);
  CARB.put(76, std::string_view(ZEIT).substr(0, 5));
  b.seikon.NSEITE = 0;
  b.seikon.LREST = 0;
  b.seikon.LPAGE = 40;
  b.seikon.IFORM = 1;
  b.seikon.LPAGEV = 66;
  for (int i = 1; i <= 50; ++i) s.LOP(i) = 0;
  RunFiles f;

  // 2. INI file.
  if (u.open(IINI, CINI.view(), OpenStatus::Existing) != 0) {
    set_meld(CMELD, 1, " Fehler beim OPEN der *.INI-Datei!");
    fail(kIniOpen);
    return;
  }

  // 3. Sections file.
  read_key(u, IINI, "NAME STRECKENDATEI", f.strd);
  if (const int32_t ios = u.open(b.kanal.ISTRD, f.strd.view(), OpenStatus::Existing); ios != 0) {
    open_failure(CMELD, ios, f.strd);
    fail(kOpenSections);
    return;
  }

  // 4. Title line.
  Text<256> first;
  if (!read_sections_line(u, b.kanal.ISTRD, first)) {
    set_meld(CMELD, 1, " **** STRECKENDATEI ENDET VOR DER TITELZEILE ****");
    fail(kNoTitleLine);
    return;
  }
  CARB.put(1, first.sub(1, 56));
  bool repaired = false;
  {
    int32_t year = 0;
    const bool whole = ITSZAL(CARB.data(), 2) == 2 && read_I(CARB.sub(1, 2), year) == 0;
    if (!(whole && year >= 0 && CARB(3) == '/')) {
      const Text<30> CHIL(CARB.sub(1, 30));
      CARB.put(1, "00/00 ");
      CARB.put(7, CHIL.view());
      CARB(37) = ' ';
      repaired = true;
    }
  }

  // 5. Control line, after any comment lines.
  Text<256> CWORK;
  for (;;) {
    Text<80> line;
    if (!read_sections_line(u, b.kanal.ISTRD, line)) {
      set_meld(CMELD, 1, " **** STRECKENDATEI ENDET VOR DER STEUERZEILE ****");
      fail(kNoControlLine);
      return;
    }
    CWORK.blank();
    CWORK.put(1, line.view());
    STALIN(1, CWORK.data(), s);
    const char c1 = CWORK(1);
    if (c1 == 'K' || c1 == 'k') {
      STALIN(2, CWORK.data(), s);
      break;
    }
    if (c1 == 'C' || c1 == 'c') continue;
    for (int i = 1; i <= 40; ++i) {
      int32_t v = 0;
      if (read_I(CWORK.sub(2 * i - 1, 2 * i), v) != 0) {
        set_meld(CMELD, 1, Rec().A(" **** STEUERZEILE FEHLERHAFT: SPALTEN ").I(2 * i - 1, 2).A("-").I(2 * i, 2)
                               .A(" (STEUERPARAMETER ").I(i, 2).A(") SIND KEINE GANZE ZAHL ****").view());
        fail(kBadControlField);
        return;
      }
      s.LOP(i) = v;
    }
    for (int i = 41; i <= 50; ++i) s.LOP(i) = 0;
    break;
  }

  // 6. Result files, and the diagnosis computation that may not update the record.
  if (s.LOP(7) != 0 && s.LOP(7) != 1 && s.LOP(7) != 2) s.LOP(7) = 3;
  if (s.LOP(7) == 3 && s.LOP(2) == 1) {
    set_meld(CMELD, 1, " Datei zur Fortfuehrung des Nachweises nicht");
    set_meld(CMELD, 2, " bei Diagnoseausgleichung erlaubt!");
    set_meld(CMELD, 3, "(Schalter 2 auf 1 und Schalter 7 auf 3 ist nicht erlaubt)");
    fail(kDiagnosisWithUpdate);
    return;
  }

  // 7. Switches 9, 10, 40 and the height status, which sets the gravity reduction.
  if (s.LOP(9) != 1) s.LOP(9) = 1;
  clamp_switch(s, 10, 0, 3, 0);
  clamp_switch(s, 40, 0, 4, 2);
  switch (s.LOP(40)) {
    case 0: CARB.put(82, "HOEHENSTATUS 100 "); s.LOP(3) = 1; break;
    case 1: CARB.put(82, "HOEHENSTATUS 140 "); s.LOP(3) = 1; break;
    case 2: CARB.put(82, "HOEHENSTATUS 160 "); s.LOP(3) = 2; break;
    case 3: CARB.put(82, "EIGENER STATUS   "); break;
    default: CARB.put(82, "HOEHENSTATUS 170 "); s.LOP(3) = 2; break;
  }
  clamp_switch(s, 3, 0, 2, 1);

  // 8. Height formats and the factor of the integer heights.
  if (s.LOP(34) == 4) {
    b.hform.FMTH_W = 9;
    b.hform.FMTH_D = 4;
    b.hform.FMTI_W = 9;
    b.hfakt.HFAK = 10000.0;
  } else {
    b.hform.FMTH_W = 8;
    b.hform.FMTH_D = 3;
    b.hform.FMTI_W = 8;
    b.hfakt.HFAK = 1000.0;
  }

  // 9. The other file names.
  read_key(u, IINI, "NAME SCHLUESSELDATEI", f.schl);
  read_key(u, IINI, "NAME SCHLUESSELDATEITITEL", f.schlt);
  GETPRO(u, IINI, kSection, "DATUM SCHLUESSELDATEITITEL", f.schld.data(), 19);
  read_key(u, IINI, "NAME PRIM\xE4" "RE PUNKTDATEI", f.pktd);
  read_key(u, IINI, "NAME ERGEBNIS BER", f.ber);
  if (s.LOP(7) == 1) read_key(u, IINI, "NAME ERGEBNIS ALT", f.datn);
  if (s.LOP(7) == 2) read_key(u, IINI, "NAME ERGEBNIS NEU", f.datn);
  if (s.LOP(7) == 3) read_key(u, IINI, "NAME ERGEBNIS UPR", f.datu);
  if (s.LOP(9) != 0 || s.LOP(10) == 3) read_key(u, IINI, "NAME ERGEBNIS ZEI", f.datz);
  if (s.LOP(3) == 2) read_key(u, IINI, "NAME ERGEBNIS SWE", f.datl);

  // 10. Listing, input and result files.
  if (const int32_t ios = u.open(b.kanal.IOUT, f.ber.view(), OpenStatus::Either, true); ios != 0) {
    open_failure(CMELD, ios, f.ber);
    fail(kOpenListing);
    return;
  }
  // An open failure after the listing is open is also listed.
  auto listed_failure = [&](int32_t ios, const Text<256>& name, int32_t code) {
    open_failure(CMELD, ios, name);
    list_meld(lst, CMELD, 1, 3);
    fail(code);
  };
  if (const int32_t ios = u.open(b.kanal.IPKTD, f.pktd.view(), OpenStatus::Existing); ios != 0) {
    listed_failure(ios, f.pktd, kOpenPrimary);
    return;
  }
  if (const int32_t ios = u.open(b.kanal.ISCHD, f.schl.view(), OpenStatus::Existing); ios != 0) {
    listed_failure(ios, f.schl, kOpenKeyFile);
    return;
  }
  if (f.datu(1) != ' ') {
    // The register update file is never overwritten.
    if (u.open(b.kanal.IDATU, f.datu.view(), OpenStatus::New) != 0) {
      set_meld(CMELD, 1, " Die \xDC" "bernahmedatei existiert bereits!");
      set_meld(CMELD, 2, " Sie wird aus Sicherheitsgr\xFC" "nden von");
      set_meld(CMELD, 3, " TARVO nicht \xFC" "berschrieben! (Modul STEUER)");
      fail(kOpenUpdateFile);
      return;
    }
  }
  if (f.datn(1) != ' ' && !(s.LOP(2) == 1 && s.LOP(7) == 2)) {
    if (const int32_t ios = u.open(b.kanal.IDATN, f.datn.view(), OpenStatus::Either); ios != 0) {
      listed_failure(ios, f.datn, kOpenProcedureFile);
      return;
    }
  }
  if (f.datz(1) != ' ') {
    if (const int32_t ios = u.open(b.kanal.IDATZ, f.datz.view(), OpenStatus::Either); ios != 0) {
      listed_failure(ios, f.datz, kOpenNetMap);
      return;
    }
  }
  if (f.datl(1) != ' ') {
    if (const int32_t ios = u.open(b.kanal.IDATL, f.datl.view(), OpenStatus::Either); ios != 0) {
      listed_failure(ios, f.datl, kOpenGravityFile);
      return;
    }
  }
  b.ausgl.GEWF = s.LOP(1) != 0 ? 10.0 : 1.0;
  CARB.put(60, s.LOP(2) == 0 ? "INDV" : s.LOP(2) == 1 ? "DIAG" : "ZWNG");

  // 11 and 12. Title page, repair warning, switches 1 to 5.
  print_title_page(lst, f);
  if (repaired) print_repair_warning(lst);
  print_switches_1_to_5(lst, s);

  // 13 to 15. Gross-error reference value, order of the limits, switches 6 to 9.
  b.ausgl.GFSUCH = 0.0001 * s.LOP(6);
  if (b.ausgl.GFSUCH < 0.00001) b.ausgl.GFSUCH = 0.001;
  clamp_switch(s, 8, 0, 9, 1);
  print_switches_6_to_9(lst, s, b.ausgl.GFSUCH);

  // 16. Key of the permissible limits and its formula texts.
  const int32_t land_before = s.LOP(19);
  Text<256> CLAN;
  int32_t ist_land = 0;
  WEXALLAND(s.LOP(19), CLAN, ist_land);
  Text<256> loop_formula;
  Text<256> line_formula;
  int32_t ist = 0;
  WEXALORD(s.LOP(19), s.LOP(8), 2, loop_formula, ist);
  WEXALORD(s.LOP(19), s.LOP(8), 3, line_formula, ist);
  const KeyLines keys = build_key_lines(s, ist_land, land_before, CLAN, loop_formula, line_formula);

  // 17 to 19. Order 7 has no limits for the run.
  if (s.LOP(8) == 7) s.LOP(8) = 0;
  print_switch_10(lst, s, keys);
  print_switches_20_21(lst, s);

  // 20. Secondary point file.
  if (s.LOP(20) != 0) {
    read_key(u, IINI, "NAME SEKUND\xE4" "RE PUNKTDATEI", f.sekd);
    if (u.open(ISEKD, f.sekd.view(), OpenStatus::Existing) != 0) {
      set_meld(CMELD, 1, " *** SCHWERWIEGENDER EROEFFNUNGSFEHLER IN STEUER **STOP");
      set_meld(CMELD, 2, std::string(" *** DATEINAME= ") + std::string(Text<60>("NACHWEISDATEI").view()));
      list_meld(lst, CMELD, 1, 2);
      fail(kOpenSecondary);
      return;
    }
  }

  // 21 to 23. The rest of the switch listing; the page length counts from here on.
  print_switches_22_to_40(lst, s);
  if (s.LOP(40) == 3) print_own_status(lst, s);
  if (s.LOP(38) == 0) {
    b.seikon.LPAGE = 66;
    b.seikon.IFORM = 0;
  } else {
    b.seikon.LPAGE = 40;
    b.seikon.IFORM = 1;
  }
}

}  // namespace tarvo8
