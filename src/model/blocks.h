// The shared blocks of scalars that the steps of a run hand to each other.
#pragma once

#include <cstdint>

#include "util/array.h"
#include "util/text.h"

namespace tarvo8 {

// Message lines 1 to 4 returned to the host.
struct Cmeld {
  Text<132> z[4];  // lines 1 to 4, 132 bytes each
  Text<132>& operator()(int i) { return z[i - 1]; }
  const Text<132>& operator()(int i) const { return z[i - 1]; }
  void blank() {
    for (auto& t : z) t.blank();
  }
};

// Capacity limits, set by the entry routine on every call.
struct KAPAZ {
  int32_t MAXAP = 500;     // connection points
  int32_t MAXSCHL = 2000;  // loops
  int32_t MAXLIN = 4000;   // lines
  int32_t MAXPKT = 65000;  // points
  int32_t MAXSTR = 68000;  // sections; also the offset unit of the LISQ codes
  int32_t MAXKNOT = 1500;  // nodes = unknowns (lowered when AMA holds fewer)
  int32_t MAXMST = 500;    // client and office keys
  int32_t MAXBEO = 500;    // observer keys
  int32_t MAXINS = 50;     // instrument keys, and separately rod keys
};

// Compile-time maxima: the array sizes behind the capacities.
inline constexpr int kMaxAp = 500;
inline constexpr int kMaxSchl = 2000;
inline constexpr int kMaxLin = 4000;
inline constexpr int kMaxPkt = 65000;
inline constexpr int kMaxStr = 68000;
inline constexpr int kMaxKnot = 1500;
inline constexpr int kMaxMst = 500;
inline constexpr int kMaxBeo = 500;
inline constexpr int kMaxIns = 50;
inline constexpr int kMaxA = 1127251;  // dense bordered triangle of 1500 unknowns
static_assert(kMaxA == (kMaxKnot + 1) * (kMaxKnot + 2) / 2);

// Counts of the tables and positions in the normal matrix.
struct ZAEHL {
  int32_t NAP = 0;    // connection points
  int32_t NSCHL = 0;  // loops
  int32_t NLIN = 0;   // lines
  int32_t NPKT = 0;   // points
  int32_t NSTR = 0;   // sections
  int32_t NKNOT = 0;  // nodes = unknowns
  int32_t NMEST = 0;  // client and office keys in MEST
  int32_t NBEO = 0;   // observer keys in MBEO
  int32_t NINS = 0;   // instrument keys in MINS
  int32_t NLAT = 0;   // rod keys in MLAT
  int32_t K1RS = 0;   // offset of the right-hand-side column in AMA
  int32_t KPLL = 0;   // position of the corner element in AMA
  int32_t NLINM = 0;  // line count noted by the line-quantities step
};

// Switches 1 to 40 from the control line, 41 to 46 derived from the data.
struct SCHALT {
  Array1<int32_t, 50> LOP;    // the switches
  // Points after reading the sections, points with a point record, records read from the
  // primary and from the secondary point file.
  Array1<int32_t, 4> NPSATZ;
};

struct TITEL {
  Text<100> CARB;  // title line of every listing page
};

// Unit numbers of the files.
struct KANAL {
  int32_t IOUT = 7;    // listing
  int32_t IDATZ = 18;  // net-map file
  int32_t ISTRD = 15;  // sections file
  int32_t IPKTD = 16;  // primary point file
  int32_t ISCHD = 17;  // key file
  int32_t IDATU = 19;  // register update file
  int32_t IDATN = 20;  // procedure point file
  int32_t IDATL = 21;  // gravity-interpolation file
};

// Page control of the listing.
struct SEIKON {
  int32_t NSEITE = 0;   // page number
  int32_t LREST = 0;    // free lines on the page; 0 starts a new page at the next check
  int32_t LPAGE = 40;   // page length in use, lines (40, or 66 by switch 38)
  int32_t IFORM = 1;    // 1: 40-line pages and small charts, 0: 66-line pages and large ones
  int32_t LPAGEV = 66;  // length of the full page, lines
};

// A height format of 9 columns: F8.3 and a blank, or F9.4; and its integer form.
struct HFORM {
  int32_t FMTH_W = 8;  // F(FMTH_W, FMTH_D) followed by 9 - FMTH_W blanks
  int32_t FMTH_D = 3;  // decimals of the height format
  int32_t FMTI_W = 8;  // I(FMTI_W) followed by 9 - FMTI_W blanks
  Text<9> CHOEH;       // a height formatted with FMTH
  Text<9> CHOEI;       // a height formatted with FMTI
};

struct HFAKT {
  double HFAK = 1000.0;  // metres to the integer height unit of the register update file
};

// Values of the adjustment.
struct AUSGL {
  double GEWF = 1.0;       // weight numerator of the lines (10 when switch 1 is not 0)
  double GFSUCH = 0.003;   // reference value of the gross-error search, m/km
  double SUMRJ = 0.0;      // sum of the partial redundancies
  int32_t NFG = 0;         // degrees of freedom NLIN + NAP - NKNOT
};

// Extent of the points for the character charts.
struct RANDK {
  double XMIN = 0.0;  // smallest northing, m
  double XMAX = 0.0;  // largest northing, m
  double YMIN = 0.0;  // smallest easting, m
  double YMAX = 0.0;  // largest easting, m
};

// Iteration control of the adjustment passes.
struct ITERA {
  double DHGRENZ = 0.001;    // limit of the largest height change of a pass, m
  Array1<double, 10> G10I;   // largest signed height change of each pass, m
  int32_t MAXIT = 10;        // largest number of iterating passes
  int32_t ITZUST = 0;        // 0 iterate without listings, 1 final pass with listings, 2 done
  int32_t ITNR = 1;          // number of the current pass
  Array1<int32_t, 10> K10I;  // point of the largest height change of each pass
};

// Precision figures of the measuring statistics.
struct MESSL {
  double SS = 0.0;   // from the sections, mm
  double SL = 0.0;   // from the lines, mm
  int32_t NSS = 0;   // sections behind SS
  int32_t NSL = 0;   // lines behind SL
};

struct PBAUM {
  int32_t KPWURZ = 0;  // root of the point tree (empty while NPKT = 0)
};

// Reference systems named by the primary point file.
struct BEZSYS {
  int32_t IHSYS = 0;  // height: 1 to 4 for DHHN12, DHHN85, DHHN92, DHHN2016; 0 other
  int32_t ILSYS = 0;  // position: 0 none, 1 DHDN90 (Gauss-Krueger), 2 ETRS89 (UTM)
  int32_t ISSYS = 0;  // gravity: 0 none, 1 DHSN82, 2 DHSN96
};

// Column labels of the point lists.
struct LABEL {
  Text<6> Z6HO;  // height
  Text<6> Z6RW;  // easting
  Text<6> Z6HW;  // northing
};

// Missing-value markers, compared by exact equality.
struct FEHLW {
  double HMISS = -999999.999;     // no height, m
  double KMISS = -999999999.999;  // no coordinate, m
  double SMISS = -9999999.999;    // no gravity value, mGal
};

// The four header records of the primary point file, for the point-file writers.
struct PKOPF {
  Text<114> ZI11;  // format line
  Text<114> ZI12;  // position reference system
  Text<114> ZI13;  // height reference system
  Text<114> ZI14;  // gravity reference system
};

}  // namespace tarvo8
