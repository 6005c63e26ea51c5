#include "data/point_files.h"

#include <algorithm>
#include <string>

#include "control/messages.h"
#include "data/completeness.h"
#include "data/point_file_format.h"
#include "data/point_records.h"
#include "outside/coordinates.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// Header lines are looked at in their first 114 columns; a longer line is read past.
constexpr int kLineBuffer = 256;

// ---- listing section 2 A ----

class HeaderListing {
 public:
  explicit HeaderListing(Listing& lst) : lst_(lst) {
    heads_[0].assign(" ");
    heads_[1].assign(" 2. ABSCHNITT: A) LESEN DER VORLAUFDATENS\xC4TZE");
    heads_[2].assign(" " + std::string(123, '-'));
    heads_[3].assign(" ");
  }
  // Every request goes with the four-line block, so a new page repeats it.
  void ask(int32_t n) { SEIWEC(lst_, n, 4, heads_); }
  void put(std::string_view s) { lst_.write(s); }
  // "      k. SATZ:  " and the whole record.
  void echo(int k, const PointRecord& r) {
    lst_.write(Rec().A("      ").I(k, 1).A(". SATZ:  ").A(r.view()).view());
  }

 private:
  Listing& lst_;
  HeadLine heads_[4];
};

// Reads up to four header records; returns how many there were. A read failure ends the file.
int read_header(UnitTable& units, int32_t unit, PointRecord (&zi)[4]) {
  for (int i = 0; i < 4; ++i) {
    char buf[kLineBuffer];
    int len = 0;
    if (units.read_line(unit, buf, kLineBuffer, len) != kReadOk) return i;
    zi[i] = point_record_from_line(std::string_view(buf, static_cast<std::size_t>(len)));
  }
  return 4;
}

// ---- reference systems ----

// Columns of the decision tables: switch 40 = 0, 1, 2; own status (40 = 3) with switch 3 = 0, 1,
// 2; switch 40 = 4.
constexpr int kColumns = 7;

int column(const SCHALT& s) {
  // The control step keeps switch 40 within 0 to 4 (default 2) and switch 3 within 0 to 2.
  const int32_t s40 = s.LOP(40) >= 0 && s.LOP(40) <= 4 ? s.LOP(40) : 2;
  if (s40 == 3) return 3 + (s.LOP(3) == 1 ? 1 : s.LOP(3) == 2 ? 2 : 0);
  return s40 == 4 ? 6 : s40;
}

// The height system that switch 40 asks for, named in the warnings (blank for an own status).
std::string expected_name(int col) {
  static const char* const names[kColumns] = {"DHHN12", "DHHN85", "DHHN92", "", "", "", "DHHN2016"};
  std::string s = names[col];
  s.resize(8, ' ');
  return s;
}

struct Warning {
  int32_t lines = 1;  // asked for, including the echo line
  std::string l1, l2;
};

enum PosWarn { kL0, kL1, kL2, kL3, kL4 };
enum HeightWarn { kH0, kH1, kH2, kH3, kH4, kH5, kH6, kH7 };
enum GravWarn { kS0, kS1, kS2, kS3, kS4 };

// Rows: DHDN90, ETRS89, blank, any other name.
constexpr PosWarn kPositionWarnings[4][kColumns] = {
    {kL0, kL0, kL1, kL0, kL0, kL3, kL1},
    {kL1, kL1, kL0, kL0, kL2, kL0, kL0},
    {kL1, kL1, kL1, kL0, kL2, kL3, kL1},
    {kL4, kL4, kL4, kL4, kL4, kL4, kL4},
};

struct HeightCell {
  bool nhn;      // label "   NHN", else "    NN"
  int32_t code;  // IHSYS
  HeightWarn warn;
};

