// The shared blocks of scalars that the steps of a run hand to each other.
#pragma once

#include <cstdint>

#include "util/array.h"
#include "util/text.h"

namespace tarvo8 {

// Message lines 1 to 4 returned to the host.
struct Cmeld {
  Text<132> z[4];
  Text<132>& operator()(int i) { return z[i - 1]; }
  const Text<132>& operator()(int i) const { return z[i - 1]; }
  void blank() {
    for (auto& t : z) t.blank();
  }
};

// Capacity limits, set by the entry routine on every call.
struct KAPAZ {
  int32_t MAXAP = 500;
  int32_t MAXSCHL = 2000;
  int32_t MAXLIN = 4000;
  int32_t MAXPKT = 65000;
  int32_t MAXSTR = 68000;
  int32_t MAXKNOT = 1500;
  int32_t MAXMST = 500;
  int32_t MAXBEO = 500;
  int32_t MAXINS = 50;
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

struct ZAEHL {
  int32_t NAP = 0;
  int32_t NSCHL = 0;
  int32_t NLIN = 0;
  int32_t NPKT = 0;
  int32_t NSTR = 0;
  int32_t NKNOT = 0;
  int32_t NMEST = 0;
  int32_t NBEO = 0;
  int32_t NINS = 0;
  int32_t NLAT = 0;
  int32_t K1RS = 0;
  int32_t KPLL = 0;
  int32_t NLINM = 0;
};

// Switches 1 to 40 from the control line, 41 to 46 derived from the data.
struct SCHALT {
  Array1<int32_t, 50> LOP;
  Array1<int32_t, 4> NPSATZ;
};

struct TITEL {
  Text<100> CARB;
};

struct KANAL {
  int32_t IOUT = 7;
  int32_t IDATZ = 18;
  int32_t ISTRD = 15;
  int32_t IPKTD = 16;
  int32_t ISCHD = 17;
  int32_t IDATU = 19;
  int32_t IDATN = 20;
  int32_t IDATL = 21;
};

struct SEIKON {
  int32_t NSEITE = 0;
  int32_t LREST = 0;
  int32_t LPAGE = 40;
  int32_t IFORM = 1;
  int32_t LPAGEV = 66;
};

// A height format of 9 columns: F8.3 and a blank, or F9.4; and its integer form.
struct HFORM {
  int32_t FMTH_W = 8;  // F(FMTH_W, FMTH_D) followed by 9 - FMTH_W blanks
  int32_t FMTH_D = 3;
  int32_t FMTI_W = 8;  // I(FMTI_W) followed by 9 - FMTI_W blanks
  Text<9> CHOEH;
  Text<9> CHOEI;
};

struct HFAKT {
  double HFAK = 1000.0;
};

struct AUSGL {
  double GEWF = 1.0;
  double GFSUCH = 0.003;
  double SUMRJ = 0.0;
  int32_t NFG = 0;
};

struct RANDK {
  double XMIN = 0.0;
  double XMAX = 0.0;
  double YMIN = 0.0;
  double YMAX = 0.0;
};

struct ITERA {
  double DHGRENZ = 0.001;
  Array1<double, 10> G10I;
  int32_t MAXIT = 10;
  int32_t ITZUST = 0;
  int32_t ITNR = 1;
  Array1<int32_t, 10> K10I;
};

struct MESSL {
  double SS = 0.0;
  double SL = 0.0;
  int32_t NSS = 0;
  int32_t NSL = 0;
};

struct PBAUM {
  int32_t KPWURZ = 0;
};

struct BEZSYS {
  int32_t IHSYS = 0;
  int32_t ILSYS = 0;
  int32_t ISSYS = 0;
};

struct LABEL {
  Text<6> Z6HO;
  Text<6> Z6RW;
  Text<6> Z6HW;
};

struct FEHLW {
  double HMISS = -999999.999;
  double KMISS = -999999999.999;
  double SMISS = -9999999.999;
};

struct PKOPF {
  Text<114> ZI11;
  Text<114> ZI12;
  Text<114> ZI13;
  Text<114> ZI14;
};

}  // namespace tarvo8
