#include "network/iteration.h"

#include <cmath>

#include "util/record.h"

namespace tarvo8 {
namespace {

// Steps that G10I and K10I can hold; MAXIT beyond it is not honoured.
constexpr int32_t kSteps = Array1<double, 10>::capacity;
static_assert(Array1<int32_t, 10>::capacity == kSteps);

bool step_valid(int32_t k) { return k >= 1 && k <= kSteps; }

// Identifier of the point a step names; a point number outside the table names none.
double step_point(const Points& pts, int32_t k) {
  return k >= 1 && k <= kMaxPkt ? pts.PPKZ(k) : 0.0;
}

void list_steps(const Points& pts, const ITERA& itera, Listing& lst) {
  const int32_t n = itera.ITNR;
  // The block starts a new page.
  lst.seikon.LREST = 0;
  SEIWEC(lst, n + 3, 0, nullptr);
  lst.write(" ITERATIONSSCHRITTE");
  lst.write(" ------------------");
  lst.write(" ");
  for (int32_t k = 1; k <= n; ++k) {
    const double dh = itera.G10I(k);
    const char* rel = std::fabs(dh) <= itera.DHGRENZ ? "<" : ">";
    // The identifier is an F16.0 field whose decimal point (column 74) is blanked out.
    lst.write(Rec()
                  .A(" ")
                  .I(k, 3)
                  .A(". ITERATIONSCHRITT: DH(MAX) =")
                  .F(dh, 9, 4)
                  .A(" ")
                  .A(rel)
                  .A(" ")
                  .F(itera.DHGRENZ, 9, 4)
                  .A(" BEI")
                  .F(step_point(pts, itera.K10I(k)), 16, 0)
                  .T(74)
                  .A(" ")
                  .view());
  }
  // The last step decides the message, the final pass's changes included.
  if (std::fabs(itera.G10I(n)) > itera.DHGRENZ) {
    SEIWEC(lst, 2, 0, nullptr);
    lst.write(" ");
    lst.write(Rec().A(" **** MAXIMALE ANZAHL VON").I(itera.MAXIT, 4).A(" ITERATIONEN UEBER").A("SCHRITTEN ****").view());
  }
}

}  // namespace

void PRUDELH(const Points& pts, const SCHALT& schalt, ITERA& itera, Listing& lst) {
  // Without a reduction the single pass was the final pass.
  if (schalt.LOP(3) == 0 || schalt.LOP(45) < 2) {
    itera.ITZUST = 2;
    return;
  }
  if (!step_valid(itera.ITNR)) {  // only a damaged state: end the passes
    itera.ITZUST = 2;
    return;
  }
  if (itera.ITZUST == 0) {
    const double d = std::fabs(itera.G10I(itera.ITNR));
    if (d <= itera.DHGRENZ) {
      itera.ITZUST = 1;
    } else if (itera.ITNR < itera.MAXIT && itera.ITNR < kSteps) {
      itera.ITNR += 1;
      itera.G10I(itera.ITNR) = 0.0;
      itera.K10I(itera.ITNR) = 1;
    } else {
      itera.ITZUST = 1;  // the limit message follows the listing after the final pass
    }
  } else if (itera.ITZUST == 1) {
    list_steps(pts, itera, lst);
    itera.ITZUST = 2;
  }
}

}  // namespace tarvo8
