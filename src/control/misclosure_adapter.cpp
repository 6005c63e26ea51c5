#include "control/misclosure_adapter.h"

#include <cstring>

namespace tarvo8 {
namespace {

// Library buffers are NUL-terminated: copy up to the first NUL, at most 256 bytes.
void copy_buffer(const char* buf, Text<256>& out) {
  out.blank();
  const void* nul = std::memchr(buf, '\0', 256);
  const std::size_t n = nul != nullptr ? static_cast<std::size_t>(static_cast<const char*>(nul) - buf) : 256;
  out.put(1, std::string_view(buf, n));
}

}  // namespace

void WEXALORD(int32_t LAND, int32_t ORD, int32_t KIND, Text<256>& CORD, int32_t& IST,
              const MisclosureLib& lib) {
  char CORL[256];
  std::memset(CORL, ' ', sizeof CORL);
  int32_t status = 1;
  if (KIND == 1) lib.FWSTR(LAND, ORD, CORL, status);
  if (KIND == 2) lib.FWSCH(LAND, ORD, CORL, status);
  if (KIND == 3) lib.FWDH(LAND, ORD, CORL, status);
  if (status == 0) {
    copy_buffer(CORL, CORD);
    IST = 0;
    return;
  }
  // A kind outside 1 to 3 asks nothing and gets the fallback text too.
  CORD.assign(ORD == 0 || ORD == 7 ? "**** KEINE FEHLERGRENZE ****" : "**** NCHT BEKANNT ****");
  IST = 1;
}

void WEXALLAND(int32_t& LAND, Text<256>& CLAN, int32_t& IST, const MisclosureLib& lib) {
  CLAN.blank();
  int32_t N = 0;
  lib.NLAND(N);
  if (N > 100) {
    IST = 2;
    return;
  }
  if (N < 1) {
    // No key at all: nothing to fall back on; reported as not found.
    IST = 3;
    return;
  }
  int32_t K1LA[100] = {};
  lib.KLAND(K1LA);
  int32_t fallback = LAND;
  for (int32_t i = 0; i < N; ++i) {
    char CLAD[256];
    std::memset(CLAD, ' ', sizeof CLAD);
    int32_t st = 0;
    lib.ILAND(K1LA[i], CLAD, st);
    Text<256> name;
    copy_buffer(CLAD, name);
    if (CLAN.is_blank()) {
      CLAN = name;
      fallback = K1LA[i];
      IST = 1;
    }
    if (K1LA[i] == LAND) {
      CLAN = name;
      IST = 0;
    }
  }
  if (IST == 1) LAND = fallback;
}

}  // namespace tarvo8