// Rows: DHHN12, DHHN85, DHHN92, DHHN2016, blank, any other name.
constexpr bool NN = false, NHN = true;
constexpr HeightCell kHeightCells[6][kColumns] = {
    {{NN, 1, kH0}, {NN, 2, kH1}, {NHN, 3, kH2}, {NN, 0, kH0}, {NN, 0, kH0}, {NHN, 0, kH3}, {NHN, 4, kH2}},
    {{NN, 1, kH1}, {NN, 2, kH0}, {NHN, 3, kH2}, {NN, 0, kH0}, {NN, 0, kH0}, {NHN, 0, kH3}, {NHN, 4, kH2}},
    {{NN, 1, kH1}, {NN, 2, kH1}, {NHN, 3, kH0}, {NN, 0, kH4}, {NN, 0, kH4}, {NHN, 0, kH0}, {NHN, 4, kH1}},
    {{NN, 1, kH1}, {NN, 2, kH1}, {NHN, 3, kH1}, {NN, 0, kH4}, {NN, 0, kH4}, {NHN, 0, kH0}, {NHN, 4, kH0}},
    {{NN, 0, kH2}, {NN, 0, kH2}, {NHN, 0, kH2}, {NN, 0, kH0}, {NN, 0, kH0}, {NHN, 0, kH0}, {NHN, 0, kH2}},
    {{NN, 0, kH5}, {NN, 0, kH5}, {NHN, 0, kH5}, {NN, 0, kH6}, {NN, 0, kH6}, {NHN, 0, kH7}, {NHN, 0, kH5}},
};

// Rows: DHSN82, DHSN96, blank, any other name.
constexpr GravWarn kGravityWarnings[4][kColumns] = {
    {kS0, kS0, kS0, kS0, kS0, kS0, kS0},
    {kS0, kS0, kS0, kS0, kS0, kS0, kS0},
    {kS0, kS0, kS1, kS0, kS0, kS2, kS1},
    {kS3, kS3, kS4, kS3, kS3, kS4, kS4},
};

// Row of a recognised name: codes 1.. first, then blank, then any other name.
int row(int32_t code, int known) {
  if (code >= 1 && code <= known) return code - 1;
  return code == kSystemBlank ? known : known + 1;
}

