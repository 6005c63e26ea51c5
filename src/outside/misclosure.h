// Misclosure limits: for a federal state or institute key and an error-limit order, the formula
// texts and the permissible values of section differences, loop misclosures and line deviations.
//
// Every argument is passed by reference and texts travel as bare 256-byte buffers, written with a
// terminating NUL; bytes after the NUL are left as they were. Texts are Latin-1.
//
// Keys: 0 (general limits) first, then the sixteen federal states by their official codes 1 to 16,
// then the survey institutes from 20 on. Orders 0 to 9; orders 0 and 7 carry no limit.
//
// Status IST of the operations that take a key and an order:
//   0 the text or the limits are given
//   1 the key is not listed
//   2 the order lies outside 0 to 9
//   3 the order carries no limit (0 and 7)
#pragma once

#include <cstdint>

namespace tarvo8 {

// N: number of listed keys (out).
void NLAND(int32_t& N);
// K: 100 entries (out); the first N are the listed keys, the first one being key 0. The entries
// after the N-th are set to 0.
void KLAND(int32_t* K);
// K: key (in); NAME: 256 bytes (out), the key's name ended by NUL, an empty text for an unlisted
// key; IST: 0 listed, 1 not listed (out).
void ILAND(const int32_t& K, char* NAME, int32_t& IST);

// LAND: key (in); ORD: order (in); TEXT: 256 bytes (out), the formula ended by NUL, an empty text
// when IST is not 0; IST: status (out, see above). FWSTR section difference, FWSCH loop
// misclosure, FWDH line deviation.
void FWSTR(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);
void FWSCH(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);
void FWDH(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);

// LAND: key (in); ORD: order (in); S: length, km (in; a negative or undefined length counts as
// 0); ZL, ZU: lower and upper permissible value, mm (out; -c * sqrt(S) and +c * sqrt(S), both 0
// when IST is not 0); IST: status (out, see above). WSTR section difference, WSCH loop
// misclosure, WDH line deviation.
void WSTR(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
          int32_t& IST);
void WSCH(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
          int32_t& IST);
void WDH(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
         int32_t& IST);

// The nine operations as a set, so that their callers can be run against other implementations.
struct MisclosureLib {
  void (*NLAND)(int32_t& N);
  void (*KLAND)(int32_t* K);
  void (*ILAND)(const int32_t& K, char* NAME, int32_t& IST);
  void (*FWSTR)(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);
  void (*FWSCH)(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);
  void (*FWDH)(const int32_t& LAND, const int32_t& ORD, char* TEXT, int32_t& IST);
  void (*WSTR)(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
               int32_t& IST);
  void (*WSCH)(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
               int32_t& IST);
  void (*WDH)(const int32_t& LAND, const int32_t& ORD, const double& S, double& ZL, double& ZU,
              int32_t& IST);
};

// The operations above.
const MisclosureLib& misclosure_library();

}  // namespace tarvo8
