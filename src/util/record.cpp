#include "util/record.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <system_error>

namespace tarvo8 {

namespace {

// The value needs more than w columns: the field gets asterisks.
constexpr int kNoFit = -1;

// Appends bytes to a buffer, keeping only the first cap of them (a clipped field needs no
// more than its visible columns).
struct Sink {
  char* out;
  int cap;
  int p = 0;
  void put(char c) {
    if (p < cap) out[p] = c;
    ++p;
  }
  void put(const char* s, int n) {
    const int k = std::clamp(cap - p, 0, n);
    if (k > 0) std::memcpy(out + p, s, static_cast<std::size_t>(k));
    p += n;
  }
  void fill(char c, int n) {
    const int k = std::clamp(cap - p, 0, n);
    if (k > 0) std::memset(out + p, c, static_cast<std::size_t>(k));
    p += n;
  }
};

// 309 integer digits, the point and 1074 decimals: the longest exact expansion of a double.
constexpr int kExpansion = 1400;

// Digits of a finite |v| rounded to d decimals, ties away from zero: s[0, ni) the integer
// digits ("0" below 1), s[ni, ni + nd) the first nd decimals, no point; the decimals from nd
// to d are zeros. The caller's s holds kDigitsCap bytes.
constexpr int kDigitsCap = kExpansion + 2;

// From the whole expansion of a: a is a whole multiple of its last bit, 2^(e-53) (2^-1074
// below the normal range), so that many decimals give its exact value, and rounding that
// text cannot be misled by a carry. Slow (hundreds of digits for small values), but exact
// for every double and every d.
bool digits_exact(double a, int d, char* s, int& ni, int& nd) {
  int e = 0;
  std::frexp(a, &e);
  const int exact = a == 0 ? 0 : std::clamp(53 - e, 0, 1074);
  char x[kExpansion];
  const auto res = std::to_chars(x, x + kExpansion, a, std::chars_format::fixed, exact);
  if (res.ec != std::errc()) return false;
  const int len = static_cast<int>(res.ptr - x);
  int xi = exact > 0 ? len - exact - 1 : len;  // x[0, xi) integer digits, x[xi] the point
  bool carry = false;
  if (d < exact && x[xi + 1 + d] >= '5') {  // ties away from zero: the digit alone decides
    carry = true;
    for (int i = xi + d; i >= 0 && carry; --i) {
      if (i == xi) continue;
      if (x[i] == '9') {
        x[i] = '0';
      } else {
        ++x[i];
        carry = false;
      }
    }
  }
  int p = 0;
  if (carry) s[p++] = '1';
  std::memcpy(s + p, x, static_cast<std::size_t>(xi));
  p += xi;
  ni = p;
  nd = std::min(d, exact);
  std::memcpy(s + p, x + xi + 1, static_cast<std::size_t>(nd));
  return true;
}

// 128-bit arithmetic of GCC and Clang, enough for the exact product of a 53-bit mantissa
// and 10^19.
__extension__ typedef unsigned __int128 u128;

// Decimal digits of q, most significant first, into s; returns their number (1 for zero).
int u128_digits(u128 q, char* s) {
  constexpr std::uint64_t kTen19 = 10000000000000000000ULL;
  char t[40];
  int n = 0;
  while (q >= kTen19) {  // 19 digits at a time while the rest does not fit 64 bits
    std::uint64_t low = static_cast<std::uint64_t>(q % kTen19);
    q /= kTen19;
    for (int j = 0; j < 19; ++j, low /= 10) t[n++] = static_cast<char>('0' + low % 10);
  }
  auto r = static_cast<std::uint64_t>(q);
  if (n == 0 && r < 10) {
    s[0] = static_cast<char>('0' + r);
    return 1;
  }
  do {
    t[n++] = static_cast<char>('0' + r % 10);
    r /= 10;
  } while (r != 0);
  for (int j = 0; j < n; ++j) s[j] = t[n - 1 - j];
  return n;
}

// The same digits by scaling the exact value: a = m 2^s with a 53-bit integer m, so
// a 10^d = m 10^d 2^s is computed exactly in 128 bits and rounded at its binary point, a
// remainder of exactly half rounding up. Covers a < 2^64 and d <= 19, the fields of every
// listing; returns false outside that range.
constexpr std::uint64_t kPow10[20] = {1ULL,
                                      10ULL,
                                      100ULL,
                                      1000ULL,
                                      10000ULL,
                                      100000ULL,
                                      1000000ULL,
                                      10000000ULL,
                                      100000000ULL,
                                      1000000000ULL,
                                      10000000000ULL,
                                      100000000000ULL,
                                      1000000000000ULL,
                                      10000000000000ULL,
                                      100000000000000ULL,
                                      1000000000000000ULL,
                                      10000000000000000ULL,
                                      100000000000000000ULL,
                                      1000000000000000000ULL,
                                      10000000000000000000ULL};

// q = a 10^d rounded to a whole number, a remainder of exactly half rounding up; false
// outside a < 2^64, d <= 19.
__attribute__((noinline)) bool scaled_value(double a, int d, u128& q) {
  if (d > 19) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &a, sizeof bits);
  const int biased = static_cast<int>(bits >> 52);  // a is not negative: no sign bit
  if (biased >= 1023 + 64) return false;            // a >= 2^64
  // a = m 2^sh: the hidden bit joins the fraction above the subnormal range.
  const std::uint64_t frac = bits & ((1ULL << 52) - 1);
  const std::uint64_t m = biased == 0 ? frac : frac | (1ULL << 52);
  const int sh = (biased == 0 ? 1 : biased) - 1075;
  const u128 prod = static_cast<u128>(m) * kPow10[d];  // < 2^117
  q = 0;
  if (sh >= 0) {
    q = prod << sh;  // a < 2^64: below 2^128
  } else if (-sh < 118) {
    const int k = -sh;
    q = prod >> k;
    const u128 rem = prod - (q << k);
    if (rem >= (static_cast<u128>(1) << (k - 1))) ++q;
  }  // else a 10^d < 2^-1: rounds to zero
  return true;
}

bool digits_scaled(double a, int d, char* s, int& ni, int& nd) {
  u128 q = 0;
  if (!scaled_value(a, d, q)) return false;
  char t[48];
  const int n = u128_digits(q, t);
  // At least d + 1 digits, so that a value below 1 keeps its "0" before the point.
  const int lead = std::max(0, d + 1 - n);
  std::memset(s, '0', static_cast<std::size_t>(lead));
  std::memcpy(s + lead, t, static_cast<std::size_t>(n));
  ni = lead + n - d;
  nd = d;
  return true;
}

// The text of v under Fw.d from the digits of |v| at d decimals (ni before the point, nd
// decimals stored), without its leading blanks; its first cap bytes go to out. Returns its
// length or kNoFit.
int f_layout(bool neg, const char* s, int ni, int nd, int w, int d, char* out, int cap) {
  const bool int_zero = ni == 1 && s[0] == '0';
  const int int_digits = int_zero ? 0 : ni;
  int n = (neg ? 1 : 0) + int_digits + 1 + d;
  bool lead_zero = false;
  if (int_zero) {
    // The zero before the point goes only where there is room, but "0." needs it.
    lead_zero = d == 0 || n < w;
    if (lead_zero) ++n;
  }
  if (n > w) return kNoFit;

  Sink o{out, cap};
  if (neg) o.put('-');
  if (!int_zero) o.put(s, ni);
  else if (lead_zero) o.put('0');
  o.put('.');
  o.put(s + ni, nd);
  o.fill('0', d - nd);
  return n;
}

// "00" to "99": two digits per division halve the dependent divisions of a number's digits.
struct DigitPairs {
  char c[200];
  constexpr DigitPairs() : c() {
    for (int i = 0; i < 100; ++i) {
      c[2 * i] = static_cast<char>('0' + i / 10);
      c[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
constexpr DigitPairs kPairs;

// Writes the last n decimal digits of r (leading zeros included) to the n bytes before p;
// returns p - n and leaves r / 10^n in r.
char* put_digits(char* p, std::uint64_t& r, int n) {
  if (n & 1) {
    *--p = static_cast<char>('0' + r % 10);
    r /= 10;
  }
  for (n >>= 1; n > 0; --n) {
    p -= 2;
    std::memcpy(p, kPairs.c + 2 * (r % 100), 2);
    r /= 100;
  }
  return p;
}

// Writes the digits of r (r >= 1, no leading zeros) to the bytes before p; returns where they
// start.
char* put_whole(char* p, std::uint64_t r) {
  while (r >= 100) {
    p -= 2;
    std::memcpy(p, kPairs.c + 2 * (r % 100), 2);
    r /= 100;
  }
  if (r >= 10) {
    p -= 2;
    std::memcpy(p, kPairs.c + 2 * r, 2);
  } else {
    *--p = static_cast<char>('0' + r);
  }
  return p;
}

// Blanks n bytes from p: a field's few leading blanks by two overlapping stores, as a call of
// memset would cost more than they do.
void fill_blanks(char* p, int n) {
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  const auto un = static_cast<std::size_t>(n);
  if (n >= 16) {
    std::memset(p, ' ', un);
  } else if (n >= 8) {
    std::memcpy(p, &kBlanks, 8);
    std::memcpy(p + un - 8, &kBlanks, 8);
  } else if (n >= 4) {
    std::memcpy(p, &kBlanks, 4);
    std::memcpy(p + un - 4, &kBlanks, 4);
  } else if (n >= 2) {
    std::memcpy(p, &kBlanks, 2);
    std::memcpy(p + un - 2, &kBlanks, 2);
  } else if (n == 1) {
    *p = ' ';
  }
}

// The whole field of w columns for v under Fw.d (d >= 0), written from its right end
// straight into out, for values whose scaled digits fit 64 bits: the fields of the listings.
// False, with nothing written, for any other value.
bool f_direct(double v, int w, int d, char* out) {
  if (d >= w || d > 19) return false;
  std::uint64_t bits = 0;
  std::memcpy(&bits, &v, sizeof bits);
  const bool neg = (bits >> 63) != 0;
  const int biased = static_cast<int>((bits >> 52) & 0x7FF);
  if (biased >= 1023 + 64) return false;  // |v| >= 2^64, infinities and NaN
  const std::uint64_t frac = bits & ((1ULL << 52) - 1);
  const std::uint64_t m = biased == 0 ? frac : frac | (1ULL << 52);
  const int k = 1075 - (biased == 0 ? 1 : biased);  // |v| = m 2^-k
  std::uint64_t r = 0;  // |v| 10^d rounded to a whole number, exactly half rounding up
  if (k >= 1 && d <= 3) {
    // The listings' usual case: m 10^d < 2^63 is exact in 64 bits, and prod / 2^k rounded
    // half up is (prod / 2^(k-1) truncated, plus 1) halved.
    const std::uint64_t prod = m * kPow10[d];
    r = k > 64 ? 0 : ((prod >> (k - 1)) + 1) >> 1;
  } else if (k >= 1) {
    // The same in 128 bits: m 10^d < 2^117.
    const u128 prod = static_cast<u128>(m) * kPow10[d];
    const u128 q = k > 117 ? 0 : ((prod >> (k - 1)) + 1) >> 1;
    if ((q >> 64) != 0) return false;
    r = static_cast<std::uint64_t>(q);
  } else {
    u128 q = 0;
    if (!scaled_value(std::fabs(v), d, q) || (q >> 64) != 0) return false;
    r = static_cast<std::uint64_t>(q);
  }
  // Columns left for the digits before the point; the whole part r / 10^d fits them when
  // r < 10^(room + d), which holds for every r once room + d passes 19.
  const int room = w - 1 - d - (neg ? 1 : 0);
  const bool int_zero = r < kPow10[d];
  // Below 1 the zero before the point goes only where there is room, but "0." needs it.
  const bool fits = int_zero ? room >= (d == 0 ? 1 : 0) : room >= 1 && (room + d > 19 || r < kPow10[room + d]);
  if (!fits) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return true;
  }
  char* p = put_digits(out + w, r, d);
  *--p = '.';
  if (!int_zero) p = put_whole(p, r);
  else if (room >= 1) *--p = '0';  // "0." has its room, by fits
  if (neg) *--p = '-';
  fill_blanks(out, static_cast<int>(p - out));
  return true;
}

// The whole field of w columns (w >= 1) for v under Iw.m (m < 0: plain Iw), written from its
// right end straight into out.
void i_direct(long long v, int w, int m, char* out) {
  const bool neg = v < 0;
  std::uint64_t u = neg ? 0ULL - static_cast<std::uint64_t>(v) : static_cast<std::uint64_t>(v);
  // Columns for the digits: at least m of them, and those of u, which fit when u < 10^room
  // (every u from room 19 on: a long long has at most 19 digits). A zero, never negative,
  // has w >= 1 columns for the "0" of plain Iw.
  const int room = w - (neg ? 1 : 0);
  const bool fits = m <= room && (room >= 19 || u < kPow10[room]);
  if (!fits) {
    std::memset(out, '*', static_cast<std::size_t>(w));
    return;
  }
  char* p = out + w;
  if (m > 0) p = put_digits(p, u, m);  // the last m digits, leading zeros included
  if (u != 0) p = put_whole(p, u);
  else if (m < 0) *--p = '0';
  if (neg) *--p = '-';
  fill_blanks(out, static_cast<int>(p - out));
}

// The text of v under Fw.d, without its leading blanks; its first cap bytes go to out.
// Returns its length or kNoFit. Requires w >= 1 and d >= 0. scaled = false takes the whole
// expansion for every value.
int f_text(double v, int w, int d, char* out, int cap, bool scaled = true) {
  if (!std::isfinite(v) || d >= w) return kNoFit;  // the point and d decimals alone need d + 1
  const bool neg = std::signbit(v);
  const double a = std::fabs(v);
  char s[kDigitsCap];
  int ni = 0;
  int nd = 0;
  if (!(scaled && digits_scaled(a, d, s, ni, nd)) && !digits_exact(a, d, s, ni, nd)) return kNoFit;
  return f_layout(neg, s, ni, nd, w, d, out, cap);
}

// The text of v under Iw.m (m < 0: plain Iw), without its leading blanks; its first cap bytes
// go to out. Returns its length (0 for Iw.0 of zero) or kNoFit. Requires w >= 1.
int i_text(long long v, int w, int m, char* out, int cap) {
  const bool neg = v < 0;
  unsigned long long u = neg ? 0ULL - static_cast<unsigned long long>(v)
                             : static_cast<unsigned long long>(v);
  char dig[24];
  int nd = 0;
  if (u == 0) {
    if (m < 0) dig[nd++] = '0';
  } else {
    while (u != 0) {
      dig[nd++] = static_cast<char>('0' + u % 10);
      u /= 10;
    }
  }
  if (m > w) return kNoFit;
  const int digits = std::max(nd, m);
  const int n = (neg ? 1 : 0) + digits;
  if (n > w) return kNoFit;
  Sink o{out, cap};
  if (neg) o.put('-');
  o.fill('0', digits - nd);
  while (nd > 0) o.put(dig[--nd]);
  return n;
}

// Right-justifies the n bytes at the start of out in a field of w columns; asterisks when the
// value did not fit.
void justify(int n, int w, char* out) {
  const auto uw = static_cast<std::size_t>(w);
  if (n < 0) {
    std::memset(out, '*', uw);
    return;
  }
  const auto un = static_cast<std::size_t>(n);
  std::memmove(out + (uw - un), out, un);
  std::memset(out, ' ', uw - un);
}

}  // namespace

namespace {

// The fields f_direct does not cover, kept out of its way.
__attribute__((noinline)) void f_other(double v, int w, int d, char* out) {
  justify(f_text(v, w, d, out, w), w, out);
}

}  // namespace

void edit_F(double v, int w, int d, char* out) {
  if (w < 1) return;
  if (!f_direct(v, w, std::max(d, 0), out)) f_other(v, w, std::max(d, 0), out);
}

void edit_F_expanded(double v, int w, int d, char* out) {
  if (w < 1) return;
  justify(f_text(v, w, std::max(d, 0), out, w, false), w, out);
}

void edit_I(long long v, int w, int m, char* out) {
  if (w < 1) return;
  i_direct(v, w, m, out);
}

int read_I(std::string_view field, int32_t& value) {
  bool neg = false;
  bool seen = false;  // a sign or digit has been read
  bool any_digit = false;
  long long acc = 0;
  for (const char c : field) {
    if (c == ' ') continue;
    if ((c == '+' || c == '-') && !seen) {
      neg = c == '-';
      seen = true;
      continue;
    }
    if (c < '0' || c > '9') return kFieldError;
    seen = true;
    any_digit = true;
    acc = acc * 10 + (c - '0');
    if (acc > 2147483648LL) return kFieldError;
  }
  if (seen && !any_digit) return kFieldError;  // a lone sign
  if (neg) acc = -acc;
  if (acc > INT32_MAX) return kFieldError;
  value = static_cast<int32_t>(acc);
  return kFieldOk;
}

namespace {

int read_F_as(std::string_view field, int d, double& value, bool fast) {
  // The value is built as a digit string without leading zeros times a power of ten.
  constexpr int kMaxDigits = 768;
  constexpr int kExpLimit = 100000;  // far beyond the double range; keeps the sums in int
  char buf[kMaxDigits + 16];
  int p = 0;
  buf[p++] = '-';  // dropped again for a positive value
  const int first = p;

  std::size_t i = 0;
  const std::size_t n = field.size();
  auto next = [&]() -> char {  // the next non-blank byte, '\0' at the end
    while (i < n && field[i] == ' ') ++i;
    return i < n ? field[i++] : '\0';
  };

  bool neg = false;
  char c = next();
  if (c == '\0') {
    value = 0.0;
    return kFieldOk;
  }
  if (c == '+' || c == '-') {
    neg = c == '-';
    c = next();
    if (c == '\0') {  // a lone sign reads as zero, as an all-blank field does
      value = 0.0;
      return kFieldOk;
    }
  }

  bool seen_dp = false;
  bool any_digit = false;
  int decimals = 0;  // digits after the point
  for (;; c = next()) {
    if (c >= '0' && c <= '9') {
      any_digit = true;
      if (seen_dp) decimals = std::min(decimals + 1, kExpLimit);
      if (c == '0' && p == first) continue;  // leading zeros carry no value
      if (p - first >= kMaxDigits) return kFieldError;
      buf[p++] = c;
    } else if (c == '.' && !seen_dp) {
      seen_dp = true;
    } else {
      break;
    }
  }
  if (!any_digit) return kFieldError;

  int exponent = 0;
  if (c != '\0') {
    if (c == 'E' || c == 'e' || c == 'D' || c == 'd') c = next();
    else if (c != '+' && c != '-') return kFieldError;
    bool exp_neg = false;
    if (c == '+' || c == '-') {
      exp_neg = c == '-';
      c = next();
    }
    if (c == '\0') return kFieldError;  // an exponent needs digits
    for (; c != '\0'; c = next()) {
      if (c < '0' || c > '9') return kFieldError;
      exponent = std::min(exponent * 10 + (c - '0'), kExpLimit);
    }
    if (exp_neg) exponent = -exponent;
  }

  const int nd = p - first;
  if (nd == 0) {
    value = neg ? -0.0 : 0.0;
    return kFieldOk;
  }
  // Without a point the last d digits of the mantissa are decimals.
  const int scale = exponent - (seen_dp ? decimals : std::max(d, 0));
  // Up to 15 digits and a power of ten up to 22 are exact doubles, so one multiplication or
  // division rounds their value correctly, as the conversion of the text does.
  if (fast && nd <= 15 && scale >= -22 && scale <= 22) {
    static constexpr double kPow10[23] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,  1e8,  1e9,  1e10, 1e11,
                                          1e12, 1e13, 1e14, 1e15, 1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
    std::int64_t m = 0;
    for (int k = first; k < p; ++k) m = m * 10 + (buf[k] - '0');
    const double x = static_cast<double>(m);
    const double a = scale >= 0 ? x * kPow10[scale] : x / kPow10[-scale];
    value = neg ? -a : a;
    return kFieldOk;
  }
  buf[p++] = 'e';
  const auto er = std::to_chars(buf + p, buf + sizeof buf, scale);
  if (er.ec != std::errc()) return kFieldError;
  const char* begin = neg ? buf : buf + first;
  double x = 0.0;
  const auto r = std::from_chars(begin, er.ptr, x, std::chars_format::scientific);
  if (r.ptr != er.ptr) return kFieldError;
  if (r.ec == std::errc::result_out_of_range) {
    // The value is 0.ddd times 10^(nd + scale): with a positive power it is too large,
    // otherwise too small for a double and reads as zero.
    if (nd + scale > 0) return kFieldError;
    x = neg ? -0.0 : 0.0;
  } else if (r.ec != std::errc()) {
    return kFieldError;
  }
  value = x;
  return kFieldOk;
}

}  // namespace

int read_F(std::string_view field, int d, double& value) { return read_F_as(field, d, value, true); }

int read_F_by_text(std::string_view field, int d, double& value) { return read_F_as(field, d, value, false); }

void Rec::blank_gap(int to) {
  fill_blanks(buf_ + defined_, to - defined_);
  defined_ = to;
}

Rec& Rec::A_clipped(std::string_view s) {
  const int w = s.size() > static_cast<std::size_t>(kSize) ? kSize + 1 : static_cast<int>(s.size());
  const int k = std::min(w, room());
  if (k > 0) std::memcpy(field_start(), s.data(), static_cast<std::size_t>(k));
  return advance(w, k);
}

Rec& Rec::A(std::string_view s, int w) {
  if (w < 1) return *this;
  const auto uw = static_cast<std::size_t>(w);
  const int blanks = s.size() < uw ? static_cast<int>(uw - s.size()) : 0;
  const int k = std::min(w, room());
  char* out = field_start();
  // Column j of the field holds s[j - blanks]; only the first k columns fit.
  const int b = std::min(blanks, k);
  if (b > 0) std::memset(out, ' ', static_cast<std::size_t>(b));
  if (k > b) std::memcpy(out + b, s.data(), static_cast<std::size_t>(k - b));
  advance(w, k);
  return *this;
}

namespace {

// Stores the first k columns (k < w) of a w-column field holding the right-justified text of
// n bytes (kNoFit: asterisks), of which text holds at least the first k.
void put_clipped(int n, int w, const char* text, char* out, int k) {
  for (int j = 0; j < k; ++j) {
    if (n < 0) out[j] = '*';
    else out[j] = j < w - n ? ' ' : text[j - (w - n)];
  }
}

}  // namespace

Rec& Rec::I_clipped(long long v, int w, int m) {
  const int k = room();
  char stage[kSize];
  put_clipped(i_text(v, w, m, stage, kSize), w, stage, field_start(), k);
  return advance(w, k);
}

Rec& Rec::F_clipped(double v, int w, int d) {
  const int k = room();
  char stage[kSize];
  put_clipped(f_text(v, w, std::max(d, 0), stage, kSize), w, stage, field_start(), k);
  return advance(w, k);
}

Rec& Rec::T(int n) {
  col_ = std::clamp(n, 1, kSize + 1);
  return *this;
}

Rec& Rec::pad_to(int len) {
  const int to = std::min(len, kSize);
  if (to > defined_) {
    std::memset(buf_ + defined_, ' ', static_cast<std::size_t>(to - defined_));
    defined_ = to;
  }
  len_ = std::max(len_, to);
  return *this;
}

}  // namespace tarvo8
