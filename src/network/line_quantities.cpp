#include "network/line_quantities.h"

#include <cstdio>
#include <cstdlib>
#include <string>

#include "control/error_codes.h"
#include "control/messages.h"
#include "network/topology.h"
#include "util/record.h"

namespace tarvo8 {
namespace {

// The square root of 2 in single precision: the weighting factor of order-8 sections.
constexpr double kSqrt2Single = 1.4142135381698608;

void report_2052(int32_t& IERR, Cmeld& CMELD, int32_t code, int32_t l, int32_t NLIN, Listing& lst) {
  set_meld(CMELD, 1,
           Rec().A(" **2052** L IN LINMAC =").I(l, 4).A(", LL IN LINZUS =").I(NLIN, 4).A("    PROGRAMMFEHLER").view());
  lst.write(CMELD(1).view());  // the text's leading blank is the record's carriage control
  IERR = code;
}

}  // namespace

void LINMAC(int32_t& IERR, Cmeld& CMELD, const Sections& sec, Lines& lin, ZAEHL& zaehl, const KAPAZ& kapaz,
            const AUSGL& ausgl, Listing& lst) {
  const int32_t M = kapaz.MAXSTR;
  const int32_t M2 = 2 * M;
  const int32_t NSTR = zaehl.NSTR;
  // The section of an entry, offsets removed (a spur entry never reaches this).
  auto section_of = [M2](int32_t e) {
    const int32_t a = std::abs(e);
    return a > M2 ? a - M2 : a;
  };
  int32_t l = 0;
  int32_t j = 1;
  bool broken = false;
  while (j <= NSTR && !broken) {
    // 1. A new line begins at position j.
    l += 1;
    if (l > zaehl.NLIN) {
      report_2052(IERR, CMELD, kLineCount1, l, zaehl.NLIN, lst);
      // The line sequence, for the search of the fault.
      std::string dump = " ";
      char pair[32];
      for (int32_t k = 1; k <= NSTR; ++k) {
        std::snprintf(pair, sizeof pair, " %d %d", k, sec.LISQ(k));
        dump += pair;
      }
      lst.write(dump);
      STOLIN(CMELD);
      return;
    }
    int32_t e = sec.LISQ(j);
    int32_t L = section_of(e);
    // 2. The point at which the walk entered the first section.
    lin.LLP1(l) = e > 0 ? sec.LSP1(L) : sec.LSP2(L);
    for (;;) {
      // 3. Length and weighting length.
      lin.WEGL(l) += sec.WEGS(L);
      const int32_t F = error_limit_order(sec.ITRU(4, L));
      lin.WEGLP(l) += F == 8 ? sec.WEGS(L) * kSqrt2Single : sec.WEGS(L);
      // 4. The last section: the point at which the walk left it.
      if (std::abs(e) > M2) {
        lin.LLP2(l) = e < -M2 ? sec.LSP1(L) : sec.LSP2(L);
        break;
      }
      // 5. The next ordinary entry; spur entries belong to no line quantity.
      j += 1;
      if (j <= NSTR && std::abs(sec.LISQ(j)) > M && std::abs(sec.LISQ(j)) <= M2) j += 1;
      if (j > NSTR) {
        // The sequence ends inside a line: it cannot match the line count.
        broken = true;
        break;
      }
      e = sec.LISQ(j);
      L = section_of(e);
    }
    // 6.
    if (j == NSTR) zaehl.NLINM = l;
    j += 1;
  }
  // 7. Weights: 1/length, and a linear rule below 0.2 km that meets it there.
  for (int32_t k = 1; k <= l; ++k) {
    const double w = lin.WEGLP(k);
    lin.PL(k) = w < 0.2 ? ausgl.GEWF * (10.0 - 25.0 * w) : ausgl.GEWF / w;
  }
  // 8.
  if (broken || l != zaehl.NLIN) {
    report_2052(IERR, CMELD, kLineCount2, l, zaehl.NLIN, lst);
    STOLIN(CMELD);
  }
}

void LLU(Lines& lin, const Nodes& nod, const ZAEHL& zaehl, Array1<int32_t, kMaxPkt>& KPUN) {
  const auto is_point = [](int32_t k) { return k >= 1 && k <= kMaxPkt; };
  // Ascending, so the last position of a point wins, as in the search over LUP.
  for (int32_t j = 1; j <= zaehl.NKNOT; ++j) {
    if (is_point(nod.LUP(j))) KPUN(nod.LUP(j)) = j;
  }
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    const int32_t p1 = lin.LLP1(l);
    const int32_t p2 = lin.LLP2(l);
    if (is_point(p1) && KPUN(p1) != 0) lin.LLU1(l) = KPUN(p1);
    if (is_point(p2) && KPUN(p2) != 0) lin.LLU2(l) = KPUN(p2);
  }
  for (int32_t j = 1; j <= zaehl.NKNOT; ++j) {
    if (is_point(nod.LUP(j))) KPUN(nod.LUP(j)) = 0;
  }
}

void LLU_by_search(Lines& lin, const Nodes& nod, const ZAEHL& zaehl) {
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    for (int32_t j = 1; j <= zaehl.NKNOT; ++j) {
      if (nod.LUP(j) == lin.LLP1(l)) lin.LLU1(l) = j;
      if (nod.LUP(j) == lin.LLP2(l)) lin.LLU2(l) = j;
    }
  }
}

void NPR(Nodes& nod, const Lines& lin, const ZAEHL& zaehl, int32_t& IBW) {
  const int32_t n = zaehl.NKNOT;
  // 1. and 2. The smallest first-end unknown of the lines that end at each node.
  for (int32_t k = 1; k <= n + 1; ++k) nod.K1N(k) = 0;
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) {
    const int32_t k = lin.LLU2(l);
    if (nod.K1N(k) == 0 || lin.LLU1(l) < nod.K1N(k)) nod.K1N(k) = lin.LLU1(l);
  }
  // 3. Rows above the first stored row; a column without a line end stores its diagonal only.
  for (int32_t k = 2; k <= n; ++k) nod.K1N(k) = nod.K1N(k) != 0 ? nod.K1N(k) - 1 : k - 1;
  // 4. Columns one after the other; column n + 1 (the right-hand side) is full.
  nod.K1I(1) = 0;
  for (int32_t k = 2; k <= n + 1; ++k) nod.K1I(k) = nod.K1I(k - 1) + (k - 1) - nod.K1N(k);
  // 5. Bandwidth.
  IBW = 0;
  for (int32_t l = 1; l <= zaehl.NLIN; ++l) IBW = std::max(IBW, lin.LLU2(l) - lin.LLU1(l));
}

void ADDNOK(const Sections& sec, Lines& lin, const ZAEHL& zaehl, const KAPAZ& kapaz) {
  int32_t JS = 0;
  int32_t IR = 0;
  int32_t NS = 0;
  int32_t KA = 0;
  int32_t KE = 0;
  int32_t LS = 0;
  int32_t ISP = 0;
  int32_t l = 0;
  GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
  while (NS != 0) {
    if (std::abs(NS) == 1 && l < zaehl.NLIN) {
      l += 1;
      lin.OEUL(l) = 0.0;
    }
    // OEUL(l) = sum of IR (OEUS + OK) over the line's ordinary sections.
    if (ISP == 0 && l > 0) lin.OEUL(l) += IR * (sec.OEUS(LS) + sec.OK(LS));
    GIBSTR(sec, zaehl, kapaz, JS, IR, NS, KA, KE, LS, ISP);
  }
}

}  // namespace tarvo8
