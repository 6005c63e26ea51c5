/*
 * Keeps count in LREST of the lines left on the page and starts a new page when a request exceeds
 * it. SEIWEC and SEIERG both go through SEIWE2, which alone calls page_head and books lines;
 * callers check first and write afterwards.
 */
#include "control/page_control.h"

#include <cstdio>
#include <string>

namespace tarvo8 {
namespace {

void page_head(Listing& lst, int32_t NK, const HeadLine* heads) {
  SEIKON& sk = lst.seikon;
  sk.NSEITE += 1;
  lst.write("1");
  sk.LREST = sk.IFORM == 1 ? sk.LPAGE : sk.LPAGEV;
  const std::string rule = " " + std::string(123, '-');
  lst.write(rule);
  char num[32];
  std::snprintf(num, sizeof num, "%5d", static_cast<int>(sk.NSEITE));
  std::string title = " ";
  title += lst.titel.CARB.view();
  title += std::string(12, ' ');
  title += "SEITE:";
  // I5: a page number beyond 99999 prints as asterisks.
  title += std::string_view(num).size() > 5 ? std::string(5, '*') : std::string(num);
  lst.write(title);
  lst.write(rule);
  for (int32_t k = 0; k < NK; ++k) lst.write(heads[k].view());
}

int32_t page_length(const SEIKON& sk) { return sk.IFORM == 1 ? sk.LPAGE : sk.LPAGEV; }

}  // namespace

void SEIWE2(Listing& lst, int32_t N1, int32_t N2, int32_t NK, const HeadLine* heads) {
  SEIKON& sk = lst.seikon;
  if (N1 > sk.LREST) {
    page_head(lst, NK, heads);
    // The 3 stands for rule, title and rule. With a page length of 60, NK = 2 and N2 = 1, 54 lines
    // remain.
    sk.LREST = page_length(sk) - (NK + N2 + 3);
  } else {
    sk.LREST -= N2;
  }
}

void SEIWEC(Listing& lst, int32_t N, int32_t NK, const HeadLine* heads) {
  SEIWE2(lst, N, N, NK, heads);
}

void SEIERG(Listing& lst, int32_t N1, int32_t N2, int32_t NK, const HeadLine* heads, int32_t NKA,
            int32_t& flag) {
  if (flag == 0) {
    // Header lines NKA to NK plus the message must fit together, so a header is not left alone at
    // the page foot: N1 = 2, NKA = 3, NK = 5 needs 5 lines.
    const int32_t n = N1 + NK - NKA + 1;
    if (n > lst.seikon.LREST) {
      SEIWE2(lst, n, N2, NK, heads);
    } else {
      for (int32_t k = NKA; k <= NK; ++k) {
        SEIWE2(lst, 1, 1, 0, nullptr);
        lst.write(heads[k - 1].view());
      }
    }
    flag = 1;
  } else if (flag == 1) {
    SEIWE2(lst, N1, N2, NK, heads);
  }
}

}  // namespace tarvo8