Warning position_warning(PosWarn w, const std::string& name) {
  Warning out;
  const std::string lead = " **** WARNUNG. LAGEBEZUGSSYSTEM ";
  switch (w) {
    case kL0: break;
    case kL1: out = {2, lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 40: " + name + " ****", ""}; break;
    case kL2: out = {2, lead + "KORRESPONDIERT NICHT MIT GEWUENSCHTER NORMALORTHOMETRISCHER REDUKTION ****", ""}; break;
    case kL3: out = {2, lead + "KORRESPONDIERT NICHT MIT GEWUENSCHTER NORMALHOEHENREDUKTION ****", ""}; break;
    case kL4: out = {2, lead + "NICHT BEKANNT ****", ""}; break;
  }
  return out;
}

Warning height_warning(HeightWarn w, const std::string& name) {
  const std::string lead = " **** WARNUNG. HOEHENBEZUGSSYSTEM ";
  const std::string par3 = lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 3 ****";
  const std::string unknown = lead + "NICHT BEKANNT ****";
  Warning out;
  switch (w) {
    case kH0: break;
    case kH1: out = {2, lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 40: " + name + " ****", ""}; break;
    case kH2: out = {2, lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 40: " + name + " WIRD VERSUCHT ****", ""}; break;
    case kH3: out = {3, par3, "      NORMALHOEHENREDUKTION WIRD VERSUCHT"}; break;
    case kH4: out = {3, par3, "      NORMALORTHOMETRISCHE REDUKTION WIRD VERSUCHT"}; break;
    case kH5: out = {3, unknown, "    " + name + " WIRD VERSUCHT ****"}; break;
    case kH6: out = {3, unknown, "      NORMALORTHOMETRISCHE REDUKTION WIRD VERSUCHT"}; break;
    case kH7: out = {3, unknown, "      NORMALHOEHENREDUKTION WIRD VERSUCHT"}; break;
  }
  return out;
}

Warning gravity_warning(GravWarn w) {
  const std::string lead = " **** WARNUNG. SCHWEREBEZUGSSYSTEM ";
  const std::string tried = "      NORMALHOEHENREDUKTION WIRD VERSUCHT";
  Warning out;
  switch (w) {
    case kS0: break;
    case kS1: out = {3, lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 40 ****", tried}; break;
    case kS2: out = {3, lead + "KORRESPONDIERT NICHT MIT STEUERPARAMETER 3 ****", tried}; break;
    case kS3: out = {2, lead + "NICHT BEKANNT ****", ""}; break;
    case kS4: out = {3, lead + "NICHT BEKANNT ****", tried}; break;
  }
  return out;
}

// The warning (if any) and the echo of record k.
void print_system(HeaderListing& out, const Warning& w, int k, const PointRecord& r) {
  out.ask(w.lines);
  if (!w.l1.empty()) out.put(w.l1);
  if (!w.l2.empty()) out.put(w.l2);
  out.echo(k, r);
}

// Step 5: codes, labels, coordinate system and warnings of the primary point file.
void recognise_systems(HeaderListing& out, const PointRecord (&zi)[4], const SCHALT& schalt,
                       BEZSYS& bezsys, LABEL& label) {
  const int col = column(schalt);
  const std::string name = expected_name(col);

  const int32_t pos = position_system(zi[1]);
  int32_t ist = 0;
  const int32_t one = 1;
  if (pos == 1) {
    label.Z6RW.assign("RECHTS");
    label.Z6HW.assign("  HOCH");
    DEFSYSTEM(one, one, one, ist);
    bezsys.ILSYS = 1;
  } else {
    // ETRS89, and whatever else the record names: the UTM zones.
    label.Z6RW.assign("  EAST");
    label.Z6HW.assign(" NORTH");
    const int32_t a = 4, b = 2;
    DEFSYSTEM(one, a, b, ist);
    bezsys.ILSYS = pos == 2 ? 2 : 0;
  }
  print_system(out, position_warning(kPositionWarnings[row(pos, 2)][col], name), 2, zi[1]);

  const HeightCell& h = kHeightCells[row(height_system(zi[2]), 4)][col];
  label.Z6HO.assign(h.nhn ? "   NHN" : "    NN");
  bezsys.IHSYS = h.code;
  print_system(out, height_warning(h.warn, name), 3, zi[2]);

  const int32_t grav = gravity_system(zi[3]);
  bezsys.ISSYS = grav >= 1 ? grav : 0;
  print_system(out, gravity_warning(kGravityWarnings[row(grav, 2)][col]), 4, zi[3]);
}

const char* const kPrimaryEmpty = " **** DIE PRIM\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****";
const char* const kSecondaryEmpty = " **** DIE SEKUND\xC4RPUNKTDATEI IST LEER BZW. UNVOLLST\xC4NDIG. ****";
const char* const kPrimaryVersion = " **** DIE PRIM\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****";
const char* const kSecondaryVersion = " **** DIE SEKUND\xC4RPUNKTDATEI ENTSPRICHT NICHTDER TARVO-VERSION. ****";
const char* const kConverter = "      GEGEBENENFALLS UMSETZER STARTEN";
const char* const kPrimaryKeywords =
    " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER PRIM\xC4RPUNKTDATEI. ****";
const char* const kSecondaryKeywords =
    " **** FORMELLER FEHLER IN DEN SCHL\xDC" "SSELWORTEN DER SEKUND\xC4RPUNKTDATEI. ****";
const char* const kMismatch =
    " **** WARNUNG. BEZUGSSYSTEMANGABEN IN PRIM\xC4R- UND SEKUND\xC4RPUNKTDATEI NICHT \xDC"
    "BEREINSTIMMEND ****      PRIM\xC4RPUNKTDATEI WIRD VERWENDET";

// Status 1/2, 3/4 or 5/6 of the first test a header fails; `secondary` adds 1. The message lines
// and the listing lines of that failure are written here.
int32_t check_header(HeaderListing& out, Cmeld& CMELD, const PointRecord (&zi)[4], int nread,
                     bool secondary) {
  const int32_t add = secondary ? 1 : 0;
  if (nread < 4) {
    set_meld(CMELD, 1, secondary ? kSecondaryEmpty : kPrimaryEmpty);
    out.ask(1);
    out.put(CMELD(1).view());
    return 1 + add;
  }
  if (!is_format_keyword(zi[0])) {
    set_meld(CMELD, 1, secondary ? kSecondaryVersion : kPrimaryVersion);
    set_meld(CMELD, 2, kConverter);
    out.ask(3);
    out.put(CMELD(1).view());
    out.put(CMELD(2).view());
    out.echo(1, zi[0]);
    return 3 + add;
  }
  out.ask(1);
  out.echo(1, zi[0]);
  if (!has_header_keywords(zi[1], zi[2], zi[3])) {
    set_meld(CMELD, 1, secondary ? kSecondaryKeywords : kPrimaryKeywords);
    out.ask(4);
    out.put(CMELD(1).view());
    for (int k = 2; k <= 4; ++k) out.echo(k, zi[k - 1]);
    return 5 + add;
  }
  return 0;
}

}  // namespace

void NIPLIV(int32_t primary, int32_t secondary, int32_t& status, Cmeld& CMELD, const SCHALT& schalt,
            BEZSYS& bezsys, LABEL& label, PKOPF& pkopf, Listing& lst) {
  status = 0;
  lst.seikon.LREST = 0;
  HeaderListing out(lst);
  out.ask(4);  // the new page shows the block itself
  out.ask(1);
  out.put("      PRIM\xC4RPUNKTDATEI:");

  PointRecord zi[4];
  const int n = read_header(lst.units, primary, zi);
  pkopf.ZI11 = zi[0];
  pkopf.ZI12 = zi[1];
  pkopf.ZI13 = zi[2];
  pkopf.ZI14 = zi[3];
  status = check_header(out, CMELD, zi, n, false);
  if (status == 0) recognise_systems(out, zi, schalt, bezsys, label);

  if (schalt.LOP(20) == 0) return;
  out.ask(2);
  out.put(" ");
  out.put("      SEKUND\xC4RPUNKTDATEI:");
  PointRecord zs[4];
  const int ns = read_header(lst.units, secondary, zs);
  const int32_t s2 = check_header(out, CMELD, zs, ns, true);
  if (s2 != 0) {
    status = s2;
    return;
  }
  // The secondary file's systems are only compared; the primary file's stay in use.
  const bool same = zs[1].sub(kPositionNameFirst, kPositionNameLast) == zi[1].sub(kPositionNameFirst, kPositionNameLast) &&
                    zs[2].sub(kHeightNameFirst, kHeightNameLast) == zi[2].sub(kHeightNameFirst, kHeightNameLast) &&
                    zs[3].sub(kGravityNameFirst, kGravityNameLast) == zi[3].sub(kGravityNameFirst, kGravityNameLast);
  if (same) {
    out.ask(3);
  } else {
    out.ask(5);
    out.put(kMismatch);
  }
  for (int k = 2; k <= 4; ++k) out.echo(k, zs[k - 1]);
}

void NIPLIS(int32_t& IERR, Cmeld& CMELD, int32_t ISEKD, Points& pts, ConnPoints& ap, ZAEHL& zaehl,
            SCHALT& schalt, BEZSYS& bezsys, LABEL& label, FEHLW& fehlw, PKOPF& pkopf, HFORM& hform,
            const KAPAZ& kapaz, PBAUM& pbaum, Listing& lst) {
  // 1. Counters, missing markers, and every point attribute at "not given".
  schalt.NPSATZ(2) = 0;
  schalt.NPSATZ(3) = 0;
  schalt.NPSATZ(4) = 0;
  zaehl.NAP = 0;
  fehlw.HMISS = -999999.999;
  fehlw.KMISS = -999999999.999;
  fehlw.SMISS = -9999999.999;
  const int32_t npkt = std::clamp<int32_t>(zaehl.NPKT, 0, kMaxPkt);
  for (int32_t k = 1; k <= npkt; ++k) {
    pts.IPST(k) = -9;
    pts.IHST(k) = -9;
    pts.HPOE(k) = fehlw.HMISS;
    pts.HPON(k) = fehlw.HMISS;
    pts.JANN(k) = -99999;
    pts.LPAP(k) = -99;
    pts.CMARK(k).assign("**");
    pts.CNAM(k).assign("*****");
    pts.YPKO(k) = fehlw.KMISS;
    pts.XPKO(k) = fehlw.KMISS;
    pts.SW(k) = fehlw.SMISS;
    pts.ZPLS(k).blank();
    pts.ZPHS(k).blank();
    pts.ZPSS(k).blank();
    pts.SPII(k) = -99.0;
    pts.IPGA(k) = -99;
    pts.IPGS(k) = -9999;
  }

  // 2. The headers.
  int32_t status = 0;
  NIPLIV(lst.kanal.IPKTD, ISEKD, status, CMELD, schalt, bezsys, label, pkopf, lst);
  if (status != 0) {
    STOLIN(CMELD);  // changes nothing: line 1 holds the message
    IERR = 59 + status;
    return;
  }

  // 3. The records, completeness and connection points; their findings never stop the run.
  int32_t found = 0;
  NIPLI1(pts, zaehl, pbaum, kapaz, schalt, bezsys, label, fehlw, lst, found);
  if (schalt.LOP(20) != 0) NIPLI2(pts, zaehl, pbaum, kapaz, schalt, bezsys, label, fehlw, ISEKD, lst, found);
  NIPLIP(pts, ap, zaehl, schalt, kapaz, fehlw, label, lst, found);
  if (schalt.LOP(24) == 2) NIPLIL(pts, zaehl, fehlw, label, hform, lst);
  IERR = 0;
}

}  // namespace tarvo8
